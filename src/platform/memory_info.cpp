/*
 * Takes available memory from /proc/meminfo, or from sysconf page counts when no MemAvailable line
 * can be read, and trims the C library's heap.
 */
#include "platform/memory_info.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vantorel {

int64_t AvailableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string key;
    int64_t kilobytes = 0;
    // "MemAvailable: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
    if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int64_t>(pages) * pageSize;
}

void ReturnFreeMemory() { malloc_trim(0); }

}  // namespace vantorel

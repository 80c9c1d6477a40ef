#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vantorel {

int RequestedWorkerNice() {
  const char* text = std::getenv("VANTOREL_WORKER_NICE");
  if (!text) return 0;
  const std::string value = text;
  if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int steps = std::stoi(value);
  return steps <= 19 ? steps : 0;
}

void UseOwnDescriptorTable() { ::unshare(CLONE_FILES); }

// On Linux the nice value belongs to each thread: PRIO_PROCESS with a thread id reads
// and changes that thread alone.
int CurrentThreadNice() {
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  return now == -1 && errno != 0 ? 0 : now;
}

void SetCurrentThreadNice(int nice) {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
}

}  // namespace vantorel

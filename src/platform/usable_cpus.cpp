/*
 * Counts usable processors by starting from the affinity mask and lowering that number with each
 * CPU quota found between the process's cgroup and the root. Files that cannot be read simply
 * impose no limit.
 */
#include "platform/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace vantorel {

namespace {

// The first line of a small file, or "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

// hardware_concurrency may return 0 when it cannot tell; UsableCpus raises that to 1.
unsigned AffinityCpus() {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::thread::hardware_concurrency();
}

}  // namespace

unsigned CpusOfQuota(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  long long microseconds = 0;
  try {
    size_t used = 0;
    microseconds = std::stoll(quota, &used);
    // Rejects trailing characters, which stoll would otherwise ignore, as in "100x".
    if (used != quota.size()) return 0;
  } catch (...) {
    return 0;
  }
  if (microseconds <= 0) return 0;
  // Rounds up: "150000 100000" gives 249999 / 100000 = 2. The cap below keeps the value within
  // unsigned.
  const long long cpus = (microseconds + period - 1) / period;
  return static_cast<unsigned>(std::min<long long>(cpus, 1 << 16));
}

std::string CgroupV2Path(const std::string& procSelfCgroup) {
  std::istringstream in(procSelfCgroup);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  }
  return "";
}

unsigned UsableCpus() {
  unsigned cpus = AffinityCpus();
  std::ifstream self("/proc/self/cgroup");
  std::stringstream text;
  text << self.rdbuf();
  std::string path = CgroupV2Path(text.str());
  // A quota anywhere above the process's own group limits it too.
  while (!path.empty() && path[0] == '/') {
    // "/a/b" is checked first, then "/a", then "/"; the smallest quota wins.
    const unsigned quota = CpusOfQuota(FirstLine("/sys/fs/cgroup" + path + "/cpu.max"));
    if (quota > 0) cpus = std::min(cpus, quota);
    // The root is its own parent here, so the loop must end explicitly.
    if (path == "/") break;
    const size_t slash = path.rfind('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return std::max(cpus, 1u);
}

}  // namespace vantorel

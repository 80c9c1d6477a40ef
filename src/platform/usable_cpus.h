// How many processors this process may use: the CPUs of its affinity mask (taskset,
// cpusets), capped by the CPU quota of its control group (cgroup v2 cpu.max, as set by
// a container runtime or systemd's CPUQuota=). Sizing worker threads from all cores of
// the machine would start threads that can never run at once.
#pragma once

#include <string>

namespace vantorel {

// The whole processors a cgroup v2 cpu.max line ("QUOTA PERIOD", or "max PERIOD" for
// no limit) allows, rounded up; 0 for no limit or a line that cannot be read.
unsigned CpusOfQuota(const std::string& cpuMax);

// The cgroup v2 path of this process ("/user.slice/..."), from the "0::" line of the
// text of /proc/self/cgroup; "" when there is none.
std::string CgroupV2Path(const std::string& procSelfCgroup);

// The processors the calling thread may use now: its affinity mask capped by the
// tightest cpu.max quota on the way from its cgroup to the root. At least 1.
unsigned UsableCpus();

}  // namespace vantorel

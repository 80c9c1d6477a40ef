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

void LowerCurrentThreadPriority(int steps) {
  // On Linux the nice value belongs to each thread: PRIO_PROCESS with a thread id
  // changes that thread alone.
  const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, thread);
  if (now == -1 && errno != 0) return;
  ::setpriority(PRIO_PROCESS, thread, now + steps);
}

}  // namespace vantorel

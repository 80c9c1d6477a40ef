#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vantorel {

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

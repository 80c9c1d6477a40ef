#include "platform/process_status.h"

#include <signal.h>

#include <cerrno>

namespace vantorel {

bool ProcessRunning(int64_t pid) {
  if (pid <= 0) return false;
  // Signal 0 only checks: EPERM means the process exists but is not ours to signal.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace vantorel

// Whether a process started by the program (an outside compare program) still runs.
#pragma once

#include <cstdint>

namespace vantorel {

// True while a process of that id exists (also when it belongs to another user).
bool ProcessRunning(int64_t pid);

}  // namespace vantorel

// Terminate: the one way the program ends, normally or after a fatal error.
#pragma once

#include <string>

#include "model/app_state.h"

namespace vantorel {

// Shows message (when not empty) in a box of boxType, writes the window position and
// history at a normal end, releases every long-lived object that exists and ends the
// process with the exit code: 1 after a message; otherwise 0, or in automode 2 when a file
// could not be read, else 0 when every shown row is Identical or in list mode, else 2.
// Never returns.
[[noreturn]] void Terminate(AppState& state, BoxType boxType, const std::string& message);

// The exit code Terminate would give now, for the given message.
int ExitCodeFor(const AppState& state, bool withMessage, int32_t matchingCount);

}  // namespace vantorel

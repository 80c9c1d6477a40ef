// The desktop program: the Qt application, the windows in their start-up order, the
// program state over the host's file system and clock, the start-up, and the event loop.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/app_state.h"

namespace vantorel {

// The start-up of a run (InitialiseProgram), handed in by the program entry, which owns it:
// the state, the arguments after the program name, and the stream for the help text.
using StartUp = std::function<void(AppState&, const std::vector<std::string>&, std::ostream&)>;

// Runs the desktop program with the command line; returns the exit code.
int RunDesktop(int argc, char** argv, const StartUp& startUp);

}  // namespace vantorel

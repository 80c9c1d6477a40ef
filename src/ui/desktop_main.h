// The desktop program: the Qt application, the windows in their start-up order, the
// program state over the host's file system and clock, the start-up, and the event loop.
#pragma once

namespace vantorel {

// Runs the desktop program with the command line; returns the exit code.
int RunDesktop(int argc, char** argv);

}  // namespace vantorel

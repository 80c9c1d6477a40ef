// The desktop program: the Qt application, the windows in their start-up order, the
// program state over the host's file system and clock, the start-up, and the event loop.
//
// The desktop is built as a module of its own (vantorel-desktop.so) that the program
// loads only when a window is wanted, so that a run without one never loads Qt. The
// module reaches it through the two C entry points below; their names carry the
// interface version, so that the program refuses a module of another build instead of
// calling into code that expects other structures.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "reports/report_output.h"

// The interface version in the entry names, set by the build ("1_1_0" for version 1.1.0).
#ifndef VANTOREL_DESKTOP_ABI
#define VANTOREL_DESKTOP_ABI unversioned
#endif
#define VANTOREL_DESKTOP_JOIN_(a, b) a##b
#define VANTOREL_DESKTOP_JOIN(a, b) VANTOREL_DESKTOP_JOIN_(a, b)
#define VANTOREL_DESKTOP_TEXT_(a) #a
#define VANTOREL_DESKTOP_TEXT(a) VANTOREL_DESKTOP_TEXT_(a)
#define VANTOREL_DESKTOP_RUN VANTOREL_DESKTOP_JOIN(vantorel_desktop_run_v, VANTOREL_DESKTOP_ABI)
#define VANTOREL_DESKTOP_PRINTER VANTOREL_DESKTOP_JOIN(vantorel_desktop_printer_v, VANTOREL_DESKTOP_ABI)

namespace vantorel {

// The start-up of a run (InitialiseProgram), handed in by the program entry, which owns it:
// the state, the arguments after the program name, and the stream for the help text.
using StartUp = std::function<void(AppState&, const std::vector<std::string>&, std::ostream&)>;

// Runs the desktop program with the command line; returns the exit code.
int RunDesktop(int argc, char** argv, const StartUp& startUp);

// The entry points' types and names, for the program that loads the module.
using DesktopRunEntry = int (*)(int argc, char** argv, const StartUp* startUp);
using DesktopPrinterEntry = ReportOutput* (*)(AppState* state);
inline constexpr const char* kDesktopRunEntryName = VANTOREL_DESKTOP_TEXT(VANTOREL_DESKTOP_RUN);
inline constexpr const char* kDesktopPrinterEntryName = VANTOREL_DESKTOP_TEXT(VANTOREL_DESKTOP_PRINTER);

}  // namespace vantorel

extern "C" {
// RunDesktop.
int VANTOREL_DESKTOP_RUN(int argc, char** argv, const vantorel::StartUp* startUp);
// A new printer output for a run without windows (automode printing the Diff report):
// starts Qt's GUI layer offscreen at the first call. The caller owns the output.
vantorel::ReportOutput* VANTOREL_DESKTOP_PRINTER(vantorel::AppState* state);
}

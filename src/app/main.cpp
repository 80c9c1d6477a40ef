// The program entry. Automode, the help and version switches and every start without a
// display (or without the desktop interface built in) run on the console: messages and
// progress go to standard error, the help to standard output, and the exit code is the
// one Terminate gives (0, 2 in automode when a shown row differs or a file could not be
// read, 1 after a fatal message). Everything else opens the main window.
//
// A DISPLAY whose X server is gone would make the desktop interface's X platform end the
// process with a core dump; the server is asked first, and without an answer the program
// says so and ends with 1.
//
// The windows live in the desktop module, loaded only here, once the command line asks
// for the desktop and the display answered: a run on the console never loads Qt. Automode
// printing (-OP) loads the module at its first print for Qt's printing.
//
// Automode set in the settings file (AutoMode=Y) is seen before the choice: with a set
// named on the command line the run starts at once and ends by itself, so it goes to the
// console; without one the user is to choose the sets, so the main window opens.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/initialise.h"
#include "engine/console_ui.h"
#include "engine/quiet_console_ui.h"
#include "model/app_state.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/x_display.h"
#include "reports/command_line.h"

// The desktop module is loaded when the interface is built.
#if defined(VANTOREL_WITH_GUI)
#include "app/desktop_module.h"
#include "reports/diff_report.h"
#define VANTOREL_DESKTOP 1
#else
#define VANTOREL_DESKTOP 0
#endif

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool DisplayAvailable() {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") || EnvironmentSet("QT_QPA_PLATFORM");
}

#if VANTOREL_DESKTOP
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// True when the desktop interface would start on X: QT_QPA_PLATFORM names xcb, or is
// unset and no Wayland compositor of a Wayland session answers (Qt takes Wayland first
// only when the session says it is one, and falls back to X). Other platforms
// (offscreen, wayland, ...) report their own failures cleanly.
bool DesktopUsesX() {
  const std::string platform = EnvironmentValue("QT_QPA_PLATFORM");
  if (platform.empty()) {
    const bool waylandSession = EnvironmentValue("XDG_SESSION_TYPE") == "wayland";
    return !(waylandSession && vantorel::WaylandDisplayReachable(EnvironmentValue("WAYLAND_DISPLAY"),
                                                                 EnvironmentValue("XDG_RUNTIME_DIR")));
  }
  return platform.rfind("xcb", 0) == 0;
}

// Printing in automode: the printer outputs come from the desktop module, loaded at the
// first print. Without it the print fails with the loader's reason.
void EnableHeadlessPrinting(vantorel::FileSystem& fs) {
  using namespace vantorel;
  SetPrinterOutputFactory([&fs](AppState& state) -> std::unique_ptr<ReportOutput> {
    const DesktopModule& module = LoadDesktopModule(fs);
    if (!module.Loaded()) {
      state.Ui.MessageBox(BoxType::Error, DesktopLoadFailureText(module.Error), Buttons::Ok);
      return nullptr;
    }
    return std::unique_ptr<ReportOutput>(module.Printer(&state));
  });
}
#endif

int RunConsole(const std::vector<std::string>& args, vantorel::FileSystem& fs) {
  using namespace vantorel;
  ConsoleUi terminalUi = ConsoleUi::ForTerminal();
  QuietConsoleUi quietUi(terminalUi);
  ConsoleUi& ui = QuietRequested(args) ? quietUi : terminalUi;
  const std::unique_ptr<Clock> clock = CreateHostClock();
  AppState state(ui, fs, *clock);
#if VANTOREL_DESKTOP
  EnableHeadlessPrinting(fs);  // automode -OP: Qt starts offscreen at the first print
#endif
  try {
    // Without a window the start-up always ends through Terminate.
    InitialiseProgram(state, args, std::cout, /*headless=*/true);
    return 1;
  } catch (const ProgramExit& exit) {
    std::cout.flush();
    return exit.Code;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel;
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
    const ProgramFace face =
        ChooseProgramFace(args, SettingsFileSetsAutoMode(*fs), DisplayAvailable(), VANTOREL_DESKTOP != 0);
#if VANTOREL_DESKTOP
    if (face == ProgramFace::Desktop) {
      const std::string display = EnvironmentValue("DISPLAY");
      if (DesktopUsesX() && !XDisplayReachable(display)) {
        std::cerr << "vantorel: Error: No display available (DISPLAY=" << display
                  << ") : use -A and -O to compare without a window\n";
        return 1;
      }
      const DesktopModule& module = LoadDesktopModule(*fs);
      if (!module.Loaded()) {
        std::cerr << "vantorel: Error: " << DesktopLoadFailureText(module.Error) << "\n";
        return 1;
      }
      const StartUp startUp = [](AppState& state, const std::vector<std::string>& arguments,
                                 std::ostream& out) { InitialiseProgram(state, arguments, out); };
      return module.Run(argc, argv, &startUp);
    }
#endif
    (void)face;
    return RunConsole(args, *fs);
  } catch (const std::bad_alloc&) {
    std::cerr << "vantorel: Error: Not enough memory\n";
  } catch (const std::exception& e) {
    std::cerr << "vantorel: Error: " << e.what() << "\n";
  }
  return 1;
}

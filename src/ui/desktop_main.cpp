#include "ui/desktop_main.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "model/terminate.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/print_report.h"
#include "ui/qt_ui.h"

namespace vantorel {

int RunDesktop(int argc, char** argv, const StartUp& startUp) {
  // Qt sees only the program name: every argument is the program's own (Qt would take
  // arguments such as -title or -style for itself).
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("vantorel"), nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName("Vantorel");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  QtUi ui;
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  std::unique_ptr<Clock> clock = CreateHostClock();
  AppState state(ui, *fs, *clock);
  DesktopWindows windows(ui, state);

  // Start-up runs outside event dispatch: the end of the program arrives here as
  // ProgramExit (fatal messages, automode, the help switch).
  try {
    startUp(state, args, std::cout);
    ui.EnsureMainWindowShown();
    PrepareHints(state.Options.ShowHelpBubbles);
    {
      EventDispatchScope scope;
      app.exec();
    }
    // The loop ended without the main window's close handler ending the program.
    Terminate(state, BoxType::Information, "");
  } catch (const ProgramExit& exit) {
    return exit.Code;
  }
  return 0;
}

}  // namespace vantorel

extern "C" {

// Default visibility even where the rest of the module is hidden: the program looks the
// entry points up by name.
__attribute__((visibility("default"))) int VANTOREL_DESKTOP_RUN(int argc, char** argv,
                                                                const vantorel::StartUp* startUp) {
  return vantorel::RunDesktop(argc, argv, *startUp);
}

__attribute__((visibility("default"))) vantorel::ReportOutput* VANTOREL_DESKTOP_PRINTER(
    vantorel::AppState* state) {
  return vantorel::NewHeadlessPrinterOutput(*state).release();
}

}  // extern "C"

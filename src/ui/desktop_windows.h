// Every window of the desktop program, created once in the start-up order (the splash
// first, then the main window and the dialogs) and wired to the program state and the Qt
// user interface. They live until the process ends; tests create them the same way.
#pragma once

#include <memory>

#include "model/app_state.h"
#include "ui/desktop_forms.h"

namespace vantorel {

class QtUi;

class DesktopWindows {
 public:
  // A QApplication must exist. showSplash: show the splash window at once.
  DesktopWindows(QtUi& ui, AppState& state, bool showSplash = true);
  ~DesktopWindows();
  DesktopWindows(const DesktopWindows&) = delete;
  DesktopWindows& operator=(const DesktopWindows&) = delete;

  DesktopForms& Forms() { return forms_; }
  TForm1& Form1() { return *forms_.Form1; }

 private:
  QtUi& ui_;
  AppState& state_;
  DesktopForms forms_;
  std::unique_ptr<TSplash> splash_;
  std::unique_ptr<TForm1> form1_;
};

}  // namespace vantorel

// The console user interface of a quiet run (--quiet): errors, and the questions that need
// an answer, go to standard error as always; notes, warnings and the progress line do not.
#pragma once

#include "engine/console_ui.h"

namespace vantorel {

class QuietConsoleUi : public ConsoleUi {
 public:
  // Asks questions where terminal would.
  explicit QuietConsoleUi(const ConsoleUi& terminal) : ConsoleUi(terminal) {}

  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override {
    if (type != BoxType::Error && buttons == Buttons::Ok) return Answer::Ok;
    return ConsoleUi::MessageBox(type, text, buttons);
  }
  void SetProgressText(ProgressText, const std::string&) override {}
  void ShowProgressDialog(DialogShow) override {}
};

}  // namespace vantorel

// The user interface of automode and the command line: messages go to standard error,
// progress too when it is a terminal, and questions are answered on the terminal when
// there is one, else with the answer that changes nothing (an unattended run never waits).
#pragma once

#include <cstdio>
#include <string>

#include "model/user_interface.h"

namespace vantorel {

class ConsoleUi : public UserInterface {
 public:
  // interactive: questions may be asked on the terminal; showProgress: progress lines on
  // standard error.
  ConsoleUi(bool interactive, bool showProgress) : interactive_(interactive), showProgress_(showProgress) {}
  // Decides both from whether standard input and standard error are terminals.
  static ConsoleUi ForTerminal();

  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override;
  FileErrorAnswer Ask(const std::string& message, const std::string& file, const std::string& retryCaption,
                      bool showReplaceAll) override;
  void PumpMessages() override {}
  [[noreturn]] void EndProcess(int exitCode) override { throw ProgramExit{exitCode}; }

  void SetProgressText(ProgressText which, const std::string& text) override;
  void ShowProgressDialog(DialogShow show) override;

 private:
  void DrawProgressLine();

  bool interactive_;
  bool showProgress_;
  bool lineShown_ = false;
  std::string status_, files_, kbytes_, elapsed_, current_;
};

// A message text with its "\r" line breaks made host line breaks.
std::string HostLineBreaks(const std::string& text);

}  // namespace vantorel

// The user interface of automode and the command line: messages go to standard error,
// progress too when it is a terminal, and questions are answered on the terminal when
// there is one, else with the answer that changes nothing (an unattended run never waits).
#pragma once

#include <iosfwd>
#include <string>

#include "model/user_interface.h"

namespace vantorel {

class ConsoleUi : public UserInterface {
 public:
  // Messages and questions are written to messages, answers read from answers when
  // interactive; progress lines go to progress when showProgress. The streams must
  // outlive the interface.
  ConsoleUi(std::istream& answers, std::ostream& messages, std::ostream& progress, bool interactive,
            bool showProgress)
      : answers_(answers),
        messages_(messages),
        progress_(progress),
        interactive_(interactive),
        showProgress_(showProgress) {}
  // On standard input and standard error; interactive and with progress when they are
  // terminals.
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
  // Ends a progress line that is shown, so that a message starts on a line of its own.
  void EndProgressLine();
  // Writes prompt and reads one answer line; false at the end of the input.
  bool ReadAnswer(const char* prompt, std::string& line);

  std::istream& answers_;
  std::ostream& messages_;
  std::ostream& progress_;
  bool interactive_;
  bool showProgress_;
  bool lineShown_ = false;
  std::string status_, files_, kbytes_, elapsed_, current_;
};

// A message text with its "\r" line breaks made host line breaks.
std::string HostLineBreaks(const std::string& text);

}  // namespace vantorel

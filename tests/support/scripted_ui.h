// A user interface for tests: records every box, prompt, text and command state, and
// answers from a script. An answer missing from the script fails loudly.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/user_interface.h"

namespace vantorel {

// One MessageBox call as it came in, stored before an answer is sought, so even an unscripted box
// is on record.
struct RecordedBox {
  BoxType Type;
  std::string Text;
  Buttons ButtonSet;
};

// One Ask call with its arguments, kept in call order for the test to compare.
struct RecordedAsk {
  std::string Message;
  std::string File;
  std::string RetryCaption;
  bool ShowReplaceAll;
};

// The code under test calls the overridden methods; the test fills the answer queues beforehand
// and reads the public records afterwards. The maps keep the last value per key, the vectors the
// whole sequence.
class ScriptedUi : public UserInterface {
 public:
  // Answers, consumed in order.
  std::deque<Answer> BoxAnswers;
  // Each kind of question has its own queue, so the order between different kinds is not checked.
  std::deque<FileErrorAnswer> AskAnswers;
  std::deque<uint8_t> FileTypeAnswers;
  // When set, an OK-only box needs no scripted answer.
  bool AutoOk = true;

  std::vector<RecordedBox> Boxes;
  std::vector<RecordedAsk> Asks;
  std::map<ProgressText, std::string> Progress;
  std::map<MainText, std::pair<std::string, TextColour>> Texts;
  std::map<Command, bool> Enabled;
  std::vector<int> Bars;
  std::vector<std::string> WaitTexts;
  std::vector<DialogShow> ProgressShows;
  std::vector<std::string> ReportStatus2;
  int Pumps = 0;
  bool GridShown = false;
  int32_t GridRows = 0;
  bool WaitShown = false;
  int StatusDialogs = 0;
  bool WarningVisible = false;
  // Called at each pump, e.g. to press Abort in the middle of a run.
  std::function<void()> OnPump;

  // A scripted answer goes first, even for an OK-only box; AutoOk counts only when the queue is
  // empty.
  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override {
    Boxes.push_back({type, text, buttons});
    if (BoxAnswers.empty()) {
      if (buttons == Buttons::Ok && AutoOk) return Answer::Ok;
      throw std::runtime_error("unscripted message box: " + text);
    }
    Answer a = BoxAnswers.front();
    BoxAnswers.pop_front();
    return a;
  }
  // Has no default like AutoOk: every prompt needs an entry in AskAnswers.
  FileErrorAnswer Ask(const std::string& message, const std::string& file, const std::string& retryCaption,
                      bool showReplaceAll) override {
    Asks.push_back({message, file, retryCaption, showReplaceAll});
    if (AskAnswers.empty()) throw std::runtime_error("unscripted file error prompt: " + message);
    FileErrorAnswer a = AskAnswers.front();
    AskAnswers.pop_front();
    return a;
  }
  void PumpMessages() override {
    // Counted before OnPump runs, so the callback can act on the third pump by testing for Pumps
    // == 3.
    ++Pumps;
    if (OnPump) OnPump();
  }
  // Throws in place of ending the process, so the test can catch ProgramExit and read the code; a
  // plain return would break the noreturn promise.
  [[noreturn]] void EndProcess(int exitCode) override { throw ProgramExit{exitCode}; }
  uint8_t ChooseFileType() override {
    if (FileTypeAnswers.empty()) throw std::runtime_error("unscripted file type dialog");
    uint8_t k = FileTypeAnswers.front();
    FileTypeAnswers.pop_front();
    return k;
  }

  void SetProgressText(ProgressText which, const std::string& text) override { Progress[which] = text; }
  void DrawProgressBar(int percent) override { Bars.push_back(percent); }
  void SetProgressWarningVisible(bool v) override { WarningVisible = v; }
  void ShowProgressDialog(DialogShow show) override { ProgressShows.push_back(show); }
  void SetReportProgressStatus2(const std::string& text) override { ReportStatus2.push_back(text); }
  void ShowWaitBox(const std::string& text) override {
    WaitShown = true;
    WaitTexts.push_back(text);
  }
  // Adds to the same list as ShowWaitBox but leaves WaitShown alone, so a text set while the box
  // is hidden is recorded too.
  void SetWaitBoxText(const std::string& text) override { WaitTexts.push_back(text); }
  void HideWaitBox() override { WaitShown = false; }
  bool WaitBoxShown() const override { return WaitShown; }
  void SetMainText(MainText which, const std::string& text, TextColour colour) override {
    Texts[which] = {text, colour};
  }
  void SetEnabled(Command c, bool on) override { Enabled[c] = on; }
  // GridRows keeps the count of the last ShowGrid.
  void HideGrid() override { GridShown = false; }
  void ShowGrid(int32_t rows) override {
    GridShown = true;
    GridRows = rows;
  }
  bool GridVisible() const override { return GridShown; }
  void ShowStatusDialog() override { ++StatusDialogs; }
};

}  // namespace vantorel

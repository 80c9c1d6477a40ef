// The one way the GUI-free program talks to the user: message boxes, the file error
// prompt, the progress and wait windows, the main window's labels and commands, and
// message pumping. Three implementations exist: the Qt one (src/ui), the console one
// (automode and the command line) and a scripted one for tests.
//
// Message texts use "\r" (or "\r\n") as the line break; an implementation shows each as
// one line break.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

struct AppState;
struct RunProgressText;

enum class BoxType : uint8_t { Warning, Error, Information, Confirmation, Custom };
enum class Buttons : uint8_t { Ok, OkCancel, YesNo, YesCancel };
enum class Answer : uint8_t { Ok, Cancel, Yes, No };

// Answers of the file error prompt "Choose an action". Closed is the window frame's
// answer, which every caller treats as Retry.
enum class FileErrorAnswer : uint8_t { Retry, ReplaceAll, Skip, SkipAll, Abort, Closed };

enum class Side : uint8_t { New, Old };

// Labels of the comparison progress dialog.
enum class ProgressText : uint8_t {
  Label2,
  NewLabel,
  Label3,
  OldLabel,
  StatusLabel,
  FileLabel,
  LNbFiles,
  LKbRead,
  LElapsed
};
enum class DialogShow : uint8_t { Hidden, Modeless, Modal };
enum class ProgressButton : uint8_t { Abort, Close };

// Labels of the main window that the core writes.
enum class MainText : uint8_t { NewLabel, OldLabel, LMatching, LFilterActive, LCRCActive, LWildCard };
enum class TextColour : uint8_t { Black, Red, Green, Blue };

// Menu items and buttons of the main window that the core enables and disables.
enum class Command : uint8_t {
  DiffBut1,      // speed button and "&Compare (do diff)"
  GenerateList,  // "&Generate list..."
  ResetDiff,     // "&Reset Diff"
  EditMenu,
  SaveDiffReport,   // "&Save Diff report..."
  PrintDiffReport,  // "&Print Diff report"
  SaveNewList,      // "Save New set as &list..."
  SaveNewBatch,     // "Save New set as &batch file..."
  SaveOldList,      // "Sa&ve Old set as list..."
  SaveOldBatch,     // "Save Old set as batc&h file..."
};

// The main window's placement, written to the settings file at a normal end.
struct WindowPlacement {
  int State = 0;  // 0 normal, 1 minimised, 2 maximised
  int Top = 0, Left = 0, Height = 0, Width = 0;
  bool Known = false;  // false when there is no window (automode, tests)
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A modal message box; returns the button pressed.
  virtual Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) = 0;

  // The file error prompt: message line, file line. retryCaption relabels the Retry
  // button and showReplaceAll shows the hidden "Replace all" button for this one call.
  virtual FileErrorAnswer Ask(const std::string& message, const std::string& file,
                              const std::string& retryCaption = "&Retry", bool showReplaceAll = false) = 0;

  // Let the host process pending events (input, repaint, the Abort button).
  virtual void PumpMessages() = 0;

  // Ends the process with exitCode after Terminate has done its work. Never returns: the
  // console and scripted implementations throw ProgramExit, the GUI ends the process.
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;

  // "Choose file type" dialog: the chosen SetKind, or 0 for Cancel.
  virtual uint8_t ChooseFileType() { return 0; }

  // Comparison progress dialog (TProgressDlg).
  virtual void SetProgressText(ProgressText, const std::string&) {}
  virtual void DrawProgressBar(int /*percent*/) {}
  virtual void SetProgressWarningVisible(bool) {}
  virtual void SetProgressButton(ProgressButton) {}
  virtual void ShowProgressDialog(DialogShow) {}
  // The whole run's lines beneath the counters (files and bytes of the total, rate, time left).
  virtual void SetRunProgress(const RunProgressText&) {}
  // Whether the whole run's share is shown to anybody: only then is it worth listing the
  // sets before reading them to find the totals.
  virtual bool ShowsRunShare() const { return false; }
  // Whether windows are to be kept answering while a run reads: the thread that takes the
  // scan's results then does no file reading of its own (a slow or stalled mount would
  // hold them).
  virtual bool HasWindows() const { return false; }

  // Report progress dialog (TPrintProgress): caption, LStatus, LStatus2.
  virtual void SetReportProgress(const std::string& /*caption*/, const std::string& /*status*/) {}
  virtual void SetReportProgressStatus2(const std::string&) {}
  virtual void SetReportProgressButton(ProgressButton) {}
  virtual void ShowReportProgress(DialogShow) {}

  // Yellow wait box (TMsgDlg).
  virtual void ShowWaitBox(const std::string&) {}
  virtual void SetWaitBoxText(const std::string&) {}
  virtual void HideWaitBox() {}
  virtual bool WaitBoxShown() const { return false; }

  // Main window.
  virtual void SetMainText(MainText, const std::string&, TextColour = TextColour::Black) {}
  virtual void SetEnabled(Command, bool) {}
  virtual void HideGrid() {}
  // Builds the cell colours and lays the grid out for rowCount data rows, then shows it.
  virtual void BuildCellColours() {}
  virtual void ShowGrid(int32_t /*rowCount*/) {}
  virtual bool GridVisible() const { return false; }
  virtual void FocusGrid() {}
  virtual void ShowStatusDialog() {}
  virtual void HideSplash() {}
  // Text appended to the main window's caption (the diagnostic switch's "   :^)").
  virtual void SetCaptionSuffix(const std::string&) {}
  // Shows a help topic by name ("Syntax", "Quick_start", ...); "" is the index.
  virtual void ShowHelpTopic(const std::string&) {}
  virtual WindowPlacement CurrentPlacement() const { return {}; }
};

// Thrown by the console and scripted interfaces to end the program with an exit code;
// the program entry (or a test) catches it.
struct ProgramExit {
  int Code;
};

}  // namespace vantorel

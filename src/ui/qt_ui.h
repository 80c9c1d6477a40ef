// The Qt implementation of UserInterface: message boxes of the four types with their
// button sets, the file error prompt, the progress, report progress and wait windows,
// the main window's texts, commands and grid, the status dialog, help, and message
// pumping. The end of the program never throws through Qt's frames: inside event
// dispatch it ends the process where it stands; during start-up (outside dispatch) it
// throws ProgramExit for the program entry to catch.
#pragma once

#include <functional>
#include <memory>

#include "model/user_interface.h"
#include "ui/desktop_forms.h"
#include "ui/dialog_presenter.h"
#include "ui/launcher_progress.h"

namespace vantorel {

class QtUi : public UserInterface {
 public:
  void Attach(AppState* state, DesktopForms* forms);

  // Tests: called with the exit code instead of ending the process (it may throw).
  void SetExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }

  // Shows the main window the first time something needs it on screen (the first
  // message pump, a progress dialog, a question about a file): the splash goes away and
  // the saved window placement and the help bubbles option are applied.
  void EnsureMainWindowShown();
  bool MainWindowShown() const { return mainShown_; }

  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override;
  FileErrorAnswer Ask(const std::string& message, const std::string& file, const std::string& retryCaption,
                      bool showReplaceAll) override;
  void PumpMessages() override;
  [[noreturn]] void EndProcess(int exitCode) override;
  uint8_t ChooseFileType() override;

  void SetProgressText(ProgressText which, const std::string& text) override;
  void DrawProgressBar(int percent) override;
  void SetProgressWarningVisible(bool visible) override;
  void SetProgressButton(ProgressButton kind) override;
  void ShowProgressDialog(DialogShow show) override;
  void SetRunProgress(const RunProgressText& text) override;
  bool ShowsRunShare() const override { return true; }
  bool HasWindows() const override { return true; }

  void SetReportProgress(const std::string& caption, const std::string& status) override;
  void SetReportProgressStatus2(const std::string& text) override;
  void SetReportProgressButton(ProgressButton kind) override;
  void ShowReportProgress(DialogShow show) override;

  void ShowWaitBox(const std::string& text) override;
  void SetWaitBoxText(const std::string& text) override;
  void HideWaitBox() override;
  bool WaitBoxShown() const override;

  void SetMainText(MainText which, const std::string& text, TextColour colour) override;
  void SetEnabled(Command command, bool enabled) override;
  void HideGrid() override;
  void BuildCellColours() override;
  void ShowGrid(int32_t rowCount) override;
  bool GridVisible() const override;
  void FocusGrid() override;
  void ShowStatusDialog() override;
  void HideSplash() override;
  void SetCaptionSuffix(const std::string& suffix) override;
  void ShowHelpTopic(const std::string& topic) override;
  WindowPlacement CurrentPlacement() const override;

 private:
  AppState* state_ = nullptr;
  DesktopForms* forms_ = nullptr;
  std::function<void(int)> exitHandler_;
  bool mainShown_ = false;
  std::unique_ptr<DialogPresenter> reportProgress_;
  LauncherProgress launcher_;
};

}  // namespace vantorel

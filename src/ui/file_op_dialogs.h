// The two windows of a file operation: TFileOpDlg, where the user chooses the action
// (Copy, Move, Delete), the target directory and the two options before the run, and
// TFileOp2Dlg, the progress of the run and its final report. FileOpWindowsQt hands them
// to the run (core/file_operations.h).
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "engine/file_operations.h"
#include "model/app_state.h"
#include "ui/dialog_presenter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantorel {

class TFileOpDlg : public QDialog {
  Q_OBJECT
 public:
  // chooseDirectory shows the directory chooser with a caption and a start directory.
  using DirectoryChooser =
      std::function<std::optional<std::string>(const std::string& caption, const std::string& start)>;
  TFileOpDlg(AppState& state, DirectoryChooser chooseDirectory, QWidget* parent = nullptr);

  void Load(const FileOpSetup& setup);
  void Read(FileOpSetup& setup) const;

  QComboBox* ActionCombo;
  QLabel *LNbFiles, *LFileList;
  QLabel* LDeleteQuestion;  // "Delete 12 files of the New set", shown for the deletes
  QLineEdit *LFrom, *LTo;
  QWidget* PanelTo;
  QPushButton* Button2;
  QCheckBox *CBPromptReplace, *CBSkipError;
  QPushButton *OKBtn, *CancelBtn, *HelpBtn;

 private:
  // The controls that follow the action: the target row, the question and the default
  // button (Cancel for the deletes, so that Enter never deletes).
  void ActionChanged();
  FileAction ChosenAction() const;

  AppState& state_;
  DirectoryChooser chooseDirectory_;
  FileOpSetup shown_;
};

class TFileOp2Dlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFileOp2Dlg(AppState& state, QWidget* parent = nullptr);

  // The button: Cancel kind while the run goes on (asks whether to abort), Close kind
  // for the final report.
  void SetRunning(bool running);
  bool Running() const { return running_; }

  QLabel *LStatus, *LSource, *LTarget, *LFileName;
  QWidget* Panel1;
  QPushButton* BitBtn1;

 protected:
  void reject() override;

 private:
  void ButtonClick();

  AppState& state_;
  bool running_ = false;
};

// The run's view of the two dialogs.
class FileOpWindowsQt : public FileOpWindows {
 public:
  FileOpWindowsQt(TFileOpDlg& setupDialog, TFileOp2Dlg& progressDialog)
      : setup_(setupDialog), progress_(progressDialog), presenter_(progressDialog) {}
  bool RunSetup(FileOpSetup& setup) override;
  void ShowProgress(const std::string& status, const std::string& source, const std::string& target) override;
  void SetProgress(const std::string& fileName, const std::string& status) override;
  void ShowReport(const std::string& status) override;

 private:
  TFileOpDlg& setup_;
  TFileOp2Dlg& progress_;
  DialogPresenter presenter_;
};

}  // namespace vantorel

/*
 * Carries the program's requests to the user over to the Qt windows held in DesktopForms. Attach
 * supplies the state and the forms; a call whose form is absent does nothing or returns a neutral
 * answer. Requests that need the main window on screen go through EnsureMainWindowShown, which
 * does its work once. Progress dialogs pass through hidden, modeless and modal stages, and the
 * main window is told at each stage whether a run or report is active.
 */
#include "ui/qt_ui.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "engine/comparison_run.h"
#include "engine/console_ui.h"
#include "model/app_state.h"
#include "model/run_progress.h"
#include "reports/colour_sets.h"
#include "ui/about_box.h"
#include "ui/elided_text.h"
#include "ui/event_dispatch.h"
#include "ui/file_message_dialog.h"
#include "ui/file_type_dialog.h"
#include "ui/help_window.h"
#include "ui/hints.h"
#include "ui/main_window.h"
#include "ui/msg_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/report_progress_dialog.h"
#include "ui/status_form.h"

namespace vantorel {

namespace {

// The widest line of a message box, in pixels, before it is elided.
constexpr int kMessageWidth = 560;

// Types outside the four named ones get the program's name as title and, in BoxIcon, no icon.
const char* BoxTitle(BoxType type) {
  switch (type) {
    case BoxType::Warning: return "Warning";
    case BoxType::Error: return "Error";
    case BoxType::Information: return "Information";
    case BoxType::Confirmation: return "Confirm";
    default: return "Vantorel";
  }
}

QMessageBox::Icon BoxIcon(BoxType type) {
  switch (type) {
    case BoxType::Warning: return QMessageBox::Warning;
    case BoxType::Error: return QMessageBox::Critical;
    case BoxType::Information: return QMessageBox::Information;
    case BoxType::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void QtUi::Attach(AppState* state, DesktopForms* forms) {
  state_ = state;
  forms_ = forms;
  // The presenter belongs to the previous forms, so it goes first. If the new forms have no report
  // progress window it stays empty, and ShowReportProgress then does nothing.
  reportProgress_.reset();
  if (forms_ && forms_->PrintProgress)
    reportProgress_ = std::make_unique<DialogPresenter>(*forms_->PrintProgress);
}

void QtUi::EnsureMainWindowShown() {
  // Without a main form mainShown_ stays false, so a later call tries again.
  if (mainShown_ || !forms_ || !forms_->Form1) return;
  // Set before the window is shown, so a call that gets back here during ShowFirstTime returns at
  // once.
  mainShown_ = true;
  if (forms_->Splash) forms_->Splash->hide();
  forms_->Form1->ShowFirstTime(state_ ? state_->SavedPlacement : WindowPlacement{});
  if (state_) {
    // The settings are in force now: their colour set outside the cells, their hints.
    forms_->Form1->SetGridBackground(StatusPair(state_->Options, state_->Options.ColorSet, 0).Back);
    PrepareHints(state_->Options.ShowHelpBubbles);
  }
}

Answer QtUi::MessageBox(BoxType type, const std::string& text, Buttons buttons) {
  DialogPresenter::FinishAllPendingHides();
  // The box belongs to the modal window on top, else to the main window if that is visible. During
  // start-up it may have no parent at all.
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent && forms_ && forms_->Form1 && forms_->Form1->isVisible()) parent = forms_->Form1;
  const QString fullText = QString::fromStdString(HostLineBreaks(text));
  QMessageBox box(BoxIcon(type), BoxTitle(type), fullText, QMessageBox::NoButton, parent);
  // A long path would widen the box past the screen or be cut: it is elided in the
  // middle, the whole text in the tooltip.
  if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
    bool elided = false;
    const QString shown = ElideLines(*label, fullText, kMessageWidth, &elided);
    if (elided) {
      box.setText(shown);
      label->setToolTip(fullText);
    }
  }
  box.setObjectName("MessageBox");
  // Paths and messages are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  // Where there is a choice, Enter takes the agreeing button and Escape the declining one: with
  // YesNo, Enter answers Yes and Escape answers No.
  switch (buttons) {
    case Buttons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::YesCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  ExecModal(box);
  // With no clicked button, standardButton gives NoButton, which falls through to the second
  // switch.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
  }
  // Closed without a button: the answer that changes nothing.
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
  }
}

FileErrorAnswer QtUi::Ask(const std::string& message, const std::string& file,
                          const std::string& retryCaption, bool showReplaceAll) {
  // With no dialog to ask in, the answer is Abort, so the caller is not told to retry or go on.
  if (!forms_ || !forms_->FileMessageDlg) return FileErrorAnswer::Abort;
  DialogPresenter::FinishAllPendingHides();
  EnsureMainWindowShown();
  return forms_->FileMessageDlg->Ask(message, file, retryCaption, showReplaceAll);
}

void QtUi::PumpMessages() {
  // Comes before the scope opens, so the scope spans only the processing of events.
  EnsureMainWindowShown();
  EventDispatchScope scope;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtUi::EndProcess(int exitCode) {
  // A handler that throws leaves from here; if it returns, the normal end below still follows, as
  // this method must not return.
  if (exitHandler_) exitHandler_(exitCode);
  // During start-up no Qt frame lies between here and the program entry, which catches
  // the end; inside event dispatch the process ends here.
  if (!InsideEventDispatch()) throw ProgramExit{exitCode};
  EndProcessNow(exitCode);
}

uint8_t QtUi::ChooseFileType() {
  // 0 stands for no choice when the dialog does not exist.
  if (!forms_ || !forms_->FileTypeDlg) return 0;
  DialogPresenter::FinishAllPendingHides();
  EnsureMainWindowShown();
  return forms_->FileTypeDlg->Choose();
}

void QtUi::SetProgressText(ProgressText which, const std::string& text) {
  if (forms_ && forms_->ProgressDlg) forms_->ProgressDlg->SetText(which, text);
}

void QtUi::DrawProgressBar(int percent) {
  if (forms_ && forms_->ProgressDlg) forms_->ProgressDlg->DrawProgressBar(percent);
}

void QtUi::SetProgressWarningVisible(bool visible) {
  if (forms_ && forms_->ProgressDlg) forms_->ProgressDlg->SetWarningVisible(visible);
}

void QtUi::SetProgressButton(ProgressButton kind) {
  if (forms_ && forms_->ProgressDlg) forms_->ProgressDlg->SetButton(kind);
}

void QtUi::SetRunProgress(const RunProgressText& text) {
  if (forms_ && forms_->ProgressDlg) forms_->ProgressDlg->SetRunProgress(text);
  // A negative percentage means that no share is known and is handed on as nullopt, while 0 is a
  // real value. The launcher is updated even without a progress dialog.
  launcher_.Show(text.Percent >= 0 ? std::optional<int>(text.Percent) : std::nullopt);
}

void QtUi::ShowProgressDialog(DialogShow show) {
  if (!forms_ || !forms_->ProgressDlg) return;
  TProgressDlg* dlg = forms_->ProgressDlg;
  switch (show) {
    case DialogShow::Hidden:
      dlg->hide();
      // The launcher's progress is cleared only here, when the dialog is taken down.
      launcher_.Clear();
      if (forms_->Form1) forms_->Form1->SetRunActive(false);
      break;
    case DialogShow::Modeless:
      EnsureMainWindowShown();
      if (forms_->Form1) forms_->Form1->SetRunActive(true);
      dlg->show();
      dlg->raise();
      // Draws the dialog now, as the caller goes on working without first returning to the event
      // loop.
      dlg->repaint();
      break;
    case DialogShow::Modal:
      EnsureMainWindowShown();
      // Must come before ExecModal, which returns only when the dialog is closed; otherwise the
      // main window would count the run as active all that time.
      if (forms_->Form1) forms_->Form1->SetRunActive(false);
      ExecModal(*dlg);
      break;
  }
}

void QtUi::SetReportProgress(const std::string& caption, const std::string& status) {
  if (forms_ && forms_->PrintProgress) forms_->PrintProgress->SetProgress(caption, status);
}

void QtUi::SetReportProgressStatus2(const std::string& text) {
  if (forms_ && forms_->PrintProgress) forms_->PrintProgress->SetStatus2(text);
}

void QtUi::SetReportProgressButton(ProgressButton kind) {
  if (forms_ && forms_->PrintProgress) forms_->PrintProgress->SetButton(kind);
}

void QtUi::ShowReportProgress(DialogShow show) {
  // The presenter exists only if Attach was given forms, so this one test also covers the uses of
  // forms_ below.
  if (!reportProgress_) return;
  switch (show) {
    case DialogShow::Hidden:
      reportProgress_->Hide();
      if (forms_->Form1) forms_->Form1->SetReportActive(false);
      break;
    case DialogShow::Modeless:
      EnsureMainWindowShown();
      if (forms_->Form1) forms_->Form1->SetReportActive(true);
      reportProgress_->ShowWorking();
      break;
    case DialogShow::Modal:
      // The report is marked as over before its final window is shown, in the same order as for
      // the run's dialog.
      if (forms_->Form1) forms_->Form1->SetReportActive(false);
      reportProgress_->ShowFinal();
      break;
  }
}

void QtUi::ShowWaitBox(const std::string& text) {
  // Unlike the progress dialogs, the wait box does not bring up the main window first.
  if (forms_ && forms_->MsgDlg) forms_->MsgDlg->ShowText(text);
}

void QtUi::SetWaitBoxText(const std::string& text) {
  if (forms_ && forms_->MsgDlg) forms_->MsgDlg->SetText(text);
}

void QtUi::HideWaitBox() {
  if (forms_ && forms_->MsgDlg) forms_->MsgDlg->hide();
}

bool QtUi::WaitBoxShown() const { return forms_ && forms_->MsgDlg && forms_->MsgDlg->isVisible(); }

void QtUi::SetMainText(MainText which, const std::string& text, TextColour colour) {
  if (forms_ && forms_->Form1) forms_->Form1->SetMainText(which, text, colour);
}

void QtUi::SetEnabled(Command command, bool enabled) {
  if (forms_ && forms_->Form1) forms_->Form1->SetCommandEnabled(command, enabled);
}

void QtUi::HideGrid() {
  if (forms_ && forms_->Form1) forms_->Form1->HideGrid();
}

void QtUi::BuildCellColours() {
  if (forms_ && forms_->Form1) forms_->Form1->BuildCellColours();
}

void QtUi::ShowGrid(int32_t rowCount) {
  if (forms_ && forms_->Form1) forms_->Form1->ShowGrid(rowCount);
}

bool QtUi::GridVisible() const { return forms_ && forms_->Form1 && forms_->Form1->GridVisible(); }

void QtUi::FocusGrid() {
  if (forms_ && forms_->Form1) forms_->Form1->FocusGrid();
}

void QtUi::ShowStatusDialog() {
  if (!state_ || !forms_ || !forms_->StatusForm) return;
  DialogPresenter::FinishAllPendingHides();
  StatusFigures figures = CollectStatusFigures(*state_);
  // What the comparison holds in memory, measured (the run's own count is a rough one).
  figures.MemoryUsedKb = ComparisonMemoryKb(*state_);
  forms_->StatusForm->Fill(figures);
  ExecModal(*forms_->StatusForm);
}

void QtUi::HideSplash() {
  if (forms_ && forms_->Splash) forms_->Splash->hide();
}

void QtUi::SetCaptionSuffix(const std::string& suffix) {
  if (forms_ && forms_->Form1) forms_->Form1->SetCaptionSuffix(suffix);
}

void QtUi::ShowHelpTopic(const std::string& topic) {
  if (!forms_ || !forms_->HelpWindow) return;
  // Before the main window is up (the help switch of the command line) the window waits
  // for the user, since the program ends right after.
  forms_->HelpWindow->ShowTopic(topic, !mainShown_);
}

WindowPlacement QtUi::CurrentPlacement() const {
  // Without a main form a default placement is returned.
  if (!forms_ || !forms_->Form1) return {};
  return forms_->Form1->Placement();
}

}  // namespace vantorel

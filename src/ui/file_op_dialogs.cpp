/*
 * Holds the setup and the progress window of a file operation, and the adapter through which the
 * run drives them. RunSetup copies a FileOpSetup into the first dialog and reads it back only when
 * the user accepts. During the run ShowProgress comes first, SetProgress updates the labels, and
 * ShowReport turns the same window into the final report. The flag running_ decides whether the
 * button and Escape ask about aborting or simply close.
 */
#include "ui/file_op_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/elided_text.h"
#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The width a path of the progress dialog may take before it is elided.
constexpr int kPathWidth = 420;

// Returns the pointer in its own type, so a widget can be created, named and assigned in one
// expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TFileOpDlg::TFileOpDlg(AppState& state, DirectoryChooser chooseDirectory, QWidget* parent)
    : QDialog(parent), state_(state), chooseDirectory_(std::move(chooseDirectory)) {
  setObjectName(QStringLiteral("FileOpDlg"));
  setWindowTitle(QStringLiteral("File operation"));

  ActionCombo = Named(new QComboBox(this), "ActionCombo");
  // The order is a contract: ChosenAction turns the index into an action and Load casts an action
  // to the index. A new entry must be placed alike here, in that switch and in FileAction.
  ActionCombo->addItems({"Copy", "Move", "Delete", "Delete permanently"});
  ActionCombo->setItemData(2, QStringLiteral("Move the files to the trash"), Qt::ToolTipRole);
  ActionCombo->setItemData(3, QStringLiteral("Remove the files for good, without the trash"),
                           Qt::ToolTipRole);
  ActionCombo->setCurrentIndex(0);
  LNbFiles = Named(new QLabel(QStringLiteral("0"), this), "LNbFiles");
  LNbFiles->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LFileList = Named(new QLabel(this), "LFileList");
  LFileList->setTextFormat(Qt::PlainText);
  LFileList->setFixedWidth(300);  // fixed width: a long list is elided, whole in the tooltip
  LFileList->setMinimumHeight(0);
  LFrom = Named(new QLineEdit(this), "LFrom");
  LFrom->setEnabled(false);
  // The caption, the edit field and the button of the target share this parent, so hiding it
  // removes the whole row for the deletes.
  PanelTo = Named(new QWidget(this), "PanelTo");
  LTo = Named(new QLineEdit(PanelTo), "LTo");
  Button2 = Named(new QPushButton(QStringLiteral("Select"), PanelTo), "Button2");
  auto* toRow = new QHBoxLayout(PanelTo);
  toRow->setContentsMargins(0, 0, 0, 0);
  toRow->addWidget(new QLabel(QStringLiteral("To :"), PanelTo));
  toRow->addWidget(LTo, 1);
  toRow->addWidget(Button2);
  CBPromptReplace = Named(new QCheckBox(QStringLiteral("Prompt on replace"), this), "CBPromptReplace");
  CBPromptReplace->setChecked(true);
  CBSkipError = Named(new QCheckBox(QStringLiteral("Skip files with error"), this), "CBSkipError");
  OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
  CancelBtn = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
  HelpBtn = Named(new QPushButton(QStringLiteral("&Help"), this), "HelpBtn");
  OKBtn->setDefault(true);
  LDeleteQuestion = Named(new QLabel(this), "LDeleteQuestion");
  LDeleteQuestion->setTextFormat(Qt::PlainText);
  QFont bold = LDeleteQuestion->font();
  bold.setBold(true);
  LDeleteQuestion->setFont(bold);
  LDeleteQuestion->setVisible(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Action :"), this), 0, 0);
  grid->addWidget(ActionCombo, 0, 1);
  auto* count = new QHBoxLayout;
  count->addWidget(LNbFiles);
  count->addWidget(new QLabel(QStringLiteral("File(s) selected"), this));
  grid->addLayout(count, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Files :"), this), 1, 0);
  grid->addWidget(LFileList, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("From :"), this), 2, 0);
  grid->addWidget(LFrom, 2, 1, 1, 2);
  grid->addWidget(PanelTo, 3, 0, 1, 3);
  grid->addWidget(CBPromptReplace, 4, 0, 1, 2);
  grid->addWidget(CBSkipError, 5, 0, 1, 2);
  grid->addWidget(LDeleteQuestion, 6, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Connected after the items are added, so building the list doesn't run ActionChanged; Load
  // brings the dependent controls up to date.
  connect(ActionCombo, &QComboBox::currentIndexChanged, this, [this] { ActionChanged(); });
  connect(Button2, &QPushButton::clicked, this, [this] {
    RunGuarded([&] {
      // An empty chooser is allowed: the Select button then does nothing.
      if (!chooseDirectory_) return;
      const std::optional<std::string> chosen =
          chooseDirectory_("Select TARGET directory", LTo->text().toStdString());
      // Cancelling the chooser leaves the typed target as it was.
      if (chosen) LTo->setText(Q(*chosen));
    });
  });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this,
          [this] { RunGuarded([&] { state_.Ui.ShowHelpTopic("FileOperations"); }); });
}

FileAction TFileOpDlg::ChosenAction() const {
  switch (ActionCombo->currentIndex()) {
    case 1: return FileAction::Move;
    case 2: return FileAction::Delete;
    case 3: return FileAction::DeletePermanently;
    // Covers index 0 and also -1, which a combo box gives when nothing is selected.
    default: return FileAction::Copy;
  }
}

void TFileOpDlg::ActionChanged() {
  const FileAction action = ChosenAction();
  const bool deleting = IsDeleteAction(action);
  PanelTo->setVisible(!deleting);
  // A copy of what Load was given, with the action now on screen: the question can name the file
  // count, while shown_ keeps the caller's setup.
  FileOpSetup asked = shown_;
  asked.Action = action;
  LDeleteQuestion->setText(QString::fromStdString(DeleteQuestion(asked)));
  LDeleteQuestion->setVisible(deleting);
  OKBtn->setDefault(!deleting);
  CancelBtn->setDefault(deleting);
  // Moves the focus only in a visible dialog; before it is shown, Load does this itself.
  if (deleting && isVisible()) CancelBtn->setFocus();
}

void TFileOpDlg::Load(const FileOpSetup& setup) {
  // Must come before the index is set: a changed index runs ActionChanged at once, and that builds
  // the question from shown_.
  shown_ = setup;
  ActionCombo->setCurrentIndex(static_cast<int>(setup.Action));
  // The combo box signals only a change. When the action is the same as last time, say Copy after
  // Copy, this call is what refreshes the question and the default button.
  ActionChanged();
  if (IsDeleteAction(setup.Action)) CancelBtn->setFocus();
  LNbFiles->setText(QString::number(setup.FileCount));
  // The label's width is fixed at 300 by the constructor, so it is valid before the dialog has
  // been laid out.
  SetElidedText(*LFileList, Q(setup.FileList), LFileList->width());
  LFrom->setText(Q(setup.From));
  LTo->setText(Q(setup.To));
  CBPromptReplace->setChecked(setup.PromptReplace);
  CBSkipError->setChecked(setup.SkipErrors);
}

// Writes only what the user can edit. The file count, the list and the source directory in setup
// stay as the caller set them.
void TFileOpDlg::Read(FileOpSetup& setup) const {
  setup.Action = ChosenAction();
  setup.To = LTo->text().toStdString();
  setup.PromptReplace = CBPromptReplace->isChecked();
  setup.SkipErrors = CBSkipError->isChecked();
}

TFileOp2Dlg::TFileOp2Dlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("FileOp2Dlg"));
  setWindowTitle(QStringLiteral("File operation"));
  LStatus = Named(new QLabel(this), "LStatus");
  LSource = Named(new QLabel(this), "LSource");
  // Groups the target caption and label, so that ShowProgress can hide both at once.
  Panel1 = Named(new QWidget(this), "Panel1");
  LTarget = Named(new QLabel(Panel1), "LTarget");
  LFileName = Named(new QLabel(this), "LFileName");
  for (QLabel* l : {LStatus, LSource, LTarget, LFileName}) {
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(320);
  }
  BitBtn1 = Named(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn1");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Status :"), this), 0, 0);
  grid->addWidget(LStatus, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Source :"), this), 1, 0);
  grid->addWidget(LSource, 1, 1);
  auto* targetRow = new QHBoxLayout(Panel1);
  targetRow->setContentsMargins(0, 0, 0, 0);
  targetRow->addWidget(new QLabel(QStringLiteral("Target :"), Panel1));
  targetRow->addWidget(LTarget, 1);
  grid->addWidget(Panel1, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Filename :"), this), 3, 0);
  grid->addWidget(LFileName, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([&] { ButtonClick(); }); });
}

// Changes the flag and the caption together, so the button says what ButtonClick will do.
void TFileOp2Dlg::SetRunning(bool running) {
  running_ = running;
  BitBtn1->setText(running ? QStringLiteral("Cancel") : QStringLiteral("&Close"));
}

void TFileOp2Dlg::ButtonClick() {
  if (running_)
    ConfirmFileOperationAbort(state_);
  else
    accept();
}

void TFileOp2Dlg::reject() {
  // While the run goes on, Escape and the window frame ask like the Cancel button.
  if (running_) {
    // Qt calls reject from its own event handling, so an exception must not get out of it; the
    // button's slot has the same guard.
    RunGuarded([&] { ConfirmFileOperationAbort(state_); });
    return;
  }
  QDialog::reject();
}

bool FileOpWindowsQt::RunSetup(FileOpSetup& setup) {
  setup_.Load(setup);
  // Cancel returns before Read, so setup keeps its old values even if the user changed the
  // controls.
  if (ExecModal(setup_) != QDialog::Accepted) return false;
  setup_.Read(setup);
  return true;
}

void FileOpWindowsQt::ShowProgress(const std::string& status, const std::string& source,
                                   const std::string& target) {
  progress_.LStatus->setText(Q(status));
  // Removes the file name left from an earlier run; SetProgress supplies the next one.
  progress_.LFileName->clear();
  SetElidedText(*progress_.LSource, Q(source), kPathWidth);
  SetElidedText(*progress_.LTarget, Q(target), kPathWidth);
  // With an empty target the whole row disappears.
  progress_.Panel1->setVisible(!target.empty());
  // Set before the window is shown, so that it opens with Cancel and a closing attempt already
  // asks.
  progress_.SetRunning(true);
  presenter_.ShowWorking();
}

void FileOpWindowsQt::SetProgress(const std::string& fileName, const std::string& status) {
  SetElidedText(*progress_.LFileName, Q(fileName), kPathWidth);
  progress_.LStatus->setText(Q(status));
}

void FileOpWindowsQt::ShowReport(const std::string& status) {
  // Kept on screen: the report is shown in the window the run used.
  presenter_.Hide();
  progress_.LStatus->setText(Q(status));
  // Must be set before ShowFinal: with running_ still true, the button and Escape would ask about
  // aborting a run that is over, and the report could not be closed.
  progress_.SetRunning(false);
  presenter_.ShowFinal();
}

}  // namespace vantorel

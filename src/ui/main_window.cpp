/*
 * Holds the main window's side of the program: command states, status texts, the result grid,
 * window placement and closing. enabled_ records which commands are switched on, while a run, a
 * report or busy_ blocks them for a time; UpdateCommandStates combines the two and sets the
 * buttons and menu items, so a change to either has to be followed by a call of it. The grid works
 * on the AppState passed to SetState, and ShowGrid does nothing without it. Closing asks
 * FormCloseQuery first and runs FormClose only once the close is accepted.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

#include "model/terminate.h"
#include "reports/colour_sets.h"
#include "ui/artwork.h"
#include "ui/event_dispatch.h"
#include "ui/progress_dialog.h"
#include "ui/result_grid.h"

namespace vantorel {

namespace {

QColor ColourOf(TextColour colour) {
  switch (colour) {
    case TextColour::Red: return Qt::red;
    case TextColour::Green: return QColor(0, 128, 0);
    case TextColour::Blue: return Qt::blue;
    default: return Qt::black;
  }
}

void SetLabelColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle(QString::fromStdString(baseCaption_));
  setWindowIcon(QIcon(ProgramIconPicture(64)));
  enabled_ = {{Command::DiffBut1, false},       {Command::GenerateList, true},
              {Command::ResetDiff, true},       {Command::EditMenu, false},
              {Command::SaveDiffReport, false}, {Command::PrintDiffReport, false},
              {Command::SaveNewList, false},    {Command::SaveNewBatch, false},
              {Command::SaveOldList, false},    {Command::SaveOldBatch, false}};
  bkGndSprite_ = BackgroundTile();
  CreateControls();
  CreateMenus();

  CreateFileDialogs();
  CreateDropTarget();

  // A first window of 70 % of the screen, centred, never smaller than the form's own size
  // (a saved placement takes its place when the window is first shown).
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // An available area 2000 wide gives 1400, or kStartWidth if that is larger; the height goes the
  // same way.
  const QSize start(std::max(kStartWidth, screen.width() * 7 / 10),
                    std::max(kStartHeight, screen.height() * 7 / 10));
  resize(start);
  move(screen.center() - QPoint(start.width() / 2, start.height() / 2));
  UpdateCommandStates();
}

TForm1::~TForm1() = default;

// A null state is passed on to the model too, but then no colours are built, because the
// background is looked up in the options of the state.
void TForm1::SetState(AppState* state) {
  state_ = state;
  grid_->Model().SetState(state);
  if (state_) {
    grid_->Model().BuildCellColours();
    // The colour outside the cells follows the colour set from the start.
    SetGridBackground(StatusPair(state_->Options, state_->Options.ColorSet, 0).Back);
  }
}

// ---- states of the commands ----

bool TForm1::Busy() const { return busy_ > 0 || runActive_ || reportActive_; }

void TForm1::SetRunActive(bool active) {
  runActive_ = active;
  UpdateCommandStates();
}

void TForm1::SetReportActive(bool active) {
  reportActive_ = active;
  UpdateCommandStates();
}

void TForm1::SetCommandEnabled(Command command, bool enabled) {
  enabled_[command] = enabled;
  UpdateCommandStates();
}

// Answers from the menu items, not from enabled_, so a command that is switched on still reads as
// disabled during a run, and PrintDiffReport also while its hook is missing. It needs the menus:
// at() throws for a missing action.
bool TForm1::CommandEnabled(Command command) const {
  switch (command) {
    case Command::DiffBut1: return actions_.at("Compare2")->isEnabled();
    case Command::GenerateList: return actions_.at("Generatelist1")->isEnabled();
    case Command::ResetDiff: return actions_.at("ResetForDiff")->isEnabled();
    case Command::EditMenu: return editMenu_->menuAction()->isEnabled();
    case Command::SaveDiffReport: return actions_.at("SaveDifffile1")->isEnabled();
    case Command::PrintDiffReport: return actions_.at("PrintDifferences1")->isEnabled();
    case Command::SaveNewList: return actions_.at("SaveNewList1")->isEnabled();
    case Command::SaveNewBatch: return actions_.at("SaveNewBatch1")->isEnabled();
    case Command::SaveOldList: return actions_.at("SaveOldList1")->isEnabled();
    case Command::SaveOldBatch: return actions_.at("SaveOldBatch1")->isEnabled();
  }
  return false;
}

void TForm1::UpdateCommandStates() {
  // With no actions there are no menus to update yet, and editMenu_ below must not be reached.
  if (actions_.empty()) return;
  const bool idle = !Busy();
  // The flag in enabled_ is left untouched while busy, so a command switched on during a run
  // becomes usable once the window is idle again.
  auto on = [&](Command c) { return idle && enabled_[c]; };
  auto set = [&](const char* name, bool enabled) {
    if (QAction* a = Action(name)) a->setEnabled(enabled);
  };
  for (const char* name : {"NewDirBut1", "NewArcBut1", "OldDirBut1", "OldArcBut1"})
    buttons_[name]->setEnabled(idle);
  for (const char* name : {"OpenNewDir1", "OpenNewArc1", "OpenOldDir1", "OpenOldArc1"}) set(name, idle);
  buttons_["DiffBut1"]->setEnabled(on(Command::DiffBut1));
  set("Compare2", on(Command::DiffBut1));
  set("Generatelist1", on(Command::GenerateList));
  set("ResetForDiff", on(Command::ResetDiff));
  set("SaveDifffile1", on(Command::SaveDiffReport));
  set("PrintDifferences1", on(Command::PrintDiffReport) && static_cast<bool>(hooks_.PrintDiffReport));
  set("SaveNewList1", on(Command::SaveNewList));
  set("SaveNewBatch1", on(Command::SaveNewBatch));
  set("SaveOldList1", on(Command::SaveOldList));
  set("SaveOldBatch1", on(Command::SaveOldBatch));

  // Copy1, Search1 and the others tied to edit need the Edit menu's flag as well as their hook;
  // Informations1, Search2, CopyToClipboard1 and FileOperations2 need only an idle window and the
  // hook.
  const bool edit = on(Command::EditMenu);
  editMenu_->menuAction()->setEnabled(edit);
  set("Copy1", edit && static_cast<bool>(hooks_.CopySelection));
  set("Search1", edit && static_cast<bool>(hooks_.Search));
  set("Searchnext1", edit && static_cast<bool>(hooks_.SearchNext));
  set("GetInformation1", edit && static_cast<bool>(hooks_.ShowFileInfo));
  set("FileOperations1", edit && static_cast<bool>(hooks_.FileOperations));
  set("Informations1", idle && static_cast<bool>(hooks_.ShowFileInfo));
  set("Search2", idle && static_cast<bool>(hooks_.Search));
  set("CopyToClipboard1", idle && static_cast<bool>(hooks_.CopySelection));
  set("FileOperations2", idle && static_cast<bool>(hooks_.FileOperations));
  for (const char* name : {"Scanning1", "User1", "Layout1", "Printing1", "Display1", "Batch1", "Filters1"})
    set(name, idle && static_cast<bool>(hooks_.OpenOptions));
}

// ---- texts ----

QLabel* TForm1::StatusLabel(MainText which) const {
  auto it = texts_.find(which);
  return it == texts_.end() ? nullptr : it->second;
}

void TForm1::SetMainText(MainText which, const std::string& text, TextColour colour) {
  QLabel* label = StatusLabel(which);
  if (!label) return;
  label->setText(QString::fromStdString(text));
  SetLabelColour(label, ColourOf(colour));
}

std::string TForm1::MainTextOf(MainText which) const {
  QLabel* label = StatusLabel(which);
  return label ? label->text().toStdString() : std::string();
}

QColor TForm1::MainTextColour(MainText which) const {
  QLabel* label = StatusLabel(which);
  return label ? label->palette().color(QPalette::WindowText) : QColor();
}

void TForm1::MarkResultOutOfDate(int32_t changedFiles) {
  // Counts add up until ClearOutOfDate: calls with 2 and then 1 report 3 files.
  changedSinceRun_ += changedFiles;
  statusBar()->showMessage(QString::fromStdString(OutOfDateText()));
  statusBar()->show();
  // Diff is switched on because the message tells the user to press it; during a run it stays grey
  // until the window is idle.
  enabled_[Command::DiffBut1] = true;
  UpdateCommandStates();
}

std::string TForm1::OutOfDateText() const {
  if (changedSinceRun_ <= 0) return "";
  return "Result out of date: " + std::to_string(changedSinceRun_) +
         (changedSinceRun_ == 1 ? " file" : " files") + " changed; press Diff (F5) to compare again";
}

void TForm1::ClearOutOfDate() {
  changedSinceRun_ = 0;
  // statusBar() would create a bar if there were none, so an existing one is looked for instead.
  if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    bar->clearMessage();
    bar->hide();
  }
}

void TForm1::SetCaptionSuffix(const std::string& suffix) {
  setWindowTitle(QString::fromStdString(baseCaption_ + suffix));
}

// ---- grid ----

void TForm1::HideGrid() {
  grid_->setVisible(false);
  grid_->Model().SetRows(0);
  area_->update();
}

void TForm1::ShowGrid(int32_t rows) {
  if (!state_) return;
  grid_->ShowRows(rows, state_->Options);
  grid_->setVisible(rows > 0);
}

// isHidden looks at the grid's own state; isVisible would also be false whenever the main window
// is not shown.
bool TForm1::GridVisible() const { return !grid_->isHidden(); }

void TForm1::FocusGrid() { grid_->setFocus(); }

void TForm1::BuildCellColours() { grid_->Model().BuildCellColours(); }

void TForm1::LayoutGrid() {
  if (state_) grid_->LayoutGrid(state_->Options);
}

void TForm1::SetGridBackground(uint32_t colour) { grid_->SetOutsideColour(colour); }

void TForm1::RepaintGrid() {
  // Cells and headers paint on viewports of their own, so each one is asked to repaint.
  grid_->viewport()->update();
  grid_->horizontalHeader()->viewport()->update();
  grid_->verticalHeader()->viewport()->update();
}

GridSelection TForm1::Selection() const { return grid_->Selection(); }

void TForm1::SetCurrentRow(int32_t row) {
  // Keeps the current column, say 3; a current column of 0 or less becomes 1.
  const int column = grid_->CurrentColumn() > 0 ? grid_->CurrentColumn() : 1;
  grid_->SetCurrentCell(row, column);
  grid_->scrollTo(grid_->currentIndex());
}

void TForm1::OpenPopup(int x, int y, int32_t row, int column, QPoint screen) {
  // Set before exec, which returns only when the menu has closed, so the cell is already known to
  // a command chosen from it.
  popupCell_ = {x, y, row, column};
  EventDispatchScope scope;
  popupMenu_->exec(screen);
}

// ---- placement ----

WindowPlacement TForm1::Placement() const {
  WindowPlacement p;
  // 0 is normal, 1 minimized and 2 maximized, as ShowFirstTime reads them; minimized wins if both
  // are set.
  p.State = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
  p.Top = y();
  p.Left = x();
  p.Height = height();
  p.Width = width();
  p.Known = true;
  return p;
}

void TForm1::ApplyPlacement(const WindowPlacement& p) {
  if (!p.Known) return;
  move(p.Left, p.Top);
  // A size with a zero or negative part is ignored and the window keeps the one it has, though the
  // position is still taken over.
  if (p.Width > 0 && p.Height > 0) resize(p.Width, p.Height);
}

void TForm1::ShowFirstTime(const WindowPlacement& p) {
  ApplyPlacement(p);
  if (p.Known && p.State == 2)
    showMaximized();
  else if (p.Known && p.State == 1)
    showMinimized();
  else
    show();
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange comes on losing activation too, and isActiveWindow() leaves that case out;
  // forms_ and ProgressDlg may be null.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && forms_ && forms_->ProgressDlg &&
      forms_->ProgressDlg->isVisible()) {
    // The progress dialog stays in front while a comparison runs.
    forms_->ProgressDlg->raise();
    forms_->ProgressDlg->activateWindow();
  }
}

// ---- closing ----

bool TForm1::FormCloseQuery() {
  if (!state_) return true;
  // The question comes only when QuitSave is on, the result is unsaved and AutoMode is off. Any
  // answer but Cancel lets the window close.
  if (!state_->Options.AutoMode && state_->Options.QuitSave && !state_->ResultSaved) {
    const Answer answer = state_->Ui.MessageBox(
        BoxType::Warning,
        "The Diff or List currently in memory\rhas not been saved yet.\rDo you still want to quit ?",
        Buttons::YesCancel);
    return answer != Answer::Cancel;
  }
  return true;
}

void TForm1::FormClose() {
  if (state_) Terminate(*state_, BoxType::Information, "");
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool close = true;
  // close starts as true, so if an exception ends FormCloseQuery and RunGuarded holds it back, the
  // window still closes.
  RunGuarded([&] { close = FormCloseQuery(); });
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  RunGuarded([&] { FormClose(); });
}

}  // namespace vantorel

// The main window with every desktop window, driven as a user would through a whole run:
// commands enabled and disabled, the progress dialog with its Abort button, the file
// error prompt, the status dialog, the close query, the directory history and the
// speed buttons. Modal windows are answered by a handler, so no test waits.
#include "ui/main_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <map>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "test_desktop.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/file_message_dialog.h"
#include "ui/help_window.h"
#include "ui/hints.h"
#include "ui/open_directory_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_ui.h"
#include "ui/report_progress_dialog.h"
#include "ui/result_grid.h"
#include "ui/status_form.h"

using namespace vantorel;

namespace {

constexpr int64_t kTime = 1'500'000'000;

// The whole desktop program over a file system in memory.
struct Desktop : test::TestDesktop {
  // Each pair of files produces one kind of difference. The two crc.txt have the same length and
  // time, so only their contents tell them apart; the New grown.txt is both longer and 600 later;
  // ins.txt and del.txt exist on one side only. The counts checked in the tests follow from this
  // list.
  Desktop()
      : TestDesktop(
            [](MemoryFileSystem& fs) {
              fs.AddFile("/data/new/same.txt", "hello", kTime);
              fs.AddFile("/data/new/crc.txt", "abcde", kTime);
              fs.AddFile("/data/new/grown.txt", "a longer text", kTime + 600);
              fs.AddFile("/data/new/ins.txt", "new only", kTime);
              fs.AddFile("/data/old/same.txt", "hello", kTime);
              fs.AddFile("/data/old/crc.txt", "abcdX", kTime);
              fs.AddFile("/data/old/grown.txt", "short", kTime);
              fs.AddFile("/data/old/del.txt", "old only", kTime);
            },
            false) {}
};

// Every modal window the handler saw, in order, by object name (message boxes with
// their text).
struct Seen {
  std::vector<std::string> Windows;
  std::vector<std::string> Boxes;
};

// Presses a button of the box as a user would. A missing button fails the test, but QVERIFY
// returns only from this function: the caller goes on and the box stays unanswered.
void Click(QMessageBox& box, QMessageBox::StandardButton button) {
  QAbstractButton* b = box.button(button);
  QVERIFY(b);
  b->click();
}

}  // namespace

// Qt Test runs the private slots one after the other. Each builds its own Desktop, so no files,
// options or history pass from one test to the next. The modal handler is set by a free function
// rather than on the Desktop, so a test that expects windows installs its own before it opens
// them.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void CommandsThroughTheRunSequence();
  void AbortDuringARun();
  void AbortCancelledRunGoesOn();
  void CloseQuery();
  void DirectoryHistory();
  void SpeedButtonsFollowTheWidth();
  void PlacementAndHints();
  void FirstWindowTakesMostOfTheScreen();
  void MessageBoxesAndTheEnd();
  void SaveAndOpenDialogs();
  void WebPageNeedsItsFile();
  void WebPageWithoutAnAddressShowsTheHelp();
  void ShortcutsReachTheHooks();
};

// Follows the enabled state of the commands through start-up, choosing sides, a run and a reset.
// The checks made while the run is going on have to sit in the modal handler, because the click
// returns only after the run has ended.
void MainWindowTest::CommandsThroughTheRunSequence() {
  Desktop d;
  TForm1& f = d.form();
  d.fs.AddFile("/data/new/locked.txt", "cannot be read", kTime);
  // The first open of this file fails, which brings up the error prompt in the middle of the run.
  // The file exists on the New side only, so it also adds to the inserted rows.
  d.fs.FailOpen("/data/new/locked.txt", 1);

  QVERIFY(!f.CommandEnabled(Command::DiffBut1));
  QVERIFY(!f.SpeedButton("DiffBut1")->isEnabled());
  QVERIFY(f.CommandEnabled(Command::GenerateList));
  QVERIFY(f.CommandEnabled(Command::ResetDiff));
  QVERIFY(!f.CommandEnabled(Command::EditMenu));
  for (Command c : {Command::SaveDiffReport, Command::PrintDiffReport, Command::SaveNewList,
                    Command::SaveNewBatch, Command::SaveOldList, Command::SaveOldBatch})
    QVERIFY(!f.CommandEnabled(c));
  QVERIFY(!f.GridVisible());
  QCOMPARE(f.MainTextOf(MainText::NewLabel), std::string("<Empty>"));

  ChooseDirectory(*d.state, "/data/new", Side::New);
  QCOMPARE(f.MainTextOf(MainText::NewLabel), std::string("/data/new/  <Unlabeled>"));
  // One side is not enough: Diff comes on only when both New and Old have been chosen.
  QVERIFY(!f.CommandEnabled(Command::DiffBut1));
  ChooseDirectory(*d.state, "/data/old", Side::Old);
  QVERIFY(f.CommandEnabled(Command::DiffBut1));
  QVERIFY(f.SpeedButton("DiffBut1")->isEnabled());

  Seen seen;
  // These are filled in by the handler and checked after the run, so a wrong value is reported by
  // the test itself and the dialogs still get their answers.
  bool busyDuringRun = false;
  std::map<std::string, std::string> statusValues;
  QColor saveColour;
  bool finalProgressOk = false;
  std::string promptFile;
  SetModalHandler([&](QDialog& dlg) {
    seen.Windows.push_back(dlg.objectName().toStdString());
    // The prompt is up while the comparison is waiting for an answer, which makes it the moment to
    // look at the busy state of the commands and buttons.
    if (auto* prompt = qobject_cast<TFileMessageDlg*>(&dlg)) {
      // The run is in progress: nothing that changes the sets or the rows can be used.
      busyDuringRun = !f.CommandEnabled(Command::DiffBut1) && !f.SpeedButton("DiffBut1")->isEnabled() &&
                      !f.SpeedButton("NewDirBut1")->isEnabled() && !f.Action("Scanning1")->isEnabled() &&
                      !f.Action("OpenOldArc1")->isEnabled() && !f.Action("ResetForDiff")->isEnabled() &&
                      !f.Action("Generatelist1")->isEnabled() && d.forms().ProgressDlg->isVisible();
      promptFile = prompt->Label2()->text().toStdString();
      // Skip leaves the file unread and counts it as an error file, so LErrFiles is 1 further
      // down.
      prompt->Button(FileErrorAnswer::Skip)->click();
    } else if (auto* progress = qobject_cast<TProgressDlg*>(&dlg)) {
      // At the end of a run the progress dialog turns modal and its Abort button has become Close.
      // The bar is back at 0 by then, not at 100.
      finalProgressOk = progress->Button() == ProgressButton::Close &&
                        progress->Text(ProgressText::StatusLabel) == "Operation complete" &&
                        progress->Bar1()->Percent() == 0 && progress->BitBtn1()->text().contains("Close");
      progress->BitBtn1()->click();
    } else if (auto* status = qobject_cast<TStatusForm*>(&dlg)) {
      // The values are read while the form is open and compared after it has closed.
      for (const char* name : {"LSame", "LInserted", "LDeleted", "LDiffers", "LNewer", "LBigger", "LErrFiles",
                               "LOlder", "LSmaller", "LMatching", "LCompared", "LSaveStatus"})
        statusValues[name] = status->ValueText(name);
      saveColour = status->ValueLabel("LSaveStatus")->palette().color(QPalette::WindowText);
      dlg.accept();
    } else {
      dlg.reject();
    }
  });
  // Runs the whole comparison, including both modal windows, before it returns.
  d.form().DiffBut1Click();
  QVERIFY(busyDuringRun);
  QVERIFY(finalProgressOk);
  QCOMPARE(promptFile, std::string("/data/new/locked.txt"));
  // The order matters: the prompt belongs to the run and the modal progress dialog to its end.
  QCOMPARE(seen.Windows, (std::vector<std::string>{"FileMessageDlg", "ProgressDlg"}));
  QVERIFY(!d.forms().ProgressDlg->isVisible());

  // After the run: Diff off, Reset Diff on, the result commands on, the grid shown.
  QVERIFY(!f.CommandEnabled(Command::DiffBut1));
  QVERIFY(f.CommandEnabled(Command::ResetDiff));
  QVERIFY(f.CommandEnabled(Command::EditMenu));
  for (Command c : {Command::SaveDiffReport, Command::SaveNewList, Command::SaveNewBatch,
                    Command::SaveOldList, Command::SaveOldBatch})
    QVERIFY(f.CommandEnabled(c));
  // Printing is a hook that may be unset, so the command is expected to follow the hook rather
  // than to be on.
  QCOMPARE(f.CommandEnabled(Command::PrintDiffReport), static_cast<bool>(f.Hooks().PrintDiffReport));
  QVERIFY(f.GridVisible());
  const int32_t rows = d.state->DisplayIndex->Count();
  QCOMPARE(f.Grid()->Model().rowCount(), rows);
  // No filter is active, so every row matches and the label shows the same number twice.
  QCOMPARE(f.MainTextOf(MainText::LMatching), std::to_string(rows) + " of " + std::to_string(rows));
  QCOMPARE(f.MainTextOf(MainText::LFilterActive), std::string("Inactive"));
  QCOMPARE(f.MainTextOf(MainText::LCRCActive), std::string("On"));
  QVERIFY(!d.state->ResultSaved);

  // Forgets the windows of the run, so that the next check sees the status form alone.
  seen = {};
  f.Status1Click();
  QCOMPARE(seen.Windows, (std::vector<std::string>{"StatusForm"}));
  // One file stands behind each of these: same.txt, del.txt, grown.txt for both newer and bigger,
  // and locked.txt for the error. A file can count under several headings, so the numbers do not
  // add up to the row count.
  for (const char* name : {"LSame", "LDeleted", "LNewer", "LBigger", "LErrFiles"})
    QVERIFY2(statusValues[name] == "1", name);
  QCOMPARE(statusValues["LInserted"], std::string("2"));  // the skipped locked.txt keeps its row
  QCOMPARE(statusValues["LDiffers"], std::string("2"));   // crc.txt, and grown.txt whose contents changed too
  for (const char* name : {"LOlder", "LSmaller"}) QVERIFY2(statusValues[name] == "0", name);
  QCOMPARE(statusValues["LMatching"], std::to_string(rows));
  QCOMPARE(statusValues["LCompared"], std::to_string(d.state->FilesRead));
  QCOMPARE(statusValues["LSaveStatus"], std::string("Not saved"));
  // An unsaved result is marked in red as well as in words.
  QCOMPARE(saveColour, QColor(Qt::red));

  // Reset Diff chooses both sets again: Diff is on once more, the result is gone.
  f.ResetForDiffClick();
  QVERIFY(f.CommandEnabled(Command::DiffBut1));
  QVERIFY(!f.GridVisible());
  QVERIFY(!f.CommandEnabled(Command::EditMenu));
  QVERIFY(!f.CommandEnabled(Command::SaveDiffReport));
  QCOMPARE(f.MainTextOf(MainText::LMatching), std::string("0"));
  QCOMPARE(f.MainTextOf(MainText::LFilterActive), std::string("n/a"));
  // The grid's model has to be emptied too, as hiding the grid alone would leave the old rows in
  // it.
  QCOMPARE(f.Grid()->Model().rowCount(), 0);
}

// An abort confirmed in the middle of a run must leave the program as it was before the run: sides
// chosen, no rows, Diff still on.
void MainWindowTest::AbortDuringARun() {
  Desktop d;
  TForm1& f = d.form();
  d.ChooseBoth();
  // Added after both sides were chosen, yet the run has to meet it: its prompt is what gives the
  // test a chance to press Abort.
  d.fs.AddFile("/data/new/locked.txt", "x", kTime);
  d.fs.FailOpen("/data/new/locked.txt", 1);
  Seen seen;
  int abortPresses = 0;
  // The handler is entered a second time from within itself: pressing Abort under the prompt opens
  // the message box, which comes here as well. Recording the name first keeps the list in the
  // order in which the windows opened.
  SetModalHandler([&](QDialog& dlg) {
    seen.Windows.push_back(dlg.objectName().toStdString());
    if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      seen.Boxes.push_back(box->text().toStdString());
      // Ok confirms the abort; only then is AbortRequested set and the progress dialog hidden.
      Click(*box, QMessageBox::Ok);
    } else if (auto* prompt = qobject_cast<TFileMessageDlg*>(&dlg)) {
      // The user presses Abort on the progress dialog while the prompt is up, twice.
      TProgressDlg* progress = d.forms().ProgressDlg;
      QVERIFY(progress->Button() == ProgressButton::Abort);
      // The click returns after the confirmation box has been answered, so its effects can be
      // checked on the next lines.
      progress->BitBtn1()->click();
      ++abortPresses;
      QVERIFY(d.state->AbortRequested);
      QVERIFY(!progress->isVisible());
      progress->BitBtn1()->click();  // already requested: asks nothing
      ++abortPresses;
      // The prompt still needs an answer, even with the abort requested, before the run can go on
      // and stop.
      prompt->Button(FileErrorAnswer::Skip)->click();
    } else {
      dlg.reject();
    }
  });
  f.DiffBut1Click();
  QCOMPARE(abortPresses, 2);
  // Two presses but one question, which shows that the second press asked nothing.
  QCOMPARE(seen.Boxes, (std::vector<std::string>{" Interrupted : Click Ok to abort the scanning process"}));
  // No final modal progress dialog, no rows, the sides still chosen.
  QCOMPARE(seen.Windows, (std::vector<std::string>{"FileMessageDlg", "MessageBox"}));
  QVERIFY(!d.forms().ProgressDlg->isVisible());
  QCOMPARE(d.state->Comparison->Count(), 0);
  QVERIFY(!f.GridVisible());
  // Unlike after a finished run, Diff stays available, so the user can start again without a
  // reset.
  QVERIFY(f.CommandEnabled(Command::DiffBut1));
  QVERIFY(!f.Busy());
  QCOMPARE(f.MainTextOf(MainText::NewLabel), std::string("/data/new/  <Unlabeled>"));
}

void MainWindowTest::AbortCancelledRunGoesOn() {
  Desktop d;
  d.ChooseBoth();
  // Without this the run would end in a modal progress dialog, which the handler below treats as a
  // failure.
  d.state->Options.CloseProgressDlg = true;
  d.fs.AddFile("/data/new/locked.txt", "x", kTime);
  d.fs.FailOpen("/data/new/locked.txt", 1);
  SetModalHandler([&](QDialog& dlg) {
    if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      // Cancel withdraws the abort: no request is recorded and the progress dialog stays on the
      // screen.
      Click(*box, QMessageBox::Cancel);
    } else if (auto* prompt = qobject_cast<TFileMessageDlg*>(&dlg)) {
      d.forms().ProgressDlg->BitBtn1()->click();
      QVERIFY(!d.state->AbortRequested);
      QVERIFY(d.forms().ProgressDlg->isVisible());
      // FailOpen was given a count of 1, so the file opens on the retry and no error file is
      // counted.
      prompt->Button(FileErrorAnswer::Retry)->click();  // the second open works
    } else {
      QFAIL("no other window expected");
    }
  });
  d.form().DiffBut1Click();
  QVERIFY(!d.state->AbortRequested);
  QVERIFY(d.form().GridVisible());
  QCOMPARE(d.state->ErrorFiles, 0);
  QVERIFY(!d.forms().ProgressDlg->isVisible());  // closes by itself with CloseProgressDlg
  // Diff is off, which tells a completed run from an aborted one.
  QVERIFY(!d.form().CommandEnabled(Command::DiffBut1));
}

// Goes through the conditions under which closing asks for confirmation. A question needs an
// unsaved result, QuitSave on and automode off; each is switched on its own to show that it
// matters.
void MainWindowTest::CloseQuery() {
  Desktop d;
  TForm1& f = d.form();
  Seen seen;
  // The handler holds this by reference, so changing it later changes the answer without
  // installing a new handler.
  QMessageBox::StandardButton answer = QMessageBox::Cancel;
  SetModalHandler([&](QDialog& dlg) {
    auto* box = qobject_cast<QMessageBox*>(&dlg);
    // A window of another kind fails here, and the return leaves only the handler, not the test.
    QVERIFY(box);
    seen.Boxes.push_back(box->text().toStdString());
    QVERIFY(box->icon() == QMessageBox::Warning);
    QVERIFY(box->button(QMessageBox::Yes) && box->button(QMessageBox::Cancel));
    Click(*box, answer);
  });
  // Nothing to lose right after start-up.
  QVERIFY(d.state->ResultSaved);
  QVERIFY(f.FormCloseQuery());
  QVERIFY(seen.Boxes.empty());

  d.state->ResultSaved = false;  // as after a run
  // False means that the window stays open, since the user cancelled.
  QVERIFY(!f.FormCloseQuery());
  QCOMPARE(
      seen.Boxes,
      (std::vector<std::string>{
          "The Diff or List currently in memory\nhas not been saved yet.\nDo you still want to quit ?"}));
  answer = QMessageBox::Yes;
  QVERIFY(f.FormCloseQuery());
  // The second question brings the total to 2. The same total after the next two queries proves
  // that they asked nothing.
  QCOMPARE(seen.Boxes.size(), size_t(2));

  // The result is still unsaved here, so it is the option alone that suppresses the question.
  d.state->Options.QuitSave = false;
  QVERIFY(f.FormCloseQuery());
  // Switched on again first; otherwise QuitSave would already explain the silence and the automode
  // check would prove nothing.
  d.state->Options.QuitSave = true;
  d.state->Options.AutoMode = true;  // automode never asks
  QVERIFY(f.FormCloseQuery());
  QCOMPARE(seen.Boxes.size(), size_t(2));

  // Closing ends the program normally.
  d.state->Options.AutoMode = false;
  // A value that no normal end gives, so the check below fails if FormClose returns without
  // throwing.
  int code = -1;
  try {
    f.FormClose();
  } catch (const ProgramExit& exit) {
    code = exit.Code;
  }
  QCOMPARE(code, 0);
  // The comparison has to be gone by the time the exception reaches the caller.
  QVERIFY(!d.state->Comparison);  // released
}

void MainWindowTest::DirectoryHistory() {
  Desktop d;
  // Two more directories than the history keeps. After d0 to d11 have been chosen, the ten newest
  // remain, d11 down to d2, and d0 and d1 have dropped out.
  for (int i = 0; i < 12; ++i) d.fs.AddDirectory("/data/d" + std::to_string(i));
  TOpenDirectoryDlg* chooser = d.forms().OpenDirectoryDlg;
  std::string go;
  std::vector<std::string> shownHistory;
  std::string startedIn;
  SetModalHandler([&](QDialog& dlg) {
    QCOMPARE(&dlg, static_cast<QDialog*>(chooser));
    // The start directory and the history are noted before ChangeDirectory, which would overwrite
    // the first of them.
    startedIn = chooser->CurrentDirectory();
    shownHistory.clear();
    for (int i = 0; i < chooser->DirectoryNameBox()->count(); ++i)
      shownHistory.push_back(chooser->DirectoryNameBox()->itemText(i).toStdString());
    QVERIFY(chooser->ChangeDirectory(go));
    dlg.accept();
  });
  for (int i = 0; i < 12; ++i) {
    go = "/data/d" + std::to_string(i);
    d.form().NewDirBut1Click();
  }
  QCOMPARE(d.state->NewSet.LastPath, std::string("/data/d11"));
  // Source carries a trailing slash and LastPath does not, although both come from the same
  // choice.
  QCOMPARE(d.state->NewSet.Source, std::string("/data/d11/"));
  QCOMPARE(d.state->DirHistory.size(), size_t(10));
  QCOMPARE(d.state->DirHistory.front(), std::string("/data/d11"));
  QCOMPARE(d.state->DirHistory.back(), std::string("/data/d2"));
  // The chooser opens in the last directory and offers the history, newest first.
  go = "/data/d5";
  d.form().NewDirBut1Click();
  QCOMPARE(startedIn, std::string("/data/d11"));
  QCOMPARE(shownHistory.size(), size_t(10));
  QCOMPARE(shownHistory.front(), std::string("/data/d11"));
  // Choosing one again moves it to the top without a duplicate.
  QCOMPARE(d.state->DirHistory.size(), size_t(10));
  QCOMPARE(d.state->DirHistory.front(), std::string("/data/d5"));
  // Moving d5 up from the middle keeps the length at 10, so d2 is not pushed out; a second copy of
  // d5 would show as a count of 2.
  QCOMPARE(std::count(d.state->DirHistory.begin(), d.state->DirHistory.end(), std::string("/data/d5")), 1);
  // The Old side has its own last path.
  go = "/data/old";
  d.form().OldDirBut1Click();
  QCOMPARE(startedIn, std::string("/data"));  // the current directory: no Old path yet
  QCOMPARE(d.state->OldSet.LastPath, std::string("/data/old"));

  // A history entry moves the list.
  SetModalHandler(nullptr);
  // From here the chooser is driven directly and opened with show(), so no modal loop runs and no
  // handler is needed.
  chooser->SetHistory(d.state->DirHistory);
  chooser->ChangeDirectory("/data/new");
  chooser->show();
  QComboBox* name = chooser->DirectoryNameBox();
  QCOMPARE(name->currentText(), QString("/data/new"));
  // The four New files are listed for orientation only: the list is disabled, because a directory
  // is being chosen and not a file.
  QCOMPARE(chooser->FileListBox()->count(), 4);
  QVERIFY(!chooser->FileListBox()->isEnabled());
  // Qt sends this signal when a user picks an entry, not when the text is set by code, so the test
  // sends it itself.
  emit name->textActivated(QString("/data/old"));
  QCOMPARE(chooser->CurrentDirectory(), std::string("/data/old"));
  QCOMPARE(chooser->DirectoryName(), std::string("/data/old"));
  // A history entry that no longer exists leaves the list where it is.
  emit name->textActivated(QString("/data/gone"));
  QCOMPARE(chooser->CurrentDirectory(), std::string("/data/old"));
  // The name box has to return to the old directory as well; otherwise it would show a path that
  // the list is not in.
  QCOMPARE(chooser->DirectoryName(), std::string("/data/old"));
  chooser->hide();
}

// Checks the button positions in a wide and in a narrow window. The outer buttons are 80 pixels
// wide and Diff is 70, so all five take 390 pixels without gaps.
void MainWindowTest::SpeedButtonsFollowTheWidth() {
  Desktop d;
  TForm1& f = d.form();
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  auto x = [&](const char* name) { return f.SpeedButton(name)->x(); };
  f.resize(800, 400);
  // The resize has to be handled before positions are read, or they would still be those of the
  // earlier width.
  QCoreApplication::processEvents();
  int w = f.centralWidget()->width();
  QCOMPARE(x("NewDirBut1"), 0);
  QCOMPARE(x("NewArcBut1"), 80);
  // Diff is centred and the Old buttons are set from the right edge. For a width of 800 that gives
  // 365 for Diff, then 640 and 720.
  QCOMPARE(x("DiffBut1"), (w - 70) / 2);
  QCOMPARE(x("OldDirBut1"), w - 160);
  QCOMPARE(x("OldArcBut1"), w - 80);
  QCOMPARE(f.Grid()->width(), w - 4);
  // Narrow: Diff stays 2 pixels right of NewArc and the Old buttons follow it.
  f.resize(300, 400);
  QCoreApplication::processEvents();
  w = f.centralWidget()->width();
  // Makes sure that the window really became narrow, as the positions below hold only then.
  QVERIFY(w < 2 * 80 + 70 + 2 * 80);
  // Centring in a width of 300 would put Diff at 115, on top of NewArc, which ends at 160. It is
  // held at 162 instead, and the Old buttons land at 234 and 314, the last one beyond the right
  // edge.
  QCOMPARE(x("DiffBut1"), 162);
  QCOMPARE(x("OldDirBut1"), 162 + 70 + 2);
  QCOMPARE(x("OldArcBut1"), 162 + 70 + 2 + 80);
  f.hide();
}

void MainWindowTest::PlacementAndHints() {
  Desktop d;
  // The fields are in the order state, top, left, height, width, known, so vertical values come
  // before horizontal ones. It has to be set before the first pump, which shows the window and
  // uses it.
  d.state->SavedPlacement = {0, 40, 50, 300, 600, true};
  QVERIFY(!d.form().isVisible());
  d.ui.PumpMessages();  // the first pump shows the main window
  QVERIFY(d.form().isVisible());
  QVERIFY(d.ui.MainWindowShown());
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  // Reading the placement back must give the saved numbers, or the window would drift from one
  // session to the next.
  const WindowPlacement p = d.ui.CurrentPlacement();
  QVERIFY(p.Known);
  QCOMPARE(p.State, 0);
  QCOMPARE(p.Width, 600);
  QCOMPARE(p.Height, 300);
  QCOMPARE(p.Left, 50);
  QCOMPARE(p.Top, 40);

  QToolButton* newDir = d.form().SpeedButton("NewDirBut1");
  QCOMPARE(newDir->toolTip(), QString("Click here to specify a\nNew directory to scan"));
  // Switching hints off empties the tool tips, and switching them on must bring back the same
  // text, so it cannot be kept in the tool tip alone.
  PrepareHints(false);
  QVERIFY(newDir->toolTip().isEmpty());
  PrepareHints(true);
  QCOMPARE(newDir->toolTip(), QString("Click here to specify a\nNew directory to scan"));

  d.ui.SetCaptionSuffix("   :^)");
  QCOMPARE(d.form().windowTitle(), QString("Vantorel v1.1   :^)"));
}

// Without a saved placement the first window is 70 % of the screen, centred.
void MainWindowTest::FirstWindowTakesMostOfTheScreen() {
  Desktop d;
  d.ui.PumpMessages();
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = d.form().geometry();
  // The size has a lower limit of 513 by 324. A screen of 1920 by 1080 gives 1344 by 756, while
  // one of 640 by 480 would give a width of 448, which is raised to 513.
  QCOMPARE(frame.width(), std::max(513, screen.width() * 7 / 10));
  QCOMPARE(frame.height(), std::max(324, screen.height() * 7 / 10));
  // Centred, give or take the frame a window manager draws around it.
  const QPoint centre = d.form().frameGeometry().center();
  QVERIFY(std::abs(centre.x() - screen.center().x()) <= 40);
  QVERIFY(std::abs(centre.y() - screen.center().y()) <= 40);
}

// Checks how answers come back from message boxes for each set of buttons, and then how the
// program's end reaches a caller outside the event loop.
void MainWindowTest::MessageBoxesAndTheEnd() {
  Desktop d;
  struct Case {
    Buttons Set;
    bool Escape;
    // Unused in the rows with Escape, which therefore hold NoButton.
    QMessageBox::StandardButton Press;
    Answer Expected;
  };
  // Escape must give the negative answer of its set: Cancel where there is one, otherwise No.
  const Case cases[] = {
      {Buttons::Ok, false, QMessageBox::Ok, Answer::Ok},
      {Buttons::OkCancel, false, QMessageBox::Cancel, Answer::Cancel},
      {Buttons::OkCancel, true, QMessageBox::NoButton, Answer::Cancel},
      {Buttons::YesNo, false, QMessageBox::Yes, Answer::Yes},
      {Buttons::YesNo, true, QMessageBox::NoButton, Answer::No},
      {Buttons::YesCancel, false, QMessageBox::Yes, Answer::Yes},
      {Buttons::YesCancel, true, QMessageBox::NoButton, Answer::Cancel},
  };
  for (const Case& c : cases) {
    QString text;
    int buttons = 0;
    SetModalHandler([&](QDialog& dlg) {
      auto* box = qobject_cast<QMessageBox*>(&dlg);
      QVERIFY(box);
      text = box->text();
      buttons = box->buttons().size();
      if (c.Escape)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        Click(*box, c.Press);
    });
    // A lone carriage return and the pair with a line feed each become one line break, so the text
    // passed here shows as three lines without a blank one between them.
    QVERIFY(d.ui.MessageBox(BoxType::Information, "one\rtwo\r\nthree", c.Set) == c.Expected);
    QCOMPARE(text, QString("one\ntwo\nthree"));
    QCOMPARE(buttons, c.Set == Buttons::Ok ? 1 : 2);
  }

  // Outside event dispatch the end of the program is an exception for the entry.
  d.ui.SetExitHandler(nullptr);
  QVERIFY(!InsideEventDispatch());
  int code = -1;
  try {
    d.ui.EndProcess(3);
  } catch (const ProgramExit& exit) {
    code = exit.Code;
  }
  QCOMPARE(code, 3);
}

// Saves a report, a list and a batch through the file dialogs, then opens the saved list as the
// New set. The steps build on each other: the list opened at the end is the one written in the
// middle.
void MainWindowTest::SaveAndOpenDialogs() {
  Desktop d;
  TForm1& f = d.form();
  d.ChooseBoth();
  d.state->Options.CloseProgressDlg = true;
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  f.DiffBut1Click();
  QVERIFY(f.CommandEnabled(Command::SaveDiffReport));

  // The save dialogs write through the program's file system; the folder must exist for
  // the dialog itself, so a real temporary folder is mirrored in memory.
  QTemporaryDir real;
  QVERIFY(real.isValid());
  const std::string folder = real.path().toStdString();
  // The same path now exists on disk for the dialog and in memory for the program.
  d.fs.AddDirectory(folder);
  struct Shown {
    std::string Title, Filter, Report;
    std::vector<std::string> Boxes;
  } shown;
  // Read by the handler when a dialog opens, so it has to be set before each command.
  std::string typed;
  SetModalHandler([&](QDialog& dlg) {
    if (auto* file = qobject_cast<QFileDialog*>(&dlg)) {
      shown.Title = file->windowTitle().toStdString();
      shown.Filter = file->selectedNameFilter().toStdString();
      // The folder comes before the name, since a bare name is taken relative to the dialog's
      // current folder.
      file->setDirectory(real.path());
      file->selectFile(QString::fromStdString(typed));
      // QFileDialog makes accept() protected while QDialog has it public. The cast gives access,
      // and the virtual call still runs the file dialog's version.
      static_cast<QDialog*>(file)->accept();  // the dialog's own checks run
    } else if (auto* report = qobject_cast<TPrintProgress*>(&dlg)) {
      shown.Report = report->Status2();
      report->BitBtn1()->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      shown.Boxes.push_back(box->text().toStdString());
      box->button(QMessageBox::Ok)->click();
    } else {
      dlg.reject();
    }
  });
  typed = "result";  // the dialog adds the default extension
  f.SaveDifffile1Click();
  QCOMPARE(shown.Title, std::string("Save Diff file"));
  QVERIFY(QString::fromStdString(shown.Filter).startsWith("Diff files (*.dif)"));
  QCOMPARE(shown.Report, std::string("Operation complete."));
  const std::string report = d.fs.Contents(folder + "/result.dif");
  // Searching backwards from position 0 can match only there, so this asks whether the report
  // starts with the header line.
  QVERIFY(report.rfind("[Vantorel DIFF file]\r\n", 0) == 0);
  QVERIFY(report.find("same.txt") != std::string::npos);
  // Saving the report clears the unsaved state that the run left behind.
  QVERIFY(d.state->ResultSaved);
  QVERIFY(!f.Busy());

  typed = "new.lst";
  f.SaveNewList1Click();
  QCOMPARE(shown.Title, std::string("Save New List"));
  QVERIFY(QString::fromStdString(shown.Filter).startsWith("List files (*.lst)"));
  QVERIFY(d.fs.Contents(folder + "/new.lst").rfind("[Plexo LIST]\r\n", 0) == 0);
  typed = "old.sh";
  f.SaveOldBatch1Click();
  QCOMPARE(shown.Title, std::string("Save Old Batch"));
  QVERIFY(QString::fromStdString(shown.Filter).startsWith("Shell scripts (*.sh)"));
  // del.txt exists on the Old side only, so finding it shows that the batch was made from the Old
  // set.
  QVERIFY(d.fs.Contents(folder + "/old.sh").find("del.txt") != std::string::npos);

  // The open dialog: a list chosen as the New set.
  const std::string list = folder + "/new.lst";
  // The list was written to memory only, while the open dialog wants a file that exists on disk.
  // It is copied there before the dialog opens, and closing the file flushes it.
  QFile mirror(QString::fromStdString(list));
  QVERIFY(mirror.open(QIODevice::WriteOnly));
  mirror.write(d.fs.Contents(list).c_str());
  mirror.close();
  typed = "new.lst";
  std::vector<QString> filterNames;
  SetModalHandler([&](QDialog& dlg) {
    auto* file = qobject_cast<QFileDialog*>(&dlg);
    if (!file) {
      dlg.reject();
      return;
    }
    shown.Title = file->windowTitle().toStdString();
    // The name is the one Qt gives the filter box of its own file dialog. If the box is not found,
    // no names are collected and the check for 8 entries fails.
    if (auto* combo = file->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < combo->count(); ++i) filterNames.push_back(combo->itemText(i));
    file->setDirectory(real.path());
    file->selectFile(QString::fromStdString(list));
    static_cast<QDialog*>(file)->accept();
  });
  f.NewArcBut1Click();
  QCOMPARE(shown.Title, std::string("Open NEW archive/list"));
  QCOMPARE(d.state->NewSet.Source, list);
  QCOMPARE(d.state->NewSet.Kind, uint8_t(KindList));
  // For a file the last path is its folder with the trailing slash, unlike the path kept after
  // choosing a directory.
  QCOMPARE(d.state->NewSet.LastPath, folder + "/");
  QCOMPARE(d.state->FileHistory.front(), list);
  // The filter entries show as the captions the user knows, patterns hidden.
  QVERIFY(filterNames.size() == 8);
  QCOMPARE(filterNames[0], QString("All know files"));
  QCOMPARE(filterNames[1], QString("PKZIP files (*.ZIP)"));
  QCOMPARE(filterNames[7], QString("All files (*.*)"));
}

void MainWindowTest::WebPageNeedsItsFile() {
  // The page lies beside the program, with .htm in place of the extension or added when there is
  // none. The third case shows that a dot in a folder name is not taken for an extension.
  QCOMPARE(HomePageFileFor("/usr/bin/vantorel"), std::string("/usr/bin/vantorel.htm"));
  QCOMPARE(HomePageFileFor("/opt/v/prog.exe"), std::string("/opt/v/prog.htm"));
  QCOMPARE(HomePageFileFor("/a.b/prog"), std::string("/a.b/prog.htm"));
  Desktop d;  // its file system holds neither the page nor the help folders
  std::string text;
  SetModalHandler([&](QDialog& dlg) {
    auto* box = qobject_cast<QMessageBox*>(&dlg);
    QVERIFY(box);
    text = box->text().toStdString();
    QVERIFY(box->icon() == QMessageBox::Critical);
    box->button(QMessageBox::Ok)->click();
  });
  const std::string address = "https://pages.test/vantorel/";
  d.form().OpenHomePage(address);
  // Built from the path of the running test program, so the expected text fits wherever the test
  // is started.
  const std::string expected = HomePageFileFor(QCoreApplication::applicationFilePath().toStdString());
  QCOMPARE(text,
           "The following necessary file couldn't be found :\n" + expected +
               "\n\nPlease re-install Vantorel from the original complete\narchive, VANTOREL.ZIP, which can "
               "be found at:\n\n" +
               address + "\n");
}

void MainWindowTest::WebPageWithoutAnAddressShowsTheHelp() {
  Desktop d;
  d.ui.EnsureMainWindowShown();  // the help window then stays up without waiting
  bool boxShown = false;
  SetModalHandler([&](QDialog& dlg) {
    boxShown = true;
    dlg.reject();
  });
  THelpWindow* help = d.forms().HelpWindow;
  QVERIFY(!help->isVisible());
  d.form().OpenHomePage("");
  QVERIFY(!boxShown);  // no page file is looked for: there is no address to open
  QVERIFY(help->isVisible());
  QVERIFY(help->CurrentTopic().empty());  // the index
  // The build names no address unless one was configured.
  if (std::string(kHomePageAddress).empty()) {
    // Hidden first, so that a visible window afterwards can come only from the menu command.
    help->hide();
    d.form().WebPage1Click();
    QVERIFY(help->isVisible());
  }
}

// Replaces the features with hooks that write down their calls, then presses the keys before and
// after a result exists. The list of calls shows both which keys got through and in which order.
void MainWindowTest::ShortcutsReachTheHooks() {
  Desktop d;
  TForm1& f = d.form();
  d.ChooseBoth();
  d.state->Options.CloseProgressDlg = true;
  // Set before the window is shown, so that the palette can be checked right after showing it.
  d.state->Options.ColorSet = 1;  // as the settings file may say
  d.ui.EnsureMainWindowShown();
  QCOMPARE(f.Grid()->palette().color(QPalette::Base), QColor(0, 0, 0x80));  // DOS Identical background
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  // Qt delivers shortcuts only in the active window, so the keys would be lost without this and
  // the wait that follows.
  QApplication::setActiveWindow(&f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  std::vector<std::string> calls;
  FeatureHooks& hooks = f.Hooks();
  hooks.CopySelection = [&] { calls.push_back("copy"); };
  hooks.Search = [&] { calls.push_back("search"); };
  hooks.SearchNext = [&] { calls.push_back("next"); };
  hooks.ShowFileInfo = [&](int32_t row) { calls.push_back("info " + std::to_string(row)); };
  hooks.OpenOptions = [&](int page) { calls.push_back("options " + std::to_string(page)); };
  // Lets the form take the new hooks into account for the state of its commands, since they were
  // assigned after it was built.
  f.RefreshHookedCommands();
  // Before a result the Edit menu's keys do nothing; the options are there.
  QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&f, Qt::Key_F3);
  QTest::keyClick(&f, Qt::Key_T, Qt::AltModifier);
  QCOMPARE(calls, (std::vector<std::string>{"options 6"}));
  // Dropped so that the second list holds only the keys pressed after the run.
  calls.clear();
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  f.DiffBut1Click();
  QVERIFY(f.GridVisible());
  // The dialogs of the run may have taken the activation, so the main window has to get it back
  // before more keys are sent.
  QApplication::setActiveWindow(&f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  f.Grid()->setFocus();
  // Row 3, column 2. The row returns as "info 3" from Alt+I, and both numbers return from
  // PopupCell below.
  f.Grid()->SetCurrentCell(3, 2);
  QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(f.Grid(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(f.Grid(), Qt::Key_F3);
  QTest::keyClick(f.Grid(), Qt::Key_I, Qt::AltModifier);
  QTest::keyClick(f.Grid(), Qt::Key_T, Qt::AltModifier);
  QCOMPARE(calls, (std::vector<std::string>{"copy", "search", "next", "info 3", "options 6"}));
  const PopupCellInfo cell = f.PopupCell();
  QCOMPARE(cell.Row, 3);
  QCOMPARE(cell.Column, 2);
  QCOMPARE(cell.X, 0);
  // The keys users bring from other desktop programs, shown in the menus.
  const std::pair<const char*, const char*> keys[] = {
      {"OpenNewDir1", "Ctrl+O"}, {"OpenOldDir1", "Ctrl+Shift+O"},
      {"Quit1", "Ctrl+Q"},       {"SaveDifffile1", "Ctrl+S"},
      {"Compare2", "F5"},        {"CompareContents1", "Ctrl+D"}};
  for (const auto& [action, key] : keys) QCOMPARE(f.Action(action)->shortcut(), QKeySequence(key));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

// The windows as a user meets them under a window manager: a modal dialog is up, above
// its parent and focused; help opened from a modal dialog shows above it and stays up
// after it. Run offscreen, the checks of Qt's own view run; run on an X server with a
// window manager (scripts/test.sh), the manager's mapping, stacking and focus are
// checked too.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "reports/diff_report.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "test_desktop.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_ui.h"
#include "ui/report_progress_dialog.h"
#include "window_probe.h"

using namespace vantorel;

namespace {

constexpr int64_t kTime = 1'500'000'000;

struct Desktop : test::TestDesktop {
  Desktop() : TestDesktop([](MemoryFileSystem& fs) { test::AddSmallPair(fs, kTime); }) {
    ui.EnsureMainWindowShown();
  }
};

}  // namespace

class WindowManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalHandler(nullptr); }
  void SavedReportDialogIsUpOnTopAndFocused();
  void HelpFromAModalDialogIsAboveItAndStaysUp();
  void ComparisonProgressEndsUpOnTopAndFocused();
};

void WindowManagerTest::SavedReportDialogIsUpOnTopAndFocused() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  d.form().DiffBut1Click();
  QVERIFY(d.form().CommandEnabled(Command::SaveDiffReport));

  struct Seen {
    int Reports = 0;
    int UpOnTopFocused = 0;
    int Overwrites = 0;
  } seen;
  SetModalHandler([&](QDialog& dlg) {
    if (auto* report = qobject_cast<TPrintProgress*>(&dlg)) {
      ++seen.Reports;
      if (QApplication::activeModalWidget() == report && report->isVisible() &&
          test::WaitUntilUpOnTopAndFocused(*report, d.form()))
        ++seen.UpOnTopFocused;
      // The Close button is the default: Enter closes the dialog.
      QTest::keyClick(report, Qt::Key_Return);
    } else if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      ++seen.Overwrites;
      box->button(QMessageBox::Yes)->click();
    } else {
      dlg.reject();
    }
  });
  // The second save of a session (over the first file) is where the dialog was lost.
  for (int save = 0; save < 3; ++save) {
    QVERIFY(WriteDiffReport(*d.state, "/data/result.dif", false));
    QVERIFY(!d.form().Busy());
    QVERIFY(!d.windows->Forms().PrintProgress->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
  QCOMPARE(seen.Reports, 3);
  QCOMPARE(seen.UpOnTopFocused, 3);
  QCOMPARE(seen.Overwrites, 2);
  QVERIFY(d.fs.Contents("/data/result.dif").rfind("[Vantorel DIFF file]\r\n", 0) == 0);
}

void WindowManagerTest::HelpFromAModalDialogIsAboveItAndStaysUp() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  THelpWindow* help = d.windows->Forms().HelpWindow;
  TOptionsDlg* options = d.form().findChild<TOptionsDlg*>();
  QVERIFY(options);
  bool helpUpOnTop = false;
  bool helpUsable = false;
  SetModalHandler([&](QDialog& dlg) {
    if (&dlg != options) {
      dlg.reject();
      return;
    }
    QVERIFY(test::WaitUntilUpOnTopAndFocused(*options, d.form()));
    options->BitBtn2->click();  // Help
    QCOMPARE(help->CurrentTopic(), std::string("Options_Scanning"));
    QVERIFY(help->isVisible());
    // The dialog is still the modal one, and the help window belongs to it.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(options));
    QCOMPARE(help->parentWidget(), static_cast<QWidget*>(options));
    helpUpOnTop = test::WaitUntilUpOnTopAndFocused(*help, *options);
    // Not blocked by the modal dialog: its Contents button works.
    QPushButton* contents = nullptr;
    for (QPushButton* b : help->findChildren<QPushButton*>())
      if (b->text() == "&Contents") contents = b;
    QVERIFY(contents);
    QTest::mouseClick(contents, Qt::LeftButton);
    helpUsable = help->CurrentTopic().empty();
    options->CancelBtn->click();
  });
  d.form().Hooks().OpenOptions(0);
  QVERIFY(helpUpOnTop);
  QVERIFY(helpUsable);
  // After the dialog: the help window is still up, back with the main window.
  QTRY_VERIFY(help->isVisible());
  QCOMPARE(help->parentWidget(), static_cast<QWidget*>(&d.form()));
  QVERIFY(test::WaitUntilUpOnTopAndFocused(*help, d.form()));
  help->close();
}

void WindowManagerTest::ComparisonProgressEndsUpOnTopAndFocused() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  d.state->Options.CloseProgressDlg = false;  // the dialog is shown again modally at the end
  int finals = 0, upOnTopFocused = 0, closedByEnter = 0;
  bool keyNotSent = false;
  SetModalHandler([&](QDialog& dlg) {
    if (auto* progress = qobject_cast<TProgressDlg*>(&dlg)) {
      ++finals;
      if (QApplication::activeModalWidget() == progress &&
          test::WaitUntilUpOnTopAndFocused(*progress, d.form()))
        ++upOnTopFocused;
      // The keys reach it: Enter, through the X server under a window manager, closes it.
      if (test::UnderWindowManager()) {
        if (!test::PressKeyThroughServer("Return")) {
          keyNotSent = true;
          progress->BitBtn1()->click();  // so that the run ends; the check below fails
          return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 5000);
      } else {
        QTest::keyClick(progress->BitBtn1(), Qt::Key_Return);
      }
      if (!progress->isVisible()) ++closedByEnter;
    } else {
      dlg.reject();
    }
  });
  for (int run = 0; run < 3; ++run) {
    RearmSets(*d.state);
    d.form().DiffBut1Click();
  }
  QVERIFY2(!keyNotSent, "xdotool could not send the key (scripts/setup.sh installs it)");
  QCOMPARE(finals, 3);
  QCOMPARE(upOnTopFocused, 3);
  QCOMPARE(closedByEnter, 3);
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"

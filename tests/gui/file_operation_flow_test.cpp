// A file operation from the main window as a user runs it: the delete question with its
// count and side, Cancel as the default button of a delete (Enter never deletes), a
// permanent delete never remembered, and the result marked out of date afterwards:
// the status bar says so, Diff compares again and saving first offers to.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "test_desktop.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/file_op_dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_ui.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

constexpr int64_t kTime = 1'500'000'000;

struct Desktop : test::TestDesktop {
  Desktop() : TestDesktop([](MemoryFileSystem& fs) { test::AddSmallPair(fs, kTime); }) {}
  // The grid row of a name (0 when it is not shown).
  int32_t RowOf(const std::string& name) const { return test::ShownIndexOf(*state, name) + 1; }
};

QString StatusText(TForm1& f) {
  QStatusBar* bar = f.findChild<QStatusBar*>();
  return bar && bar->isVisible() ? bar->currentMessage() : QString();
}

}  // namespace

class FileOperationFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalHandler(nullptr); }
  void DeleteAsksWithCountAndSideAndEnterCancels();
};

void FileOperationFlowTest::DeleteAsksWithCountAndSideAndEnterCancels() {
  Desktop d;
  TForm1& f = d.form();
  f.show();
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  f.DiffBut1Click();
  QVERIFY(!f.CommandEnabled(Command::DiffBut1));
  QVERIFY(StatusText(f).isEmpty());
  const int32_t row = d.RowOf("ins.txt");
  QVERIFY(row > 0);
  f.Grid()->SetCurrentCell(row, 1);

  struct Setup {
    int Action = -1;
    bool OkDefault = false, CancelDefault = false;
    QString Question;
    bool QuestionShown = false;
  };
  std::vector<Setup> setups;
  std::vector<std::string> reports, boxes;
  std::function<void(TFileOpDlg&)> answer;
  SetModalHandler([&](QDialog& dlg) {
    if (auto* setup = qobject_cast<TFileOpDlg*>(&dlg)) {
      setups.push_back({setup->ActionCombo->currentIndex(), setup->OKBtn->isDefault(),
                        setup->CancelBtn->isDefault(), setup->LDeleteQuestion->text(),
                        setup->LDeleteQuestion->isVisible()});
      answer(*setup);
    } else if (auto* report = qobject_cast<TFileOp2Dlg*>(&dlg)) {
      reports.push_back(report->LStatus->text().toStdString());
      report->BitBtn1->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      boxes.push_back(box->text().toStdString());
      box->button(QMessageBox::No)->click();
    } else {
      dlg.reject();
    }
  });

  // First run: Copy is offered with OK as the default; the user picks Delete
  // permanently, which names the count and the side and makes Cancel the default.
  answer = [&](TFileOpDlg& dlg) {
    dlg.ActionCombo->setCurrentIndex(3);
    setups.back().Question = dlg.LDeleteQuestion->text();
    setups.back().QuestionShown = dlg.LDeleteQuestion->isVisible();
    QVERIFY(dlg.CancelBtn->isDefault());
    QVERIFY(!dlg.OKBtn->isDefault());
    QVERIFY(dlg.PanelTo->isHidden());
    dlg.OKBtn->click();
  };
  f.Hooks().FileOperations();
  QCOMPARE(int(setups.size()), 1);
  QCOMPARE(setups[0].Action, 0);
  QVERIFY(setups[0].OkDefault);
  QCOMPARE(setups[0].Question, QString("Delete permanently 1 file of the New set"));
  QVERIFY(setups[0].QuestionShown);
  QCOMPARE(reports, (std::vector<std::string>{"1 files Deleted."}));
  QVERIFY(!d.fs.Exists("/data/new/ins.txt"));

  // The rows stay; the result is out of date, and Diff is enabled again.
  QCOMPARE(d.RowOf("ins.txt"), row);
  QCOMPARE(StatusText(f), QString("Result out of date: 1 file changed; press Diff (F5) to compare again"));
  QVERIFY(f.CommandEnabled(Command::DiffBut1));
  QVERIFY(f.SpeedButton("DiffBut1")->isEnabled());

  // Second run: the dialog opens with Delete (to the trash), not the permanent one, and
  // Enter is Cancel.
  d.fs.AddFile("/data/new/ins.txt", "back again", kTime);
  answer = [&](TFileOpDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Return); };
  f.Hooks().FileOperations();
  QCOMPARE(int(setups.size()), 2);
  QCOMPARE(setups[1].Action, 2);
  QVERIFY(setups[1].CancelDefault);
  QVERIFY(!setups[1].OkDefault);
  QCOMPARE(setups[1].Question, QString("Delete 1 file of the New set"));
  QCOMPARE(int(reports.size()), 1);  // nothing ran
  QVERIFY(d.fs.Exists("/data/new/ins.txt"));

  // Saving first offers to compare again; No goes on to the save dialog.
  f.SaveNewList1Click();
  QCOMPARE(boxes,
           (std::vector<std::string>{"Result out of date: 1 file changed.\nCompare again before saving ?"}));

  // Diff (F5) compares again: the mark goes away.
  QCOMPARE(f.Action("Compare2")->shortcut(), QKeySequence(Qt::Key_F5));
  f.Action("Compare2")->trigger();
  QVERIFY(StatusText(f).isEmpty());
  QVERIFY(!f.ResultOutOfDate());
  QVERIFY(!f.CommandEnabled(Command::DiffBut1));
  QCOMPARE(d.fs.Contents("/data/new/ins.txt"), std::string("back again"));
}

QTEST_MAIN(FileOperationFlowTest)
#include "file_operation_flow_test.moc"

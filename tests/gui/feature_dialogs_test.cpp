// The file information, search and file operation dialogs and the hooks that open them,
// driven through their controls; modal dialogs are answered by a handler.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "engine/filter.h"
#include "model/text_forms.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/event_dispatch.h"
#include "ui/feature_hooks_install.h"
#include "ui/file_info_dialog.h"
#include "ui/file_op_dialogs.h"
#include "ui/search_dialog.h"

using namespace vantorel;

namespace {

// Opens the file information, search and file operation dialogs, works their controls and checks
// the labels, reported rows, clipboard or disk afterwards. Rows are put into a test state with
// AddRow, and ApplyFilter must follow before anything looks for them, because the dialogs and
// IndexOf work on the shown rows. A ModalScript acts on each dialog while the call that opened it
// is still waiting, so its checks run in the middle of that call. Some tests call the dialogs
// directly, others go through the hooks that InstallFeatureHooks fills in.
int32_t IndexOf(AppState& s, const std::string& name) {
  return test::ShownIndexOf(s, name);
}

// Answers every modal dialog with body(dialog); body closes it. A dialog left open (a
// failed check returns from body early) is closed so that the test never waits.
struct ModalScript {
  explicit ModalScript(std::function<void(QDialog&)> body) {
    // The body is copied into the handler, since the constructor's parameter is gone by the time a
    // dialog opens.
    SetModalHandler([body](QDialog& d) {
      body(d);
      if (d.isVisible()) d.done(QDialog::Rejected);
    });
  }
  // Clears the handler whoever set it, so a second script must be created after the first has been
  // destroyed; the tests use inner blocks for that.
  ~ModalScript() { SetModalHandler(nullptr); }
};

}  // namespace

class FeatureDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void FileInformationShowsBothSides();
  void SearchDialogButtonsAndEnter();
  void CopyHookPutsThePathsOnTheClipboard();
  void FileOperationThroughTheDialogs();
  void ProgressCancelAsksBeforeAborting();
};

void FeatureDialogsTest::FileInformationShowsBothSides() {
  test::TestEnv env;
  AppState& s = *env.State;
  // Both sides share the CRC and the day but not the hour or the size: 04:05:06 against 01:00:00
  // gives Newer, 300 against 100 gives Bigger. Attribute 0x21 is the read-only bit 0x01 plus the
  // archive bit 0x20, shown as R - - A.
  test::AddRow(s, Side::New, "dir/a.txt", 0x1234ABCD, test::LocalSeconds(2001, 2, 3, 4, 5, 6), 300, 0x21);
  test::AddRow(s, Side::New, "fresh.bin", 1, test::LocalSeconds(2001, 2, 3, 4, 5, 6), 10, 0);
  test::AddRow(s, Side::Old, "dir/a.txt", 0x1234ABCD, test::LocalSeconds(2001, 2, 3, 1, 0, 0), 100, 0x21);
  ApplyFilter(s);
  TFileInfoDlg dlg(s);
  bool shown = false;
  {
    ModalScript script([&](QDialog& d) {
      shown = true;
      QCOMPARE(dlg.LName->text(), QString("a.txt"));
      QCOMPARE(dlg.LStatus->text(), QString("Newer   Bigger   "));
      QCOMPARE(dlg.New.Size->text(), QString("300"));
      QCOMPARE(dlg.Old.Time->text(), QString("01:00:00"));
      QCOMPARE(dlg.New.Crc->text(), QString("1234ABCD"));
      QCOMPARE(dlg.New.Attr->text(), QString("R - - A"));
      QVERIFY(dlg.New.Size->font().bold() && dlg.Old.Size->font().bold());
      // Bold marks a field that differs between the sides. Time is bold while Date is not, because
      // only the time of day differs, and the equal CRC stays plain.
      QVERIFY(dlg.New.Time->font().bold() && !dlg.New.Date->font().bold() && !dlg.New.Crc->font().bold());
      QCOMPARE(d.pos(), QPoint(40, 60));
      d.accept();
    });
    dlg.Show(IndexOf(s, "dir/a.txt"), QPoint(40, 60));
  }
  // The checks sit in the handler, so without this flag the test would pass even if the dialog had
  // not opened.
  QVERIFY(shown);

  // Every showing refills everything: the Inserted row has no Old side and nothing bold.
  ModalScript script([&](QDialog& d) {
    QCOMPARE(dlg.LName->text(), QString("fresh.bin"));
    // fresh.bin was added to the New side only, so the Old labels show <n/a> and are disabled.
    QCOMPARE(dlg.Old.Size->text(), QString("<n/a>"));
    QVERIFY(!dlg.Old.Size->isEnabled() && dlg.New.Size->isEnabled());
    QVERIFY(!dlg.New.Size->font().bold());
    d.accept();
  });
  dlg.Show(IndexOf(s, "fresh.bin"), QPoint(0, 0));
}

void FeatureDialogsTest::SearchDialogButtonsAndEnter() {
  test::TestEnv env;
  AppState& s = *env.State;
  for (const char* n : {"alpha", "beta", "sub/Alpha2", "sub/gamma"}) test::AddRow(s, Side::New, n);
  ApplyFilter(s);
  std::vector<int32_t> rows;
  // The callback receives the row of each match, which the test collects in order.
  TSearchDlg dlg(s, [&](int32_t r) { rows.push_back(r); });
  {
    ModalScript script([&](QDialog& d) {
      QVERIFY(!dlg.NextBtn->isEnabled());
      dlg.Edit1->setText("alpha");
      QTest::keyClick(dlg.Edit1, Qt::Key_Return);  // searches, the dialog stays
      QVERIFY(d.isVisible());
      // The text is turned to upper case by the search, and the match ignores case: it finds both
      // alpha and sub/Alpha2.
      QCOMPARE(dlg.Edit1->text(), QString("ALPHA"));
      QVERIFY(dlg.NextBtn->isEnabled());
      dlg.NextBtn->click();  // scans on, then closes
    });
    dlg.Open();
  }
  // Rows count from 1: alpha is the first shown row and sub/Alpha2 the third.
  QCOMPARE(rows, (std::vector<int32_t>{1, 3}));
  QVERIFY(!dlg.isVisible());
  // F3 from the menu: nothing more matches.
  dlg.SearchNextRow();
  QCOMPARE(env.Ui.Boxes.size(), size_t(1));
  QCOMPARE(env.Ui.Boxes[0].Text, std::string("ALPHA :\rNot found"));
  QVERIFY(!dlg.NextBtn->isEnabled());
  // With Next disabled, another call does nothing: the number of boxes stays at 1.
  dlg.SearchNextRow();
  QCOMPARE(env.Ui.Boxes.size(), size_t(1));
  // The expected fill is worked out from the bar's own percentage, so the check does not depend on
  // where the search stopped.
  QCOMPARE(dlg.Bar2->Fill(), ProgressStripFill(dlg.Bar2->Percent(), 260));
}

void FeatureDialogsTest::CopyHookPutsThePathsOnTheClipboard() {
  test::TestEnv env;
  AppState& s = *env.State;
  for (const char* n : {"a", "b/c", "b/d"}) test::AddRow(s, Side::New, n);
  ApplyFilter(s);
  QWidget main;
  FeatureHooks hooks;
  // The last two values pick rows 2 to 3, counted from 1, so "a" is left out of the copied text.
  InstallFeatureHooks(hooks, s, &main, [] { return GridSelection{5, 7, 2, 3}; });
  QVERIFY(hooks.CopySelection && hooks.Search && hooks.SearchNext && hooks.FileOperations &&
          hooks.OpenOptions && hooks.ShowFileInfo && hooks.PrintDiffReport);
  hooks.CopySelection();
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("b/c\nb/d\n"));
}

void FeatureDialogsTest::FileOperationThroughTheDialogs() {
  QTemporaryDir dir;
  namespace fs = std::filesystem;
  const fs::path root = dir.path().toStdString();
  // The Old folder has no sub directory, so moving sub/f.txt has to create it there.
  fs::create_directories(root / "new" / "sub");
  fs::create_directories(root / "old");
  std::ofstream(root / "new" / "sub" / "f.txt") << "content";
  std::ofstream(root / "new" / "g.txt") << "g";

  test::TestEnv env;
  AppState& s = *env.State;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = (root / "new").string() + "/";
  s.OldSet.Kind = KindDirectory;
  s.OldSet.Source = (root / "old").string() + "/";
  // Both rows exist on the New side only, which makes New the source and Old the target in the
  // dialog.
  test::AddRow(s, Side::New, "g.txt");
  test::AddRow(s, Side::New, "sub/f.txt");
  ApplyFilter(s);

  QWidget main;
  FeatureHooks hooks;
  InstallFeatureHooks(hooks, s, &main, [] { return GridSelection{1, 2, 1, 2}; });
  QString report;
  bool sawSetup = false;
  {
    ModalScript script([&](QDialog& d) {
      // The same handler sees two dialogs in turn: the setup dialog, whose OK starts the work, and
      // then the progress dialog, whose button already reads Close and whose status holds the
      // final count.
      if (auto* setup = qobject_cast<TFileOpDlg*>(&d)) {
        sawSetup = true;
        QCOMPARE(setup->LNbFiles->text(), QString("2"));
        QCOMPARE(setup->LFileList->text(), QString("g.txt...sub/f.txt..."));
        QCOMPARE(setup->LFrom->text(), QString::fromStdString(s.NewSet.Source));
        QCOMPARE(setup->LTo->text(), QString::fromStdString(s.OldSet.Source));
        QVERIFY(!setup->LFrom->isEnabled());
        // Action 2 hides the target panel; going back to 1 checks that it is shown again and not
        // just hidden once.
        setup->ActionCombo->setCurrentIndex(2);
        QVERIFY(setup->PanelTo->isHidden());
        setup->ActionCombo->setCurrentIndex(1);  // Move
        QVERIFY(!setup->PanelTo->isHidden());
        setup->OKBtn->click();
      } else if (auto* progress = qobject_cast<TFileOp2Dlg*>(&d)) {
        report = progress->LStatus->text();
        QCOMPARE(progress->BitBtn1->text(), QString("&Close"));
        progress->BitBtn1->click();
      } else {
        d.reject();
      }
    });
    hooks.FileOperations();
  }
  QVERIFY(sawSetup);
  QCOMPARE(report, QString("2 files Moved."));
  QVERIFY(fs::exists(root / "old" / "sub" / "f.txt"));
  QVERIFY(!fs::exists(root / "new" / "sub" / "f.txt"));
  QVERIFY(!fs::exists(root / "new" / "g.txt"));

  // The action and the options last until the next run.
  auto* setup = main.findChild<TFileOpDlg*>();
  QVERIFY(setup);
  QCOMPARE(setup->ActionCombo->currentIndex(), 1);
}

void FeatureDialogsTest::ProgressCancelAsksBeforeAborting() {
  test::TestEnv env;
  AppState& s = *env.State;
  TFileOp2Dlg progress(s);
  progress.SetRunning(true);
  // The answers are used in order: No for the button click, which leaves the abort flag unset, and
  // Yes for the reject that follows.
  env.Ui.BoxAnswers = {Answer::No, Answer::Yes};
  progress.BitBtn1->click();
  QVERIFY(!s.AbortRequested);
  // The call goes through QDialog, where reject is public; being virtual, it still reaches the
  // dialog's own version.
  static_cast<QDialog&>(progress).reject();  // Escape while running asks the same
  QVERIFY(s.AbortRequested);
  QCOMPARE(env.Ui.Boxes.size(), size_t(2));
  QCOMPARE(env.Ui.Boxes[1].Text, std::string("Abort operation : are you sure ?"));
}

QTEST_MAIN(FeatureDialogsTest)
#include "feature_dialogs_test.moc"

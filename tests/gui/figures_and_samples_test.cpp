// What the windows show must be what the program does: the memory figure of the status
// dialog is measured, the Layout page's sample starts as a written report does, and the
// save dialogs propose lower-case extensions.
#include <QFileDialog>
#include <QLabel>
#include <QtTest>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "reports/diff_report.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "test_desktop.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/qt_ui.h"
#include "ui/status_form.h"

using namespace vantorel;

namespace {

// Compares what the windows display with what the program itself produces: a label with a
// function's result, a sample with the first line of a written report, and file filters with their
// expected text. Desktop provides three files on each side with matching names and times but
// different contents. The first two tests run a comparison before anything else, because the
// memory figure and the report are both drawn from the result kept in the state. Dialogs met on
// the way are rejected by a handler, which cleanup removes after each test.
struct Desktop : test::TestDesktop {
  Desktop()
      : TestDesktop([](MemoryFileSystem& fs) {
          for (int i = 0; i < 3; ++i) {
            fs.AddFile("/data/new/file" + std::to_string(i) + ".txt", "new", 1'500'000'000);
            fs.AddFile("/data/old/file" + std::to_string(i) + ".txt", "old", 1'500'000'000);
          }
        }) {}
};

}  // namespace

class FiguresAndSamplesTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalHandler(nullptr); }
  void StatusShowsTheMemoryTheComparisonHolds();
  void LayoutSampleStartsAsTheReport();
  void SaveDialogsProposeLowerCaseExtensions();
};

void FiguresAndSamplesTest::StatusShowsTheMemoryTheComparisonHolds() {
  Desktop d;
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  d.form().DiffBut1Click();
  QCOMPARE(d.state->Comparison->Count(), 3);
  QString shown;
  SetModalHandler([&](QDialog& dlg) {
    // The label has to be read while the status dialog is up, before it is rejected.
    if (auto* status = qobject_cast<TStatusForm*>(&dlg)) shown = status->ValueLabel("LMemUsed")->text();
    dlg.reject();
  });
  d.form().Status1Click();
  const int64_t kb = ComparisonMemoryKb(*d.state);
  // Rules out a match of two zeros in the comparison that follows.
  QVERIFY(kb >= 1);
  QCOMPARE(shown.trimmed(), QString::number(kb));
  // Nothing held before a comparison list exists: 0.
  test::TestEnv empty;
  // Both pointers are null here, so the function has to cope with missing objects and not only
  // with empty ones.
  empty.State->Comparison.reset();
  empty.State->DisplayIndex.reset();
  QCOMPARE(ComparisonMemoryKb(*empty.State), int64_t(0));
}

void FiguresAndSamplesTest::LayoutSampleStartsAsTheReport() {
  Desktop d;
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  d.form().DiffBut1Click();
  d.state->Options.AutoMode = true;  // no final dialog
  QVERIFY(WriteDiffReport(*d.state, "/data/r.dif", false));
  const std::string report = d.fs.Contents("/data/r.dif");
  // Report lines end in CR LF; the text is cut before the first pair, so the label is compared
  // without a line end.
  const std::string firstLine = report.substr(0, report.find("\r\n"));
  // The options dialog is already a child of the main window, so its sample can be read without
  // opening it.
  auto* options = d.form().findChild<TOptionsDlg*>();
  QVERIFY(options);
  auto* header = options->findChild<QLabel*>("LSampleHeader");
  QVERIFY(header);
  QCOMPARE(header->text().toStdString(), firstLine);
}

void FiguresAndSamplesTest::SaveDialogsProposeLowerCaseExtensions() {
  Desktop d;
  auto* save = d.form().findChild<QFileDialog*>("SaveDialog1");
  QVERIFY(save);
  const QStringList filters = save->nameFilters();
  // Index 4 is read below, so at least five filters are needed.
  QVERIFY(filters.size() >= 5);
  QVERIFY(filters[0].startsWith("Diff files (*.dif) ("));
  QVERIFY(filters[1].startsWith("List files (*.lst) ("));
  QVERIFY(filters[4].startsWith("Shell scripts (*.sh) ("));
  // Each pattern still matches any letter case.
  QVERIFY(filters[0].contains("*.[Dd][Ii][Ff]"));
}

QTEST_MAIN(FiguresAndSamplesTest)
#include "figures_and_samples_test.moc"

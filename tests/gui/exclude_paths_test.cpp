// The paths left out, set in the options dialog's Scanning page as a user would: the
// patterns and the version-control box reach the next comparison, and a pattern that is
// not valid is refused with the command line's message.
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "support/rows.h"
#include "test_desktop.h"
#include "ui/options_dialog.h"

using namespace vantorel;

namespace {

// Drives the exclusion settings through the options dialog's own controls and checks their effect
// on a comparison of a small in-memory tree. SetExcludes fills in and accepts the dialog, and
// Compare runs a comparison and returns the names shown. Both depend on the shared modal handler,
// which must be in place before a call that opens a dialog and is removed afterwards. The tests
// then look at the options stored in the state, the rows left in the result or the text the dialog
// displays.
constexpr int64_t kTime = 1700000000;

// Both sides get the same six files with equal contents and times, so a name that drops out of a
// result was excluded and did not merely differ.
struct Desktop : test::TestDesktop {
  Desktop()
      : TestDesktop([](MemoryFileSystem& fs) {
          for (const char* side : {"/data/new/", "/data/old/"}) {
            const std::string top = side;
            fs.AddFile(top + "keep.txt", "kept", kTime);
            fs.AddFile(top + "build.log", "log", kTime);
            fs.AddFile(top + "src/main.c", "int main;", kTime);
            fs.AddFile(top + "src/gen/table.c", "generated", kTime);
            fs.AddFile(top + "node_modules/pkg/index.js", "js", kTime);
            fs.AddFile(top + ".git/HEAD", "ref", kTime);
          }
        }) {
    // The full list the first test expects has names in subfolders and under .git, so both options
    // are set before any comparison.
    state->Options.Recurse = true;
    state->Options.HiddenDirs = true;
  }

  // Opens the Scanning page, sets the patterns and the box, clicks OK; the texts of the
  // message boxes shown meanwhile are collected.
  std::vector<std::string> SetExcludes(const QString& patterns, bool versionControl) {
    std::vector<std::string> messages;
    // One handler serves the options dialog and the message boxes that its OK click raises; any
    // other dialog is rejected so that it cannot block the test.
    SetModalHandler([&](QDialog& dlg) {
      if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
        messages.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
      } else if (auto* options = qobject_cast<TOptionsDlg*>(&dlg)) {
        QCOMPARE(options->CurrentPage(), 0);
        options->ExcludePaths->setPlainText(patterns);
        options->CheckExcludeVCS->setChecked(versionControl);
        options->OkButton()->click();
      } else {
        dlg.reject();
      }
    });
    form().Hooks().OpenOptions(0);
    // The handler holds references to this call's locals, so it has to go before they do.
    SetModalHandler(nullptr);
    return messages;
  }

  std::vector<std::string> Compare() {
    SetModalHandler([](QDialog& dlg) { dlg.reject(); });
    form().DiffBut1Click();
    SetModalHandler(nullptr);
    return test::ShownNames(*state);
  }
};

using Names = std::vector<std::string>;

}  // namespace

class ExcludePathsTest : public QObject {
  Q_OBJECT

 private slots:
  void PatternsFromTheDialogLeaveRowsOut();
  void BadPatternIsRefusedAndTheRestKept();
  void DialogShowsTheStoredPatterns();
};

void ExcludePathsTest::PatternsFromTheDialogLeaveRowsOut() {
  Desktop d;
  // Files at the top come first, then each folder's, with src/main.c ahead of the deeper
  // src/gen/table.c.
  const Names all = {"build.log",  "keep.txt",       ".git/HEAD", "node_modules/pkg/index.js",
                     "src/main.c", "src/gen/table.c"};
  QCOMPARE(d.Compare(), all);
  // Four lines give three patterns: the blank one is dropped and the spaces around node_modules/
  // are trimmed.
  QVERIFY(d.SetExcludes("*.log\n\n  node_modules/  \nsrc/gen/**\n", true).empty());
  QCOMPARE(d.state->Options.ExcludePatterns, (Names{"*.log", "node_modules/", "src/gen/**"}));
  QVERIFY(d.state->Options.ExcludeVCS);
  // A finished comparison leaves the Diff command disabled, so the result is reset before
  // comparing again.
  d.form().ResetForDiffClick();
  // The three patterns take out build.log, index.js and table.c, and the version-control box takes
  // out .git/HEAD: 6 - 4 = 2 names.
  QCOMPARE(d.Compare(), (Names{"keep.txt", "src/main.c"}));
}

void ExcludePathsTest::BadPatternIsRefusedAndTheRestKept() {
  Desktop d;
  // Lines are judged one by one: two are refused, each with its own message in line order, and
  // *.log between them is still stored.
  const std::vector<std::string> messages = d.SetExcludes("./\n*.log\n/", false);
  QCOMPARE(messages, (std::vector<std::string>{"--exclude : incorrect value specified : ./",
                                               "--exclude : incorrect value specified : /"}));
  QCOMPARE(d.state->Options.ExcludePatterns, (Names{"*.log"}));
  QCOMPARE(d.Compare(),
           (Names{"keep.txt", ".git/HEAD", "node_modules/pkg/index.js", "src/main.c", "src/gen/table.c"}));
}

void ExcludePathsTest::DialogShowsTheStoredPatterns() {
  Desktop d;
  d.state->Options.ExcludePatterns = {"a/*.o", "tmp/"};
  d.state->Options.ExcludeVCS = true;
  d.state->Options.IgnoreCase = true;
  QString shown;
  bool boxTicked = false, caseTicked = false;
  SetModalHandler([&](QDialog& dlg) {
    auto* options = qobject_cast<TOptionsDlg*>(&dlg);
    QVERIFY(options);
    shown = options->ExcludePaths->toPlainText();
    boxTicked = options->CheckExcludeVCS->isChecked();
    caseTicked = options->CheckIgnoreCase->isChecked();
    // Changing one box shows that OK writes the controls back, so the patterns found unchanged
    // below have made the round trip through the edit field.
    options->CheckIgnoreCase->setChecked(false);
    options->OkButton()->click();
  });
  d.form().Hooks().OpenOptions(0);
  SetModalHandler(nullptr);
  // Each pattern ends with a line break, the last one too; reading the text back must not turn
  // that into an empty third pattern.
  QCOMPARE(shown, QString("a/*.o\ntmp/\n"));
  QVERIFY(boxTicked);
  QVERIFY(caseTicked);
  QVERIFY(!d.state->Options.IgnoreCase);
  QCOMPARE(d.state->Options.ExcludePatterns, (Names{"a/*.o", "tmp/"}));
}

QTEST_MAIN(ExcludePathsTest)
#include "exclude_paths_test.moc"

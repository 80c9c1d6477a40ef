// The file view on small pairs of files in memory: the rows of a text diff with their
// highlights and stepping, the binary view's first difference and hex lines, the facts
// of a list side, a file on one side only, and the main window opening the view.
#include <sys/stat.h>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "model/terminate.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/file_view_launch.h"
#include "ui/file_view_window.h"
#include "ui/main_window.h"
#include "ui/qt_ui.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

// Loads small pairs of files into a FileViewWindow and checks what it displays: row kinds and
// changed words for text, offsets and hex lines for binary data, a table of facts where a side
// cannot be read. The view holds on to the file system it is given, so that object is created
// first. Load hands the work to another thread, and the model, panes and summary are read only
// once Busy is false. Two further tests start from the outside: one opens the view from the main
// window's grid, the other runs an external program with the two paths.
ContentSide DirectorySide(const std::string& root, const std::string& name, bool present = true) {
  ContentSide side;
  side.Kind = KindDirectory;
  side.Source = root;
  side.Name = name;
  side.Present = present;
  return side;
}

// Tests that read real contents pass a size of 1 and "-" as CRC, which do not fit their files; the
// sizes they check must therefore come from the bytes read. Only the list side test relies on
// these values being shown.
RowFacts Facts(int64_t size, const char* crc) {
  RowFacts facts;
  facts.Present = true;
  facts.Size = size;
  facts.SizeText = std::to_string(size) + " bytes";
  facts.DateText = "2026-12-24 10:00:00";
  facts.CrcText = crc;
  return facts;
}

// The kinds of the rows as letters: = same, ~ changed, + New only, - Old only.
QString Shape(const TextDiffModel& model) {
  QString shape;
  // The kind's number is used as an index into the four letters, so their order has to follow the
  // values 0 to 3 behind KindRole.
  for (int r = 0; r < model.rowCount(); ++r)
    shape += QString("=~+-")[model.index(r, 1).data(TextDiffModel::KindRole).toInt()];
  return shape;
}

// Each point is a range within a line: x is the first character and y the number of characters.
QVariantList Words(std::initializer_list<QPoint> points) {
  QVariantList list;
  for (const QPoint& p : points) list << p;
  return list;
}

std::string BinaryBytes(size_t size) {
  std::string s(size, '\0');
  // Each seventh byte is NUL, which makes the view treat the pair as binary; the others run
  // through A to Z by position, so any byte can be worked out. At 0x1234 (4660), 4660 % 7 is 5 and
  // 4660 % 26 is 6, giving G, or 47 in hex.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 7 == 0 ? 0 : 'A' + i % 26);
  return s;
}

// The view reads and compares on a worker thread: this waits until it is done.
void LoadAndWait(FileViewWindow& view) {
  view.Load();
  // Polling keeps the event loop running, so that the worker's result can reach the window; after
  // 20 seconds the check fails.
  QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), 20000);
}

}  // namespace

class FileViewTest : public QObject {
  Q_OBJECT
 private slots:
  void TextPairRowsAndHighlights();
  void StepsThroughChangesByKeyAndButton();
  void IgnoringWhitespaceAndLineEnds();
  void BinaryPairFirstDifference();
  void ArchiveSideHexComesFromWhatTheCompareRead();
  void ListSideShowsTheFacts();
  void FileOnOneSideOnly();
  void MainWindowOpensTheViewOfTheCurrentRow();
  void ExternalCommandGetsBothPathsAsArguments();
};

void FileViewTest::TextPairRowsAndHighlights() {
  MemoryFileSystem fs;
  fs.AddFile("/n/a.txt", "first\nkeep\nint count = 10;\nadded line\nlast\n");
  // The byte E9 before a line break is not valid UTF-8, so this side is read as Latin-1, while the
  // New side stays UTF-8.
  fs.AddFile("/o/a.txt", "first\nkeep\nint total = 1;\nlast\ncaf\xE9\n");
  FileViewWindow view(fs, DirectorySide("/n/", "a.txt"), DirectorySide("/o/", "a.txt"), Facts(1, "-"),
                      Facts(1, "-"));
  LoadAndWait(view);
  QCOMPARE(view.ViewMode(), FileViewWindow::Mode::Text);
  const TextDiffModel& model = *view.TextModel();
  // The last common line pairs up again after the added one, and the extra Old line follows at the
  // end as a removal.
  QCOMPARE(Shape(model), QString("==~+=-"));
  // Rows 2 and 3 touch and count as one change, row 5 is the other. The changed line counts on
  // both sides, so there are 1 + 1 New lines and 1 + 1 Old lines.
  QCOMPARE(view.SummaryText(), QString::fromUtf8("2 changes, +2 \u22122 lines"));
  // Line numbers and texts of both sides; the Old file is Latin-1, shown converted.
  QCOMPARE(model.index(2, 0).data().toString(), QString("3"));
  QCOMPARE(model.index(2, 1).data().toString(), QString("int count = 10;"));
  QCOMPARE(model.index(3, 2).data().toString(), QString());  // no Old line beside an added one
  QCOMPARE(model.index(4, 2).data().toString(), QString("4"));
  QCOMPARE(model.index(5, 3).data().toString(), QString::fromUtf8("caf\xC3\xA9"));
  // The changed words of the changed line, on each side.
  QCOMPARE(model.index(2, 1).data(TextDiffModel::WordsRole).toList(), Words({{4, 5}, {12, 2}}));
  QCOMPARE(model.index(2, 3).data(TextDiffModel::WordsRole).toList(), Words({{4, 5}, {12, 1}}));
  QVERIFY(model.index(0, 1).data(TextDiffModel::WordsRole).toList().isEmpty());
  QCOMPARE(view.windowTitle(), QString("a.txt - File view (New: UTF-8, Old: Latin-1)"));
  // The view starts on the first change.
  QCOMPARE(view.CurrentChange(), int64_t{2});
  QCOMPARE(view.Pane(Side::New)->currentIndex().row(), 2);
}

void FileViewTest::StepsThroughChangesByKeyAndButton() {
  std::string newText, oldText;
  for (int i = 0; i < 400; ++i) {
    newText += "line " + std::to_string(i) + (i == 100 || i == 300 ? " changed\n" : "\n");
    oldText += "line " + std::to_string(i) + "\n";
  }
  MemoryFileSystem fs;
  fs.AddFile("/n/t.txt", newText);
  fs.AddFile("/o/t.txt", oldText);
  FileViewWindow view(fs, DirectorySide("/n/", "t.txt"), DirectorySide("/o/", "t.txt"), Facts(1, "-"),
                      Facts(1, "-"));
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  view.activateWindow();
  LoadAndWait(view);
  QCOMPARE(view.CurrentChange(), int64_t{100});
  QTest::keyClick(&view, Qt::Key_F7);
  QCOMPARE(view.CurrentChange(), int64_t{300});
  // The two panes scroll together.
  QCOMPARE(view.Pane(Side::Old)->verticalScrollBar()->value(),
           view.Pane(Side::New)->verticalScrollBar()->value());
  // Without this, two panes that had both stayed at the top would pass the comparison above.
  QVERIFY(view.Pane(Side::New)->verticalScrollBar()->value() > 0);
  QTest::keyClick(&view, Qt::Key_F7);  // no change after the last
  QCOMPARE(view.CurrentChange(), int64_t{300});
  QTest::keyClick(&view, Qt::Key_F7, Qt::ShiftModifier);
  QCOMPARE(view.CurrentChange(), int64_t{100});
  view.findChild<QPushButton*>("NextDifference")->click();
  QCOMPARE(view.CurrentChange(), int64_t{300});
  view.findChild<QPushButton*>("PreviousDifference")->click();
  QCOMPARE(view.CurrentChange(), int64_t{100});
}

void FileViewTest::IgnoringWhitespaceAndLineEnds() {
  MemoryFileSystem fs;
  // The three lines differ in their line ends, and the first also in its spaces. The shape
  // therefore goes from ~~~ to ~== when line ends are ignored, and to === when whitespace is
  // ignored too.
  fs.AddFile("/n/w.txt", "a  b\r\nsame\r\nc\r\n");
  fs.AddFile("/o/w.txt", "a b\nsame\nc\n");
  FileViewWindow view(fs, DirectorySide("/n/", "w.txt"), DirectorySide("/o/", "w.txt"), Facts(1, "-"),
                      Facts(1, "-"));
  LoadAndWait(view);
  QCOMPARE(Shape(*view.TextModel()), QString("~~~"));
  view.findChild<QCheckBox*>("IgnoreLineEnds")->setChecked(true);
  // Ticking a box starts a new comparison on the worker thread, so the model may be read only
  // after it has finished.
  QTRY_VERIFY(!view.Busy());
  QCOMPARE(Shape(*view.TextModel()), QString("~=="));
  view.findChild<QCheckBox*>("IgnoreWhitespace")->setChecked(true);
  QTRY_VERIFY(!view.Busy());
  QCOMPARE(Shape(*view.TextModel()), QString("==="));
  QCOMPARE(view.SummaryText(), QString::fromUtf8("0 changes, +0 \u22120 lines"));
  QVERIFY(!view.findChild<QPushButton*>("NextDifference")->isEnabled());
}

void FileViewTest::BinaryPairFirstDifference() {
  std::string newBytes = BinaryBytes(20000), oldBytes = newBytes;
  newBytes[0x1234] = 'x';
  newBytes[0x3000] = 'y';
  // Cutting 10 bytes from the Old file adds a third difference, at its end, to the two changed
  // bytes.
  oldBytes.resize(19990);
  MemoryFileSystem fs;
  fs.AddFile("/n/b.bin", newBytes);
  fs.AddFile("/o/b.bin", oldBytes);
  FileViewWindow view(fs, DirectorySide("/n/", "b.bin"), DirectorySide("/o/", "b.bin"), Facts(1, "-"),
                      Facts(1, "-"));
  LoadAndWait(view);
  QCOMPARE(view.ViewMode(), FileViewWindow::Mode::Binary);
  QCOMPARE(view.Binary().FirstDifference(), int64_t{0x1234});
  QCOMPARE(view.SummaryText(), QString("3 differences"));
  QVERIFY2(view.InfoText().contains("First difference at offset 4660 (0x1234)"), qPrintable(view.InfoText()));
  QVERIFY(view.InfoText().contains("New: 20000 bytes, CRC-32 "));
  QVERIFY(view.InfoText().contains("Old: 19990 bytes"));
  QCOMPARE(view.windowTitle(), QString("b.bin - File view (binary)"));
  // The hex lines around the difference, with the changed byte on the New side.
  const QStringList lines = view.HexText(Side::New).split('\n');
  // The text begins six lines of 16 bytes above the difference: 0x1234 lies in the line at 0x1230,
  // and 0x1230 - 0x60 = 0x11D0.
  QCOMPARE(lines.first().left(10), QString("00000011D0"));
  // The line starts at 0x1230, so the changed byte is the fifth: 78 is the x written above, and
  // the Old side still has the G, 47.
  QVERIFY(view.HexText(Side::New).contains("0000001230  43 44 45 46 78"));
  QVERIFY(view.HexText(Side::Old).contains("0000001230  43 44 45 46 47"));
  view.NextDifference();
  // The index counts from 0 while the info text counts from 1, so change 1 is shown as difference
  // 2 of 3.
  QCOMPARE(view.CurrentChange(), int64_t{1});
  QVERIFY(view.InfoText().contains("difference 2 of 3 at offset 12288 (0x3000), 1 bytes"));
  view.NextDifference();
  // The tail that only the New file has is a single difference: 20000 - 19990 = 10 bytes from
  // offset 19990.
  QVERIFY(view.InfoText().contains("at offset 19990 (0x4E16), 10 bytes"));
  // The Old file stops 6 bytes into a 16-byte line (19990 = 1249 * 16 + 6), and the pane's text
  // must still end with the closing bar.
  QVERIFY(view.HexText(Side::Old).endsWith("|"));
}

// An archive side can only be read from its start: the hex panes of its differences are
// shown from the bytes the compare read, not by reading the archive again on the window's
// thread (here, after the archive is gone, they still show its bytes).
void FileViewTest::ArchiveSideHexComesFromWhatTheCompareRead() {
  // The archive is made with the zip program, so the test is skipped where the shell cannot find
  // it.
  if (std::system("command -v zip >/dev/null 2>&1") != 0) QSKIP("zip is not installed");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string root = dir.path().toStdString();
  std::filesystem::create_directories(root + "/new");
  std::filesystem::create_directories(root + "/old");
  std::string newBytes = BinaryBytes(300000), oldBytes = newBytes;
  newBytes[0x1234] = 'x';
  // The second difference lies far behind the first, at 262144, so the bytes around the first one
  // do not cover it.
  newBytes[0x40000] = 'y';
  std::ofstream(root + "/new/b.bin", std::ios::binary) << newBytes;
  std::ofstream(root + "/old/b.bin", std::ios::binary) << oldBytes;
  // Changing into the folder first stores the entry as plain b.bin, the name that zipSide asks
  // for.
  QCOMPARE(std::system(("cd '" + root + "/old' && zip -q -X -9 ../old.zip b.bin").c_str()), 0);
  // The archive is a real file on disk, so this test needs the host's file system and not the one
  // in memory.
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  ContentSide zipSide;
  zipSide.Kind = KindZip;
  zipSide.Source = root + "/old.zip";
  zipSide.Name = "b.bin";
  zipSide.Present = true;
  FileViewWindow view(*fs, DirectorySide(root + "/new/", "b.bin"), zipSide, Facts(1, "-"), Facts(1, "-"));
  LoadAndWait(view);
  QCOMPARE(view.ViewMode(), FileViewWindow::Mode::Binary);
  QCOMPARE(view.SummaryText(), QString("2 differences"));
  QVERIFY(view.HexText(Side::Old).contains("0000001230  43 44 45 46 47"));
  std::filesystem::remove(root + "/old.zip");
  view.NextDifference();
  QVERIFY2(view.InfoText().contains("difference 2 of 2 at offset 262144 (0x40000)"),
           qPrintable(view.InfoText()));
  QVERIFY2(view.HexText(Side::New).contains("0000040000  79"), qPrintable(view.HexText(Side::New)));
  char expected[32];
  // Offset 0x40000 is a multiple of 16, so the byte is the first of its line. 262144 % 26 is 12,
  // which gives M, or 4D. The cast to unsigned char keeps a byte above 7F from being widened to a
  // negative number and printed with more than two digits.
  std::snprintf(expected, sizeof expected, "0000040000  %02X", static_cast<unsigned char>(oldBytes[0x40000]));
  QVERIFY2(view.HexText(Side::Old).contains(expected), qPrintable(view.HexText(Side::Old)));
}

void FileViewTest::ListSideShowsTheFacts() {
  MemoryFileSystem fs;
  fs.AddFile("/n/a.txt", "text");
  // The side counts as present, but a list has no contents to open, so the view falls back to the
  // facts passed in.
  ContentSide list;
  list.Kind = KindList;
  list.Source = "/lists/old.lst";
  list.Name = "a.txt";
  list.Present = true;
  FileViewWindow view(fs, DirectorySide("/n/", "a.txt"), list, Facts(4, "1A2B3C4D"), Facts(4, "1A2B3C4D"));
  LoadAndWait(view);
  QCOMPARE(view.ViewMode(), FileViewWindow::Mode::Facts);
  QVERIFY(view.InfoText().contains("The contents of the Old file cannot be read here"));
  auto* table = view.findChild<QTableWidget*>("Facts");
  // The table's rows are size, date and CRC, in that order, with one column for each side.
  QCOMPARE(table->item(0, 0)->text(), QString("4 bytes"));
  QCOMPARE(table->item(2, 1)->text(), QString("1A2B3C4D"));
  QCOMPARE(table->item(1, 1)->text(), QString("2026-12-24 10:00:00"));
  // With no contents to compare, the summary rests on the equal sizes and CRCs in the facts.
  QCOMPARE(view.SummaryText(), QString("Same size and CRC"));
}

void FileViewTest::FileOnOneSideOnly() {
  MemoryFileSystem fs;
  // The third line has no line break at its end and still counts as a line.
  fs.AddFile("/n/only.txt", "one\ntwo\n" + std::string(5000, 'x'));
  FileViewWindow view(fs, DirectorySide("/n/", "only.txt"), DirectorySide("/o/", "only.txt", false),
                      Facts(1, "-"), RowFacts{});
  // A child widget reports itself visible only when its window is shown, which the pane checks at
  // the end need.
  view.show();
  LoadAndWait(view);
  QCOMPARE(view.ViewMode(), FileViewWindow::Mode::Text);
  QCOMPARE(Shape(*view.TextModel()), QString("==="));
  QCOMPARE(view.SummaryText(), QString("3 lines"));
  // A very long line is shown cut.
  const QString longLine = view.TextModel()->index(2, 1).data().toString();
  // 4000 characters of the 5000 are kept and an ellipsis is added, which makes 4001.
  QCOMPARE(longLine.size(), 4001);
  QCOMPARE(longLine.back(), QChar(0x2026));
  QVERIFY(view.Pane(Side::New)->isVisible());
  QVERIFY(!view.Pane(Side::Old)->isVisible());
  QCOMPARE(view.windowTitle(), QString("only.txt - File view (New: UTF-8)"));
}

void FileViewTest::MainWindowOpensTheViewOfTheCurrentRow() {
  QtUi ui;
  MemoryFileSystem fs;
  fs.AddFile("/data/new/a.txt", "one\ntwo\n", 1'500'000'000);
  // Size and time match the New file, so the difference lies in the contents alone.
  fs.AddFile("/data/old/a.txt", "one\nTWO\n", 1'500'000'000);
  fs.SetCurrentDirectory("/data");
  test::ManualClock clock;
  AppState state(ui, fs, clock);
  CreateLongLivedObjects(state);
  DesktopWindows windows(ui, state, false);
  // A request to exit becomes an exception that carries the exit code.
  ui.SetExitHandler([](int code) { throw ProgramExit{code}; });
  TForm1& form = windows.Form1();
  ChooseDirectory(state, "/data/new", Side::New);
  ChooseDirectory(state, "/data/old", Side::Old);
  state.Options.CloseProgressDlg = true;
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  form.DiffBut1Click();
  SetModalHandler(nullptr);
  QCOMPARE(form.Grid()->Model().rowCount(), 1);
  // Grid rows count from 1, so this is row 0 of the model, the one clicked on further down.
  form.Grid()->SetCurrentCell(1, 1);
  form.Action("CompareContents1")->trigger();
  auto views = form.findChildren<FileViewWindow*>();
  QCOMPARE(views.size(), 1);
  // The action returns before the worker has compared the files, so the expected shape is waited
  // for.
  QTRY_COMPARE(Shape(*views.first()->TextModel()), QString("=~"));
  QVERIFY(views.first()->isVisible());
  views.first()->close();
  // Open views are children of the form, which lets the test count them. A closed one goes away
  // through the event loop, hence the wait; the next step needs the count back at 0 to show that
  // its own view was opened.
  QTRY_COMPARE(form.findChildren<FileViewWindow*>().size(), 0);

  // A double click on the row opens it too.
  const QModelIndex cell = form.Grid()->Model().index(0, 0);
  form.show();
  // The cell's position is taken only after the window is up, so that the click lands on the row
  // as it is laid out.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QPoint at = form.Grid()->visualRect(cell).center();
  // An item view takes a double click on the row its press chose.
  QTest::mousePress(form.Grid()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form.Grid()->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(form.findChildren<FileViewWindow*>().size(), 1);
  form.findChildren<FileViewWindow*>().first()->close();
  QTRY_COMPARE(form.findChildren<FileViewWindow*>().size(), 0);

  // And so does Enter.
  QTest::keyClick(form.Grid(), Qt::Key_Return);
  QCOMPARE(form.findChildren<FileViewWindow*>().size(), 1);
}

void FileViewTest::ExternalCommandGetsBothPathsAsArguments() {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) QSKIP("zip is not installed");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string root = dir.path().toStdString();
  // The folder name contains a space and a shell command substitution. If a shell expanded the
  // path on the way, touch would create a file called pwned, which the end of the test looks for
  // both in root and in the current directory.
  const std::string newDir = root + "/new $(touch pwned)/";
  std::filesystem::create_directories(newDir);
  std::filesystem::create_directories(root + "/old");
  std::ofstream(newDir + "a b.txt") << "new text\n";
  std::ofstream(root + "/old/a b.txt") << "old text\n";
  QCOMPARE(std::system(("cd '" + root + "/old' && zip -q -X ../old.zip 'a b.txt'").c_str()), 0);

  test::TestEnv env;
  AppState& state = *env.State;
  state.NewSet.Kind = KindDirectory;
  state.NewSet.Source = newDir;
  state.OldSet.Kind = KindZip;
  state.OldSet.Source = root + "/old.zip";
  // The program is the shell only because the test asks for it: it writes its two
  // arguments and the Old file's contents, then renames the result into place.
  const std::string out = root + "/out.txt";
  // After the script, sh hands out the remaining words from $0 on: %1 becomes $0, %2 becomes $1
  // and the output path $2. Writing to a .tmp name and moving it afterwards means that the file
  // waited for below is complete as soon as it exists.
  state.Options.ExternalCompare =
      "/bin/sh -c 'printf \"%s\\n\" \"$0\" \"$1\" > \"$2.tmp\"; cat \"$1\" >> \"$2.tmp\"; "
      "mv \"$2.tmp\" \"$2\"' %1 %2 '" +
      out + "'";
  FileEntry row;
  row.Name = "a b.txt";
  row.Status = CrcDiffers;
  CompareRowContents(state, row, nullptr);
  // The call does not wait for the program to finish, so the test waits for its output to appear.
  QTRY_VERIFY(std::filesystem::exists(out));
  std::ifstream in(out);
  std::string first, second, contents;
  std::getline(in, first);
  std::getline(in, second);
  std::getline(in, contents);
  // A file in a directory is passed by its own path, without a copy.
  QCOMPARE(first, newDir + "a b.txt");
  // The entry, extracted into a private directory of its own.
  const std::string tail = "/Old/a b.txt";
  // The length is checked first, because the subtraction would wrap round to a huge position for a
  // shorter string.
  QVERIFY2(second.size() > tail.size() && second.compare(second.size() - tail.size(), tail.size(), tail) == 0,
           second.c_str());
  QVERIFY2(second.find("/vantorel-") != std::string::npos, second.c_str());
  struct stat info {};
  // Cutting the tail off the path leaves the private directory itself. The mask drops the file
  // type bits, and 0700 means that only the owner may enter it.
  QCOMPARE(::stat(second.substr(0, second.size() - tail.size()).c_str(), &info), 0);
  QCOMPARE(info.st_mode & 0777, 0700u);
  // The script appended this line with cat from the second path, so the extracted file was in
  // place while the program ran.
  QCOMPARE(contents, std::string("old text"));
  QVERIFY(!std::filesystem::exists(root + "/pwned"));
  QVERIFY(!std::filesystem::exists("pwned"));
  // The program has ended, so its extracted files go.
  QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(second), 20000);
}

QTEST_MAIN(FileViewTest)
#include "file_view_test.moc"

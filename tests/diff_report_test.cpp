/*
 * Checks the text of the differences report, its progress dialog and its failures. The fixture
 * runs on a file system in memory, a clock set by the test and a user interface that records boxes
 * and dialog calls. A test sets options and masks, adds rows to the New and Old sides, applies the
 * filter, writes the report and compares the text, whole or in part. For printing, RecordingOutput
 * stands in for the printer and keeps the pieces with their styles. One test writes to a real
 * device to see the system's own error.
 */
#include "reports/diff_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "engine/moved_files.h"
#include "model/masks.h"
#include "model/state_setup.h"
#include "model/text_forms.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;

// Records the report progress dialog as well as every box.
class ReportUi : public ScriptedUi {
 public:
  std::string Caption;
  std::string Status;
  // Button changes and show calls go into one list, so a test can check their order against each
  // other, such as the button being set before the dialog appears.
  std::vector<std::string> DialogEvents;  // "Abort", "Close", "Hidden", "Modeless", "Modal"

  void SetReportProgress(const std::string& caption, const std::string& status) override {
    Caption = caption;
    Status = status;
  }
  void SetReportProgressButton(ProgressButton b) override {
    DialogEvents.push_back(b == ProgressButton::Abort ? "Abort" : "Close");
  }
  void ShowReportProgress(DialogShow show) override {
    DialogEvents.push_back(show == DialogShow::Hidden  ? "Hidden"
                           : show == DialogShow::Modal ? "Modal"
                                                       : "Modeless");
  }
};

// A clock that moves Step milliseconds at every reading.
class StepClock : public test::ManualClock {
 public:
  uint32_t Step = 0;
  // The tick moves before it is returned, so with a Step of 334 two readings in a row are 334 ms
  // apart. With the default Step of 0 no time passes between readings.
  uint32_t TickMs() override { return Tick += Step; }
};

// A printer stand-in: keeps every piece with its style.
class RecordingOutput : public ReportOutput {
 public:
  struct Piece {
    std::string Text;
    int Style;
  };
  std::vector<Piece> Pieces;
  // The same text without styles, with "\r\n" for each line end, so that it can be compared
  // directly with a saved file. Pieces does not hold the line ends.
  std::string Text;
  bool OpenWorks = true;
  bool Opened = false;
  int Closes = 0;

  // The assignment is also the return value, so Opened tells both that Open was called and that it
  // succeeded.
  bool Open() override { return Opened = OpenWorks; }
  bool Write(std::string_view piece, int style) override {
    Pieces.push_back({std::string(piece), style});
    Text += piece;
    return true;
  }
  bool EndLine() override {
    Text += "\r\n";
    return true;
  }
  bool Close() override {
    ++Closes;
    return true;
  }
  std::string LastError() const override { return ""; }
  std::string DeviceName() const override { return "Office laser"; }

  // The style of the piece with exactly this text; -2 when there is none.
  int StyleOf(const std::string& text) const {
    // The text must match with its padding blanks, and the first match wins. Tests therefore
    // choose values that do not occur twice with different styles.
    for (const Piece& p : Pieces)
      if (p.Text == text) return p.Style;
    return -2;
  }
};

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  // Each line gets its line end here, the last one too, so the strings passed in must not bring
  // their own.
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Built from local time because the report prints local time; the seconds do not appear in its
// columns.
const int64_t kOldDate = test::LocalSeconds(1997, 3, 5, 14, 7, 8);  // "03/05/97 14:07"
const int64_t kNewDate = test::LocalSeconds(2024, 1, 2, 3, 4, 6);   // "01/02/24 03:04"

class DiffReportTest : public ::testing::Test {
 protected:
  DiffReportTest() {
    // The raw pointer is taken before ownership moves to Fs. Tests need it for calls of the memory
    // type, such as reading a file back or limiting the disk space.
    auto fs = std::make_unique<MemoryFileSystem>();
    mem = fs.get();
    // Reports go into this folder; a path in a folder that was not added, such as /missing, cannot
    // be opened.
    mem->AddDirectory("/out");
    Fs = std::move(fs);
    State = std::make_unique<AppState>(Ui, *Fs, Clk);
    CreateLongLivedObjects(*State);
    s().NewSet.Kind = KindDirectory;
    s().NewSet.Source = "/data/new/";
    s().NewSet.Suffix = "  <Unlabeled>";
    s().OldSet.Kind = KindZip;
    s().OldSet.Source = "/data/old.zip";
    // Cleared here so that a test can see a completed report set it.
    s().ResultSaved = false;
    // Report() may write the same path several times in a test, and the overwrite question would
    // otherwise come up.
    opt().ConfirmOverwrite = false;
  }
  AppState& s() { return *State; }
  Settings& opt() { return State->Options; }

  // One row of each kind: identical, changed (CRC, newer, bigger), older and smaller,
  // deleted, inserted.
  void AddMixedRows() {
    // b.txt has different CRCs and a New side that is newer and bigger (2048 against 100). c.txt
    // has equal CRCs but an older and smaller New side, so it stays "Same" in the first column and
    // fills the other two.
    AddRow(s(), Side::New, "a.txt", 0x1111AAAA, kOldDate, 10);
    AddRow(s(), Side::New, "b.txt", 0xCBF43926, kNewDate, 2048);
    AddRow(s(), Side::New, "c.txt", 0x00000005, kOldDate, 3);
    AddRow(s(), Side::New, "sub/new.txt", 0x0000BEEF, kNewDate, 7);
    AddRow(s(), Side::Old, "a.txt", 0x1111AAAA, kOldDate, 10);
    AddRow(s(), Side::Old, "b.txt", 0x00000001, kOldDate, 100);
    AddRow(s(), Side::Old, "c.txt", 0x00000005, kNewDate, 30);
    AddRow(s(), Side::Old, "sub/gone.txt", 0x00000002, kOldDate, 1);
    // Runs once the rows are in. A test that wants other masks to count in it sets them before
    // calling AddMixedRows.
    ApplyFilter(s());
  }

  std::string Report(const std::string& path = "/out/r.dif") {
    // A failed write is recorded without stopping the test, and whatever the path then holds is
    // returned.
    EXPECT_TRUE(WriteDiffReport(s(), path, false));
    return mem->Contents(path);
  }

  ReportUi Ui;
  StepClock Clk;
  MemoryFileSystem* mem;
  std::unique_ptr<FileSystem> Fs;
  // Declared last because it is built on Ui, Fs and Clk: members are destroyed in reverse order,
  // so the state goes before the things it refers to.
  std::unique_ptr<AppState> State;
};

// The header of AddMixedRows' comparison without a filter, up to "Files listed".
const char* const kMixedHeader =
    "[Vantorel DIFF file]\r\n"
    "Version 1.1\r\n"
    "\r\n"
    "New DIRECTORY    : /data/new/  <Unlabeled>\r\n"
    "Old ARCHIVE/LIST : /data/old.zip\r\n"
    "File Pattern     : *.*\r\n"
    "Exclude Pattern  : \r\n"
    "Recursed dirs    : No\r\n"
    "Exclude options  : []\r\n"
    "Ignore options   : []\r\n"
    "Generated on     : 12/22/26 09:30:15\r\n"
    "Files listed     : 5 of 5\r\n";

TEST_F(DiffReportTest, DefaultLayoutIsTheWholeReportToTheByte) {
  AddMixedRows();
  // The rows come out by name and not in the order they were added; New and Old rows of one name
  // share a line.
  const std::string expected =
      std::string(kMixedHeader) +
      Lines({"", "Diff status                  Full filename", "-----------  -----  -------  ---------",
             "Same                         a.txt", "CRC differs  Newer  Bigger   b.txt",
             "Same         Older  Smaller  c.txt", "Deleted                      sub/gone.txt",
             "Inserted                     sub/new.txt", "-----------  -----  -------  ---------"});
  EXPECT_EQ(Report(), expected);
  EXPECT_TRUE(s().ResultSaved);
  EXPECT_EQ(Ui.Caption, "Saving");
  EXPECT_EQ(Ui.Status, "Saving r.dif");
  // While the report runs the dialog is modeless and its button says Abort. At the end it is
  // hidden, the button becomes Close, and the dialog is shown again modally so that the user can
  // read the result.
  EXPECT_EQ(Ui.DialogEvents, (std::vector<std::string>{"Abort", "Modeless", "Hidden", "Close", "Modal"}));
  // The clock stood still: no percentage, only the start and end texts.
  EXPECT_EQ(Ui.ReportStatus2, (std::vector<std::string>{"...", "Operation complete."}));
}

TEST_F(DiffReportTest, TwoColumnLayoutWithEveryColumnAndSummary) {
  opt().DiffDblColumn = opt().DiffCRC = opt().DiffDate = opt().DiffSize = true;
  opt().DiffAppendStatus = true;
  AddRow(s(), Side::New, "b.txt", 0xCBF43926, kNewDate, 2048);
  AddRow(s(), Side::New, "docs/a_really_long_file_name.html", 0x1111AAAA, kOldDate, 10);
  AddRow(s(), Side::New, "sub/README", 0xDEADBEEF, kNewDate, 7);
  AddRow(s(), Side::Old, "b.txt", 0x00000001, kOldDate, 100);
  AddRow(s(), Side::Old, "docs/a_really_long_file_name.html", 0x1111AAAA, kOldDate, 10);
  AddRow(s(), Side::Old, "gone.c", 0x00000002, kOldDate, 12345678901);
  ApplyFilter(s());

  const std::string report = Report();
  // A name column is 12 wide: 8 for the name, set to the right, and 4 for the dot and extension.
  // So b.txt gets 7 blanks in front, and gone.c gets 4 in front and 2 behind. Files of the top
  // folder come before those in docs/ and sub/.
  const std::string expected =
      "\r\n"
      "Diff status                  New name      New size    New Date/time   New CRC   "
      "Old name      Old Size    Old Date/time   Old CRC   Directory\r\n"
      "-----------  -----  -------  ------------  ----------  --------------  --------  "
      "------------  ----------  --------------  --------  ---------\r\n"
      // Changed file: every column on both sides.
      "CRC differs  Newer  Bigger          b.txt        2048  01/02/24 03:04  CBF43926  "
      "       b.txt         100  03/05/97 14:07  00000001  \r\n"
      // Old only: the New columns are blank; the short extension is padded so that the dots
      // line up, and a size wider than ten digits widens its column.
      "Deleted                                                                          "
      "    gone.c    12345678901  03/05/97 14:07  00000002  \r\n"
      // A long name is never cut: its column grows for that line.
      "Same                         a_really_long_file_name.html          10  03/05/97 14:07  1111AAAA  "
      "a_really_long_file_name.html          10  03/05/97 14:07  1111AAAA  docs/\r\n"
      // New only, six letters without extension: 2 blanks, the name, 4 blanks; Old blank.
      "Inserted                       README               7  01/02/24 03:04  DEADBEEF  "
      "                                                    sub/\r\n"
      "-----------  -----  -------  ------------  ----------  --------------  --------  "
      "------------  ----------  --------------  --------  ---------\r\n"
      "\r\n"
      "Status of comparison       Identical   :     1       Older       :     0\r\n"
      "--------------------       CRC differs :     1       Newer       :     1\r\n"
      "Files compared :     4     Inserted    :     1       Bigger      :     1\r\n"
      "                           Deleted     :     1       Smaller     :     0\r\n";
  // The header is checked elsewhere, so the comparison starts right after this line. Finding it
  // first also shows that 4 rows were listed, since substr on a missing position would throw.
  const size_t listed = report.find("Files listed     : 4 of 4\r\n");
  ASSERT_NE(listed, std::string::npos) << report;
  EXPECT_EQ(report.substr(listed + std::string("Files listed     : 4 of 4\r\n").size()), expected);
}

// The column header and rule lines of a table of layouts.
TEST_F(DiffReportTest, ColumnHeaderAndRuleFollowTheLayout) {
  struct Case {
    bool dbl, crc, date, size, shortStatus, datim, sizeStatus;
    const char* header;
    const char* rule;
  };
  // In the short form the status rule has one dash for the main letter and one for each of the
  // date and size letters in use: 3, 2 or 1. The heading is "Stat" with three letters and "St"
  // with fewer.
  const Case cases[] = {
      {false, false, false, false, false, false, false, "Diff status  Full filename",
       "-----------  ---------"},
      {false, false, false, false, false, true, false, "Diff status         Full filename",
       "-----------  -----  ---------"},
      {false, false, false, false, false, false, true, "Diff status           Full filename",
       "-----------  -------  ---------"},
      {false, false, false, false, true, true, true, "Stat Full filename", "---  ---------"},
      {false, false, false, false, true, true, false, "St  Full filename", "--  ---------"},
      {false, false, false, false, true, false, true, "St  Full filename", "--  ---------"},
      {false, false, false, false, true, false, false, "St Full filename", "-  ---------"},
      {true, false, false, false, true, false, false, "St New name      Old name      Directory",
       "-  ------------  ------------  ---------"},
      {false, true, false, true, false, false, false,
       "Diff status  New size    New CRC   Old Size    Old CRC   Full filename",
       "-----------  ----------  --------  ----------  --------  ---------"},
      {false, false, true, false, true, true, true, "Stat New Date/time   Old Date/time   Full filename",
       "---  --------------  --------------  ---------"},
  };
  // Each case sets all seven options, so nothing carries over from the case before it.
  for (const Case& c : cases) {
    opt().DiffDblColumn = c.dbl;
    opt().DiffCRC = c.crc;
    opt().DiffDate = c.date;
    opt().DiffSize = c.size;
    opt().DiffShortStatus = c.shortStatus;
    opt().DiffDatimStatus = c.datim;
    opt().DiffSizeStatus = c.sizeStatus;
    const std::string report = Report();
    // Without rows the closing rule follows directly on the first one, and no summary comes after
    // it. Comparing the tail therefore pins down the heading and both rules at the end of the
    // report.
    const std::string tail = std::string("\r\n\r\n") + c.header + "\r\n" + c.rule + "\r\n" + c.rule + "\r\n";
    EXPECT_TRUE(report.size() > tail.size() &&
                report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
        << c.header << "\n"
        << report;
  }
}

TEST_F(DiffReportTest, ShortStatusRowsUseLetters) {
  opt().DiffShortStatus = true;
  opt().DiffDblColumn = true;
  AddMixedRows();
  const std::string report = Report();
  // The first letter is the main result, the second N or O for the date and the third B or S for
  // the size. XNB is a changed file that is newer and bigger; =OS has the same CRC but is older
  // and smaller. In two columns the folder moves to the end of the line.
  const std::string rows =
      Lines({"Stat New name      Old name      Directory", "---  ------------  ------------  ---------",
             "=           a.txt         a.txt  ", "XNB         b.txt         b.txt  ",
             "=OS         c.txt         c.txt  ", "D                      gone.txt  sub/",
             "I         new.txt                sub/", "---  ------------  ------------  ---------"});
  EXPECT_NE(report.find(rows), std::string::npos) << report;
}

TEST_F(DiffReportTest, EmptyResultHasHeaderRulesAndZeroSummary) {
  // The summary is asked for so that its zero counts are part of the comparison.
  opt().DiffAppendStatus = true;
  ApplyFilter(s());
  const std::string expected =
      Lines({"[Vantorel DIFF file]",
             "Version 1.1",
             "",
             "New DIRECTORY    : /data/new/  <Unlabeled>",
             "Old ARCHIVE/LIST : /data/old.zip",
             "File Pattern     : *.*",
             "Exclude Pattern  : ",
             "Recursed dirs    : No",
             "Exclude options  : []",
             "Ignore options   : []",
             "Generated on     : 12/22/26 09:30:15",
             "Files listed     : 0 of 0",
             "",
             "Diff status                  Full filename",
             "-----------  -----  -------  ---------",
             "-----------  -----  -------  ---------",
             "",
             "Status of comparison       Identical   :     0       Older       :     0",
             "--------------------       CRC differs :     0       Newer       :     0",
             "Files compared :     0     Inserted    :     0       Bigger      :     0",
             "                           Deleted     :     0       Smaller     :     0"});
  Clk.Step = 1000;  // even a running clock shows no percentage without rows
  EXPECT_EQ(Report(), expected);
  EXPECT_EQ(Ui.ReportStatus2, (std::vector<std::string>{"...", "Operation complete."}));
  EXPECT_TRUE(s().ResultSaved);
}

TEST_F(DiffReportTest, BatchIsABareListOfTheRowsPassingTheFilter) {
  opt().Batch = true;
  opt().DiffAppendStatus = true;  // no summary in a bare list
  // Has to come before AddMixedRows, whose last step applies the filter. It takes out a.txt, the
  // one identical row, which leaves four of the five names.
  s().Comparison->ShowMask &= ~Identical;
  AddMixedRows();
  EXPECT_EQ(Report(), Lines({"b.txt", "c.txt", "sub/gone.txt", "sub/new.txt"}));
  EXPECT_TRUE(s().ResultSaved);
}

TEST_F(DiffReportTest, FilteredWithDatesIgnoredAndInsertedExcluded) {
  opt().DiffAppendStatus = true;
  // Both date bits are cleared, since the report names dates as ignored only when the pair is off
  // together.
  s().Comparison->CompareMask &= ~(Newer | Older);
  s().Comparison->ShowMask &= ~Inserted;
  AddRow(s(), Side::New, "dated.txt", 1, kNewDate, 5);  // only Newer
  AddRow(s(), Side::New, "grown.txt", 1, kOldDate, 9);  // Bigger
  AddRow(s(), Side::New, "new.txt", 1, kOldDate, 9);    // Inserted
  AddRow(s(), Side::Old, "dated.txt", 1, kOldDate, 5);
  AddRow(s(), Side::Old, "grown.txt", 1, kNewDate, 5);  // and Older, which is ignored
  ApplyFilter(s());
  // Three rows exist and new.txt is excluded, hence 2 of 3. dated.txt differs only by date and so
  // counts as identical, while grown.txt keeps its Bigger.
  const std::string report = Report();
  EXPECT_NE(report.find(Lines({"Exclude options  : [I]", "Ignore options   : [D]",
                               "Generated on     : 12/22/26 09:30:15", "Files listed     : 2 of 3"})),
            std::string::npos)
      << report;
  // The date-only row is Same with a blank Newer/Older column; the Older of the grown
  // file is ignored too.
  EXPECT_NE(
      report.find(Lines({"-----------  -----  -------  ---------", "Same                         dated.txt",
                         "Same                Bigger   grown.txt", "-----------  -----  -------  ---------",
                         "", "Status of comparison       Identical   :     1       Older       :     1"})),
      std::string::npos)
      << report;
  EXPECT_NE(report.find("Files compared :     2     Inserted    :     0"), std::string::npos) << report;
  EXPECT_EQ(report.find("new.txt"), std::string::npos);

  // Without FilterSave every row is listed with every status bit.
  opt().FilterSave = false;
  // The masks and the filter result are left as they were; only the option changed. The excluded
  // row and the ignored date columns come back, and the header shows empty brackets although the
  // masks are still set.
  const std::string all = Report();
  EXPECT_NE(all.find(Lines({"Exclude options  : []", "Ignore options   : []"})), std::string::npos);
  EXPECT_NE(all.find("Files listed     : 3 of 3"), std::string::npos);
  EXPECT_NE(all.find("Same         Newer           dated.txt\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Same         Older  Bigger   grown.txt\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Inserted                     new.txt\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Files compared :     3     Inserted    :     1"), std::string::npos) << all;
}

TEST_F(DiffReportTest, ExcludeAndIgnoreLettersInOrder) {
  s().Comparison->ShowMask = 0;
  // ~ works on int, so the cast brings the mask back to its 16 bits. With CRC, both date bits and
  // both size bits cleared the header shows CDS, and the empty ShowMask gives all eight exclude
  // letters.
  s().Comparison->CompareMask = static_cast<uint16_t>(~(CrcDiffers | Newer | Older | Bigger | Smaller));
  ApplyFilter(s());
  const std::string report = Report();
  EXPECT_NE(report.find(Lines({"Exclude options  : [=CIDNOBS]", "Ignore options   : [CDS]"})),
            std::string::npos)
      << report;
  // Only one of a pair cleared does not ignore it.
  s().Comparison->ShowMask = 0xFFFF;
  // One date bit and one size bit are cleared but their partners stay set, so neither D nor S may
  // appear.
  s().Comparison->CompareMask = static_cast<uint16_t>(~(Newer | Smaller));
  EXPECT_NE(Report().find(Lines({"Exclude options  : []", "Ignore options   : []"})), std::string::npos);
}

TEST_F(DiffReportTest, QuickRunSaysDiffersAndAddsTheNote) {
  opt().Quick = true;
  // Both CRCs are 0, as in a run that read no contents, so big.txt differs only by its size, 9
  // against 5. same.txt agrees in size and date and is called "Same" on that ground alone, which
  // is what the note in the header warns of.
  AddRow(s(), Side::New, "big.txt", 0, kOldDate, 9);
  AddRow(s(), Side::New, "same.txt", 0, kOldDate, 5);
  AddRow(s(), Side::Old, "big.txt", 0, kOldDate, 5);
  AddRow(s(), Side::Old, "same.txt", 0, kOldDate, 5);
  ApplyFilter(s());
  const std::string report = Report();
  EXPECT_NE(report.find(Lines({"Files listed     : 2 of 2", "",
                               "Note : \"Same\" files may be binary different (no CRC done)", "",
                               "Diff status                  Full filename"})),
            std::string::npos)
      << report;
  EXPECT_NE(
      report.find("\r\nDiffers             Bigger   big.txt\r\nSame                         same.txt\r\n"),
      std::string::npos)
      << report;
  opt().DiffShortStatus = true;
  // The dates are equal, so the middle place stays blank: X, blank, B.
  EXPECT_NE(Report().find("\r\nX B  big.txt\r\n=    same.txt\r\n"), std::string::npos);
}

TEST_F(DiffReportTest, CrcColumnFollowsTheRunsWidth) {
  opt().DiffCRC = true;
  // With both status columns off, the CRC columns follow directly after the main status, which
  // keeps the expected lines short.
  opt().DiffDatimStatus = opt().DiffSizeStatus = false;
  AddRow(s(), Side::New, "f", 0x1234ABCD, kOldDate, 1);
  AddRow(s(), Side::Old, "f", 0x1234ABCD, kOldDate, 1);
  ApplyFilter(s());
  // The rows stay the same and only the kind of the run changes. For Crc16 the low four digits of
  // 1234ABCD are printed, set to the right in the column of eight; for CrcNone the stored value is
  // replaced by zeros.
  const std::pair<uint8_t, const char*> cases[] = {
      {Crc32, "Same         1234ABCD  1234ABCD  f\r\n"},
      {Crc16, "Same             ABCD      ABCD  f\r\n"},
      {CrcNone, "Same         00000000  00000000  f\r\n"},
  };
  for (const auto& [kind, line] : cases) {
    s().RunCrcKind = kind;
    EXPECT_NE(Report().find(line), std::string::npos) << line;
  }
}

TEST_F(DiffReportTest, DateColumnFollowsTheDateOrder) {
  opt().DiffDate = true;
  // Only a New row exists, so the Old date column is 14 blanks between its separators. 5 March
  // 1997 has a different day and month, so each date order gives a different text.
  AddRow(s(), Side::New, "f", 1, kOldDate, 1);
  ApplyFilter(s());
  opt().DateFormat = DateOrder::Europe;
  EXPECT_NE(Report().find("  05/03/97 14:07                  f\r\n"), std::string::npos);
  opt().DateFormat = DateOrder::Japan;
  EXPECT_NE(Report().find("  97/03/05 14:07                  f\r\n"), std::string::npos);
}

TEST_F(DiffReportTest, RecursionAndStrippedPathLines) {
  ApplyFilter(s());
  s().PathsStripped = true;
  std::string report = Report();
  // Searching backwards from position 0 can match only at the very start, so 0 means that the
  // report begins with this text, with the warning between the version and the blank line.
  EXPECT_EQ(report.rfind("[Vantorel DIFF file]\r\nVersion 1.1\r\n"
                         "WARNING : Subdirectories in archive were skipped. You should use -R.\r\n"
                         "\r\nNew DIRECTORY    : ",
                         0),
            0u)
      << report;
  EXPECT_NE(
      report.find("Recursed dirs    : No -->  WARNING : PATH information in a ZIP file was skipped.\r\n"),
      std::string::npos);

  // PathsStripped stays true, so it is the recursion option alone that removes both warnings. The
  // "Path stripped" note, in turn, follows NoPath.
  opt().Recurse = true;
  opt().NoPath = true;
  report = Report();
  EXPECT_EQ(report.find("WARNING"), std::string::npos);
  EXPECT_NE(report.find("Recursed dirs    : Yes      Path stripped : Yes\r\n"), std::string::npos);
  opt().NoPath = false;
  EXPECT_NE(Report().find("Recursed dirs    : Yes      Path stripped : No\r\n"), std::string::npos);
}

TEST_F(DiffReportTest, HeaderShowsMasksAndOtherKinds) {
  // Sets the kinds the other way round from the fixture: a list is headed ARCHIVE/LIST on the New
  // side and a folder DIRECTORY on the Old side. The suffix follows the source as it is, with its
  // own leading blanks.
  s().NewSet.Kind = KindList;
  s().NewSet.Source = "/lists/new.lst";
  s().NewSet.Suffix = "  [/work/]";
  s().OldSet.Kind = KindDirectory;
  s().OldSet.Source = "/data/old/";
  s().OldSet.Suffix = "  [DATA]";
  SetIncludeMask(s(), "*.TXT");
  SetExcludeMasks(s(), "*.BAK;*.TMP");
  ApplyFilter(s());
  EXPECT_NE(Report().find(
                Lines({"New ARCHIVE/LIST : /lists/new.lst  [/work/]", "Old DIRECTORY    : /data/old/  [DATA]",
                       "File Pattern     : *.TXT", "Exclude Pattern  : *.BAK;*.TMP"})),
            std::string::npos);
}

// A saved report of many rows is made in chunks on worker threads; the printer, which
// takes styled pieces, gets it row by row. Both texts are the same to the byte, with
// every column, moved pairs whose rows fall into different chunks, names with control
// characters in several chunks (counted once each) and the summary.
TEST_F(DiffReportTest, ALongReportSavedInChunksIsThePrintedTextToTheByte) {
  opt().DiffDblColumn = opt().DiffSize = opt().DiffDate = opt().DiffCRC = true;
  opt().DiffAppendStatus = true;
  opt().PairMoved = true;
  // Saving and printing each have their own filter option. Both are off so that the two reports
  // cover the same rows.
  opt().FilterSave = opt().FilterPrint = false;
  constexpr int kRows = 7000;
  for (int i = 0; i < kRows; ++i) {
    char name[40];
    // There are 400 files to a folder. The control character goes into names 3, 1503, 3003, 4503
    // and 6003, which makes the five names counted at the end of the report.
    std::snprintf(name, sizeof name, "d%02d/f%05d%s.txt", i / 400, i, i % 1500 == 3 ? "\x01" : "");
    // The factor is odd, so the product modulo 2^32 is different for each i. Deleted and inserted
    // rows then do not share a CRC by accident.
    const uint32_t crc = 0x9E3779B1u * static_cast<uint32_t>(i + 1);
    const int64_t time = kOldDate + (i % 9) * 86400 + i;
    // A New row is missing when i % 50 is 1, which needs an odd i, and an Old row when i % 70 is
    // 2, which needs an even one. No name loses both its rows; 140 become deleted and 100
    // inserted, before the moved file is added.
    if (i % 50 != 1) AddRow(s(), Side::New, name, crc, time, i);
    if (i % 70 != 2)
      AddRow(s(), Side::Old, name, i % 7 == 0 ? crc ^ 1 : crc, i % 11 == 0 ? time - 60 : time, i);
  }
  // One moved file: Old row in the first chunk, New row in the last.
  AddRow(s(), Side::Old, "a/moved.bin", 0xABCDEF01, kOldDate, 123456);
  AddRow(s(), Side::New, "z/moved.bin", 0xABCDEF01, kOldDate, 123456);
  // The order matters: the sides are settled first, then the moved file is paired, and the filter
  // runs last so that the list reflects the pair.
  SettleComparison(s());
  // Exactly one pair is expected, the one planted above, so none of the generated deleted and
  // inserted rows may be taken for a move.
  ASSERT_EQ(PairMovedFiles(s()), 1);
  ApplyFilter(s());

  RecordingOutput printer;
  ASSERT_TRUE(WriteDiffReport(s(), "Printer", true, &printer));
  const std::string saved = Report();
  EXPECT_EQ(saved, printer.Text);
  EXPECT_NE(saved.find("ABCDEF01  a/ -> z/\r\n"), std::string::npos);
  EXPECT_NE(saved.find("                           Moved       :     1\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n5 names with control characters shown with ?\r\n"), std::string::npos);
  // A count of lines gives a short, readable failure where the comparison of the full texts would
  // print thousands of lines.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'),
            std::count(printer.Text.begin(), printer.Text.end(), '\n'));
}

TEST_F(DiffReportTest, ProgressPercentRoundsHalvesToEven) {
  // Eight rows make steps of 12.5 percent, so every second step is an exact half.
  for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7"})
    AddRow(s(), Side::New, name, 1, kOldDate, 1);
  ApplyFilter(s());
  Clk.Step = 334;  // every reading is more than 333 ms after the last
  Report();
  // The share is taken before the row is done, from 0/8 to 7/8. 12.5 becomes 12 and 62.5 becomes
  // 62, while 37.5 becomes 38 and 87.5 becomes 88: halves go to the even neighbour.
  EXPECT_EQ(Ui.ReportStatus2,
            (std::vector<std::string>{"...", "0% completed...", "12% completed...", "25% completed...",
                                      "38% completed...", "50% completed...", "62% completed...",
                                      "75% completed...", "88% completed...", "Operation complete."}));
  // The interface is pumped at least once for each of the eight updates, as otherwise a click on
  // Abort would not be noticed.
  EXPECT_GE(Ui.Pumps, 8);
}

TEST_F(DiffReportTest, AbortStopsAfterTheRowAndLeavesResultSavedAlone) {
  for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5"}) AddRow(s(), Side::New, name, 1, kOldDate, 1);
  ApplyFilter(s());
  Clk.Step = 200;  // a progress update at every second row
  int pumps = 0;
  // The abort is clicked from inside the pump, the way a real click arrives while the report is
  // running.
  Ui.OnPump = [&] {
    if (++pumps == 2) ReportAbortClick(s());
  };
  EXPECT_FALSE(WriteDiffReport(s(), "/out/r.dif", false));
  // The rows written before the abort are kept in the file: r0 to r2 are there, r3 to r5 are not,
  // and neither a closing rule nor a summary follows.
  const std::string report = mem->Contents("/out/r.dif");
  const std::string tail = Lines({"-----------  -----  -------  ---------", "Inserted                     r0",
                                  "Inserted                     r1", "Inserted                     r2"});
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
  EXPECT_FALSE(s().ResultSaved);
  EXPECT_EQ(Ui.ReportStatus2.back(), "Operation interrupted by user.");
  // The user asked for the stop, so no error box may appear; the progress text is the only notice.
  EXPECT_TRUE(Ui.Boxes.empty());

  // The next report starts with the flag cleared and completes.
  Ui.OnPump = nullptr;
  EXPECT_TRUE(WriteDiffReport(s(), "/out/r.dif", false));
  EXPECT_TRUE(s().ResultSaved);
}

TEST_F(DiffReportTest, RefusedOverwriteLeavesTheFileAlone) {
  opt().ConfirmOverwrite = true;
  mem->AddFile("/out/r.dif", "keep me");
  AddRow(s(), Side::New, "a.txt", 1, kOldDate, 1);
  ApplyFilter(s());
  // The first box is the overwrite question and gets this answer; the second only tells that the
  // file was not saved.
  Ui.BoxAnswers.push_back(Answer::Cancel);
  EXPECT_FALSE(WriteDiffReport(s(), "/out/r.dif", false));
  EXPECT_EQ(mem->Contents("/out/r.dif"), "keep me");
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[0].ButtonSet, Buttons::YesCancel);
  EXPECT_EQ(Ui.Boxes[1].Type, BoxType::Warning);
  EXPECT_EQ(Ui.Boxes[1].Text, "Differences file was not saved");
  EXPECT_FALSE(s().ResultSaved);
  // The question comes before the progress dialog, so a refusal leaves no dialog to close.
  EXPECT_TRUE(Ui.DialogEvents.empty());

  // Yes overwrites; automode never asks.
  Ui.BoxAnswers.push_back(Answer::Yes);
  EXPECT_TRUE(WriteDiffReport(s(), "/out/r.dif", false));
  EXPECT_EQ(mem->Contents("/out/r.dif").substr(0, 20), "[Vantorel DIFF file]");
  // ConfirmOverwrite is still on, so the missing question is due to automode alone.
  opt().AutoMode = true;
  Ui.Boxes.clear();
  Ui.DialogEvents.clear();
  EXPECT_TRUE(WriteDiffReport(s(), "/out/r.dif", false));
  EXPECT_TRUE(Ui.Boxes.empty());
  // And in automode the final dialog is never shown modally.
  EXPECT_EQ(Ui.DialogEvents, (std::vector<std::string>{"Abort", "Modeless", "Hidden", "Close"}));
}

TEST_F(DiffReportTest, OutputThatCannotBeOpened) {
  AddRow(s(), Side::New, "a.txt", 1, kOldDate, 1);
  ApplyFilter(s());
  EXPECT_FALSE(WriteDiffReport(s(), "/missing/r.dif", false));
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Type, BoxType::Error);
  // The box text separates its lines with "\r", unlike the "\r\n" of the report.
  EXPECT_EQ(Ui.Boxes[0].Text, "Error writing to :\r/missing/r.dif");
  EXPECT_TRUE(Ui.DialogEvents.empty());
  EXPECT_FALSE(s().ResultSaved);
}

// The report goes to a temporary file renamed over the old one only when complete: a
// disk that fills keeps the old report and leaves no temporary file behind.
TEST_F(DiffReportTest, DiskFullEndsTheReportKeepsTheOldOneAndReportsTheSystemText) {
  AddMixedRows();
  // A first complete run measures the report, so the limit below falls in the middle of it however
  // long the text becomes.
  const std::string whole = Report("/out/r.dif");
  mem->AddFile("/out/r.dif", "the old report\r\n");
  // The measuring run has set the flag, so it must be cleared again to see that the failed run
  // leaves it alone.
  s().ResultSaved = false;
  mem->SetDiskSpace(static_cast<int64_t>(whole.size() / 2));
  Ui.Boxes.clear();
  EXPECT_FALSE(WriteDiffReport(s(), "/out/r.dif", false));
  EXPECT_EQ(mem->Contents("/out/r.dif"), "the old report\r\n");
  // The list of paths is compared in full, so a temporary file left under whatever name would
  // show.
  EXPECT_EQ(mem->AllPaths(), (std::vector<std::string>{"/", "/out", "/out/r.dif"}));
  EXPECT_FALSE(s().ResultSaved);
  EXPECT_EQ(Ui.ReportStatus2.back(), "Operation complete.");
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(Ui.Boxes[0].Text, "Error writing to :\r/out/r.dif\rNo space left on device");
}

TEST(DiffReportHostTest, DevFullFailsOnTheHost) {
  // Linux lets /dev/full be opened but fails each write with the disk-full error, so the failure
  // comes while writing and not at the opening.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TestEnv env;
  AppState& s = *env.State;
  s.Options.ConfirmOverwrite = false;
  s.ResultSaved = false;
  AddRow(s, Side::New, "a.txt", 1, kOldDate, 1);
  ApplyFilter(s);
  EXPECT_FALSE(WriteDiffReport(s, "/dev/full", false));
  EXPECT_FALSE(s.ResultSaved);
  // Stops the test if there is no box, as back() on an empty list is undefined.
  ASSERT_FALSE(env.Ui.Boxes.empty());
  EXPECT_EQ(env.Ui.Boxes.back().Type, BoxType::Error);
  EXPECT_EQ(env.Ui.Boxes.back().Text, "Error writing to :\r/dev/full\rNo space left on device");
}

TEST_F(DiffReportTest, PrinterPiecesCarryTheStatusStyles) {
  opt().DiffDblColumn = opt().DiffDate = opt().DiffSize = opt().DiffCRC = true;
  AddRow(s(), Side::New, "ns.txt", 7, kNewDate, 5);                                    // Newer and Smaller
  // The date differs from kNewDate and kOldDate, so a search for the date pieces of ns.txt cannot
  // hit this row first.
  AddRow(s(), Side::New, "fresh.txt", 8, test::LocalSeconds(2001, 2, 3, 4, 5, 6), 6);  // Inserted
  AddRow(s(), Side::Old, "ns.txt", 9, kOldDate, 50);                                   // and CRC differs
  ApplyFilter(s());
  RecordingOutput printer;
  EXPECT_TRUE(WriteDiffReport(s(), "Printer", true, &printer));
  EXPECT_EQ(printer.Closes, 1);
  EXPECT_EQ(Ui.Caption, "Printing");
  EXPECT_EQ(Ui.Status, "Office laser");
  // Changed row: New date Newer, New size Smaller, Old date Older, Old size Bigger, both
  // names and CRCs CRC differs.
  EXPECT_EQ(printer.StyleOf("01/02/24 03:04  "), 4);
  // A piece includes its padding and the two blanks after the column: size 5 is set to the right
  // in ten places. The two sides of a row get opposite styles, so the smaller New size is 7 and
  // the bigger Old size 6.
  EXPECT_EQ(printer.StyleOf("         5  "), 7);
  EXPECT_EQ(printer.StyleOf("03/05/97 14:07  "), 5);
  EXPECT_EQ(printer.StyleOf("        50  "), 6);
  EXPECT_EQ(printer.StyleOf("00000007  "), 1);
  EXPECT_EQ(printer.StyleOf("00000009  "), 1);
  EXPECT_EQ(printer.StyleOf("      ns.txt  "), 1);
  // Inserted row: its name with the two trailing blanks underlined (Inserted); its other
  // New columns plain, the Old blanks plain, the directory column plain.
  EXPECT_EQ(printer.StyleOf("   fresh.txt  "), 2);
  EXPECT_EQ(printer.StyleOf("00000008  "), kPlainPiece);
  // 14 blanks are an empty name column, 12 wide with its two separating blanks, here from the Old
  // side of the inserted row.
  EXPECT_EQ(printer.StyleOf(std::string(14, ' ')), kPlainPiece);
  for (const auto& piece : printer.Pieces) {
    // Rules, the title line and the words of the status columns carry no style, even in a row
    // whose names and sizes do.
    if (piece.Text.find("---") != std::string::npos || piece.Text.find("Vantorel") != std::string::npos ||
        piece.Text == "CRC differs" || piece.Text == "  Newer") {
      EXPECT_EQ(piece.Style, kPlainPiece) << piece.Text;
    }
  }

  // One-column layout: the full name carries CRC differs, else Inserted, else Deleted.
  opt().DiffDblColumn = opt().DiffDate = opt().DiffSize = opt().DiffCRC = false;
  // Adds a deleted row, so that the three styles a full name can have are each seen once; the
  // filter has to run again to take it in.
  AddRow(s(), Side::Old, "lost.txt", 1, kOldDate, 1);
  ApplyFilter(s());
  RecordingOutput second;
  EXPECT_TRUE(WriteDiffReport(s(), "Printer", true, &second));
  EXPECT_EQ(second.StyleOf("ns.txt"), 1);
  EXPECT_EQ(second.StyleOf("fresh.txt"), 2);
  EXPECT_EQ(second.StyleOf("lost.txt"), 3);
}

TEST_F(DiffReportTest, PrinterUsesFilterPrintAndItsOpenFailure) {
  // Set before the rows are added, so that the filter run in AddMixedRows hides sub/new.txt.
  // Whether the report follows that is then up to the option for its output.
  s().Comparison->ShowMask &= ~Inserted;
  AddMixedRows();
  opt().FilterSave = true;
  opt().FilterPrint = false;
  RecordingOutput printer;
  EXPECT_TRUE(WriteDiffReport(s(), "Printer", true, &printer));
  EXPECT_NE(printer.Text.find("sub/new.txt"), std::string::npos);  // unfiltered on paper
  EXPECT_NE(printer.Text.find("Files listed     : 5 of 5"), std::string::npos);
  EXPECT_EQ(Report().find("sub/new.txt"), std::string::npos);  // filtered in the file

  RecordingOutput broken;
  // An output that does not open ends the report with the same box as a file that cannot be
  // created, naming the path argument.
  broken.OpenWorks = false;
  Ui.Boxes.clear();
  EXPECT_FALSE(WriteDiffReport(s(), "Printer", true, &broken));
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Text, "Error writing to :\rPrinter");

  // Without a printer output and without an installed factory the printer cannot open.
  Ui.Boxes.clear();
  EXPECT_FALSE(WriteDiffReport(s(), "Printer", true));
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Text, "Error writing to :\rPrinter");

  // An installed factory is used when no output is given.
  RecordingOutput* made = nullptr;
  SetPrinterOutputFactory([&](AppState&) {
    auto out = std::make_unique<RecordingOutput>();
    made = out.get();
    return out;
  });
  EXPECT_TRUE(WriteDiffReport(s(), "Printer", true));
  // The factory outlives this test unless removed, and its lambda refers to a local variable.
  // Resetting it also restores the state in which later tests find no printer.
  SetPrinterOutputFactory(nullptr);
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(Ui.Status, "Office laser");
}

}  // namespace
}  // namespace vantorel

// End-to-end tests of the built program in automode: trees, ZIP archives and list files
// made here, the program run as a child process with its own settings folder, and the
// written report or list compared with the expected text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/zip_builder.h"

// Builds small trees with fixed contents and times in a fresh temporary folder, runs the program
// on them and checks the exit code, standard error and the file it writes. A test usually goes
// from MakeTrees or File through Settings to Run, then compares Normalised output with text put
// together by ReportHead and Lines. Root and Config, set up anew for each test, tie these steps
// together, so settings and files must be in place before Run. In these tests 0 means that no
// difference was listed, 2 that there were differences or unreadable files, and 1 that the run
// failed. The expected texts carry the sizes, times and checksums of the sample files, so a change
// to MakeTrees reaches most of them.
extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramResult;

using test::ReadAll;
using test::WriteAll;

// A local time as seconds since the epoch.
std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // The tm structure counts years from 1900 and months from 0, so June 2020 is stored as 120 and
  // 5.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // With -1 mktime works out itself whether summer time applies. With 0, a June time in a zone
  // that has summer time would come out an hour away from the clock time expected in the reports.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Sets access and modification time to a whole second. The ASSERT leaves only this helper when it
// fails; the calling test is marked as failed but runs on.
void SetTime(const fs::path& path, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Worked out before main in this process's time zone. The reports show local time, so the program
// must run in the same zone for the expected text to match.
const std::time_t kOldTime = LocalSeconds(2020, 6, 15, 10, 20, 30);  // "06/15/20 10:20"
// Later than kOldTime, which makes changed.txt Newer. Both times have even seconds because ZIP
// entries store time in steps of two seconds: 32 survives the archive unchanged, 31 would not.
const std::time_t kNewTime = LocalSeconds(2021, 7, 16, 11, 22, 32);  // "07/16/21 11:22"

// Known checksums of the file contents used below (CRC-32, CRC-16/ARC).
constexpr const char* kFox = "The quick brown fox jumps over the lazy dog";  // 414FA339 FCDF, 43 bytes
constexpr const char* kDigits = "123456789";                                 // CBF43926 BB3D
constexpr const char* kAbc = "abc";                                          // 352441C2 9738
constexpr const char* kA = "a";                                              // E8B7BE43 E8C1
// 14 bytes, the Old Size shown for removed.txt.
constexpr const char* kDigest = "message digest";                            // 20159D7F 3B44
constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyz";              // 4C2750BD 9C1D

// Ends each line with CR LF, the last one too, so two results can be joined with + without losing
// a line break. An empty string gives a blank line.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// GoogleTest makes a new object for each test, so nothing written in one test is seen by another.
// Within one test, settings and output files stay from run to run unless the test removes them.
class AutomodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vantorel-e2e-XXXXXX";
    // If this fails, SetUp ends with Root still empty and GoogleTest skips the test body, so no
    // test writes relative to the current directory.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    // Lies inside Root, so TearDown removes it too, and beside new/ and old/, so it is never part
    // of a comparison.
    Config = Root / "cfg";
    fs::create_directories(Config);
  }
  // remove_all deletes a symbolic link itself and does not follow it, which also covers the
  // dangling link made by one test.
  void TearDown() override { fs::remove_all(Root); }

  // The time is set after the contents, since writing would move it to now. The shared default
  // keeps equal files equal in date; otherwise their rows would also say Newer or Older.
  void File(const std::string& relative, const std::string& contents, std::time_t when = kOldTime) {
    WriteAll(Root / relative, contents);
    SetTime(Root / relative, when);
  }

  // new/ and old/: identical, changed (CRC, newer, bigger), inserted, deleted, and an
  // identical file in a subdirectory.
  void MakeTrees() {
    File("new/same.txt", kFox);
    File("old/same.txt", kFox);
    // Differs in three ways at once: checksum CBF43926 against 352441C2, 2021 against 2020, and 9
    // bytes against 3. One row thus fills all three status columns.
    File("new/changed.txt", kDigits, kNewTime);
    File("old/changed.txt", kAbc);
    File("new/added.txt", kA);
    File("old/removed.txt", kDigest);
    // Reached only with -R. Without it a comparison has 4 rows and warns of 1 subdirectory; with
    // it there are 5 rows and no such warning.
    File("new/sub/deep.txt", kAlphabet);
    File("old/sub/deep.txt", kAlphabet);
  }

  void Settings(const std::string& text) { WriteAll(Config / "vantorel" / "Vantorel.ini", text); }

  // Runs the program in Root with the settings folder Config, no display, the C locale
  // and standard input from /dev/null.
  RunResult Run(const std::vector<std::string>& args, bool display = false) {
    test::ProgramOptions options;
    // Qt's offscreen platform needs no X server, so the program can start as if a display were
    // there on a machine without a screen.
    if (display) options.ExtraEnv.push_back("QT_QPA_PLATFORM=offscreen");
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), Config.string(), options);
  }

  // The report or list with the time of writing and the volume labels replaced by fixed
  // marks, after checking their form.
  std::string Normalised(const std::string& relative) {
    std::string text = ReadAll(Root / relative);
    // The blanks before the colon may vary, as the report and the list pad this line differently.
    // A time in another form is not replaced, so the comparison that follows fails on it.
    static const std::regex when(R"((Generated on +: )\d\d/\d\d/\d\d \d\d:\d\d:\d\d\r)");
    // The two blanks before the label lie outside the first group and vanish with it. A line
    // ending in "new/  <Unlabeled>" becomes "new/<label>", which is why the expected lines have no
    // blank there.
    static const std::regex label(R"((DIRECTORY    : [^\r]*/)  (<Unlabeled>|\[[^\]\r]*\])\r)");
    // A list file has the label on a line of its own. Here the padding is inside the group and is
    // kept.
    static const std::regex listLabel(R"((\.Source label       : )(<Unlabeled>|\[[^\]\r]*\])\r)");
    text = std::regex_replace(text, when, "$1<when>\r");
    text = std::regex_replace(text, label, "$1<label>\r");
    return std::regex_replace(text, listLabel, "$1<label>\r");
  }

  // Absolute form of a name in Root. The program reports absolute paths even when it was given
  // relative ones, so expected texts are built with this.
  std::string Path(const std::string& relative) const { return (Root / relative).string(); }

  fs::path Root;
  fs::path Config;
};

// Builds the lines above the table. The two set lines are passed whole, and recursed may carry the
// "Path stripped" part as well. The option brackets are fixed as empty, so this fits only runs
// without exclude or ignore switches.
std::string ReportHead(const std::string& newLine, const std::string& oldLine, const std::string& recursed,
                       const std::string& listed) {
  return Lines({"[Vantorel DIFF file]", "Version 1.1", "", newLine, oldLine, "File Pattern     : *.*",
                "Exclude Pattern  : ", "Recursed dirs    : " + recursed, "Exclude options  : []",
                "Ignore options   : []", "Generated on     : <when>", "Files listed     : " + listed, ""});
}

// The rows of MakeTrees without recursion in the default layout, with the summary.
std::string DefaultRowsAndSummary() {
  // The four rows are one of each kind, so each counter on the left is 1. Newer and Bigger count
  // changed.txt alone: inserted and deleted files have no partner to be measured against. The
  // summary needs -V.
  return Lines({"Diff status                  Full filename", "-----------  -----  -------  ---------",
                "Inserted                     added.txt", "CRC differs  Newer  Bigger   changed.txt",
                "Deleted                      removed.txt", "Same                         same.txt",
                "-----------  -----  -------  ---------", "",
                "Status of comparison       Identical   :     1       Older       :     0",
                "--------------------       CRC differs :     1       Newer       :     1",
                "Files compared :     4     Inserted    :     1       Bigger      :     1",
                "                           Deleted     :     1       Smaller     :     0"});
}

TEST_F(AutomodeTest, DirectoryReportToTheByte) {
  MakeTrees();
  const RunResult r = Run({"-A", "-V", "-Oresult.dif", "new", "old"});
  EXPECT_EQ(r.Code, 2) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The folder sub exists on both sides but is counted once.
  EXPECT_EQ(r.Err, "vantorel: Warning: 1 subdirectory not compared; use -R\n");
  EXPECT_EQ(Normalised("result.dif"),
            ReportHead("New DIRECTORY    : " + Path("new/") + "<label>",
                       "Old DIRECTORY    : " + Path("old/") + "<label>", "No", "4 of 4") +
                DefaultRowsAndSummary());
}

TEST_F(AutomodeTest, TwoColumnLayoutFromTheSettingsWithRecursion) {
  MakeTrees();
  // These settings switch on the size, date and checksum columns and give each side its own set of
  // them.
  Settings("[Layout]\r\nDiffDblColumn=Y\r\nDiffCRC=Y\r\nDiffDate=Y\r\nDiffSize=Y\r\n");
  const RunResult r = Run({"-A", "-R", "-O" + Path("two.dif"), Path("new"), Path("old")});
  EXPECT_EQ(r.Code, 2) << r.Err;
  // Width of one side left empty: name 12, size 10, date 14 and checksum 8, each followed by two
  // blanks, so 44 + 8 = 52.
  const std::string blankSide(52, ' ');
  // Names are right-aligned in 12 characters and the folder has its own last column. The row of
  // deep.txt comes last because it belongs to sub/. Without -V no summary follows the closing
  // rule.
  EXPECT_EQ(
      Normalised("two.dif"),
      ReportHead("New DIRECTORY    : " + Path("new/") + "<label>",
                 "Old DIRECTORY    : " + Path("old/") + "<label>", "Yes      Path stripped : No", "5 of 5") +
          Lines({"Diff status                  New name      New size    New Date/time   New CRC   "
                 "Old name      Old Size    Old Date/time   Old CRC   Directory",
                 "-----------  -----  -------  ------------  ----------  --------------  --------  "
                 "------------  ----------  --------------  --------  ---------",
                 "Inserted                        added.txt           1  06/15/20 10:20  E8B7BE43  " +
                     blankSide,
                 "CRC differs  Newer  Bigger    changed.txt           9  07/16/21 11:22  CBF43926  "
                 " changed.txt           3  06/15/20 10:20  352441C2  ",
                 "Deleted                      " + blankSide +
                     " removed.txt          14  06/15/20 10:20  20159D7F  ",
                 "Same                             same.txt          43  06/15/20 10:20  414FA339  "
                 "    same.txt          43  06/15/20 10:20  414FA339  ",
                 "Same                             deep.txt          26  06/15/20 10:20  4C2750BD  "
                 "    deep.txt          26  06/15/20 10:20  4C2750BD  sub/",
                 "-----------  -----  -------  ------------  ----------  --------------  --------  "
                 "------------  ----------  --------------  --------  ---------"}));
}

TEST_F(AutomodeTest, ExitCodes) {
  // The file a.txt is the same in each folder, so b.txt in plus is the single difference the cases
  // can find. No folder has subdirectories, so no warning disturbs the checks for empty standard
  // error.
  File("same1/a.txt", kA);
  File("same2/a.txt", kA);
  File("plus/a.txt", kA);
  File("plus/b.txt", kAbc);
  struct Case {
    const char* name;
    std::string settings;
    std::vector<std::string> args;
    int code;
  };
  // The code follows the rows that are listed: with -XI the inserted b.txt is hidden and the
  // result is 0, though the sets differ. List mode compares nothing and gives 0.
  const Case cases[] = {
      {"all identical", "", {"-A", "-Oout.dif", "same1", "same2"}, 0},
      {"one inserted", "", {"-A", "-Oout.dif", "plus", "same2"}, 2},
      {"filter hides every difference",
       "[Vantorel]\r\nFilterClear=N\r\n",
       {"-A", "-XI", "-Oout.dif", "plus", "same2"},
       0},
      {"the command line's filter holds with FilterClear on",
       "",
       {"-A", "-XI", "-Oout.dif", "plus", "same2"},
       0},
      {"list mode", "", {"-A", "-L", "-Oout.lst", "plus"}, 0},
      {"fatal: no Old directory", "", {"-A", "-Oout.dif", "plus", "nothing"}, 1},
      {"fatal: bad switch", "", {"-A", "-Oout.dif", "-K", "plus", "same2"}, 1},
      {"fatal: output not writable", "", {"-A", "-Ono/such/dir/out.dif", "plus", "same2"}, 1},
  };
  for (const Case& c : cases) {
    // Removes the settings of the case before, so a case with empty settings really runs on the
    // defaults.
    fs::remove_all(Config / "vantorel");
    if (!c.settings.empty()) Settings(c.settings);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.Code, c.code) << c.name << "\n" << r.Err;
    // A failure must explain itself, while a finished run must leave standard error empty, also
    // when it found differences.
    if (c.code == 1) {
      EXPECT_NE(r.Err, "") << c.name;
    } else {
      EXPECT_EQ(r.Err, "") << c.name;
    }
  }
  const RunResult missing = Run({"-A", "-Oout.dif", "plus", "nothing"});
  EXPECT_EQ(missing.Err,
            "vantorel: Error: Error for OLD directory (does not exist ?) :\n" + Path("nothing/") + "\n");
  // A file of no kind read as a set is named as such, not as a missing directory.
  { std::ofstream(Path("notes.txt")) << "not a set\n"; }
  // The stream above lived in its own block, so the file is closed and its text written before the
  // program starts.
  const RunResult plainFile = Run({"-A", "-Oout.dif", "plus", "notes.txt"});
  EXPECT_EQ(plainFile.Code, 1);
  EXPECT_EQ(plainFile.Err,
            "vantorel: Error: Error for OLD set (a file, but neither an archive nor a list file) :\n" +
                Path("notes.txt") + "\n");
  // Two messages are expected: the path that could not be written, made absolute, and then what
  // that means for the result.
  const RunResult unwritable = Run({"-A", "-Ono/such/dir/out.dif", "plus", "same2"});
  EXPECT_EQ(unwritable.Err, "vantorel: Error: Error writing to :\n" + Path("no/such/dir/out.dif") +
                                "\nvantorel: Error: Differences file was not saved\n");
}

// /dev/full can be opened but refuses each write with "No space left on device". This reaches the
// failure after opening, unlike a missing output folder. The failure also outranks the differences
// found: the code is 1, not 2.
TEST_F(AutomodeTest, DiskFullIsAFailure) {
  MakeTrees();
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const RunResult r = Run({"-A", "-O/dev/full", "new", "old"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err,
            "vantorel: Warning: 1 subdirectory not compared; use -R\n"
            "vantorel: Error: Error writing to :\n/dev/full\nNo space left on device\n"
            "vantorel: Error: Differences file was not saved\n");
}

TEST_F(AutomodeTest, ListGenerationToTheByte) {
  MakeTrees();
  // The mask appears in capitals in the list header, yet it matches the lower-case names in the
  // tree.
  const RunResult r = Run({"-L", "-A", "-R", "-Onew.lst", "new", "*.txt"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Dates in a list put the year first and times include seconds, unlike the report: 15 June 2020
  // is 20.06.15. Both checksums stand in each row, the 16-bit one first.
  EXPECT_EQ(Normalised("new.lst"), Lines({"[Plexo LIST]",
                                          "",
                                          ".Version 1.1",
                                          ".Source (DIRECTORY) : " + Path("new/"),
                                          ".Source label       : <label>",
                                          ".File pattern       : *.TXT",
                                          ".Exclude mask       : ",
                                          ".Recursed dirs      : Yes      Path stripped : No",
                                          ".Source format      : 6 (DIR)",
                                          ".Quick mode         : No",
                                          ".Generated on       : <when>",
                                          "",
                                          "Size       Date     Time     CR16 CRC32    Filename",
                                          "---------- -------- -------- ---- -------- ------------",
                                          "         1 20.06.15 10:20:30 E8C1 E8B7BE43 added.txt",
                                          "         9 21.07.16 11:22:32 BB3D CBF43926 changed.txt",
                                          "        43 20.06.15 10:20:30 FCDF 414FA339 same.txt",
                                          "        26 20.06.15 10:20:30 9C1D 4C2750BD sub/deep.txt",
                                          "---------- -------- -------- ---- -------- ------------",
                                          "4 files listed."}));

  // The output name may also follow -O as an argument of its own.
  const RunResult separate = Run({"-L", "-A", "-R", "-O", "separate.lst", "new", "*.txt"});
  EXPECT_EQ(separate.Code, 0) << separate.Err;
  // The two runs may fall in different seconds, so the lists are equal only once the time of
  // writing is replaced.
  EXPECT_EQ(Normalised("separate.lst"), Normalised("new.lst"));

  // The mask filters the list; the list then serves as a source.
  EXPECT_EQ(Run({"-L", "-A", "-Odeep.lst", "new/sub", "*.DAT"}).Code, 0);
  // No file in new/sub matches *.DAT. An empty list is still written in full and is not an error.
  EXPECT_NE(ReadAll(Root / "deep.lst").find("\r\n0 files listed.\r\n"), std::string::npos);
  // The mask *.txt left out no file of the tree, so list and folder hold the same four files. -R
  // is needed for sub/deep.txt to be found on the folder side.
  const RunResult again = Run({"-A", "-R", "-Oagain.dif", "new.lst", "new"});
  EXPECT_EQ(again.Code, 0) << again.Err;  // the list and its tree are identical
  // The brackets hold the source folder recorded inside the list, after the path of the list file
  // itself.
  EXPECT_NE(
      Normalised("again.dif").find("New ARCHIVE/LIST : " + Path("new.lst") + "  [" + Path("new/") + "]\r\n"),
      std::string::npos);
}

// The same comparison from a ZIP archive and a list file on either side.
TEST_F(AutomodeTest, ZipAndListSources) {
  MakeTrees();
  test::ZipBuilder zip;
  const uint16_t oldDate = test::DosDate(2020, 6, 15), oldTime = test::DosTime(10, 20, 30);
  // An entry gets a checksum and a size but no contents. These values must therefore equal what
  // the program computes from the same files on disk, or the rows would differ.
  auto add = [&](const char* name, uint32_t crc, uint64_t size, uint16_t date, uint16_t time) {
    test::ZipEntry& e = zip.Add(name, crc, size);
    e.Date = date;
    e.Time = time;
  };
  add("same.txt", 0x414FA339, 43, oldDate, oldTime);
  add("changed.txt", 0xCBF43926, 9, test::DosDate(2021, 7, 16), test::DosTime(11, 22, 32));
  add("added.txt", 0xE8B7BE43, 1, oldDate, oldTime);
  WriteAll(Root / "new.zip", zip.Build());
  // This list has a shorter header than the program writes, without label, mask or time. The path
  // /backup/old/ serves only as text and returns in brackets in the report.
  WriteAll(Root / "old.lst",
           Lines({"[Plexo LIST]", "", ".Version 1.1", ".Source (DIRECTORY) : /backup/old/",
                  "Size       Date     Time     CR16 CRC32    Filename",
                  "---------- -------- -------- ---- -------- ------------",
                  "         3 20.06.15 10:20:30 9738 352441C2 changed.txt",
                  "        14 20.06.15 10:20:30 3B44 20159D7F removed.txt",
                  "        43 20.06.15 10:20:30 FCDF 414FA339 same.txt",
                  "---------- -------- -------- ---- -------- ------------", "3 files listed."}));
  // Lines for archives and lists carry no volume label, so they lack the mark that the folder
  // lines end with.
  const std::string newZip = "New ARCHIVE/LIST : " + Path("new.zip");
  const std::string oldList = "Old ARCHIVE/LIST : " + Path("old.lst") + "  [/backup/old/]";
  const std::string newDir = "New DIRECTORY    : " + Path("new/") + "<label>";
  const std::string oldDir = "Old DIRECTORY    : " + Path("old/") + "<label>";
  const std::string oldZip = "Old ARCHIVE/LIST : " + Path("new.zip");
  struct Case {
    std::vector<std::string> args;
    std::string newLine, oldLine;
  };
  // Each pairing describes the same files, so rows and summary must come out identical and only
  // the two set lines vary. The last case names both kinds by switch instead of leaving them to be
  // recognised.
  const Case cases[] = {
      {{"new.zip", "old"}, newZip, oldDir},
      {{"new", "old.lst"}, newDir, oldList},
      {{"new.zip", "old.lst"}, newZip, oldList},
      {{"-1ZIP", "-2LST", "new.zip", "old.lst"}, newZip, oldList},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-A", "-V", "-Oz.dif"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args);
    EXPECT_EQ(r.Code, 2) << r.Err;
    EXPECT_EQ(Normalised("z.dif"), ReportHead(c.newLine, c.oldLine, "No", "4 of 4") + DefaultRowsAndSummary())
        << c.args[0];
  }
  // The archive holds exactly the New tree's top level: as the Old side every row matches.
  const RunResult r = Run({"-A", "-Oback.dif", "new", "new.zip"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // Joining both lines into one search text also checks that they stand next to each other, New
  // before Old.
  EXPECT_NE(Normalised("back.dif").find(Lines({newDir, oldZip})), std::string::npos);

  // The text after -1 names the kind of the New set. TXT is not accepted as one, and the message
  // repeats it and says which side it was for.
  EXPECT_EQ(Run({"-A", "-1TXT", "-Oz.dif", "new.zip", "old"}).Err,
            "vantorel: Error: Bad Archive type override for NEW archive : TXT\n");
}

// Each switch changes its line or rows of the report.
TEST_F(AutomodeTest, SwitchesOverrideTheOptions) {
  MakeTrees();
  // Listed only with -FH. In the other cases it must not show, or totals such as "3 of 4" would be
  // one higher.
  File("new/.hidden", kA);
  // The date column is switched on so that -C1 and -C2 have a date to change: 06/15/20 becomes
  // 15/06/20 and 20/06/15.
  Settings("[Vantorel]\r\nFilterClear=N\r\n[Layout]\r\nDiffDate=Y\r\n");
  struct Case {
    std::vector<std::string> switches;
    // Text the report must hold; absent below is text it must not. Leading blanks or a closing
    // line break pin a name to its column, so "  deep.txt" with -N shows that the folder was
    // stripped.
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Without -R there are 4 rows. -XI hides added.txt and leaves 3, -M also hides removed.txt and
  // leaves 2, and -D hides same.txt and leaves 3. With -IC the checksum no longer counts, so
  // changed.txt reads Same although it is still Newer and Bigger.
  const Case cases[] = {
      {{}, {"Recursed dirs    : No\r\n", "  added.txt\r\n"}, {"deep.txt", ".hidden", "Status of comparison"}},
      {{"-R"}, {"Recursed dirs    : Yes      Path stripped : No\r\n", "  sub/deep.txt\r\n"}, {}},
      {{"-R", "-N"}, {"Recursed dirs    : Yes      Path stripped : Yes\r\n", "  deep.txt\r\n"}, {"sub/"}},
      {{"-R-"}, {"Recursed dirs    : No\r\n"}, {"deep.txt"}},
      {{"-Q"},
       {"Note : \"Same\" files may be binary different (no CRC done)\r\n", "Differs      Newer  Bigger  "},
       {"CRC differs"}},
      {{"-XI"}, {"Exclude options  : [I]\r\n", "Files listed     : 3 of 4\r\n"}, {"added.txt"}},
      {{"-M"},
       {"Exclude options  : [ID]\r\n", "Files listed     : 2 of 4\r\n"},
       {"added.txt", "removed.txt"}},
      {{"-D"}, {"Exclude options  : [=]\r\n", "Files listed     : 3 of 4\r\n"}, {"same.txt"}},
      {{"-IC"}, {"Ignore options   : [C]\r\n", "Same         Newer  Bigger  "}, {"CRC differs"}},
      {{"-V"}, {"Status of comparison       Identical   :     1"}, {}},
      {{"-B"}, {}, {"[Vantorel DIFF file]", "-----"}},
      {{"-C1"}, {"  15/06/20 10:20  "}, {"06/15/20"}},
      {{"-C2"}, {"  20/06/15 10:20  "}, {"06/15/20"}},
      {{"-E"}, {"  added.txt\r\n"}, {}},
      {{"-FH"}, {"  .hidden\r\n"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-A", "-Os.dif"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    args.insert(args.end(), {"new", "old"});
    const RunResult r = Run(args);
    const std::string name = c.switches.empty() ? "(none)" : c.switches[0];
    // Both codes stand for a finished run. The exact one is left to the exit code test, and 1
    // would mean that the switch was refused or the run failed.
    EXPECT_TRUE(r.Code == 0 || r.Code == 2) << name << "\n" << r.Err;
    const std::string report = ReadAll(Root / "s.dif");
    for (const std::string& text : c.present)
      EXPECT_NE(report.find(text), std::string::npos) << name << ": " << text;
    for (const std::string& text : c.absent)
      EXPECT_EQ(report.find(text), std::string::npos) << name << ": " << text;
  }
  // Batch: only the names, one per line.
  EXPECT_EQ(Run({"-A", "-B", "-Ob.dif", "new", "old"}).Code, 2);
  // The date column set above does not appear here either: -B leaves out header, status and
  // columns.
  EXPECT_EQ(ReadAll(Root / "b.dif"), Lines({"added.txt", "changed.txt", "removed.txt", "same.txt"}));
}

TEST_F(AutomodeTest, BrokenFileIsMarkedWithoutAsking) {
  MakeTrees();
  // A link to nothing is found when the folder is read but cannot be opened. Unlike removed read
  // permission, this also holds when the tests run as root.
  fs::create_symlink(Root / "nowhere", Root / "new/broken.txt");
  const RunResult r = Run({"-A", "-Oskip.dif", "new", "old"});
  EXPECT_EQ(r.Code, 2) << r.Err;
  const std::string report = ReadAll(Root / "skip.dif");
  EXPECT_NE(report.find("  changed.txt\r\n"), std::string::npos);
  // The file exists only on the New side, yet its row says Unreadable and not Inserted.
  EXPECT_NE(report.find("Unreadable                   broken.txt\r\n"), std::string::npos) << report;
  // The four usual rows and the unreadable one: the file is counted like the others.
  EXPECT_NE(report.find("Files listed     : 5 of 5\r\n"), std::string::npos) << report;
}

TEST_F(AutomodeTest, ConsoleWithoutAutomodeHelpAndVersion) {
  MakeTrees();
  // Run offers no display unless asked, so a start without -A cannot open a window and must end
  // with a message.
  const RunResult noDisplay = Run({"new", "old"});
  EXPECT_EQ(noDisplay.Code, 1);
  EXPECT_EQ(noDisplay.Err,
            "vantorel: Error: No display available : use -A and -O to compare without a window\n");

  const RunResult help = Run({"--help"}, /*display=*/true);
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("-A"), std::string::npos);
  EXPECT_EQ(help.Err, "");
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.Code, 0);
  // rfind with position 0 can match only at the start, so this tests the beginning of the text and
  // leaves the version number open.
  EXPECT_EQ(version.Out.rfind("Vantorel ", 0), 0u) << version.Out;

  // Only the New set is named. Automode cannot ask for the other one, so it has to stop.
  const RunResult noOld = Run({"-A", "-Oout.dif", "new"});
  EXPECT_EQ(noOld.Code, 1);
  EXPECT_EQ(noOld.Err,
            "vantorel: Error: Automode : nothing to compare : the NEW and the OLD set must both be chosen\n");
  const RunResult noOutput = Run({"-A", "new", "old"});
  EXPECT_EQ(noOutput.Code, 1);
  EXPECT_EQ(noOutput.Err,
            "vantorel: Error: Automode : You didn't specify an output file (-O) for saving result\n");

  // AutoMode=Y in the settings file with the sets named runs unattended, also where a
  // display is available.
  Settings("[Vantorel]\r\nAutoMode=Y\r\n[Batch]\r\nOutputFile=" + Path("stored.dif") + "\r\n");
  // A display is offered on purpose: the stored setting must win over opening a window, which
  // would leave the run waiting for a user.
  const RunResult stored = Run({"new", "old"}, /*display=*/true);
  EXPECT_EQ(stored.Code, 2) << stored.Err;
  // The result is at the path from the settings, as no -O was given.
  EXPECT_EQ(ReadAll(Root / "stored.dif").rfind("[Vantorel DIFF file]\r\n", 0), 0u);
}

}  // namespace
}  // namespace vantorel

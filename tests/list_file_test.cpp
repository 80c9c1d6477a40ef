/*
 * Exercises the text list of a file set in both directions: one entry line formatted and parsed, a
 * whole side saved through SaveSetAs, a saved or hand-made list read through ReadListFile, and
 * round trips that join the two. Most tests run on an in-memory file system with a scripted user
 * interface, so the written bytes, the boxes shown and the injected disk faults can all be checked
 * exactly. Rows enter a comparison through AddRow or a sink and are settled with SettleComparison
 * before a list is written or the rows are looked at. Options, masks, side kinds and sources live
 * in the shared AppState, so a test sets them before it saves or reads.
 */
#include "sources/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/masks.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "sources/directory_scanner.h"
#include "support/collecting_sink.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;
using test::FindRow;
using test::TestEnv;

// The same line opens and closes the entries. EntryLines compares with it exactly, and ListText
// builds lists from it, so it must stay equal to what the list writer puts out. The groups of
// dashes give the column widths 10, 8, 8, 4 and 8, each followed by one blank, and then the name.
constexpr const char* kDash = "---------- -------- -------- ---- -------- ------------";

// A DOS time counts seconds in steps of two, so an odd second is rounded down: 14:07:09 packs to
// the same value as 14:07:08. Expected values below therefore show the even second.
int32_t When(int year, int month, int day, int hour, int minute, int second) {
  return PackDosDateTime(year, month, day, hour, minute, second);
}
// The same local time as a row holds it.
int64_t Seconds(int year, int month, int day, int hour, int minute, int second) {
  return test::LocalSeconds(year, month, day, hour, minute, second);
}

// A state on an in-memory file system, recursing, with a directory New set.
struct MemoryEnv {
  MemoryEnv() {
    auto memory = std::make_unique<MemoryFileSystem>();
    // The plain pointer is taken before the file system is moved into TestEnv, because the
    // unique_ptr is empty afterwards. It is for access alone and owns nothing.
    fs = memory.get();
    env = std::make_unique<TestEnv>(std::move(memory));
    // Saving does not make directories: a list for a directory that is not there fails with "No
    // such file or directory", so the target directory has to exist first.
    fs->AddDirectory("/out");
    State().Options.Recurse = true;
    State().NewSet.Kind = KindDirectory;
    State().NewSet.Source = "/data/set/";
    // The suffix carries two leading blanks, which the list header leaves out: "  [DATA]" is
    // expected there as "[DATA]".
    State().NewSet.Suffix = "  [DATA]";
    State().OldSet.Kind = KindDirectory;
    State().OldSet.Source = "/data/old/";
    State().OldSet.Suffix = "  <Unlabeled>";
  }
  AppState& State() { return *env->State; }
  ScriptedUi& Ui() { return env->Ui; }

  MemoryFileSystem* fs = nullptr;
  std::unique_ptr<TestEnv> env;
};

// The entry lines of a written list (between the two dashed lines).
std::vector<std::string> EntryLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // Counts the dashed lines met so far. Lines are collected while it is 1, so the header (0) and
  // the closing count of files (2) stay out.
  int dashes = 0;
  while (std::getline(in, line)) {
    // getline splits at the line feed and leaves the carriage return of a CR LF pair in place;
    // with it no line would ever equal kDash.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == kDash) {
      ++dashes;
      continue;
    }
    if (dashes == 1) lines.push_back(line);
  }
  return lines;
}

// Gives the names in the order of the comparison, which is sorted and not the order in which the
// rows came in. Expected names in the tests have to be written in that sorted order.
std::vector<std::string> RowNames(AppState& state) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < state.Comparison->Count(); ++i)
    names.emplace_back(state.Comparison->ItemAt(i)->Name);
  return names;
}

TEST(ListEntryLine, FixedColumnsAndWideSizes) {
  struct Case {
    int64_t Size;
    int32_t DateTime;
    uint16_t Crc16;
    uint32_t Crc32;
    const char* Name;
    const char* Line;
  };
  // The size is right-aligned in ten places and is not cut when it is longer. 2147483647 fills the
  // column exactly, while the eleven digits of 12345678901 push every later column one place to
  // the right. An empty name still leaves the blank that separates it from the CRC-32.
  const Case cases[] = {
      {0, When(1997, 3, 5, 14, 7, 9), 0, 0xCBF43926, "a.txt",
       "         0 97.03.05 14:07:08 0000 CBF43926 a.txt"},
      {2147483647, When(1980, 1, 1, 0, 0, 0), 0xBB3D, 0, "dir/Sub/B.c",
       "2147483647 80.01.01 00:00:00 BB3D 00000000 dir/Sub/B.c"},
      {12345678901, When(2024, 2, 29, 23, 59, 58), 0x0001, 0xFFFFFFFF, "big file.iso",
       "12345678901 24.02.29 23:59:58 0001 FFFFFFFF big file.iso"},
      {5, When(2005, 12, 31, 1, 2, 4), 0, 0x1A, "", "         5 05.12.31 01:02:04 0000 0000001A "},
  };
  for (const Case& c : cases) EXPECT_EQ(ListEntryLine(c.Size, c.DateTime, c.Crc16, c.Crc32, c.Name), c.Line);
  // Appended after what the line holds already, as the list writer reuses one line.
  std::string line = "kept|";
  for (const Case& c : cases) AppendListEntryLine(line, c.Size, c.DateTime, c.Crc16, c.Crc32, c.Name);
  std::string expected = "kept|";
  // The lines are joined with nothing between them, so the function itself must add neither a line
  // end nor a separator; those are left to its caller.
  for (const Case& c : cases) expected += c.Line;
  EXPECT_EQ(line, expected);
}

TEST(ParseListEntryLine, ReadsTheColumnsFromTheEndOfTheSize) {
  struct Case {
    const char* Line;
    int64_t Size;
    int32_t DateTime;
    uint16_t Crc16;
    uint32_t Crc32;
    const char* Name;
  };
  // Two-digit years from 80 to 99 belong to 19xx and those from 00 to 79 to 20xx, so 79.06.15 is
  // in 2079. Checksums are read leniently: lower case counts, and a character that is no hex digit
  // stands as a zero in its place, so 12G4ZZ78 gives 0x12040078. A name keeps its trailing blank
  // and its backslashes at this level. A line that ends after the time is still an entry, with
  // zero checksums and an empty name.
  const Case cases[] = {
      {"         0 97.03.05 14:07:08 0000 CBF43926 a.txt", 0, When(1997, 3, 5, 14, 7, 8), 0, 0xCBF43926,
       "a.txt"},
      {"      1234 80.01.01 00:00:00 BB3D 00000001 SRC\\MAIN.C", 1234, When(1980, 1, 1, 0, 0, 0), 0xBB3D, 1,
       "SRC\\MAIN.C"},
      {"2147483648 99.12.31 23:59:58 0000 00000000 x", 2147483648LL, When(1999, 12, 31, 23, 59, 58), 0, 0,
       "x"},
      {"12345678901 24.02.29 23:59:58 0001 ffffffff big file.iso ", 12345678901LL,
       When(2024, 2, 29, 23, 59, 58), 1, 0xFFFFFFFF, "big file.iso "},
      {"         7 00.06.15 12:00:00 0000 12G4ZZ78 y2k", 7, When(2000, 6, 15, 12, 0, 0), 0, 0x12040078,
       "y2k"},
      {"         7 79.06.15 12:00:00 0000 00000000 last", 7, When(2079, 6, 15, 12, 0, 0), 0, 0, "last"},
      {"         7 97.03.05 14:07:08", 7, When(1997, 3, 5, 14, 7, 8), 0, 0, ""},  // no checksums, no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // A fresh object for each line, so a field left from the line before cannot make a check pass.
    ListLineFields f;
    ASSERT_TRUE(ParseListEntryLine(c.Line, f));
    EXPECT_EQ(f.Size, c.Size);
    EXPECT_EQ(f.DateTime, c.DateTime);
    EXPECT_EQ(f.Crc16, c.Crc16);
    EXPECT_EQ(f.Crc32, c.Crc32);
    EXPECT_EQ(f.Name, c.Name);
  }
}

TEST(ParseListEntryLine, RejectsLinesWithFieldsThatAreNotNumbers) {
  // Unlike the checksums, the date, the time and the size must be proper numbers. The size must
  // also end right before the blank in front of the date, which is why a left-aligned one is
  // refused, and it must fit in 64 bits. The last two lines are a list's own header lines: they
  // must not pass for entries.
  for (const char* line : {
           "         0 AB.03.05 14:07:08 0000 CBF43926 date",
           "         0 97.03.05 14:AB:08 0000 CBF43926 time",
           "      12x4 97.03.05 14:07:08 0000 CBF43926 size",
           "      12 4 97.03.05 14:07:08 0000 CBF43926 blank in size",
           "123        97.03.05 14:07:08 0000 CBF43926 left-aligned size",
           "           97.03.05 14:07:08 0000 CBF43926 no size",
           "         0 97.03.05 14:07:0",
           "99999999999999999999 97.03.05 14:07:08 0000 CBF43926 beyond 64 bits",
           "",
           ".Version 1.1",
           "Size       Date     Time     CR16 CRC32    Filename",
       }) {
    ListLineFields f;
    EXPECT_FALSE(ParseListEntryLine(line, f)) << line;
  }
}

TEST(SaveList, WritesTheHeaderTheEntriesAndTheCount) {
  MemoryEnv m;
  AppState& s = m.State();
  // The masks are set in lower case here and are expected in upper case in the header.
  ASSERT_FALSE(SetIncludeMask(s, "*.txt"));
  ASSERT_TRUE(SetExcludeMasks(s, "*.bak;*.tmp").empty());
  // The odd second is deliberate: the row holds 14:07:09 and the list must show 14:07:08.
  AddRow(s, Side::New, "a.txt", 0xCBF43926, Seconds(1997, 3, 5, 14, 7, 9), 0);
  AddRow(s, Side::New, "sub/b.txt", 0x12345678, Seconds(2024, 2, 29, 8, 0, 0), 12345678901);
  SettleComparison(s);
  EXPECT_TRUE(SaveSetAs(s, "/out/new.lst", kSaveNewList));
  // The whole file is compared byte for byte, so CR LF line ends, blank lines and padding are all
  // part of the format. The "Generated on" line can be a constant because the test environment
  // supplies a fixed time. Outside list mode the CR16 column is 0000.
  EXPECT_EQ(m.fs->Contents("/out/new.lst"),
            "[Plexo LIST]\r\n"
            "\r\n"
            ".Version 1.1\r\n"
            ".Source (DIRECTORY) : /data/set/\r\n"
            ".Source label       : [DATA]\r\n"
            ".File pattern       : *.TXT\r\n"
            ".Exclude mask       : *.BAK;*.TMP\r\n"
            ".Recursed dirs      : Yes      Path stripped : No\r\n"
            ".Source format      : 6 (DIR)\r\n"
            ".Quick mode         : No\r\n"
            ".Generated on       : 12/22/26 09:30:15\r\n"
            "\r\n"
            "Size       Date     Time     CR16 CRC32    Filename\r\n"
            "---------- -------- -------- ---- -------- ------------\r\n"
            "         0 97.03.05 14:07:08 0000 CBF43926 a.txt\r\n"
            "12345678901 24.02.29 08:00:00 0000 12345678 sub/b.txt\r\n"
            "---------- -------- -------- ---- -------- ------------\r\n"
            "2 files listed.\r\n");
  EXPECT_TRUE(s.ResultSaved);
  ASSERT_EQ(m.Ui().Boxes.size(), 1u);
  EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Information);
  EXPECT_EQ(m.Ui().Boxes[0].Text, "/out/new.lst\r\rhas been saved succesfully.\r");
}

TEST(SaveList, HeaderLinesFollowTheSideAndTheOptions) {
  struct Case {
    uint8_t Kind;
    std::string Suffix;
    bool Recurse, NoPath, Stripped, Quick;
    std::string SourceLine, LabelLine, RecursedLine, FormatLine, QuickLine;
  };
  // The side's kind chooses the source line: a zip file and a list both count as ARCHIVE, a
  // directory as DIRECTORY. Without recursion the line about directories depends on PathsStripped,
  // and when that is set it turns into a warning that names the format. With recursion it tells
  // instead whether the paths were stripped.
  const std::vector<Case> cases = {
      {KindZip, "", false, false, true, true, ".Source (ARCHIVE)   : /data/set/", ".Source label       : ",
       ".Recursed dirs      : No. -->  WARNING : PATH information in a ZIP file was skipped.",
       ".Source format      : 1 (ZIP)", ".Quick mode         : Yes"},
      {KindList, "  [/old/x.lst]", false, false, false, false, ".Source (ARCHIVE)   : /data/set/",
       ".Source label       : [/old/x.lst]", ".Recursed dirs      : No", ".Source format      : 7 (LST)",
       ".Quick mode         : No"},
      {KindDirectory, "  <Unlabeled>", true, true, true, false, ".Source (DIRECTORY) : /data/set/",
       ".Source label       : <Unlabeled>", ".Recursed dirs      : Yes      Path stripped : Yes",
       ".Source format      : 6 (DIR)", ".Quick mode         : No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FormatLine);
    MemoryEnv m;
    AppState& s = m.State();
    s.NewSet.Kind = c.Kind;
    s.NewSet.Suffix = c.Suffix;
    s.Options.Recurse = c.Recurse;
    s.Options.NoPath = c.NoPath;
    s.Options.Quick = c.Quick;
    s.PathsStripped = c.Stripped;
    SaveSetAs(s, "/out/x.lst", kSaveNewList);
    std::istringstream in(m.fs->Contents("/out/x.lst"));
    std::vector<std::string> lines;
    // Every line ends in CR LF and getline removes the line feed alone, so even a blank line still
    // holds a carriage return, and cutting the last character is right for all of them.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
    // With no entries there are twelve header lines counting the blank ones, the column heading,
    // two dashed lines and the count: 16 in all. The fixed indexes below rely on this, so a
    // different number ends the test here.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[3], c.SourceLine);
    EXPECT_EQ(lines[4], c.LabelLine);
    EXPECT_EQ(lines[7], c.RecursedLine);
    EXPECT_EQ(lines[8], c.FormatLine);
    EXPECT_EQ(lines[9], c.QuickLine);
    EXPECT_EQ(lines[15], "0 files listed.");
  }
}

TEST(SaveList, NetworkMountShowsItsSourceInTheHeader) {
  MemoryEnv m;
  // The part of the source path up to the mount point is replaced by the mount's own source:
  // /data/set/ under a mount at /data becomes server:/export/set/.
  m.fs->AddMount("/data", "nfs4", "server:/export");
  SaveSetAs(m.State(), "/out/x.lst", kSaveNewList);
  EXPECT_NE(m.fs->Contents("/out/x.lst").find(".Source (DIRECTORY) : server:/export/set/\r\n"),
            std::string::npos);
}

// New files a, changed c, old-only d, identical i.
void FourRows(AppState& s) {
  // Six calls make four rows, because c.changed and i.same are on both sides and share a row by
  // name. c.changed differs in checksum, time and size, whereas i.same agrees in all three.
  AddRow(s, Side::New, "a.new", 1, Seconds(2001, 1, 1, 0, 0, 0), 10);
  AddRow(s, Side::New, "c.changed", 2, Seconds(2001, 1, 1, 0, 0, 0), 20);
  AddRow(s, Side::New, "i.same", 3, Seconds(2001, 1, 1, 0, 0, 0), 30);
  SettleComparison(s);
  AddRow(s, Side::Old, "c.changed", 9, Seconds(2000, 1, 1, 0, 0, 0), 19);
  AddRow(s, Side::Old, "d.old", 4, Seconds(2000, 1, 1, 0, 0, 0), 40);
  AddRow(s, Side::Old, "i.same", 3, Seconds(2001, 1, 1, 0, 0, 0), 30);
  SettleComparison(s);
}

std::vector<std::string> NamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  // The name starts at column 43, after 10 + 1 + 8 + 1 + 8 + 1 + 4 + 1 + 8 + 1 characters. This
  // holds for sizes of up to ten digits; a longer size moves the name to the right. A line shorter
  // than 43 characters makes substr throw.
  for (const std::string& line : lines) names.push_back(line.substr(43));
  return names;
}

TEST(SaveList, EachSideListsOnlyItsOwnFilesThatPassTheFilter) {
  struct Case {
    const char* What;
    int Mode;
    uint16_t ShowMask;
    bool ListMode;
    std::vector<std::string> Names;
  };
  // A row is listed when its side has the file and ShowMask has the bit of its status. Clearing
  // CrcDiffers in an old list drops c.changed and leaves d.old and i.same. List mode passes over
  // both conditions: with a mask of 0 every row is listed, even d.old in a New list. The casts are
  // there because ~ yields an int.
  const std::vector<Case> cases = {
      {"New list", kSaveNewList, 0xFFFF, false, {"a.new", "c.changed", "i.same"}},
      {"Old list", kSaveOldList, 0xFFFF, false, {"c.changed", "d.old", "i.same"}},
      {"New list without Identical",
       kSaveNewList,
       static_cast<uint16_t>(~Identical),
       false,
       {"a.new", "c.changed"}},
      {"Old list without CRC differs",
       kSaveOldList,
       static_cast<uint16_t>(~CrcDiffers),
       false,
       {"d.old", "i.same"}},
      {"list mode lists every row", kSaveNewList, 0, true, {"a.new", "c.changed", "d.old", "i.same"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryEnv m;
    AppState& s = m.State();
    FourRows(s);
    s.Comparison->ShowMask = c.ShowMask;
    s.ListMode = c.ListMode;
    SaveSetAs(s, "/out/x.lst", c.Mode);
    const std::string text = m.fs->Contents("/out/x.lst");
    EXPECT_EQ(NamesOf(EntryLines(text)), c.Names);
    // The closing line counts the entries that were written, not the rows of the comparison.
    EXPECT_NE(text.find("\r\n" + std::to_string(c.Names.size()) + " files listed.\r\n"), std::string::npos);
  }
}

TEST(SaveList, OldListCarriesTheOldHalf) {
  MemoryEnv m;
  FourRows(m.State());
  SaveSetAs(m.State(), "/out/old.lst", kSaveOldList);
  const std::vector<std::string> lines = EntryLines(m.fs->Contents("/out/old.lst"));
  ASSERT_EQ(lines.size(), 3u);
  // c.changed has both halves filled: size 20 and checksum 2 on the New side, 19 and 9 on the Old
  // side. The Old values must be the ones written.
  EXPECT_EQ(lines[0], "        19 00.01.01 00:00:00 0000 00000009 c.changed");
}

TEST(SaveList, NameWithALineBreakIsLeftOut) {
  MemoryEnv m;
  // An entry is one line of text, so a line feed in a name would start a second line that a reader
  // could take for an entry of its own. A carriage return alone is refused as well. Such rows are
  // missing from the closing count too.
  AddRow(m.State(), Side::New, "one\nfake line", 1, 0, 1);
  AddRow(m.State(), Side::New, "cr\rname", 1, 0, 1);
  AddRow(m.State(), Side::New, "fine", 2, 0, 2);
  SettleComparison(m.State());
  SaveSetAs(m.State(), "/out/x.lst", kSaveNewList);
  const std::string text = m.fs->Contents("/out/x.lst");
  EXPECT_EQ(NamesOf(EntryLines(text)), std::vector<std::string>{"fine"});
  EXPECT_NE(text.find("\r\n1 files listed.\r\n"), std::string::npos);
}

// A list of many rows is made in chunks on worker threads: every saved row once, in
// order, each with its own fields; rows the list cannot hold are left out and named in
// the box in their order, wherever their chunk was.
TEST(SaveList, ALongListHasEveryRowInOrderWithItsOwnFields) {
  MemoryEnv m;
  AppState& s = m.State();
  constexpr int kRows = 9000;
  std::vector<std::string> expectedLines, leftOut;
  for (int i = 0; i < kRows; ++i) {
    char name[40];
    // The numbers are padded with zeros so that the sorted order of the names is the order of the
    // loop, which lets expectedLines be built on the way. Numbers 7, 3006 and 6005 get a backslash
    // in their name. A list cannot hold that, as reading one turns backslashes into slashes and
    // the name would come back changed.
    std::snprintf(name, sizeof name, "d%02d/f%05d%s", i / 500, i, i % 2999 == 7 ? "\\x" : "");
    // Days stop at 28 so that each month has them, and the seconds are even so that the DOS time
    // keeps them.
    const int64_t time = Seconds(2000 + i % 20, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i % 30) * 2);
    // The product wraps at 32 bits, and since the multiplier is odd it is different for each row.
    // A line that got the fields of another row would therefore show.
    AddRow(s, Side::New, name, 0x9E3779B1u * static_cast<uint32_t>(i), time, i * 37);
    if (i % 2999 == 7)
      leftOut.push_back(name);
    else
      expectedLines.push_back(
          ListEntryLine(i * 37, PackedLocalTime(time), 0, 0x9E3779B1u * static_cast<uint32_t>(i), name));
  }
  SettleComparison(s);
  ASSERT_EQ(s.Comparison->Count(), kRows);
  // Automode keeps the success message away, so the one box expected below is the report of the
  // rows left out.
  s.Options.AutoMode = true;
  EXPECT_TRUE(SaveSetAs(s, "/out/long.lst", kSaveNewList));
  const std::string text = m.fs->Contents("/out/long.lst");
  EXPECT_EQ(EntryLines(text), expectedLines);
  EXPECT_NE(text.find("\r\n" + std::to_string(expectedLines.size()) + " files listed.\r\n"),
            std::string::npos);
  ASSERT_EQ(m.Ui().Boxes.size(), 1u);
  const std::string& box = m.Ui().Boxes[0].Text;
  EXPECT_EQ(box.rfind("3 files were left out of the list", 0), 0u) << box;
  // Each search starts where the name before was found, so the names must be in the box in row
  // order and not merely somewhere in it.
  size_t at = 0;
  for (const std::string& name : leftOut) {
    const size_t found = box.find(name, at);
    EXPECT_NE(found, std::string::npos) << name;
    at = found;
  }
}

TEST(AskOverwrite, AsksOnlyForAnExistingFileWhenConfirmationIsOn) {
  struct Case {
    const char* What;
    bool AutoMode, Confirm, Exists;
    std::optional<Answer> Reply;  // a question is asked when set
    bool Result;
  };
  // A question needs three things at once: the file exists, confirmation is on and automode is
  // off. Each of the first three cases breaks one of them and must return true without a box.
  const Case cases[] = {
      {"new file", false, true, false, std::nullopt, true},
      {"automode", true, true, true, std::nullopt, true},
      {"no confirmation", false, false, true, std::nullopt, true},
      {"confirmed", false, true, true, Answer::Yes, true},
      {"cancelled", false, true, true, Answer::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryEnv m;
    m.State().Options.AutoMode = c.AutoMode;
    m.State().Options.ConfirmOverwrite = c.Confirm;
    if (c.Exists) m.fs->AddFile("/out/x.lst", "old", 0, false);  // read-only counts as existing
    if (c.Reply) m.Ui().BoxAnswers.push_back(*c.Reply);
    EXPECT_EQ(AskOverwrite(m.State(), "/out/x.lst"), c.Result);
    if (c.Reply) {
      ASSERT_EQ(m.Ui().Boxes.size(), 1u);
      EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Warning);
      EXPECT_EQ(m.Ui().Boxes[0].ButtonSet, Buttons::YesCancel);
      EXPECT_EQ(m.Ui().Boxes[0].Text,
                "File already exists : \r\r/out/x.lst\r\rDo you want to overwrite it ?\r");
    } else {
      EXPECT_TRUE(m.Ui().Boxes.empty());
    }
  }
}

TEST(AskOverwrite, DirectoryIsNoFileToOverwrite) {
  MemoryEnv m;
  // True means here that there is nothing to ask, not that the path can be written.
  EXPECT_TRUE(AskOverwrite(m.State(), "/out"));
  EXPECT_TRUE(m.Ui().Boxes.empty());
}

TEST(SaveList, DeclinedOverwriteKeepsTheFile) {
  MemoryEnv m;
  // Set to false first, so that the last check shows the declined save did not set it.
  m.State().ResultSaved = false;
  m.fs->AddFile("/out/x.lst", "precious");
  m.Ui().BoxAnswers.push_back(Answer::Cancel);
  EXPECT_FALSE(SaveSetAs(m.State(), "/out/x.lst", kSaveNewList));
  EXPECT_EQ(m.fs->Contents("/out/x.lst"), "precious");
  // The first box is the question that the scripted answer cancels, the second tells that nothing
  // was saved.
  ASSERT_EQ(m.Ui().Boxes.size(), 2u);
  EXPECT_EQ(m.Ui().Boxes[1].Type, BoxType::Error);
  EXPECT_EQ(m.Ui().Boxes[1].Text, "File was not saved.");
  EXPECT_FALSE(m.State().ResultSaved);
}

TEST(SaveList, ConfirmedOverwriteReplacesTheFile) {
  MemoryEnv m;
  m.fs->AddFile("/out/x.lst", "old contents");
  m.Ui().BoxAnswers.push_back(Answer::Yes);
  SaveSetAs(m.State(), "/out/x.lst", kSaveNewList);
  // rfind with position 0 finds the text at the very start or not at all, so this checks that the
  // new list replaced the old contents and was not appended to them.
  EXPECT_EQ(m.fs->Contents("/out/x.lst").rfind("[Plexo LIST]\r\n", 0), 0u);
  EXPECT_TRUE(m.State().ResultSaved);
}

TEST(SaveList, AutomodeSavesWithoutAnyBox) {
  MemoryEnv m;
  m.State().Options.AutoMode = true;
  m.State().ResultSaved = false;
  m.fs->AddFile("/out/x.lst", "old");
  SaveSetAs(m.State(), "/out/x.lst", kSaveNewList);
  EXPECT_TRUE(m.Ui().Boxes.empty());
  EXPECT_TRUE(m.State().ResultSaved);
  EXPECT_NE(m.fs->Contents("/out/x.lst"), "old");
}

TEST(SaveList, WriteFailuresAreReportedAndNeverCountAsSaved) {
  struct Case {
    const char* What;
    const char* Path;
    // A plain function pointer is enough because the lambdas capture nothing; the file system
    // comes in as an argument since each case makes its own.
    void (*Fault)(MemoryFileSystem& fs);
    const char* Error;
  };
  // The header takes about 400 bytes and the 50 entries about 2,500 more, so a space of 700 bytes
  // runs out among the entries, after the header has been written. A space of 0 fails at once.
  const Case cases[] = {
      {"disk full at the start", "/out/x.lst", [](MemoryFileSystem& fs) { fs.SetDiskSpace(0); },
       "No space left on device"},
      {"disk full in the entries", "/out/x.lst", [](MemoryFileSystem& fs) { fs.SetDiskSpace(700); },
       "No space left on device"},
      {"close fails", "/out/x.lst", [](MemoryFileSystem& fs) { fs.FailClose("/out/x.lst"); },
       "Input/output error"},
      {"no such directory", "/nowhere/x.lst", [](MemoryFileSystem&) {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryEnv m;
    AppState& s = m.State();
    for (int i = 0; i < 50; ++i) AddRow(s, Side::New, "file" + std::to_string(i), i, 0, i);
    SettleComparison(s);
    s.ResultSaved = false;
    // Without this the existing file would raise the overwrite question, and the error would not
    // be the one box that is checked.
    s.Options.ConfirmOverwrite = false;
    m.fs->AddFile("/out/x.lst", "the previous list");
    // The fault is set after the previous list is in place, so it hits the save and not the
    // preparation.
    c.Fault(*m.fs);
    EXPECT_FALSE(SaveSetAs(s, c.Path, kSaveNewList));
    ASSERT_EQ(m.Ui().Boxes.size(), 1u);
    EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Error);
    EXPECT_EQ(m.Ui().Boxes[0].Text, std::string("Error writing :\r") + c.Path + "\r" + c.Error);
    EXPECT_FALSE(s.ResultSaved);
    // The list is written beside the old one and put in its place only when complete.
    EXPECT_EQ(m.fs->Contents("/out/x.lst"), "the previous list");
    // The temporary file used for writing must be gone after a failure, so the directory holds
    // nothing but the previous list.
    EXPECT_EQ(m.fs->AllPaths(), (std::vector<std::string>{"/", "/out", "/out/x.lst"}));
  }
}

TEST(SaveList, FullDeviceIsReportedAndNotReplaced) {
  FileInfo info;
  TestEnv env;
  // On Linux every write to this device fails with "No space left on device". It is reached
  // through the real file system, and where it does not exist there is nothing to test.
  if (!env.Fs->Stat("/dev/full", info)) GTEST_SKIP() << "no /dev/full";
  AppState& s = *env.State;
  s.Options.ConfirmOverwrite = false;
  s.ResultSaved = false;
  EXPECT_FALSE(SaveSetAs(s, "/dev/full", kSaveNewList));
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "Error writing :\r/dev/full\rNo space left on device");
  EXPECT_FALSE(s.ResultSaved);
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));  // still the device, not a file renamed over it
}

// Reading lists.

struct ListReadEnv : MemoryEnv {
  // Makes text the list of side.
  void PlaceList(const std::string& text, Side side = Side::New, const std::string& path = "/lists/set.lst") {
    // Writes the file and points the side at it. Both the kind and the source have to be set, and
    // the other side stays as it was.
    fs->AddFile(path, text);
    FileSet& set = SetOf(State(), side);
    set.Kind = KindList;
    set.Source = path;
  }
  // Reads side into the comparison, as a run does.
  void Read(Side side = Side::New) {
    ComparisonSink comparison(State());
    const ReadStatus status = ReadListFile(State(), side, comparison);
    EXPECT_FALSE(status.IsFailed()) << status.Message();
    SettleComparison(State());
  }
  // Reads expecting the list to be refused; returns the message of the error box the
  // refusal asks for. The reader itself shows nothing.
  std::string FailureText(Side side = Side::New) {
    test::CollectingSink sink;
    const ReadStatus status = ReadListFile(State(), side, sink);
    EXPECT_TRUE(status.IsFailed());
    EXPECT_EQ(status.Box(), BoxType::Error);
    EXPECT_TRUE(Ui().Boxes.empty());
    return status.Message();
  }
};

// Builds a list as a saved one looks, with a shorter header. When closed is false both the second
// dashed line and the count are left out, which is how a list that was cut off looks. The count is
// the number of strings passed in, malformed ones included.
std::string ListText(const std::vector<std::string>& entries, const char* lineEnd = "\r\n",
                     bool closed = true) {
  std::string text = std::string("[Plexo LIST]") + lineEnd + lineEnd + ".Version 1.1" + lineEnd +
                     ".Source (DIRECTORY) : C:\\TEST\\" + lineEnd + lineEnd +
                     "Size       Date     Time     CR16 CRC32    Filename" + lineEnd + kDash + lineEnd;
  for (const std::string& e : entries) text += e + lineEnd;
  if (closed)
    text += std::string(kDash) + lineEnd + std::to_string(entries.size()) + " files listed." + lineEnd;
  return text;
}

// Read as saved, with either line end, and also after an editor put a UTF-8 byte-order
// mark in front of the header.
TEST(ReadList, ClassicListReadsWithItsDatesAndBackslashes) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"})
    for (const char* lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(lineEnd[0] == '\r' ? "CR LF" : "LF") +
                   (mark.empty() ? "" : ", byte-order mark"));
      ListReadEnv m;
      m.PlaceList(mark + ListText({"      1234 97.03.05 14:07:08 0000 CBF43926 SRC\\MAIN.C",
                                   "         0 80.01.01 00:00:00 0000 00000000 README.TXT"},
                                  lineEnd));
      m.Read();
      // The names are in sorted order, not in the order of the list, and the backslash has become
      // a slash.
      EXPECT_EQ(RowNames(m.State()), (std::vector<std::string>{"README.TXT", "SRC/MAIN.C"}));
      const FileEntry* main = FindRow(m.State(), "SRC/MAIN.C");
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(main->NewSize, 1234);
      EXPECT_EQ(PackedLocalTime(main->NewTime), When(1997, 3, 5, 14, 7, 8));
      EXPECT_EQ(main->NewCrc, 0xCBF43926u);
      EXPECT_EQ(main->NewAttr, 0);
      EXPECT_EQ(main->Status, Inserted);
      // The bytes read are the sum of the sizes the entries state, 1234 + 0, not the length of the
      // list file.
      EXPECT_EQ(m.State().BytesRead, 1234);
      EXPECT_EQ(m.State().FilesRead, 2);
      EXPECT_TRUE(m.Ui().Boxes.empty());
    }
}

TEST(ReadList, MalformedLinesAreSkippedSilently) {
  ListReadEnv m;
  // A bad line is skipped and the reading goes on, so "last" must still arrive. The line without a
  // name is a special case: ParseListEntryLine accepts it with an empty name, and it is the reader
  // that drops it. The closing count says 9 although three entries are kept, and that raises no
  // message.
  m.PlaceList(ListText({"         1 97.03.05 14:07:08 0000 00000001 first",
                        "         2 AB.03.05 14:07:08 0000 00000002 bad date",
                        "        3x 97.03.05 14:07:08 0000 00000003 bad size", "just some text", "",
                        "         0 97.03.05 14:07:08 0000 00000000 ",  // no name
                        "         4 97.03.05 14:AB:08 0000 00000004 bad time",
                        "12345678901 05.03.05 14:07:08 0000 00000005 wide",
                        "         6 97.03.05 14:07:08 0000 00000006 last"}));
  m.Read();
  EXPECT_EQ(RowNames(m.State()), (std::vector<std::string>{"first", "last", "wide"}));
  EXPECT_EQ(FindRow(m.State(), "wide")->NewSize, 12345678901LL);
  EXPECT_EQ(PackedLocalTime(FindRow(m.State(), "wide")->NewTime), When(2005, 3, 5, 14, 7, 8));
  EXPECT_TRUE(m.Ui().Boxes.empty());
}

TEST(ReadList, DamagedListsAreRefusedWithTheirMessage) {
  struct Case {
    const char* What;
    std::string Text;
    std::string Message;
  };
  const std::string header = "Can't find Vantorel header ([Plexo LIST]) in first line";
  // The first line must match exactly, so a trailing blank or lower case is enough to refuse the
  // list, and a byte-order mark helps only in front of the right header. After that there are two
  // different errors: no dashed line at all, or a first one without the second that ends the
  // entries.
  const std::vector<Case> cases = {
      {"empty file", "", header},
      {"other first line", "[Other LIST]\r\n" + ListText({}), header},
      {"header with a trailing blank", "[Plexo LIST] \r\n\r\n", header},
      {"header in lower case", "[plexo list]\r\n", header},
      {"a byte-order mark before another first line", "\xEF\xBB\xBF[Other LIST]\r\n", header},
      {"no dashed line", "[Plexo LIST]\r\n\r\n.Version 1.1\r\n", "Error in NEW listing.\r(no file ?)"},
      {"header only", ListText({}, "\r\n", false), "Error in NEW listing (no ending line)."},
      {"only malformed lines, no end", ListText({"garbage", "more garbage"}, "\r\n", false),
       "Error in NEW listing (no ending line)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ListReadEnv m;
    m.PlaceList(c.Text);
    EXPECT_EQ(m.FailureText(), c.Message);
  }
}

TEST(ReadList, OldSideIsNamedInItsMessages) {
  ListReadEnv m;
  m.PlaceList(ListText({}, "\r\n", false), Side::Old);
  EXPECT_EQ(m.FailureText(Side::Old), "Error in OLD listing (no ending line).");
}

TEST(ReadList, ListThatCannotBeOpenedOrReadIsRefused) {
  ListReadEnv m;
  m.State().NewSet.Kind = KindList;
  m.State().NewSet.Source = "/lists/missing.lst";
  EXPECT_EQ(m.FailureText(), "Error opening /lists/missing.lst");

  // A read failure is reported as itself wherever it happens: in the block that holds the
  // header (not as a missing header) or among the entries (not as a missing end).
  std::vector<std::string> entries;
  for (int i = 0; i < 5000; ++i)
    entries.push_back("         1 97.03.05 14:07:08 0000 00000001 file" + std::to_string(i));
  // Byte 5 is inside the first line. The 5,000 entries take roughly 260,000 bytes, so byte 150000
  // is well among them.
  for (const int64_t failingByte : {int64_t{5}, int64_t{150000}}) {
    SCOPED_TRACE("read fails at byte " + std::to_string(failingByte));
    ListReadEnv r;
    r.PlaceList(ListText(entries));
    r.fs->FailReadAt("/lists/set.lst", failingByte);
    EXPECT_EQ(r.FailureText(), "Error reading /lists/set.lst\rInput/output error");
  }
}

TEST(ReadList, EntriesReachTheSinkInListOrderAndNoneReachTheComparison) {
  ListReadEnv m;
  ASSERT_FALSE(SetIncludeMask(m.State(), "*.c"));
  m.PlaceList(ListText({"        10 97.03.05 14:07:08 0000 0000000A ZETA.C",
                        "        20 97.03.05 14:07:08 0000 0000000B README.TXT",
                        "        30 97.03.05 14:07:08 0000 0000000C SRC\\ALPHA.C"}),
              Side::Old);
  test::CollectingSink sink;
  const ReadStatus status = ReadListFile(m.State(), Side::Old, sink);
  EXPECT_EQ(status.Result(), ReadStatus::Outcome::Complete);
  // The sink gets the entries as the list has them, ZETA.C first, because the sorting belongs to
  // the comparison. The mask *.c matches the upper-case .C and looks past the directory in front.
  EXPECT_EQ(sink.Names(), (std::vector<std::string>{"ZETA.C", "SRC/ALPHA.C"}));
  ASSERT_EQ(sink.Rows.size(), 2u);
  EXPECT_EQ(sink.Rows[1].From, Side::Old);
  EXPECT_EQ(sink.Rows[1].Entry.Crc, 0x0000000Cu);
  EXPECT_EQ(sink.Rows[1].Entry.Size, 30);
  EXPECT_EQ(m.State().Comparison->Count(), 0);
  // Every entry of the list counts as read, the masked ones too.
  EXPECT_EQ(m.State().BytesRead, 10 + 20 + 30);
}

TEST(ReadList, EmptySavedListGivesAnEmptySet) {
  ListReadEnv m;
  SaveSetAs(m.State(), "/out/empty.lst", kSaveNewList);
  // The save above put up its success message, which has to go before the check that reading shows
  // no box.
  m.Ui().Boxes.clear();
  m.State().NewSet.Kind = KindList;
  m.State().NewSet.Source = "/out/empty.lst";
  m.Read();
  EXPECT_TRUE(RowNames(m.State()).empty());
  EXPECT_TRUE(m.Ui().Boxes.empty());
}

TEST(ReadList, WithoutRecursionOnlyTheFileNameIsKept) {
  ListReadEnv m;
  m.State().Options.Recurse = false;
  m.PlaceList(ListText({"         1 97.03.05 14:07:08 0000 00000001 SRC\\MAIN.C"}));
  m.Read();
  EXPECT_EQ(RowNames(m.State()), std::vector<std::string>{"MAIN.C"});
  // The flag records that directories were dropped; it is the same one that chooses the warning in
  // the header of a saved list.
  EXPECT_TRUE(m.State().PathsStripped);
}

TEST(ReadList, MasksInForceFilterTheEntriesAgain) {
  ListReadEnv m;
  ASSERT_FALSE(SetIncludeMask(m.State(), "*.c"));
  // The exclude mask is matched with the file name and not with the whole path. src/skip.c passes
  // *.c but is dropped by skip*.*, and notes.txt already fails the include mask.
  ASSERT_TRUE(SetExcludeMasks(m.State(), "skip*.*").empty());
  m.PlaceList(ListText({"       100 97.03.05 14:07:08 0000 00000001 src/main.c",
                        "        20 97.03.05 14:07:08 0000 00000002 src/skip.c",
                        "         3 97.03.05 14:07:08 0000 00000003 notes.txt"}));
  m.Read();
  EXPECT_EQ(RowNames(m.State()), std::vector<std::string>{"src/main.c"});
  EXPECT_EQ(m.State().BytesRead, 123);  // every entry read counts
}

TEST(ReadList, SixteenBitArchiveKindTakesTheCr16Column) {
  ListReadEnv m;
  // The list is on the Old side, and the kind of the New side decides which checksum column it
  // gives. Against a kind with 16-bit checksums the value taken must be BB3D and not CBF43926, as
  // the two sides could not be compared otherwise.
  m.State().NewSet.Kind = KindLha;
  m.PlaceList(ListText({"         1 97.03.05 14:07:08 BB3D CBF43926 a"}), Side::Old);
  m.Read(Side::Old);
  EXPECT_EQ(FindRow(m.State(), "a")->OldCrc, 0xBB3Du);
}

TEST(ReadList, AbortStopsTheReading) {
  ListReadEnv m;
  std::vector<std::string> entries;
  for (int i = 0; i < 1000; ++i)
    entries.push_back("         1 97.03.05 14:07:08 0000 00000001 f" + std::to_string(i));
  m.PlaceList(ListText(entries));
  int pumps = 0;
  m.Ui().OnPump = [&] {
    m.env->Clk.Tick += 1000;
    // The abort comes at the 30th call, in the middle of the reading. Entries already read stay in
    // the comparison, so the number kept lies between 0 and 1000, and the last progress value
    // stays below 100.
    if (++pumps == 30) m.State().AbortRequested = true;
  };
  m.Read();
  const size_t kept = RowNames(m.State()).size();
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 1000u);
  ASSERT_FALSE(m.Ui().Bars.empty());
  EXPECT_GT(m.Ui().Bars.back(), 0);
  EXPECT_LT(m.Ui().Bars.back(), 100);
}

TEST(ListRoundTrip, HandMadeRowsComeBackWithTheirFields) {
  struct Row {
    std::string Name;
    uint32_t Crc;
    int32_t DateTime;
    int64_t Size;
  };
  // The sizes go past 32 bits, 2147483648 being the first that a signed one cannot hold. The
  // seconds are all even, so the times survive the two-second steps. The UTF-8 name is split into
  // two literals because a hex escape takes in every hex digit that follows, and the b and e of
  // "ber" would be read as part of \xBC.
  const std::vector<Row> rows = {
      {"zero.bin", 0, When(1980, 1, 1, 0, 0, 0), 0},
      {"big/over-2G.iso", 0xFFFFFFFF, When(1999, 12, 31, 23, 59, 58), 2147483648LL},
      {"big/huge.img", 0x01020304, When(2000, 1, 1, 0, 0, 0), 98765432109876LL},
      {"deep/er/st/Mixed Case name.TXT", 0xDEADBEEF, When(2079, 12, 31, 12, 30, 30), 42},
      {"trailing blank ", 7, When(2024, 2, 29, 1, 2, 4), 1},
      {"\xC3\xBC"
       "ber/\xE2\x82\xAC.txt",
       8, When(2026, 12, 22, 9, 30, 14), 2},
  };
  for (const bool listMode : {false, true}) {
    SCOPED_TRACE(listMode ? "list mode" : "comparison");
    MemoryEnv writer;
    writer.State().ListMode = listMode;
    for (size_t i = 0; i < rows.size(); ++i) {
      writer.State().Scratch->Status = static_cast<uint16_t>(0x1000 + i);  // the CRC-16 in list mode
      AddRow(writer.State(), Side::New, rows[i].Name, rows[i].Crc, SecondsOfPackedLocalTime(rows[i].DateTime),
             rows[i].Size, 0x21);
    }
    SettleComparison(writer.State());
    SaveSetAs(writer.State(), "/out/set.lst", kSaveNewList);

    // A second environment, so that nothing but the text of the list passes from the writer to the
    // reader.
    ListReadEnv reader;
    reader.State().ListMode = listMode;
    reader.PlaceList(writer.fs->Contents("/out/set.lst"));
    reader.Read();
    ASSERT_EQ(reader.State().Comparison->Count(), static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].Name);
      const FileEntry* row = FindRow(reader.State(), rows[i].Name);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->NewCrc, rows[i].Crc);
      EXPECT_EQ(row->NewTime, SecondsOfPackedLocalTime(rows[i].DateTime));  // the same instant
      EXPECT_EQ(row->NewFlags & TimeCoarse, TimeCoarse);
      EXPECT_EQ(row->NewSize, rows[i].Size);
      EXPECT_EQ(row->NewAttr, 0);  // lists carry no attributes
      // In list mode the status is carried through the CR16 column: row 2 is written as 1002 and
      // must come back as 0x1002. In a comparison the reader sets the status itself, and a row
      // that is on the New side alone is Inserted.
      EXPECT_EQ(row->Status, listMode ? 0x1000 + i : size_t{Inserted});
    }
  }
}

TEST(ListRoundTrip, ScannedTreeComesBackAsScanned) {
  namespace fsys = std::filesystem;
  // The process number keeps test runs at the same time apart. The directory is removed first
  // because a failed ASSERT leaves the test before the removal at its end, and a later run could
  // meet the remains.
  const fsys::path dir = fsys::temp_directory_path() / ("vantorel-list-" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  fsys::create_directories(dir / "tree" / "sub");
  // Each stream is a temporary that closes at the end of its statement, so the contents are in the
  // file before the scan reads it.
  std::ofstream(dir / "tree" / "one.txt") << "first file\n";
  std::ofstream(dir / "tree" / "sub" / "two.dat") << std::string(70000, 'z');
  std::ofstream(dir / "tree" / "empty");

  TestEnv scan;
  AppState& s = *scan.State;
  s.Options.Recurse = true;
  // List mode is set on both the scanning and the reading side, since it is what makes the status
  // hold the CRC-16 that is compared at the end.
  s.ListMode = true;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = (dir / "tree").string() + "/";
  test::ScanIntoComparison(s, s.NewSet.Source, Side::New);
  SettleComparison(s);
  ASSERT_EQ(s.Comparison->Count(), 3);
  const std::string listPath = (dir / "tree.lst").string();
  SaveSetAs(s, listPath, kSaveNewList);

  TestEnv back;
  AppState& b = *back.State;
  b.Options.Recurse = true;
  b.ListMode = true;
  b.NewSet.Kind = KindList;
  b.NewSet.Source = listPath;
  test::ReadListIntoComparison(b, Side::New);
  SettleComparison(b);
  ASSERT_EQ(b.Comparison->Count(), 3);
  // The rows can be compared by index because both comparisons sort the same names in the same
  // way.
  for (int32_t i = 0; i < 3; ++i) {
    const FileEntry& a = *s.Comparison->ItemAt(i);
    const FileEntry& r = *b.Comparison->ItemAt(i);
    SCOPED_TRACE(std::string(a.Name));
    EXPECT_EQ(r.Name, a.Name);
    EXPECT_EQ(r.NewSize, a.NewSize);
    // The list holds the DOS time: the same text, a coarse time that is the same time.
    EXPECT_EQ(PackedLocalTime(r.NewTime), PackedLocalTime(a.NewTime));
    EXPECT_EQ(r.NewFlags & TimeCoarse, TimeCoarse);
    EXPECT_EQ(CompareRowTimes(a.NewTime, a.NewFlags, r.NewTime, r.NewFlags), 0);
    EXPECT_EQ(r.NewCrc, a.NewCrc);
    EXPECT_EQ(r.Status, a.Status);  // the CRC-16
  }
  EXPECT_NE(FindRow(b, "sub/two.dat"), nullptr);
  fsys::remove_all(dir);
}

}  // namespace
}  // namespace vantorel

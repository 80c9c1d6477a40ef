// Bad input given to every reader of outside input: ZIP archives cut at every length or
// made of garbage, lists of garbage or with huge lines, settings files with huge lines, a
// command line of 10,000 arguments. Nothing may crash or hang; each ends with the
// program's own message and exit code, or reads what can be read. Also the smallest
// inputs of the faults the fuzz targets (fuzz/) found, kept so they stay mended.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/comparison_run.h"
#include "model/comparison_list.h"
#include "platform/profile_file.h"
#include "reports/command_line.h"
#include "reports/settings_file.h"
#include "sources/list_file.h"
#include "sources/zip_reader.h"
#include "support/file_contents.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "support/zip_builder.h"

namespace vantorel {
namespace {

constexpr const char* kArchive = "/sets/new.zip";
constexpr const char* kList = "/sets/new.lst";
constexpr const char* kDash = "---------- -------- -------- ---- -------- ------------";

// How a reader call ended: normally, or through Terminate with its last box.
struct Outcome {
  bool Ended = false;
  int Code = -1;
  std::string Message;
  BoxType Type = BoxType::Information;
};

// A program state over an in-memory file system.
struct MemoryEnv {
  MemoryEnv() {
    auto memory = std::make_unique<MemoryFileSystem>();
    fs = memory.get();
    env = std::make_unique<test::TestEnv>(std::move(memory));
    State().Options.Recurse = true;
  }
  AppState& State() { return *env->State; }
  ScriptedUi& Ui() { return env->Ui; }

  template <typename F>
  Outcome Run(F f) {
    Outcome outcome;
    try {
      f();
    } catch (const ProgramExit& exit) {
      outcome.Ended = true;
      outcome.Code = exit.Code;
      if (!Ui().Boxes.empty()) {
        outcome.Message = Ui().Boxes.back().Text;
        outcome.Type = Ui().Boxes.back().Type;
      }
    }
    return outcome;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < State().Comparison->Count(); ++i)
      names.emplace_back(State().Comparison->ItemAt(i)->Name);
    return names;
  }

  MemoryFileSystem* fs = nullptr;
  std::unique_ptr<test::TestEnv> env;
};

std::string ReadZip(MemoryEnv& m, const std::string& bytes, Outcome& outcome) {
  m.fs->AddFile(kArchive, bytes);
  m.State().NewSet.Kind = KindZip;
  m.State().NewSet.Source = kArchive;
  outcome = m.Run([&] {
    test::ReadZipIntoComparison(m.State(), Side::New);
    SettleComparison(m.State());
  });
  return outcome.Message;
}

// ---------------------------------------------------------------------------------------
// ZIP archives

TEST(BadZip, ArchiveCutAtEveryLengthEndsWithItsMessageOrReadsWhatIsWhole) {
  test::ZipBuilder zip;
  zip.Add("src/main.c", 0x11111111, 100);
  zip.Add("README", 0x22222222, 5);
  zip.Add("docs/guide.txt", 0x33333333, 7).Comment = "entry comment";
  zip.Comment = "archive comment";
  const std::string whole = zip.Build();
  const std::set<std::string> known = {"src/main.c", "README", "docs/guide.txt"};

  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    MemoryEnv m;
    Outcome outcome;
    ReadZip(m, whole.substr(0, length), outcome);
    if (length < 22) {
      EXPECT_TRUE(outcome.Ended);
      EXPECT_EQ(outcome.Message, "Zip too small to contain EndOfCentralDir record");
    } else if (outcome.Ended) {
      // The end record is cut off: only the search's message may end the program.
      EXPECT_EQ(outcome.Message, "End_central_dir_signature not found at end of archive");
    }
    if (outcome.Ended) {
      EXPECT_EQ(outcome.Code, 1);
      EXPECT_EQ(outcome.Type, BoxType::Error);
    } else {
      for (const std::string& name : m.Names()) EXPECT_EQ(known.count(name), 1u) << name;
    }
  }
  // The whole archive is read whole, which shows that the cuts above did cut something.
  MemoryEnv m;
  Outcome outcome;
  ReadZip(m, whole, outcome);
  EXPECT_FALSE(outcome.Ended);
  EXPECT_EQ(m.Names().size(), 3u);
}

TEST(BadZip, GarbageWithoutAnEndRecordEndsTheProgram) {
  for (const size_t size : {size_t{22}, size_t{4096}, size_t{200000}}) {
    SCOPED_TRACE(size);
    std::string bytes = test::IncompressibleBytes(size, static_cast<uint32_t>(size));
    // Make sure no end signature appears by chance.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
      if (bytes[i] == 'P' && bytes[i + 1] == 'K') bytes[i] = 'p';
    MemoryEnv m;
    Outcome outcome;
    EXPECT_EQ(ReadZip(m, bytes, outcome), "End_central_dir_signature not found at end of archive");
    EXPECT_EQ(outcome.Code, 1);
  }
}

TEST(BadZip, GarbageEndingInAnEndRecordGivesAnEmptySet) {
  // Random bytes whose last 22 bytes are an end record pointing into the garbage: the
  // walk finds no central directory signature there and stops.
  test::ZipBuilder empty;
  empty.ClaimedEntries = 65535;
  empty.ClaimedOffset = 1000;
  empty.ClaimedSize = 5000;
  std::string bytes = test::IncompressibleBytes(100000, 7);
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 'P' && bytes[i + 1] == 'K') bytes[i] = 'p';
  bytes += empty.Build();
  MemoryEnv m;
  Outcome outcome;
  ReadZip(m, bytes, outcome);
  EXPECT_FALSE(outcome.Ended);
  EXPECT_TRUE(m.Names().empty());
  EXPECT_TRUE(m.Ui().Boxes.empty());
}

TEST(BadZip, HostileFieldsThroughAWholeRunKeepTheGoodEntries) {
  struct Case {
    const char* What;
    void (*Damage)(std::string& bytes, const test::ZipLayout& layout);
    size_t Kept;
  };
  const Case cases[] = {
      {"extra field length of the first record past the end",
       [](std::string& b, const test::ZipLayout& l) {
         b[l.RecordOffsets[0] + 30] = '\xFF';
         b[l.RecordOffsets[0] + 31] = '\xFF';
       },
       0},
      {"central directory offset past the end and no size",
       [](std::string& b, const test::ZipLayout& l) {
         for (int k = 0; k < 4; ++k) b[l.EndOffset + 12 + k] = '\0';    // size 0
         for (int k = 0; k < 4; ++k) b[l.EndOffset + 16 + k] = '\xFF';  // offset 4 GiB
       },
       0},
      {"disk numbers that agree but are not 0",
       [](std::string& b, const test::ZipLayout& l) {
         b[l.EndOffset + 4] = '\x07';
         b[l.EndOffset + 6] = '\x07';
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test::ZipBuilder zip;
    zip.Add("a.txt", 1, 1);
    zip.Add("b.txt", 2, 2);
    test::ZipLayout layout;
    std::string bytes = zip.Build(&layout);
    c.Damage(bytes, layout);
    MemoryEnv m;
    m.fs->AddFile(kArchive, bytes);
    m.fs->AddDirectory("/sets/old");
    m.State().NewSet.Kind = KindZip;
    m.State().NewSet.Source = kArchive;
    m.State().OldSet.Kind = KindDirectory;
    m.State().OldSet.Source = "/sets/old/";
    const Outcome outcome = m.Run([&] { RunComparison(m.State()); });
    EXPECT_FALSE(outcome.Ended) << outcome.Message;
    EXPECT_EQ(m.Names().size(), c.Kept);
    // An empty result is told as such; nothing else is shown.
    std::vector<std::string> texts;
    for (const RecordedBox& box : m.Ui().Boxes) texts.push_back(box.Text);
    EXPECT_EQ(texts,
              c.Kept == 0 ? std::vector<std::string>{"No file matching filter"} : std::vector<std::string>{});
  }
}

// ---------------------------------------------------------------------------------------
// List files

std::string ListOf(const std::vector<std::string>& lines, bool closed = true) {
  std::string text = "[Plexo LIST]\r\n\r\nSize       Date     Time     CR16 CRC32    Filename\r\n";
  text += std::string(kDash) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  if (closed) text += std::string(kDash) + "\r\n" + std::to_string(lines.size()) + " files listed.\r\n";
  return text;
}

TEST(BadList, BrokenListsEndWithTheirMessage) {
  const std::string noHeader = "Can't find Vantorel header ([Plexo LIST]) in first line";
  std::string garbage = test::IncompressibleBytes(64 * 1024, 3);
  struct Case {
    const char* What;
    std::string Text;
    std::string Message;
  };
  const Case cases[] = {
      {"header and nothing else", "[Plexo LIST]", "Error in NEW listing.\r(no file ?)"},
      {"header line and line end only", "[Plexo LIST]\r\n", "Error in NEW listing.\r(no file ?)"},
      {"binary garbage", garbage, noHeader},
      {"header followed by garbage without a dashed line", "[Plexo LIST]\r\n" + garbage,
       "Error in NEW listing.\r(no file ?)"},
      {"lines ended by CR alone: one line that is not the header", "[Plexo LIST]\r\r---------- \r", noHeader},
      {"dashed line and garbage up to the end", ListOf({garbage}, false),
       "Error in NEW listing (no ending line)."},
      {"NUL bytes in the header", std::string("[Plexo\0LIST]\r\n", 14), noHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryEnv m;
    m.fs->AddFile(kList, c.Text);
    m.State().NewSet.Kind = KindList;
    m.State().NewSet.Source = kList;
    const Outcome outcome = m.Run([&] { test::ReadListIntoComparison(m.State(), Side::New); });
    EXPECT_TRUE(outcome.Ended);
    EXPECT_EQ(outcome.Code, 1);
    EXPECT_EQ(outcome.Type, BoxType::Error);
    EXPECT_EQ(outcome.Message, c.Message);
  }
}

TEST(BadList, GarbageListChosenForARunIsRefusedBeforeAnythingIsRead) {
  MemoryEnv m;
  m.fs->AddFile(kList, test::IncompressibleBytes(4096, 11));
  m.fs->AddDirectory("/sets/old");
  m.State().NewSet.Kind = KindList;
  m.State().NewSet.Source = kList;
  m.State().OldSet.Kind = KindDirectory;
  m.State().OldSet.Source = "/sets/old/";
  const Outcome outcome = m.Run([&] { RunComparison(m.State()); });
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Message, "Can't find Plexo header ([Plexo LIST]) in first line");
  EXPECT_EQ(m.State().FilesRead, 0);
}

TEST(BadList, HugeAndBinaryLinesAreSkippedAndTheEntriesAroundThemRead) {
  const std::string entry1 = "         1 97.03.05 14:07:08 0000 00000001 first.txt";
  const std::string entry2 = "         2 97.03.05 14:07:08 0000 00000002 second.txt";
  const std::string huge(10 * 1024 * 1024, 'x');
  const std::string hugeEntry = "         3 97.03.05 14:07:08 0000 00000003 " + huge;
  MemoryEnv m;
  m.fs->AddFile(kList, ListOf({entry1, huge, hugeEntry, test::IncompressibleBytes(300, 5), entry2}));
  m.State().NewSet.Kind = KindList;
  m.State().NewSet.Source = kList;
  const Outcome outcome = m.Run([&] {
    test::ReadListIntoComparison(m.State(), Side::New);
    SettleComparison(m.State());
  });
  EXPECT_FALSE(outcome.Ended) << outcome.Message;
  const std::vector<std::string> names = m.Names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "first.txt");
  EXPECT_EQ(names.back(), "second.txt");
  EXPECT_TRUE(m.Ui().Boxes.empty());
}

// ---------------------------------------------------------------------------------------
// Settings file

TEST(BadSettings, TenMegabyteLinesAreReadWithoutHarm) {
  const std::string huge(10 * 1024 * 1024, 'Q');
  const std::string ini = "[Vantorel]\n" + huge +
                          "\nRecurse=Y\nQuick=QQ\n[Display]\nDisplayFontName=" + huge +
                          "\n[History]\nDir0=/a/\nDir1=" + huge + "\n[Batch]\nOutputFile=" + huge +
                          "\nBatchBefore=" + huge + "\n";
  MemoryEnv m;
  m.State().Options.Recurse = false;
  m.fs->AddFile("/cfg/Vantorel.ini", ini);
  SettingsLocation location;
  location.IniPath = "/cfg/Vantorel.ini";
  const Outcome outcome = m.Run([&] { LoadSettings(m.State(), location); });
  EXPECT_FALSE(outcome.Ended);
  const Settings& o = m.State().Options;
  EXPECT_TRUE(o.Recurse);
  EXPECT_FALSE(o.Quick);                                  // two letters are no Y/N value
  EXPECT_EQ(o.DisplayFontName, std::string(249, 'Q'));    // the value buffer's capacity
  EXPECT_EQ(o.OutputFile, "");                            // a path is taken whole or not at all
  EXPECT_EQ(o.BatchBefore, std::string(127, 'Q') + " ");  // 127 characters and the blank
  // The first history entry is read; one longer than any path stops the history with
  // its message.
  EXPECT_EQ(m.State().DirHistory, std::vector<std::string>{"/a/"});
  ASSERT_EQ(m.Ui().Boxes.size(), 1u);
  EXPECT_EQ(m.Ui().Boxes[0].Text, "Error while loading history information\rPlease check Vantorel.ini");

  // Saving keeps the huge lines it does not own and the file stays readable.
  m.Ui().Boxes.clear();
  SaveSettings(m.State(), location);
  EXPECT_TRUE(m.Ui().Boxes.empty());
  ProfileFile saved;
  saved.LoadText(m.fs->Contents("/cfg/Vantorel.ini"));
  EXPECT_EQ(saved.GetString("Vantorel", "Recurse"), "Y");
  EXPECT_EQ(saved.GetString("History", "Dir1"), huge);
}

TEST(BadSettings, FileTooBigToBeSettingsIsNeitherReadNorWrittenOver) {
  const std::string ini = "[Vantorel]\nRecurse=Y\n" + std::string(ProfileFile::kMaxFileSize, ';') + "\n";
  MemoryEnv m;
  m.State().Options.Recurse = false;
  m.fs->AddFile("/cfg/Vantorel.ini", ini);
  SettingsLocation location;
  location.IniPath = "/cfg/Vantorel.ini";
  LoadSettings(m.State(), location);
  EXPECT_FALSE(m.State().Options.Recurse);
  SaveSettings(m.State(), location);
  ASSERT_EQ(m.Ui().Boxes.size(), 1u);
  EXPECT_EQ(m.Ui().Boxes[0].Text, "Can't write to INI file.");
  EXPECT_EQ(m.fs->Contents("/cfg/Vantorel.ini").size(), ini.size());
}

TEST(BadSettings, BinaryGarbageLeavesEveryDefault) {
  MemoryEnv m;
  m.State().Options.Recurse = false;
  m.fs->AddFile("/cfg/Vantorel.ini", test::IncompressibleBytes(1 << 20, 9));
  SettingsLocation location;
  location.IniPath = "/cfg/Vantorel.ini";
  const Outcome outcome = m.Run([&] { LoadSettings(m.State(), location); });
  EXPECT_FALSE(outcome.Ended);
  const Settings defaults;
  EXPECT_EQ(m.State().Options.DisplayFontName, defaults.DisplayFontName);
  EXPECT_EQ(m.State().Options.Recurse, defaults.Recurse);
  EXPECT_EQ(m.State().Options.CustomBack, defaults.CustomBack);
}

// ---------------------------------------------------------------------------------------
// Command line

TEST(BadCommandLine, TenThousandArgumentsStopAtTheFirstBadOne) {
  MemoryEnv m;
  std::vector<std::string> args(10000, "-R");
  args[9998] = "-q";
  args[9999] = "-K" + std::string(100000, 'k');
  args.push_back("-N");  // never reached
  std::ostringstream out;
  const Outcome outcome = m.Run([&] { ParseCommandLine(m.State(), args, out); });
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Message, "Unknown switch : -K");
  EXPECT_TRUE(m.State().Options.Quick);
  EXPECT_FALSE(m.State().Options.NoPath);
}

TEST(BadCommandLine, TenThousandNamesAfterTheEndOfTheSwitches) {
  MemoryEnv m;
  std::vector<std::string> args = {"--"};
  for (int i = 0; i < 10000; ++i) args.push_back("-" + std::to_string(i));
  std::ostringstream out;
  const Outcome outcome = m.Run([&] { ParseCommandLine(m.State(), args, out); });
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Message, "Too many filenames/wildcards");
  EXPECT_EQ(m.State().FileSpecs, (std::vector<std::string>{"-0", "-1", "-2"}));
}

// ---------------------------------------------------------------------------------------
// Smallest inputs of the faults the fuzz targets found

TEST(FuzzFindings, CarriageReturnsBeforeTheLineEndAreNoPartOfTheValue) {
  // A settings file edited on several systems may end its lines with CR CR LF; the value
  // kept a CR (so "Y" read as no Y/N value) and each save changed the line again.
  ProfileFile ini;
  ini.LoadText("[Vantorel]\r\r\nRecurse=Y\r\r\n\r\r");
  EXPECT_EQ(ini.GetString("Vantorel", "Recurse"), "Y");
  const std::string once = ini.ToText();
  ProfileFile again;
  again.LoadText(once);
  EXPECT_EQ(again.ToText(), once);
}

TEST(FuzzFindings, ArchiveTypeInAMessageIsNeverCutInsideACharacter) {
  // The value of -1 was cut after 4 bytes, leaving half of a three-byte character.
  MemoryEnv m;
  std::ostringstream out;
  const Outcome outcome = m.Run([&] { ParseCommandLine(m.State(), {"-1HP\xE3\xA8\x82X"}, out); });
  EXPECT_EQ(outcome.Code, 1);
  EXPECT_EQ(outcome.Message, "Bad Archive type override for NEW archive : HP\xE3\xA8\x82X");
}

TEST(FuzzFindings, TextCutToItsCapacityKeepsWholeCharactersAndNoTrailingBlank) {
  // A font name or batch text longer than its setting was cut inside a character or
  // right after a blank; the blank was lost at the next save, so the setting changed.
  struct Case {
    std::string Section, Key, Value;
    std::string Expected;
  };
  const std::string a248(248, 'a');
  const std::string c126(126, 'c');
  const Case cases[] = {
      {"Display", "DisplayFontName", a248 + " b", a248},
      {"Display", "DisplayFontName", a248 + "\xC3\xA9", a248},      // "é" across the cut
      {"Display", "DisplayFontName", a248 + "\xE2\x82\xAC", a248},  // "€" across the cut
      {"Batch", "BatchBefore", c126 + " d", c126 + " "},            // and the one blank it is held with
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    MemoryEnv m;
    SettingsLocation location;
    location.IniPath = "/cfg/Vantorel.ini";
    m.fs->AddFile(location.IniPath, "[" + c.Section + "]\n" + c.Key + "=" + c.Value + "\n");
    LoadSettings(m.State(), location);
    const Settings& o = m.State().Options;
    EXPECT_EQ(c.Key == "BatchBefore" ? o.BatchBefore : o.DisplayFontName, c.Expected);
    SaveSettings(m.State(), location);
    MemoryEnv again;
    again.fs->AddFile(location.IniPath, m.fs->Contents(location.IniPath));
    LoadSettings(again.State(), location);
    EXPECT_EQ(again.State().Options.DisplayFontName, o.DisplayFontName);
    EXPECT_EQ(again.State().Options.BatchBefore, o.BatchBefore);
  }
}

// Names whose directory part begins with the byte 0x01 (possible on Linux) or 0x00 (in an
// archive) were sorted by the bulk merge and by CompareNames in two different orders, so
// a row added later landed out of place.
TEST(FuzzFindings, NamesWithLowControlBytesKeepOneOrder) {
  MemoryEnv m;
  AppState& state = m.State();
  test::AddRow(state, Side::New, "b");
  test::AddRow(state, Side::New, "\x01/x");
  SettleComparison(state);
  test::AddRow(state, Side::Old, "\x01/y");  // a Deleted row, merged into the stored rows
  SettleComparison(state);
  const ComparisonList& rows = *state.Comparison;
  ASSERT_EQ(rows.Count(), 3);
  for (int32_t i = 1; i < rows.Count(); ++i)
    EXPECT_LT(CompareNames(rows.ItemAt(i - 1)->Name, rows.ItemAt(i)->Name), 0) << i;
}

}  // namespace
}  // namespace vantorel

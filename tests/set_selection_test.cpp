/*
 * Checks how the New and Old sets are chosen, verified, loaded, rearmed and listed, against an
 * in-memory file system and a scripted UI. A choice fills the FileSet of one side (Source, Kind,
 * Suffix, Pending) and its label; once both sides are chosen, Diff is enabled. LoadSet then reads
 * a chosen side into the shared comparison rows. A finished run leaves both sides pending, which
 * makes the next choice start over. Fatal errors show an error box and then throw ProgramExit,
 * which the tests catch to read the message.
 */
#include "engine/set_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/comparison_run.h"
#include "engine/filter.h"
#include "sources/content_source.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "support/zip_builder.h"

namespace vantorel {
namespace {

// The value after " : " in the ".Source (" line is what the tests expect in brackets behind the
// list's path. The ".Source label" line looks similar but must not be taken for it.
constexpr const char* kListText =
    "[Plexo LIST]\r\n"
    "\r\n"
    ".Version 1.1\r\n"
    ".Source (DIRECTORY) : /work/src/\r\n"
    ".Source label       : [WORK]\r\n"
    "\r\n"
    "Size       Date     Time     CR16 CRC32    Filename\r\n"
    "---------- -------- -------- ---- -------- ------------\r\n"
    "         5 97.03.05 14:07:08 0000 12345678 A.TXT\r\n"
    "---------- -------- -------- ---- -------- ------------\r\n"
    "1 files listed.\r\n";

class SetSelectionTest : public ::testing::Test {
 protected:
  // The raw pointer is kept so that tests can change the file system after env has taken
  // ownership. Members are initialised in declaration order, so fs has to stay declared before
  // env; otherwise env would wrap a pointer that is not set yet.
  SetSelectionTest() : fs(new MemoryFileSystem), env(std::unique_ptr<FileSystem>(fs)) {
    fs->AddDirectory("/new");
    fs->AddFile("/new/a.txt", "alpha");
    fs->AddDirectory("/old");
    fs->AddFile("/old/a.txt", "alpha");
    // Two bytes are too few for a ZIP signature, so this file counts as a ZIP through its
    // extension alone.
    fs->AddFile("/sets/backup.ZIP", "PK");
    fs->AddFile("/sets/saved.lst", kListText);
  }
  AppState& state() { return *env.State; }
  ScriptedUi& ui() { return env.Ui; }
  std::string Label(MainText which) { return ui().Texts[which].first; }
  // Runs f, which must end the program; returns the text of the last box.
  template <typename F>
  std::string FatalText(F f) {
    // ProgramExit stands for the end of the process and carries the exit code. Only the last box
    // is examined, so prompts shown before the error do not disturb the result. If f returns
    // normally, the test is marked as failed and an empty text comes back.
    try {
      f();
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.Code, 1);
      EXPECT_FALSE(ui().Boxes.empty());
      if (ui().Boxes.empty()) return "";
      EXPECT_EQ(ui().Boxes.back().Type, BoxType::Error);
      return ui().Boxes.back().Text;
    }
    ADD_FAILURE() << "the program did not end";
    return "";
  }
  // What a complete run leaves behind: both sides pending, rows in memory.
  void SimulateCompletedRun() {
    // The same name on both sides shares one row, so the comparison holds one entry after these
    // two calls, not two.
    test::AddRow(state(), Side::New, "a.txt", 1, 1, 5);
    test::AddRow(state(), Side::Old, "a.txt", 1, 1, 5);
    ApplyFilter(state());
    // Pending on both sides at once is what marks the run as finished for the choosers: the next
    // choice clears the rows and the other side.
    state().NewSet.Pending = true;
    state().OldSet.Pending = true;
  }

  MemoryFileSystem* fs;  // owned by env
  test::TestEnv env;
};

TEST_F(SetSelectionTest, KindsByExtensionInAnyCase) {
  struct Case {
    const char* Name;
    uint8_t Kind;
    uint8_t Crc;
  };
  const std::vector<Case> cases = {
      {"a.zip", KindZip, Crc32},        {"B.EXE", KindZip, Crc32},        {"c.Arj", KindArj, Crc32},
      {"d.lzh", KindArchive, Crc32},    {"e.PAK", KindLha, Crc16},        {"f.LhA", KindArchive, Crc32},
      {"t.tar.gz", KindArchive, Crc32}, {"u.TGZ", KindArchive, Crc32},    {"v.7z", KindArchive, Crc32},
      {"g.zoo", KindZoo, Crc16},        {"h.ARC", KindArc, Crc16},        {"i.Lst", KindList, Crc32},
      {"j.txt", KindDirectory, Crc32},  {"k.tar.zip", KindZip, Crc32},    {"l.zip.txt", KindDirectory, Crc32},
      {"noext", KindDirectory, Crc32},  {"m.zipx", KindDirectory, Crc32},
  };
  // The contents "x" match no signature, so the name alone decides here. Only the ending counts:
  // "k.tar.zip" is a ZIP, while "l.zip.txt" and "m.zipx" fall back to KindDirectory, the answer
  // for a file that is not recognised.
  for (const Case& c : cases) {
    fs->AddFile(std::string("/k/") + c.Name, "x");
    const DetectedKind k = DetectSetKind(state(), std::string("/k/") + c.Name);
    EXPECT_EQ(k.Kind, c.Kind) << c.Name;
    EXPECT_EQ(k.CrcKind, c.Crc) << c.Name;
  }
  // The first bytes of a ZIP or a list decide before the name does.
  const struct {
    const char* Name;
    std::string Contents;
    uint8_t Kind;
  } byContents[] = {
      {"app.jar", std::string("PK\x03\x04rest", 8), KindZip},
      {"empty.whl", std::string("PK\x05\x06", 4) + std::string(18, '\0'), KindZip},
      {"saved.txt", kListText, KindList},
      {"zip.lst", std::string("PK\x03\x04", 4), KindZip},
      {"list.zip", "[Plexo LIST]\r\n", KindList},
      {"short.zip", "PK", KindZip},    // too short to tell: the name decides
      {"sfx.exe", "MZ\x90", KindZip},  // a self-extractor starts as a program
      {"notalist.txt", "[Plexo LIS", KindDirectory},
      {"tarball.bin",
       std::string(257, '\0') +
           "ustar\0"
           "00" +
           std::string(249, '\0'),
       KindArchive},
      {"gzipped", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10), KindArchive},
      {"empty.dat", "", KindDirectory},
  };
  // Contents win over the name in both directions: a ZIP signature in "zip.lst" gives KindZip, and
  // a list header in "list.zip" gives KindList. A header that is cut short, as in "notalist.txt",
  // does not count, and neither does an empty file. Strings with embedded zero bytes are given an
  // explicit length, since a plain literal would end at the first zero.
  for (const auto& c : byContents) {
    fs->AddFile(std::string("/c/") + c.Name, c.Contents);
    EXPECT_EQ(DetectSetKind(state(), std::string("/c/") + c.Name).Kind, c.Kind) << c.Name;
  }
  // Only existing files have a kind of their own.
  fs->AddDirectory("/k/folder.zip");
  fs->AddSpecial("/k/pipe.zip");
  // A directory, a special file and a missing path all end in .zip here, yet none is taken for an
  // archive: the name is considered only for an existing regular file.
  EXPECT_EQ(DetectSetKind(state(), "/k/folder.zip").Kind, KindDirectory);
  EXPECT_EQ(DetectSetKind(state(), "/k/pipe.zip").Kind, KindDirectory);
  EXPECT_EQ(DetectSetKind(state(), "/k/missing.zip").Kind, KindDirectory);
}

TEST_F(SetSelectionTest, SetKindNames) {
  const std::vector<std::string> names = {"N/A", "ZIP", "ARJ", "LHA",     "ZOO",
                                          "ARC", "DIR", "LST", "ARCHIVE", "N/A"};
  // The index is the numeric kind, so the order of the names is tied to the values of the kind
  // constants. Both 0 and 9 give "N/A", so a number past the named kinds still yields a text.
  for (uint8_t k = 0; k < names.size(); ++k) EXPECT_EQ(SetKindName(k), names[k]);
}

TEST_F(SetSelectionTest, ChoosingDirectoriesArmsDiff) {
  fs->SetVolumeLabel("DATA");
  // Both masks start at values other than 0xFFFF, so that the later reset can be told from masks
  // that were never touched.
  state().Comparison->CompareMask = 0x00F0;
  state().Comparison->ShowMask = 0x000F;
  ChooseDirectory(state(), "/new", Side::New);
  // The stored source ends in a slash whether or not the caller gave one: "/new" becomes "/new/",
  // and "/old/" below stays as it is.
  EXPECT_EQ(state().NewSet.Source, "/new/");
  EXPECT_EQ(state().NewSet.Kind, KindDirectory);
  EXPECT_FALSE(state().NewSet.Pending);
  EXPECT_EQ(state().NewSet.Suffix, "  [DATA]");
  EXPECT_EQ(Label(MainText::NewLabel), "/new/  [DATA]");
  EXPECT_TRUE(ui().Enabled[Command::GenerateList]);
  // One chosen side is enough for a list but not for a comparison, so Diff stays disabled until
  // the Old side is chosen too.
  EXPECT_FALSE(ui().Enabled[Command::DiffBut1]);
  EXPECT_EQ(state().Comparison->CompareMask, 0x00F0);  // the filter stays until Diff is armed

  // The volume label is read at each choice. An empty one gives "<Unlabeled>" without square
  // brackets, and the New side keeps the suffix it got earlier.
  fs->SetVolumeLabel("");
  ChooseDirectory(state(), "/old/", Side::Old);
  EXPECT_EQ(state().OldSet.Source, "/old/");
  EXPECT_EQ(Label(MainText::OldLabel), "/old/  <Unlabeled>");
  EXPECT_TRUE(ui().Enabled[Command::DiffBut1]);
  EXPECT_EQ(state().Comparison->CompareMask, 0xFFFF);
  EXPECT_EQ(state().Comparison->ShowMask, 0xFFFF);
  EXPECT_FALSE(ui().GridShown);
  EXPECT_EQ(Label(MainText::LMatching), "0");
}

// With FilterClear off, arming Diff leaves the mask at 0x00F0 instead of resetting it to 0xFFFF;
// the button is enabled all the same.
TEST_F(SetSelectionTest, FilterStaysWhenFilterClearIsOff) {
  state().Options.FilterClear = false;
  state().Comparison->CompareMask = 0x00F0;
  ChooseDirectory(state(), "/new", Side::New);
  ChooseDirectory(state(), "/old", Side::Old);
  EXPECT_TRUE(ui().Enabled[Command::DiffBut1]);
  EXPECT_EQ(state().Comparison->CompareMask, 0x00F0);
}

TEST_F(SetSelectionTest, LabelsShowTheNetworkFormAndTheRoot) {
  fs->AddDirectory("/mnt/share/docs");
  // The mount point is replaced by its remote name in the label only: "/mnt/share" + "/docs/" is
  // shown as "server:/export/docs/". Files are still reached through the local path in Source.
  fs->AddMount("/mnt/share", "nfs4", "server:/export");
  ChooseDirectory(state(), "/mnt/share/docs", Side::New);
  EXPECT_EQ(state().NewSet.Source, "/mnt/share/docs/");  // the source keeps the local path
  EXPECT_EQ(Label(MainText::NewLabel), "server:/export/docs/  <Unlabeled>");
  // The root already ends in a slash and must not become "//".
  ChooseDirectory(state(), "/", Side::Old);
  EXPECT_EQ(state().OldSet.Source, "/");
}

TEST_F(SetSelectionTest, LongVolumeLabelsAreCutTo32Characters) {
  fs->SetVolumeLabel("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  ChooseDirectory(state(), "/new", Side::New);
  // The limit applies to the whole suffix, not to the label inside it: two spaces and the bracket
  // take 3 characters, which leaves 29 of the label, A to Z and 012. The closing bracket is lost
  // in the cut.
  EXPECT_EQ(state().NewSet.Suffix, "  [ABCDEFGHIJKLMNOPQRSTUVWXYZ012");  // 32 characters
  // A character of several bytes is never split.
  fs->SetVolumeLabel(std::string(28, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9");
  ChooseDirectory(state(), "/old", Side::Old);
  // Characters are counted, not bytes: 3 + 28 + 1 makes 32 characters, although the two-byte é
  // brings the text to 33 bytes. A cut at 32 bytes would leave half of that é.
  EXPECT_EQ(state().OldSet.Suffix, "  [" + std::string(28, 'x') + "\xc3\xa9");
}

TEST_F(SetSelectionTest, RefusedArchiveKindsWarnAndKeepTheSide) {
  ChooseArchiveOrList(state(), "/sets/backup.ZIP", Side::New);
  ASSERT_EQ(state().NewSet.Kind, KindZip);
  EXPECT_EQ(state().NewSet.Suffix, "");
  EXPECT_EQ(Label(MainText::NewLabel), "/sets/backup.ZIP");
  // A ZIP has an empty suffix, so a marker is planted in it; without one, the emptying by a
  // refused choice could not be seen.
  state().NewSet.Suffix = "  [kept?]";
  // Each of these files is recognised by its extension, so the refusal comes from the kind and no
  // file type question is needed. Source and Kind of the earlier ZIP survive every round, whereas
  // the suffix is gone after the first.
  for (const char* name : {"/sets/a.ARJ", "/sets/b.pak", "/sets/c.zoo", "/sets/d.arc"}) {
    fs->AddFile(name, "x");
    ui().Boxes.clear();
    ChooseArchiveOrList(state(), name, Side::New);
    ASSERT_EQ(ui().Boxes.size(), 1u) << name;
    EXPECT_EQ(ui().Boxes[0].Type, BoxType::Warning);
    EXPECT_EQ(ui().Boxes[0].Text, "Only ZIP archives supported in this release");
    EXPECT_EQ(state().NewSet.Source, "/sets/backup.ZIP") << name;
    EXPECT_EQ(state().NewSet.Kind, KindZip);
    EXPECT_EQ(state().NewSet.Suffix, "");  // only the suffix is emptied
  }
}

// A file known neither by contents nor by name leads to the file type dialog, whose scripted
// answer is a kind or 0 for Cancel. Cancelling leaves the side empty and pending. An answer is
// checked like a detected kind, so picking KindArj is refused with the usual warning and the Old
// side keeps its directory.
TEST_F(SetSelectionTest, FileTypeDialogDecidesUnknownFiles) {
  fs->AddFile("/sets/plain.txt", "just text\r\n");
  fs->AddFile("/sets/notes.txt", kListText);
  ChooseDirectory(state(), "/old", Side::Old);
  ui().FileTypeAnswers = {0};  // Cancel
  ChooseArchiveOrList(state(), "/sets/plain.txt", Side::New);
  EXPECT_EQ(state().NewSet.Source, "<Empty>");
  EXPECT_TRUE(state().NewSet.Pending);
  EXPECT_TRUE(ui().FileTypeAnswers.empty());

  // A list is known by its first line whatever its name: no dialog.
  ChooseArchiveOrList(state(), "/sets/notes.txt", Side::New);
  EXPECT_EQ(state().NewSet.Kind, KindList);
  EXPECT_EQ(state().NewSet.Source, "/sets/notes.txt");
  EXPECT_EQ(state().NewSet.Suffix, "  [/work/src/]");
  EXPECT_EQ(Label(MainText::NewLabel), "/sets/notes.txt  [/work/src/]");
  EXPECT_TRUE(ui().Enabled[Command::DiffBut1]);

  ui().FileTypeAnswers = {KindArj};
  ChooseArchiveOrList(state(), "/sets/plain.txt", Side::Old);
  EXPECT_EQ(ui().Boxes.back().Text, "Only ZIP archives supported in this release");
  EXPECT_EQ(state().OldSet.Source, "/old/");
}

// The optional last argument sets the kind in place of detection and dialog. "backup.dat" shows
// this best: neither its two bytes nor its extension would tell that it is a ZIP.
TEST_F(SetSelectionTest, AForcedKindIsTakenWithoutAsking) {
  fs->AddFile("/sets/notes.txt", kListText);
  fs->AddFile("/sets/backup.dat", "PK");
  ChooseArchiveOrList(state(), "/sets/notes.txt", Side::New, KindList);
  EXPECT_EQ(state().NewSet.Kind, KindList);
  EXPECT_EQ(state().NewSet.Suffix, "  [/work/src/]");
  ChooseArchiveOrList(state(), "/sets/backup.dat", Side::Old, KindZip);
  EXPECT_EQ(state().OldSet.Kind, KindZip);
  EXPECT_TRUE(ui().FileTypeAnswers.empty());
  EXPECT_TRUE(ui().Boxes.empty());
  // Even against the name: a .ZIP forced to be a list is read as a list.
  EXPECT_EQ(FatalText([&] { ChooseArchiveOrList(state(), "/sets/backup.ZIP", Side::Old, KindList); }),
            "Can't find Plexo header ([Plexo LIST]) in first line");
}

TEST_F(SetSelectionTest, RearmSetsKeepsTheKindAFileWasChosenAs) {
  // A file whose name tells no kind is not asked about again by "Reset Diff".
  fs->AddFile("/sets/backup.dat", "PK");
  ChooseDirectory(state(), "/new", Side::New);
  ChooseArchiveOrList(state(), "/sets/backup.dat", Side::Old, KindZip);
  SimulateCompletedRun();
  // Rearming passes through a new choice of both sides. The kind must be carried along with the
  // path, because "backup.dat" would otherwise be unknown again and bring up the dialog.
  RearmSets(state());
  EXPECT_TRUE(ui().FileTypeAnswers.empty());
  EXPECT_EQ(state().OldSet.Kind, KindZip);
  EXPECT_FALSE(state().OldSet.Pending);
}

TEST_F(SetSelectionTest, ListSuffixComesFromTheSourceLine) {
  struct Case {
    std::string Text;
    std::string Suffix;
  };
  const std::vector<Case> cases = {
      {kListText, "  [/work/src/]"},
      {"[Plexo LIST]\n\n.Version 1.1\n.Source (ARCHIVE)   : /a/b.zip\n", "  [/a/b.zip]"},  // LF line ends
      {"[Plexo LIST]\r\n.Source (X)\r\n", ""},                                             // no " : "
      {"[Plexo LIST]\r\n", ""},
      {"[Plexo LIST]\r\n.Source label       : [L]\r\n", ""},           // not a ".Source (" line
      {"[Plexo LIST]\r\n------------\r\n.Source (A) : late\r\n", ""},  // after the header
      {"[Plexo LIST]\r\n.Source (DIRECTORY) : \r\n", "  []"},
      {"\xEF\xBB\xBF[Plexo LIST]\r\n.Source (DIRECTORY) : /b/\r\n", "  [/b/]"},  // a byte-order mark
  };
  // Each text gets a file of its own, named by its index, and the same index is printed on
  // failure. Note the difference between no " : " in the line, which gives no suffix at all, and
  // an empty value after it, which gives "  []". The search for the line stops at the row of
  // dashes.
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string path = "/sets/l" + std::to_string(i) + ".lst";
    fs->AddFile(path, cases[i].Text);
    ChooseArchiveOrList(state(), path, Side::Old);
    EXPECT_EQ(state().OldSet.Kind, KindList) << i;
    EXPECT_EQ(state().OldSet.Suffix, cases[i].Suffix) << i;
  }
}

TEST_F(SetSelectionTest, BadListsEndTheProgram) {
  // The header must fill the first line exactly: the single space behind the bracket is enough to
  // reject the list.
  fs->AddFile("/sets/bad.lst", "[Plexo LIST] \r\n.Source (DIRECTORY) : /x/\r\n");
  EXPECT_EQ(FatalText([&] { ChooseArchiveOrList(state(), "/sets/bad.lst", Side::New); }),
            "Can't find Plexo header ([Plexo LIST]) in first line");
  fs->AddFile("/sets/empty.lst", "");
  EXPECT_EQ(FatalText([&] { ChooseArchiveOrList(state(), "/sets/empty.lst", Side::New); }),
            "Can't find Plexo header ([Plexo LIST]) in first line");
  // The count depends on how often the path is opened. One more open during detection would move
  // the failure away from the list reader and change what is tested.
  fs->FailOpen("/sets/saved.lst", 2);  // the look at its first bytes, then the list's own open
  EXPECT_EQ(FatalText([&] { ChooseArchiveOrList(state(), "/sets/saved.lst", Side::Old); }),
            "Error opening /sets/saved.lst");
}

TEST_F(SetSelectionTest, FirstChoiceAfterARunStartsOver) {
  ChooseDirectory(state(), "/new", Side::New);
  ChooseArchiveOrList(state(), "/sets/saved.lst", Side::Old);
  SimulateCompletedRun();
  state().ListMode = true;
  ASSERT_EQ(state().Comparison->Count(), 1);
  ASSERT_EQ(state().DisplayIndex->Count(), 1);

  // With both sides pending, this single choice drops the rows, the display index, the counters
  // and list mode, and empties the side that was not chosen. The chosen side then holds only the
  // new source.
  ChooseDirectory(state(), "/old", Side::Old);
  EXPECT_EQ(state().Comparison->Count(), 0);
  EXPECT_EQ(state().DisplayIndex->Count(), 0);
  EXPECT_EQ(state().TotalCounts[0], 0);
  EXPECT_EQ(state().FilesRead, 0);
  EXPECT_FALSE(state().ListMode);
  EXPECT_EQ(state().NewSet.Source, "<Empty>");
  EXPECT_EQ(state().NewSet.Kind, KindNone);
  EXPECT_EQ(state().NewSet.Suffix, "");
  EXPECT_TRUE(state().NewSet.Pending);
  EXPECT_EQ(Label(MainText::NewLabel), "<Empty>");
  EXPECT_EQ(state().OldSet.Source, "/old/");
  EXPECT_EQ(state().OldSet.Kind, KindDirectory);
  EXPECT_FALSE(state().OldSet.Pending);

  // The same through the archive chooser, which keeps the suffix it has just read.
  SimulateCompletedRun();
  ChooseArchiveOrList(state(), "/sets/saved.lst", Side::New);
  EXPECT_EQ(state().Comparison->Count(), 0);
  EXPECT_EQ(state().OldSet.Source, "<Empty>");
  EXPECT_EQ(Label(MainText::OldLabel), "<Empty>");
  // The suffix is read from the list before the reset empties the sides, so the reset must not
  // wipe it.
  EXPECT_EQ(state().NewSet.Suffix, "  [/work/src/]");
}

TEST_F(SetSelectionTest, ResetResultDisplayDisablesTheResultCommands) {
  ui().GridShown = true;
  // All seven commands are switched on first; otherwise the checks after the reset would also pass
  // if it did nothing.
  for (Command c : {Command::EditMenu, Command::SaveDiffReport, Command::PrintDiffReport,
                    Command::SaveNewList, Command::SaveNewBatch, Command::SaveOldList, Command::SaveOldBatch})
    ui().Enabled[c] = true;
  ResetResultDisplay(state());
  EXPECT_FALSE(ui().GridShown);
  for (Command c : {Command::EditMenu, Command::SaveDiffReport, Command::PrintDiffReport,
                    Command::SaveNewList, Command::SaveNewBatch, Command::SaveOldList, Command::SaveOldBatch})
    EXPECT_FALSE(ui().Enabled[c]);
  EXPECT_EQ(Label(MainText::LMatching), "0");
  EXPECT_EQ(ui().Texts[MainText::LFilterActive], std::make_pair(std::string("n/a"), TextColour::Black));
  EXPECT_EQ(ui().Texts[MainText::LCRCActive], std::make_pair(std::string("n/a"), TextColour::Black));
}

TEST_F(SetSelectionTest, RearmSetsChoosesBothSourcesAgain) {
  ChooseDirectory(state(), "/new", Side::New);
  ChooseArchiveOrList(state(), "/sets/saved.lst", Side::Old);
  SimulateCompletedRun();
  ui().Enabled[Command::DiffBut1] = false;  // as the run leaves it

  // An ordinary first choice after a run empties the other side. Rearming has to end with both
  // sides in place, so both sources must be remembered before either one is chosen again.
  RearmSets(state());
  EXPECT_EQ(state().Comparison->Count(), 0);
  EXPECT_EQ(state().NewSet.Source, "/new/");
  EXPECT_EQ(state().NewSet.Kind, KindDirectory);
  EXPECT_FALSE(state().NewSet.Pending);
  EXPECT_EQ(state().OldSet.Source, "/sets/saved.lst");
  EXPECT_EQ(state().OldSet.Kind, KindList);
  EXPECT_EQ(state().OldSet.Suffix, "  [/work/src/]");
  EXPECT_FALSE(state().OldSet.Pending);
  EXPECT_EQ(Label(MainText::OldLabel), "/sets/saved.lst  [/work/src/]");
  EXPECT_TRUE(ui().Enabled[Command::DiffBut1]);
}

// A side that was never chosen must stay "<Empty>" when rearming, rather than be chosen again with
// that placeholder as its path.
TEST_F(SetSelectionTest, RearmSetsWithOnlyAnOldSide) {
  ChooseDirectory(state(), "/old", Side::Old);
  SimulateCompletedRun();
  RearmSets(state());
  EXPECT_EQ(state().NewSet.Source, "<Empty>");
  EXPECT_EQ(state().OldSet.Source, "/old/");
  EXPECT_FALSE(state().OldSet.Pending);
  EXPECT_EQ(state().Comparison->Count(), 0);
}

TEST_F(SetSelectionTest, CheckSetSourceFatalMessages) {
  struct Case {
    Side S;
    uint8_t Kind;
    std::string Source;
    std::string Message;
  };
  fs->AddFile("/sets/plain.txt", "no header");
  fs->AddFile("/file-not-dir", "x");
  const std::vector<Case> cases = {
      {Side::New, KindDirectory, "/missing/", "Error for NEW directory (does not exist ?) :\r/missing/"},
      {Side::Old, KindDirectory, "/file-not-dir/",
       "Error for OLD set (a file, but neither an archive nor a list file) :\r/file-not-dir"},
      {Side::New, KindList, "/sets/none.lst", "Error opening NEW listing :\r\n/sets/none.lst"},
      {Side::Old, KindList, "/sets/plain.txt", "Can't find Plexo header ([Plexo LIST]) in first line"},
      {Side::Old, KindZip, "/sets/gone.zip", "Error opening OLD archive : /sets/gone.zip"},
      {Side::New, KindNone, "<Empty>", "Error opening NEW archive : <Empty>"},
  };
  for (const Case& c : cases) {
    // The fields are written directly, past the choosers, which makes it possible to pair a kind
    // with a source that a choice would not produce, such as KindNone.
    FileSet& set = SetOf(state(), c.S);
    set.Kind = c.Kind;
    set.Source = c.Source;
    // The wording follows the kind. For a directory, a missing path is told apart from a path that
    // is a file, and the latter is printed without its trailing slash. A list that opens is still
    // checked for its header, and KindNone gets the archive message.
    EXPECT_EQ(FatalText([&] { CheckSetSource(state(), c.S); }), c.Message) << c.Source;
  }
}

TEST_F(SetSelectionTest, CheckSetSourceAcceptsPresentSources) {
  struct Case {
    uint8_t Kind;
    std::string Source;
  };
  const std::vector<Case> cases = {{KindDirectory, "/new/"},
                                   {KindDirectory, "/"},
                                   {KindList, "/sets/saved.lst"},
                                   {KindZip, "/sets/backup.ZIP"}};
  // The check for a ZIP goes no further than its presence: two bytes are accepted here, and faults
  // in the structure come up only when the set is loaded. The root passes because this file system
  // has entries.
  for (const Case& c : cases) {
    state().NewSet.Kind = c.Kind;
    state().NewSet.Source = c.Source;
    EXPECT_NO_THROW(CheckSetSource(state(), Side::New)) << c.Source;
  }
  EXPECT_TRUE(ui().Boxes.empty());
}

// A plain TEST is used because the fixture fills its file system, while this case needs a root
// with nothing in it. The root always exists, so the message asks about missing files instead of a
// missing directory.
TEST(SetSelectionRootTest, AnEmptyRootHasNoFiles) {
  auto* fs = new MemoryFileSystem;
  test::TestEnv env{std::unique_ptr<FileSystem>(fs)};
  env.State->OldSet.Kind = KindDirectory;
  env.State->OldSet.Source = "/";
  try {
    CheckSetSource(*env.State, Side::Old);
    ADD_FAILURE() << "an empty root passed";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.Code, 1);
    ASSERT_EQ(env.Ui.Boxes.size(), 1u);
    EXPECT_EQ(env.Ui.Boxes[0].Text, "Error for OLD directory (no files ?) :\r/");
  }
}

TEST_F(SetSelectionTest, PausePromptOnlyWithPause) {
  PausePrompt(state(), "Press a key before reading /new/");
  EXPECT_TRUE(ui().Boxes.empty());
  state().Options.Pause = true;
  PausePrompt(state(), "Press a key before reading /new/");
  ASSERT_EQ(ui().Boxes.size(), 1u);
  EXPECT_EQ(ui().Boxes[0].Type, BoxType::Confirmation);
  EXPECT_EQ(ui().Boxes[0].ButtonSet, Buttons::Ok);
  EXPECT_EQ(ui().Boxes[0].Text, "Press a key before reading /new/");
}

TEST_F(SetSelectionTest, LoadSetWithPauseVerifiesTheDirectoryAfterThePrompt) {
  state().Options.Pause = true;
  // Choosing a directory does not verify that it exists; no box appears until LoadSet runs.
  ChooseDirectory(state(), "/gone", Side::New);
  const std::string text = FatalText([&] { LoadSet(state(), Side::New); });
  EXPECT_EQ(text, "Error for NEW directory (does not exist ?) :\r/gone/");
  // The order of the two boxes is the point: first the prompt, then the error. Checking the
  // directory before the prompt would leave the error as the only box.
  ASSERT_EQ(ui().Boxes.size(), 2u);
  EXPECT_EQ(ui().Boxes[0].Text, "Press a key before reading /gone/");
  EXPECT_EQ(ui().Boxes[0].Type, BoxType::Confirmation);
}

TEST_F(SetSelectionTest, LoadSetWithPauseAsksBeforeReadingAnArchive) {
  test::ZipBuilder zip;
  zip.Add("one.txt", 1, 1);
  zip.Add("two.txt", 2, 2);
  fs->AddFile("/sets/two.zip", zip.Build());
  ChooseArchiveOrList(state(), "/sets/two.zip", Side::New);
  state().Options.Pause = true;
  ui().Boxes.clear();
  // Two entries in the archive make FilesRead 2, which shows that reading went on after the prompt
  // was answered.
  LoadSet(state(), Side::New);
  ASSERT_EQ(ui().Boxes.size(), 1u);
  EXPECT_EQ(ui().Boxes[0].Type, BoxType::Confirmation);
  EXPECT_EQ(ui().Boxes[0].Text, "Press a key before reading /sets/two.zip");
  EXPECT_EQ(state().FilesRead, 2);

  // The archive is verified after the key press, before the reader opens it.
  fs->Remove("/sets/two.zip");
  ui().Boxes.clear();
  EXPECT_EQ(FatalText([&] { LoadSet(state(), Side::New); }), "Error opening NEW archive : /sets/two.zip");
  ASSERT_EQ(ui().Boxes.size(), 2u);
  EXPECT_EQ(ui().Boxes[0].Text, "Press a key before reading /sets/two.zip");
}

// A side read with its top folder stripped keeps that count: the file view finds a row's
// entry again with it, also once the option has changed (settings loaded meanwhile).
TEST_F(SetSelectionTest, ASideKeepsTheFoldersItsNamesWereReadWithout) {
  test::ZipBuilder zip;
  zip.Add("project-1.4/one.txt", 1, 1);
  fs->AddFile("/sets/p.zip", zip.Build());
  ChooseArchiveOrList(state(), "/sets/p.zip", Side::New);
  ChooseDirectory(state(), "/new", Side::Old);
  // One stripped folder turns "project-1.4/one.txt" into "one.txt", the name under which the row
  // is looked up below.
  state().Options.StripComponents = 1;
  LoadSet(state(), Side::New);
  LoadSet(state(), Side::Old);
  EXPECT_EQ(state().NewSet.StripFolders, 1);
  EXPECT_EQ(state().OldSet.StripFolders, 0);  // a tree has no top folder to strip
  // Changing the option after loading must not affect the rows already read, so SideOfRow has to
  // report the count stored with the side (1), not the current option (0).
  state().Options.StripComponents = 0;
  const FileEntry* row = state().Comparison->FindExact("one.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(SideOfRow(state(), *row, Side::New).StripFolders, 1);
  // Read again under the new value, the side takes it.
  LoadSet(state(), Side::New);
  EXPECT_EQ(state().NewSet.StripFolders, 0);
}

TEST_F(SetSelectionTest, LoadSetEndsTheProgramWithTheMessageOfAReaderThatFails) {
  struct Case {
    const char* What;
    std::string Path;
    std::string Bytes;
    uint8_t Kind;
    std::string Text;
  };
  const std::string dash = "---------- -------- -------- ---- -------- ------------\r\n";
  // In the first case the single row of dashes opens the table but nothing closes it; in the
  // second there is no table at all. Four bytes cannot hold a ZIP end record, which takes at least
  // 22, whereas the last archive is long enough but has no such signature.
  const std::vector<Case> cases = {
      {"list without its end", "/sets/cut.lst", "[Plexo LIST]\r\n" + dash, KindList,
       "Error in OLD listing (no ending line)."},
      {"list without its table", "/sets/bare.lst", "[Plexo LIST]\r\n", KindList,
       "Error in OLD listing.\r(no file ?)"},
      {"archive too small", "/sets/tiny.zip", "PK\x05\x06", KindZip,
       "Zip too small to contain EndOfCentralDir record"},
      {"archive without its end record", "/sets/cut.zip", "PK\x03\x04" + std::string(100, 'z'), KindZip,
       "End_central_dir_signature not found at end of archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The end of the program releases the state's long-lived objects: a fresh one each.
    auto memory = std::make_unique<MemoryFileSystem>();
    // The file is added before ownership moves into the environment, since memory is null after
    // the move.
    memory->AddFile(c.Path, c.Bytes);
    test::TestEnv fresh(std::move(memory));
    // The kind is forced, so each case reaches its reader without depending on detection. Choosing
    // adds no box either, which is why exactly one is expected after the load.
    ChooseArchiveOrList(*fresh.State, c.Path, Side::Old, c.Kind);
    try {
      LoadSet(*fresh.State, Side::Old);
      ADD_FAILURE() << "the program did not end";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.Code, 1);
      ASSERT_EQ(fresh.Ui.Boxes.size(), 1u);
      EXPECT_EQ(fresh.Ui.Boxes[0].Type, BoxType::Error);
      EXPECT_EQ(fresh.Ui.Boxes[0].Text, c.Text);
    }
  }
}

TEST_F(SetSelectionTest, LoadSetReadsADirectoryAndEnablesTheSideCommands) {
  ChooseDirectory(state(), "/new", Side::New);
  LoadSet(state(), Side::New);
  EXPECT_EQ(state().FilesRead, 1);
  EXPECT_TRUE(ui().Enabled[Command::SaveNewList]);
  EXPECT_TRUE(ui().Enabled[Command::SaveNewBatch]);
  // The save commands follow the side that was loaded, while the difference report needs both
  // sides and stays disabled until Old has been read.
  EXPECT_FALSE(ui().Enabled[Command::SaveOldList]);
  EXPECT_FALSE(ui().Enabled[Command::SaveDiffReport]);
  ChooseDirectory(state(), "/old", Side::Old);
  LoadSet(state(), Side::Old);
  // FilesRead adds up over both sides. Choosing Old between the two loads does not start over, or
  // the count would be 1 here.
  EXPECT_EQ(state().FilesRead, 2);
  for (Command c :
       {Command::SaveOldList, Command::SaveOldBatch, Command::SaveDiffReport, Command::PrintDiffReport})
    EXPECT_TRUE(ui().Enabled[c]);
  EXPECT_TRUE(ui().Boxes.empty());  // no pause prompt without Pause
}

TEST_F(SetSelectionTest, HistoriesKeepTheNewestTenWithoutDuplicates) {
  // Twelve additions to a list of ten push out the two oldest, /d1/ and /d2/, which leaves /d12/
  // at the front and /d3/ at the back.
  for (int i = 1; i <= 12; ++i) AddDirHistory(state(), "/d" + std::to_string(i) + "/");
  ASSERT_EQ(state().DirHistory.size(), 10u);
  EXPECT_EQ(state().DirHistory.front(), "/d12/");
  EXPECT_EQ(state().DirHistory.back(), "/d3/");
  // An entry that is already present moves to the front instead of being added again, so nothing
  // is pushed out. Adding it once more while it is in front changes nothing.
  AddDirHistory(state(), "/d5/");
  EXPECT_EQ(state().DirHistory.size(), 10u);
  EXPECT_EQ(state().DirHistory[0], "/d5/");
  EXPECT_EQ(state().DirHistory[1], "/d12/");
  EXPECT_EQ(std::count(state().DirHistory.begin(), state().DirHistory.end(), "/d5/"), 1);
  AddDirHistory(state(), "/d5/");
  EXPECT_EQ(state().DirHistory[0], "/d5/");
  EXPECT_EQ(state().DirHistory[1], "/d12/");

  AddFileHistory(state(), "/a.zip");
  AddFileHistory(state(), "/b.lst");
  AddFileHistory(state(), "/a.zip");
  EXPECT_EQ(state().FileHistory, (std::vector<std::string>{"/a.zip", "/b.lst"}));
  EXPECT_EQ(state().DirHistory.size(), 10u);  // the two lists are separate
}

TEST_F(SetSelectionTest, GenerateListWithoutANewSetOnlyComplains) {
  const std::string message =
      "You must specify a NEW set of files\rfirst to generate a list.\r\rClick on NewDir or NewArc "
      "speedbutton.";
  GenerateList(state());
  ASSERT_EQ(ui().Boxes.size(), 1u);
  EXPECT_EQ(ui().Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(ui().Boxes[0].Text, message);

  // An Old side alone changes nothing: still the same box and no run.
  ChooseDirectory(state(), "/old", Side::Old);
  GenerateList(state());
  ASSERT_EQ(ui().Boxes.size(), 2u);
  EXPECT_EQ(ui().Boxes[1].Text, message);
  // ProgressShows stays empty when no run was started, which makes it the sign that the command
  // stopped at its message.
  EXPECT_TRUE(ui().ProgressShows.empty());
  EXPECT_FALSE(state().ListMode);
  EXPECT_EQ(state().OldSet.Source, "/old/");
}

TEST_F(SetSelectionTest, GenerateListWithANewSetOnlyRunsAtOnce) {
  ChooseDirectory(state(), "/new", Side::New);
  GenerateList(state());
  EXPECT_TRUE(ui().Boxes.empty());
  EXPECT_TRUE(state().ListMode);
  // The results are checked straight after the call, so GenerateList has to finish the run before
  // it returns.
  EXPECT_EQ(state().FilesRead, 1);
  EXPECT_EQ(state().Comparison->Count(), 1);
  EXPECT_FALSE(ui().ProgressShows.empty());
}

TEST_F(SetSelectionTest, GenerateListWithBothSidesAsksFirst) {
  const std::string question =
      "You must specify a NEW set of files to\rgenerate a list (and a NEW set only). \r\rDo you want to "
      "generate a "
      "new list from :\r/new/ ?";
  ChooseDirectory(state(), "/new", Side::New);
  ChooseDirectory(state(), "/old", Side::Old);
  // Cancel must leave both sides and the rows untouched, so the same question can be asked again
  // with Yes below. The box count goes on from the first question.
  ui().BoxAnswers = {Answer::Cancel};
  GenerateList(state());
  ASSERT_EQ(ui().Boxes.size(), 1u);
  EXPECT_EQ(ui().Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(ui().Boxes[0].ButtonSet, Buttons::YesCancel);
  EXPECT_EQ(ui().Boxes[0].Text, question);
  EXPECT_EQ(state().OldSet.Source, "/old/");
  EXPECT_TRUE(ui().ProgressShows.empty());

  ui().BoxAnswers = {Answer::Yes};
  GenerateList(state());
  EXPECT_EQ(ui().Boxes.size(), 2u);
  // Yes gives up the Old side before the run; if it stayed, its file would be read as well and
  // FilesRead would be 2.
  EXPECT_EQ(state().OldSet.Source, "<Empty>");
  EXPECT_EQ(state().OldSet.Kind, KindNone);
  EXPECT_EQ(Label(MainText::OldLabel), "<Empty>");
  EXPECT_TRUE(state().ListMode);
  EXPECT_EQ(state().FilesRead, 1);  // the New set only
  EXPECT_EQ(state().Comparison->Count(), 1);
}

TEST_F(SetSelectionTest, GenerateListAfterARunListsTheSameNewSet) {
  ChooseDirectory(state(), "/new", Side::New);
  ChooseDirectory(state(), "/old", Side::Old);
  // Both sides are pending now, but their sources are still set, so the question appears as it
  // does before a run. The New source has to survive the clearing of the old results to be read
  // again.
  SimulateCompletedRun();
  ui().BoxAnswers = {Answer::Yes};
  GenerateList(state());
  EXPECT_EQ(ui().Boxes.size(), 1u);
  EXPECT_TRUE(state().ListMode);
  EXPECT_EQ(state().NewSet.Source, "/new/");
  EXPECT_EQ(state().OldSet.Source, "<Empty>");
  EXPECT_EQ(state().FilesRead, 1);
  ASSERT_EQ(state().Comparison->Count(), 1);
  // The simulated run had an Old entry for the same name; a zero size shows that the row was built
  // afresh from the New side alone.
  EXPECT_EQ(state().Comparison->ItemAt(0)->OldSize, 0);  // no Old half
}

}  // namespace
}  // namespace vantorel

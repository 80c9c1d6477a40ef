/*
 * Runs whole comparisons, from choosing the two sides to the final dialog, and checks the rows,
 * the interface calls and the state left behind. Most tests use a fixture with two small trees in
 * a memory file system, a scripted interface and a clock the test controls; one repeats the run on
 * real directories. A test sets options and failures first, chooses the sides, calls RunComparison
 * and then reads the results. Other tests cover aborting, list and ZIP sources, unreadable files,
 * skipped subdirectories and the status figures.
 */
#include "engine/comparison_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/set_selection.h"
#include "model/masks.h"
#include "model/state_setup.h"
#include "model/text_forms.h"
#include "sources/crc.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

// A scripted interface that also keeps the history of the phase texts and the button.
class RecordingUi : public ScriptedUi {
 public:
  std::vector<std::string> Phases;
  std::vector<ProgressButton> ButtonKinds;
  void SetProgressText(ProgressText which, const std::string& text) override {
    // The base class keeps the latest text of each label, which the tests read from Progress, so
    // it must be called as well. Phases gets the status label alone, in the order of the calls.
    ScriptedUi::SetProgressText(which, text);
    if (which == ProgressText::StatusLabel) Phases.push_back(text);
  }
  void SetProgressButton(ProgressButton b) override { ButtonKinds.push_back(b); }
};

// A clock that moves on by Step ms each time it is read, so that every pump is due.
class RunningClock : public test::ManualClock {
 public:
  uint32_t Step = 0;
  // The step is added before the value is returned, so with Step = 300 two successive readings lie
  // 300 ms apart. With the default of 0 the clock stands still.
  uint32_t TickMs() override { return Tick += Step; }
};

// An even number of seconds, so formats that keep times in 2-second steps hold it without
// rounding. The FAT test relies on this: kT0 + 1 is the odd second that gets rounded down to kT0.
constexpr int64_t kT0 = 1700000000;

// CRC-32 starts from all ones and is complemented at the end; Crc32Update gets the start value
// from here, and the complement is applied here too.
uint32_t Crc32Of(const std::string& data) { return ~Crc32Update(0xFFFFFFFFu, data.data(), data.size()); }

// One entry line of a list file: size, date, time, CRC-16, CRC-32 and name in their columns.
std::string ListLine(const std::string& data, int32_t dosTime, const std::string& name) {
  // The CRC-16 column is a constant 0000 for every entry. The list test still tells equal from
  // changed contents, which shows that the CRC-32 column decides there.
  return LongText(static_cast<int64_t>(data.size()), 10) + " " + ListDateTimeText(dosTime) + " 0000 " +
         HexLong(Crc32Of(data)) + " " + name + "\r\n";
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  // Lowest byte first: 0x04034b50 in 4 bytes becomes 50 4B 03 04, the "PK" mark of a local header.
  // With bytes = 2 the upper half of the value is dropped, so sizes and counts written that way
  // must stay below 65536.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct ZipMember {
  std::string Name;
  std::string Data;
};

// A ZIP archive of stored members, written byte by byte: local headers with the data,
// the central directory and its end record.
std::string BuildZip(const std::vector<ZipMember>& members, int32_t dosTime) {
  // Both parts grow in the same loop, because each central entry repeats the values of its local
  // header; central is appended once all members are written.
  std::string out, central;
  for (const ZipMember& m : members) {
    // Taken before the header is written, so it points at the header's first byte. The central
    // entry stores it below, and a reader finds the member through it.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32Of(m.Data);
    const auto size = static_cast<uint32_t>(m.Data.size());
    PutLe(out, 0x04034b50, 4);
    PutLe(out, 20, 2);  // version needed
    PutLe(out, 0, 2);   // flags
    PutLe(out, 0, 2);   // stored
    // A packed DOS date and time has the time in its low 16 bits and the date in the high ones;
    // ZIP stores the time first.
    PutLe(out, static_cast<uint32_t>(dosTime) & 0xFFFF, 2);
    PutLe(out, static_cast<uint32_t>(dosTime) >> 16, 2);
    PutLe(out, crc, 4);
    // Compressed and uncompressed size are the same number, since stored members are not
    // compressed.
    PutLe(out, size, 4);
    PutLe(out, size, 4);
    PutLe(out, static_cast<uint32_t>(m.Name.size()), 2);
    PutLe(out, 0, 2);
    // Name and data follow the header directly; the extra field length just written is 0, so
    // nothing lies between them.
    out += m.Name + m.Data;

    PutLe(central, 0x02014b50, 4);
    PutLe(central, 20, 2);  // made by
    PutLe(central, 20, 2);  // needed
    PutLe(central, 0, 2);
    PutLe(central, 0, 2);
    PutLe(central, static_cast<uint32_t>(dosTime) & 0xFFFF, 2);
    PutLe(central, static_cast<uint32_t>(dosTime) >> 16, 2);
    PutLe(central, crc, 4);
    PutLe(central, size, 4);
    PutLe(central, size, 4);
    PutLe(central, static_cast<uint32_t>(m.Name.size()), 2);
    PutLe(central, 0, 2);  // extra
    PutLe(central, 0, 2);  // comment
    PutLe(central, 0, 2);  // disk
    PutLe(central, 0, 2);  // internal attributes
    PutLe(central, 0, 4);  // external attributes
    PutLe(central, offset, 4);
    central += m.Name;
  }
  // Must be read before central is appended, while the size of out is still the position where the
  // directory starts.
  const auto centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  PutLe(out, 0x06054b50, 4);
  PutLe(out, 0, 2);
  PutLe(out, 0, 2);
  // The entry count is written twice: for this disk and for the whole archive, which agree in an
  // archive of one part.
  PutLe(out, static_cast<uint32_t>(members.size()), 2);
  PutLe(out, static_cast<uint32_t>(members.size()), 2);
  PutLe(out, static_cast<uint32_t>(central.size()), 4);
  PutLe(out, centralOffset, 4);
  PutLe(out, 0, 2);
  return out;
}

class ComparisonRunTest : public ::testing::Test {
 protected:
  ComparisonRunTest() : state(ui, fs, clock) {
    CreateLongLivedObjects(state);
    state.Options.Recurse = true;
    fs.AddFile("/new/same.txt", "alpha", kT0);
    fs.AddFile("/new/changed.txt", "beta", kT0 + 100);
    fs.AddFile("/new/only_new.txt", "x", kT0);
    fs.AddFile("/new/sub/deep.txt", "d", kT0);
    fs.AddFile("/old/same.txt", "alpha", kT0);
    fs.AddFile("/old/changed.txt", "BETA", kT0);
    fs.AddFile("/old/only_old.txt", "y", kT0);
    fs.AddFile("/old/sub/deep.txt", "d", kT0);
  }
  void ChooseBoth() {
    ChooseDirectory(state, "/new", Side::New);
    ChooseDirectory(state, "/old", Side::Old);
  }
  uint16_t StatusOf(const std::string& name) {
    FileEntry* row = test::FindRow(state, name);
    EXPECT_NE(row, nullptr) << name;
    // A missing row is reported as a failure and gives 0xFFFF instead of a null dereference, so
    // the remaining checks of the test still run.
    return row ? row->Status : 0xFFFF;
  }
  // Runs f, which must end the program; returns the text of the last box.
  template <typename F>
  std::string FatalText(F f) {
    // The fatal path ends in a ProgramExit exception, which keeps the test process alive. The
    // message is the last box, since prompts may have come before it.
    try {
      f();
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.Code, 1);
      return ui.Boxes.empty() ? "" : ui.Boxes.back().Text;
    }
    ADD_FAILURE() << "the program did not end";
    return "";
  }

  RecordingUi ui;
  MemoryFileSystem fs;
  RunningClock clock;
  // Must stay the last member: it is constructed from ui, fs and clock, and members are
  // constructed in the order of their declaration.
  AppState state;
};

TEST_F(ComparisonRunTest, CompleteRunGoesThroughEveryPhase) {
  SetIncludeMask(state, "*.txt");
  ChooseBoth();
  // Leftovers of an imagined earlier run; the checks below expect the run to reset both.
  state.ErrorFiles = 7;
  state.PathsStripped = true;
  RunComparison(state);

  EXPECT_EQ(ui.Phases,
            (std::vector<std::string>{"Idle", "Scanning NEW set of files   ", "Scanning OLD set of files   ",
                                      "Applying filter", "Operation complete"}));
  EXPECT_EQ(ui.Texts[MainText::LWildCard].first, "*.TXT");
  EXPECT_EQ(ui.Progress[ProgressText::Label2], "New directory :");
  EXPECT_EQ(ui.Progress[ProgressText::Label3], "Old directory :");
  EXPECT_EQ(ui.Progress[ProgressText::LNbFiles], "8");
  // The eight files hold 22 bytes together, less than one kilobyte.
  EXPECT_EQ(ui.Progress[ProgressText::LKbRead], "0");
  EXPECT_EQ(ui.ButtonKinds, (std::vector<ProgressButton>{ProgressButton::Abort, ProgressButton::Close}));
  ASSERT_FALSE(ui.Bars.empty());
  EXPECT_EQ(ui.Bars.front(), 0);
  EXPECT_EQ(ui.Bars.back(), 0);
  // Shown while reading, then hidden and shown again modally for the user to close.
  EXPECT_EQ(ui.ProgressShows,
            (std::vector<DialogShow>{DialogShow::Modeless, DialogShow::Hidden, DialogShow::Modal}));
  EXPECT_EQ(ui.StatusDialogs, 0);

  EXPECT_EQ(state.FilesRead, 8);
  EXPECT_EQ(state.ErrorFiles, 0);
  EXPECT_FALSE(state.PathsStripped);
  EXPECT_FALSE(ui.WarningVisible);
  // Three names exist on both sides and share a row, and two exist on one side: 8 files give 5
  // rows.
  EXPECT_EQ(state.Comparison->Count(), 5);
  EXPECT_EQ(StatusOf("same.txt"), Identical);
  // "beta" and "BETA" are both 4 bytes long, so neither Bigger nor Smaller is set.
  EXPECT_EQ(StatusOf("changed.txt"), CrcDiffers | Newer);
  EXPECT_EQ(StatusOf("only_new.txt"), Inserted);
  EXPECT_EQ(StatusOf("only_old.txt"), Deleted);
  EXPECT_EQ(StatusOf("sub/deep.txt"), Identical);

  // After a finished run both sides are marked Pending and the compare button is off, while the
  // reset command is on. An aborted run leaves the opposite for the marks and the button.
  EXPECT_TRUE(state.NewSet.Pending);
  EXPECT_TRUE(state.OldSet.Pending);
  EXPECT_FALSE(ui.Enabled[Command::DiffBut1]);
  EXPECT_TRUE(ui.Enabled[Command::ResetDiff]);
  EXPECT_FALSE(state.ResultSaved);
  EXPECT_TRUE(ui.GridShown);
  EXPECT_EQ(ui.GridRows, 5);
  EXPECT_TRUE(ui.Enabled[Command::EditMenu]);
  EXPECT_TRUE(ui.Enabled[Command::SaveDiffReport]);
}

TEST_F(ComparisonRunTest, ClosingDialogByItselfAndShowingStatus) {
  state.Options.CloseProgressDlg = true;
  state.Options.ShowStatusDlg = true;
  ChooseBoth();
  RunComparison(state);
  // There is no Modal entry: with CloseProgressDlg the dialog is not shown again for the user to
  // close, and the status dialog comes up once instead.
  EXPECT_EQ(ui.ProgressShows, (std::vector<DialogShow>{DialogShow::Modeless, DialogShow::Hidden}));
  EXPECT_EQ(ui.StatusDialogs, 1);
}

TEST_F(ComparisonRunTest, NoRowPassingTheFilterLeavesTheEditMenuOff) {
  // No file in either tree matches this mask. The run still reaches its last phase, but there is
  // no grid and nothing to edit.
  SetIncludeMask(state, "*.none");
  ChooseBoth();
  RunComparison(state);
  EXPECT_EQ(state.Comparison->Count(), 0);
  EXPECT_EQ(ui.Phases.back(), "Operation complete");
  EXPECT_FALSE(ui.GridShown);
  EXPECT_FALSE(ui.Enabled[Command::EditMenu]);
}

// The New rows are merged into name order when the first Old file is added, or at the end
// of the run when the Old side has none; whichever way, every row is found and in order.
TEST_F(ComparisonRunTest, NewRowsMeetEveryOldSide) {
  fs.AddDirectory("/old_empty");
  fs.AddFile("/old_other/else.txt", "e", kT0);
  fs.AddFile("/old_other/sub/elsewhere.txt", "w", kT0);
  fs.AddFile("/old_all/same.txt", "alpha", kT0);
  fs.AddFile("/old_all/changed.txt", "beta", kT0);
  fs.AddFile("/old_all/only_new.txt", "x", kT0);
  fs.AddFile("/old_all/sub/deep.txt", "d", kT0);
  struct Case {
    const char* Old;
    std::vector<std::pair<std::string, uint16_t>> Rows;  // in name order
  };
  const Case cases[] = {
      {"/old_empty",
       {{"changed.txt", Inserted},
        {"only_new.txt", Inserted},
        {"same.txt", Inserted},
        {"sub/deep.txt", Inserted}}},
      {"/old_other",
       {{"changed.txt", Inserted},
        {"else.txt", Deleted},
        {"only_new.txt", Inserted},
        {"same.txt", Inserted},
        {"sub/deep.txt", Inserted},
        {"sub/elsewhere.txt", Deleted}}},
      {"/old_all",
       {{"changed.txt", Newer},
        {"only_new.txt", Identical},
        {"same.txt", Identical},
        {"sub/deep.txt", Identical}}},
  };
  // The cases share one state, so the exact row count also shows that the rows of the previous run
  // are gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Old);
    ChooseDirectory(state, "/new", Side::New);
    ChooseDirectory(state, c.Old, Side::Old);
    RunComparison(state);
    const ComparisonList& list = *state.Comparison;
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.Rows.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.ItemAt(i)->Name, c.Rows[static_cast<size_t>(i)].first);
      EXPECT_EQ(list.ItemAt(i)->Status, c.Rows[static_cast<size_t>(i)].second) << list.ItemAt(i)->Name;
    }
  }
}

TEST_F(ComparisonRunTest, MissingOldSourceStopsBeforeAnythingIsRead) {
  ChooseDirectory(state, "/new", Side::New);
  ChooseDirectory(state, "/gone", Side::Old);
  // Both sources are verified up front, so the missing Old directory ends the program with no file
  // read and no progress dialog shown. The carriage return separates the lines of the message.
  EXPECT_EQ(FatalText([&] { RunComparison(state); }), "Error for OLD directory (does not exist ?) :\r/gone/");
  EXPECT_EQ(ui.Boxes.back().Type, BoxType::Error);
  EXPECT_EQ(state.FilesRead, 0);
  EXPECT_TRUE(ui.ProgressShows.empty());
}

TEST_F(ComparisonRunTest, WithPauseEachSideIsVerifiedAfterItsPrompt) {
  state.Options.Pause = true;
  ChooseDirectory(state, "/new", Side::New);
  ChooseDirectory(state, "/gone", Side::Old);
  EXPECT_EQ(FatalText([&] { RunComparison(state); }), "Error for OLD directory (does not exist ?) :\r/gone/");
  // Two prompts and then the error. With Pause the Old side is checked after its own prompt, when
  // the four New files have already been read.
  ASSERT_EQ(ui.Boxes.size(), 3u);
  EXPECT_EQ(ui.Boxes[0].Text, "Press a key before reading /new/");
  EXPECT_EQ(ui.Boxes[1].Text, "Press a key before reading /gone/");
  EXPECT_EQ(state.FilesRead, 4);  // the New set was read first
}

TEST_F(ComparisonRunTest, AbortWhileTheOldSetIsRead) {
  ChooseBoth();
  // Each clock reading moves on by 300 ms, so the pump is due during the short scan and OnPump
  // gets its chance to press the button.
  clock.Step = 300;
  ui.BoxAnswers = {Answer::Ok};
  int presses = 0;
  ui.OnPump = [&] {
    // The press waits for the Old scan, so that New rows already exist and the abort has something
    // to discard. The presses counter keeps later pumps from clicking again.
    if (ui.Progress[ProgressText::StatusLabel] == "Scanning OLD set of files   " && presses == 0) {
      presses = 2;
      AbortButtonClick(state);
      AbortButtonClick(state);  // a second press before the readers stop asks nothing
    }
  };
  state.ErrorFiles = 0;
  fs.FailOpen("/new/same.txt", 1);
  state.Options.SkipAllFiles = true;
  RunComparison(state);

  EXPECT_EQ(presses, 2);
  ASSERT_EQ(ui.Boxes.size(), 1u);
  EXPECT_EQ(ui.Boxes[0].Type, BoxType::Confirmation);
  EXPECT_EQ(ui.Boxes[0].ButtonSet, Buttons::OkCancel);
  EXPECT_EQ(ui.Boxes[0].Text, " Interrupted : Click Ok to abort the scanning process");
  EXPECT_TRUE(state.AbortRequested);
  EXPECT_EQ(ui.Phases.back(), "Scanning OLD set of files   ");
  EXPECT_EQ(ui.ProgressShows.back(), DialogShow::Hidden);
  EXPECT_EQ(ui.ButtonKinds.back(), ProgressButton::Close);
  // An abort drops the rows, the display index and the counters of files and memory, but
  // ErrorFiles keeps the one failed open of the New side.
  EXPECT_EQ(state.Comparison->Count(), 0);
  EXPECT_EQ(state.DisplayIndex->Count(), 0);
  EXPECT_EQ(state.FilesRead, 0);
  EXPECT_EQ(state.MemoryUsed, 0);
  EXPECT_EQ(state.ErrorFiles, 1);  // the run's value stays
  EXPECT_FALSE(ui.GridShown);
  // Neither side is Pending and the compare button is on again, so the comparison can be started
  // anew.
  EXPECT_FALSE(state.NewSet.Pending);
  EXPECT_FALSE(state.OldSet.Pending);
  EXPECT_TRUE(ui.Enabled[Command::DiffBut1]);
  EXPECT_TRUE(state.ResultSaved);  // nothing new to save
}

TEST_F(ComparisonRunTest, CancelledAbortLetsTheRunFinish) {
  ChooseBoth();
  clock.Step = 300;
  ui.BoxAnswers = {Answer::Cancel};
  bool asked = false;
  // The flag limits the click to the first pump. After Cancel the abort flag stays down, and a
  // second click would ask again and spoil the count of one box.
  ui.OnPump = [&] {
    if (!asked) {
      asked = true;
      AbortButtonClick(state);
    }
  };
  RunComparison(state);
  EXPECT_TRUE(asked);
  EXPECT_EQ(ui.Boxes.size(), 1u);
  EXPECT_FALSE(state.AbortRequested);
  EXPECT_EQ(ui.Phases.back(), "Operation complete");
  EXPECT_EQ(state.Comparison->Count(), 5);
}

TEST_F(ComparisonRunTest, ANewRunStartsWithTheAbortFlagDown) {
  ChooseBoth();
  state.AbortRequested = true;  // left from an earlier abort
  RunComparison(state);
  EXPECT_FALSE(state.AbortRequested);
  EXPECT_EQ(state.Comparison->Count(), 5);
}

TEST_F(ComparisonRunTest, AbortButtonAsksOnlyOnce) {
  state.AbortRequested = true;
  AbortButtonClick(state);
  // With the flag already up the click returns without asking. Once it is down, an Ok raises it
  // and hides the progress dialog.
  EXPECT_TRUE(ui.Boxes.empty());
  state.AbortRequested = false;
  ui.BoxAnswers = {Answer::Ok};
  AbortButtonClick(state);
  EXPECT_TRUE(state.AbortRequested);
  EXPECT_EQ(ui.ProgressShows, (std::vector<DialogShow>{DialogShow::Hidden}));
}

TEST_F(ComparisonRunTest, ListModeReadsTheNewSetOnly) {
  ChooseDirectory(state, "/new", Side::New);
  state.ListMode = true;
  RunComparison(state);
  EXPECT_EQ(ui.Phases, (std::vector<std::string>{"Idle", "Scanning NEW set of files   ", "Applying filter",
                                                 "Operation complete"}));
  EXPECT_EQ(ui.Progress[ProgressText::Label3], "<Nothing>");
  EXPECT_EQ(ui.Progress[ProgressText::OldLabel], "<Empty>");
  EXPECT_EQ(state.FilesRead, 4);
  EXPECT_EQ(state.Comparison->Count(), 4);
  EXPECT_TRUE(ui.Boxes.empty());  // the Old side, "<Empty>", is not verified
}

TEST_F(ComparisonRunTest, OldSideFromAList) {
  const LocalDateTime t = clock.ToLocal(kT0);
  // The list holds DOS times, so the file time is converted to local time and packed the same way;
  // kT0 is even and loses nothing in the 2-second steps.
  const int32_t when = PackDosDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  const std::string list =
      std::string("[Plexo LIST]\r\n\r\n.Version 1.1\r\n.Source (DIRECTORY) : /old/\r\n") +
      "Size       Date     Time     CR16 CRC32    Filename\r\n" +
      "---------- -------- -------- ---- -------- ------------\r\n" + ListLine("alpha", when, "same.txt") +
      ListLine("BETA", when, "changed.txt") + ListLine("y", when, "only_old.txt") +
      ListLine("d", when, "sub/deep.txt") +
      "---------- -------- -------- ---- -------- ------------\r\n4 files listed.\r\n";
  fs.AddFile("/lists/old.lst", list);
  ChooseDirectory(state, "/new", Side::New);
  ChooseArchiveOrList(state, "/lists/old.lst", Side::Old);
  // The text in brackets comes from the .Source line of the list, so the list is already looked
  // into when it is chosen, before the run.
  EXPECT_EQ(state.OldSet.Suffix, "  [/old/]");
  RunComparison(state);
  EXPECT_TRUE(ui.Boxes.empty());
  EXPECT_EQ(ui.Progress[ProgressText::Label3], "Old list :");
  EXPECT_EQ(ui.Progress[ProgressText::OldLabel], "/lists/old.lst");
  EXPECT_EQ(state.FilesRead, 8);
  EXPECT_EQ(StatusOf("same.txt"), Identical);
  EXPECT_EQ(StatusOf("changed.txt"), CrcDiffers | Newer);
  EXPECT_EQ(StatusOf("only_new.txt"), Inserted);
  EXPECT_EQ(StatusOf("only_old.txt"), Deleted);
  EXPECT_EQ(StatusOf("sub/deep.txt"), Identical);
  EXPECT_TRUE(ui.Enabled[Command::SaveOldList]);
}

TEST_F(ComparisonRunTest, OldSideFromAZipArchive) {
  const LocalDateTime t = clock.ToLocal(kT0);
  const int32_t when = PackDosDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  fs.AddFile("/zips/Old.Zip",
             BuildZip({{"same.txt", "alpha"}, {"only_old.txt", "y"}, {"sub/deep.txt", "dd"}}, when));
  ChooseDirectory(state, "/new", Side::New);
  ChooseArchiveOrList(state, "/zips/Old.Zip", Side::Old);
  ASSERT_EQ(state.OldSet.Kind, KindZip);
  RunComparison(state);
  EXPECT_TRUE(ui.Boxes.empty());
  EXPECT_EQ(ui.Progress[ProgressText::Label3], "Old archive :");
  EXPECT_EQ(state.FilesRead, 7);
  EXPECT_EQ(StatusOf("same.txt"), Identical);
  EXPECT_EQ(StatusOf("only_old.txt"), Deleted);
  EXPECT_EQ(StatusOf("sub/deep.txt"), CrcDiffers | Smaller);
  EXPECT_EQ(StatusOf("changed.txt"), Inserted);
}

TEST_F(ComparisonRunTest, UnreadableContentsAreNeitherSameNorDifferent) {
  // same.txt cannot be opened on the New side: its row pairs with the Old file and says
  // neither Identical nor CRC differs, even where the filter would call it Identical.
  ChooseBoth();
  fs.FailOpen("/new/same.txt", 100);
  fs.FailOpen("/old/changed.txt", 100);
  state.Options.SkipAllFiles = true;
  RunComparison(state);
  const FileEntry* same = test::FindRow(state, "same.txt");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->NewFlags, Unreadable);
  EXPECT_EQ(same->OldFlags, 0);
  // Size and time are equal and the contents are unknown, so no bit at all is set.
  EXPECT_EQ(same->Status, 0);
  const FileEntry* changed = test::FindRow(state, "changed.txt");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->OldFlags, Unreadable);
  EXPECT_EQ(changed->Status, Newer);      // dates and sizes are still compared
  EXPECT_EQ(state.MatchingCounts[0], 1);  // sub/deep.txt only
  EXPECT_EQ(state.ErrorFiles, 2);
  // The paths follow the order of the rows by name, not the sides: changed.txt comes before
  // same.txt although it failed on the Old side.
  EXPECT_EQ(UnreadableFilesNote(state), "2 files could not be read\r  /old/changed.txt\r  /new/same.txt");
}

TEST_F(ComparisonRunTest, UnreadableNoteNamesTheFirstPathsAndTheDirectories) {
  // Seven failures exceed the five paths the note names, so the last line of the list becomes
  // "...". The directory that cannot be listed is counted and named separately.
  for (int i = 0; i < 7; ++i) {
    const std::string path = "/new/bad" + std::to_string(i) + ".txt";
    fs.AddFile(path, "z", kT0);
    fs.FailOpen(path, 100);
  }
  fs.FailList("/old/sub");
  ChooseBoth();
  state.Options.SkipAllFiles = true;
  RunComparison(state);
  EXPECT_EQ(UnreadableFilesNote(state),
            "7 files could not be read\r  /new/bad0.txt\r  /new/bad1.txt\r  /new/bad2.txt\r  /new/bad3.txt\r"
            "  /new/bad4.txt\r  ...\r1 directory could not be listed\r  /old/sub");
}

TEST_F(ComparisonRunTest, UnreadableNoteNamesTheFirstDirectoriesInWalkOrder) {
  for (int i = 0; i < 6; ++i) {
    const std::string dir = "/old/d" + std::to_string(i);
    fs.AddFile(dir + "/f.txt", "z", kT0);
    fs.FailList(dir);
  }
  ChooseBoth();
  RunComparison(state);
  // A directory that cannot be listed counts as an error just as a file does.
  EXPECT_EQ(state.ErrorFiles, 6);
  EXPECT_EQ(
      UnreadableFilesNote(state),
      "6 directories could not be listed\r  /old/d0\r  /old/d1\r  /old/d2\r  /old/d3\r  /old/d4\r  ...");
  // A run after it (each listing failed once) starts with none.
  ChooseBoth();
  RunComparison(state);
  EXPECT_EQ(UnreadableFilesNote(state), "");
}

// A tree on FAT keeps times in 2-second steps: a copy there of a file of an odd second is
// the same time as the original, not newer or older; on any other file system it is not.
TEST_F(ComparisonRunTest, ATreeOnFatComparesItsTimesInTwoSecondSteps) {
  // The two copies differ in their mount: /stick/copy lies on vfat, while /disk/copy has no mount
  // of its own and falls under the ext4 root.
  fs.AddMount("/", "ext4", "/dev/sda1");
  fs.AddMount("/stick", "vfat", "/dev/sdb1");
  for (const char* old : {"/stick/copy", "/disk/copy"}) {
    SCOPED_TRACE(old);
    fs.AddFile("/src/odd.txt", "one", kT0 + 1);
    fs.AddFile(std::string(old) + "/odd.txt", "one", kT0);  // rounded down, as Linux writes FAT
    fs.AddFile("/src/far.txt", "two", kT0);
    fs.AddFile(std::string(old) + "/far.txt", "two", kT0 - 4);  // older by more than a step
    ChooseDirectory(state, "/src", Side::New);
    ChooseDirectory(state, old, Side::Old);
    RunComparison(state);
    const bool fat = std::string(old).rfind("/stick", 0) == 0;
    // The New time is one second later. On FAT that lies within the slack between an exact and a
    // coarse time; on ext4 it counts as Newer. The 4 seconds of far.txt exceed the slack on both.
    EXPECT_EQ(StatusOf("odd.txt") & (Newer | Older), fat ? 0 : Newer);
    EXPECT_EQ(StatusOf("far.txt") & (Newer | Older), Newer);
  }
}

TEST_F(ComparisonRunTest, NothingUnreadableNothingNoted) {
  ChooseBoth();
  RunComparison(state);
  EXPECT_EQ(UnreadableFilesNote(state), "");
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "");  // Recurse is on
}

TEST_F(ComparisonRunTest, SubdirectoriesLeftOutWithoutRecurse) {
  state.Options.Recurse = false;
  ChooseBoth();
  // No run has taken place here: the note comes from looking at the chosen directories themselves,
  // so directories added later in this test are counted at the next call.
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "1 subdirectory not compared; use -R");
  fs.AddFile("/new/more/x.txt", "x", kT0);
  fs.AddFile("/new/.hidden/x.txt", "x", kT0);
  // sub on both sides counts once; a hidden directory only with HiddenDirs.
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "2 subdirectories not compared; use -R");
  state.Options.HiddenDirs = true;
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "3 subdirectories not compared; use -R");
  state.ListMode = true;  // the Old side takes no part
  state.Options.HiddenDirs = false;
  fs.AddFile("/old/old_only/x.txt", "x", kT0);
  // The New side has sub and more; .hidden is left out again, and old_only does not count in list
  // mode.
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "2 subdirectories not compared; use -R");
  // An archive side has no top-level directory to look at.
  state.ListMode = false;
  state.OldSet.Kind = KindZip;
  state.NewSet.Kind = KindZip;
  EXPECT_EQ(SkippedSubdirectoriesNote(state), "");
}

TEST_F(ComparisonRunTest, StatusFiguresAfterARun) {
  ChooseBoth();
  fs.AddFile("/new/broken.txt", "zz", kT0);
  fs.FailOpen("/new/broken.txt", 1);
  state.Options.SkipAllFiles = true;
  RunComparison(state);
  const StatusFigures f = CollectStatusFigures(state);
  // same.txt and sub/deep.txt are identical. The Inserted rows are only_new.txt and broken.txt;
  // the latter also makes 9 files read and 6 rows.
  EXPECT_EQ(f.Identical, 2);
  EXPECT_EQ(f.Differs, 1);
  EXPECT_EQ(f.Inserted, 2);  // the file that failed keeps its row
  EXPECT_EQ(f.Deleted, 1);
  EXPECT_EQ(f.Newer, 1);
  EXPECT_EQ(f.Older, 0);
  EXPECT_EQ(f.Bigger, 0);
  EXPECT_EQ(f.Smaller, 0);
  EXPECT_EQ(f.FilesCompared, 9);
  EXPECT_EQ(f.FilesWithError, 1);
  EXPECT_EQ(f.FilesMatching, 6);
  EXPECT_EQ(f.MemoryUsedKb, state.MemoryUsed / 1024);
  EXPECT_GT(f.MemoryLeftKb, 0);
  EXPECT_EQ(f.SaveStatus, "Not saved");
  EXPECT_EQ(f.SaveStatusColour, TextColour::Red);
  EXPECT_FALSE(f.SubdirectoryWarning);
}

TEST_F(ComparisonRunTest, StatusFiguresRightAfterStartUp) {
  const StatusFigures f = CollectStatusFigures(state);
  EXPECT_EQ(f.Identical + f.Differs + f.Inserted + f.Deleted + f.Newer + f.Older + f.Bigger + f.Smaller, 0);
  EXPECT_EQ(f.FilesCompared, 0);
  EXPECT_EQ(f.FilesMatching, 0);
  EXPECT_EQ(f.FilesWithError, 0);
  EXPECT_EQ(f.MemoryUsedKb, 0);
  EXPECT_EQ(f.SaveStatus, "Saved");
  EXPECT_EQ(f.SaveStatusColour, TextColour::Green);

  state.Options.Recurse = false;
  state.PathsStripped = true;
  // The warning needs stripped paths with Recurse off; turning Recurse on clears it although
  // PathsStripped is still set.
  EXPECT_TRUE(CollectStatusFigures(state).SubdirectoryWarning);
  state.Options.Recurse = true;
  EXPECT_FALSE(CollectStatusFigures(state).SubdirectoryWarning);
}

TEST_F(ComparisonRunTest, StatusFiguresMapEveryCounter) {
  // Every counter has a value of its own, so a figure taken from the wrong place shows up.
  // TotalCounts differs throughout, because the figures must come from the matching rows:
  // Identical has to be 11, not 91.
  state.MatchingCounts = {11, 12, 13, 14, 15, 16, 17, 18};  // DiffStatus order
  state.TotalCounts = {91, 92, 93, 94, 95, 96, 97, 98};
  state.FilesRead = 21;
  state.Comparison->MatchingCount = 22;
  state.ErrorFiles = 23;
  // 6143 bytes, one short of 6 KB, so rounding up or to the nearest would give 6 instead of 5.
  state.MemoryUsed = 5 * 1024 + 1023;
  const StatusFigures f = CollectStatusFigures(state);
  EXPECT_EQ(f.Identical, 11);
  EXPECT_EQ(f.Differs, 12);
  EXPECT_EQ(f.Inserted, 13);
  EXPECT_EQ(f.Deleted, 14);
  EXPECT_EQ(f.Newer, 15);
  EXPECT_EQ(f.Older, 16);
  EXPECT_EQ(f.Bigger, 17);
  EXPECT_EQ(f.Smaller, 18);
  EXPECT_EQ(f.FilesCompared, 21);
  EXPECT_EQ(f.FilesMatching, 22);
  EXPECT_EQ(f.FilesWithError, 23);
  EXPECT_EQ(f.MemoryUsedKb, 5);  // integer division
}

// The same run over real trees in a temporary directory of the host.
TEST(HostComparisonRunTest, TwoSmallTrees) {
  namespace fsys = std::filesystem;
  // The process id keeps test processes that run at the same time apart; whatever is left under
  // that name is removed before the trees are written.
  const fsys::path root = fsys::temp_directory_path() / ("vantorel-run-" + std::to_string(::getpid()));
  fsys::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& data) {
    fsys::create_directories((root / rel).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the data is on file
    // before the times are set below.
    std::ofstream(root / rel, std::ios::binary) << data;
  };
  write("new/Same.txt", "alpha");
  write("new/changed.txt", "beta");
  write("new/sub/Only.txt", "x");
  write("old/Same.txt", "alpha");
  write("old/changed.txt", "BETA!");
  // Files written one after another could get different times, and Newer or Older would appear by
  // chance. Both pairs get one common time; sub/Only.txt has no partner and needs none.
  const auto when = fsys::last_write_time(root / "new/Same.txt");
  for (const char* rel : {"new/changed.txt", "old/Same.txt", "old/changed.txt"})
    fsys::last_write_time(root / rel, when);

  test::TestEnv env;
  AppState& state = *env.State;
  state.Options.Recurse = true;
  ChooseDirectory(state, (root / "new").string(), Side::New);
  // One path is given without a slash at its end and the other with one; the check after it shows
  // that the slash is added where it is lacking.
  ChooseDirectory(state, (root / "old").string() + "/", Side::Old);
  EXPECT_EQ(state.NewSet.Source, (root / "new").string() + "/");
  EXPECT_EQ(state.OldSet.Suffix.substr(0, 2), "  ");
  RunComparison(state);
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_EQ(env.Ui.Progress[ProgressText::StatusLabel], "Operation complete");
  ASSERT_EQ(state.Comparison->Count(), 3);
  EXPECT_EQ(test::FindRow(state, "Same.txt")->Status, Identical);
  // "beta" has 4 bytes and "BETA!" 5, so the size bit joins the CRC bit, while the common time
  // leaves out both date bits.
  EXPECT_EQ(test::FindRow(state, "changed.txt")->Status, CrcDiffers | Smaller);
  EXPECT_EQ(test::FindRow(state, "sub/Only.txt")->Status, Inserted);
  fsys::remove_all(root);
}

TEST_F(ComparisonRunTest, SideCaptionsByKind) {
  // The caption depends on the group of the kind, not on the kind itself: ZIP and ARC both read
  // "archive". Without a source the side is not named at all.
  EXPECT_EQ(SideKindCaption(KindNone, Side::New), "<Nothing>");
  EXPECT_EQ(SideKindCaption(KindZip, Side::New), "New archive :");
  EXPECT_EQ(SideKindCaption(KindArc, Side::Old), "Old archive :");
  EXPECT_EQ(SideKindCaption(KindDirectory, Side::Old), "Old directory :");
  EXPECT_EQ(SideKindCaption(KindList, Side::New), "New list :");
}

}  // namespace
}  // namespace vantorel

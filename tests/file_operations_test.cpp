/*
 * Runs copy, move and delete through RunFileOperations and checks the resulting files, the
 * questions asked, the message boxes and the final report. Most tests use a MemoryFileSystem that
 * can be told to fail an open, a read or a close, or to run out of space; two work on real
 * directories of the host. A test puts files on disk and matching rows in the state, lets
 * ApplyFilter prepare the displayed rows, then runs with FakeWindows in place of the dialogs.
 * Answers to prompts are queued in Ui.AskAnswers beforehand, in the order in which the rows will
 * meet their errors.
 */
#include "engine/file_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::AddRow;

// The two dialogs, scripted: the set-up dialog answers OK (after an optional edit of its
// controls) and the progress dialog records what it shows.
class FakeWindows : public FileOpWindows {
 public:
  bool Confirm = true;
  // Runs inside RunSetup on the caller's setup, so what it changes is what the engine goes on
  // with. Left empty, the proposed values stand.
  std::function<void(FileOpSetup&)> Edit;
  int Setups = 0;
  // Copied before Edit runs, so it holds what the engine proposed and not what the test typed.
  FileOpSetup Seen;
  // Filled by both ShowProgress and SetProgress, so it gets one entry more than FileNames for each
  // time the progress dialog is opened.
  std::vector<std::string> Statuses;
  std::vector<std::string> FileNames;
  std::string ProgressSource, ProgressTarget;
  std::string Report;
  int Reports = 0;

  bool RunSetup(FileOpSetup& setup) override {
    ++Setups;
    Seen = setup;
    if (Edit) Edit(setup);
    return Confirm;
  }
  void ShowProgress(const std::string& status, const std::string& source,
                    const std::string& target) override {
    Statuses.push_back(status);
    ProgressSource = source;
    ProgressTarget = target;
  }
  void SetProgress(const std::string& fileName, const std::string& status) override {
    FileNames.push_back(fileName);
    Statuses.push_back(status);
  }
  void ShowReport(const std::string& status) override {
    Report = status;
    ++Reports;
  }
};

// The pattern repeats after 251 bytes, so a lost or repeated block shifts the rest and the
// comparison sees it, unless the block length is a multiple of 251.
std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 251);
  return s;
}

// Temporary files are hidden names beside their target; no file of these tests is hidden.
bool HasTemporaryFiles(const MemoryFileSystem& mfs) {
  for (const std::string& p : mfs.AllPaths())
    if (p.find("/.") != std::string::npos || p.find(".vtmp") != std::string::npos) return true;
  return false;
}

// A comparison of two directory sets held in a memory file system: /new/ and /old/.
class FileOpsTest : public ::testing::Test {
 protected:
  // The file system goes in through env and mfs is a typed reference to the same object, so env
  // has to be declared before mfs. The cast holds because this constructor itself passes a
  // MemoryFileSystem.
  FileOpsTest() : env(std::make_unique<MemoryFileSystem>()), mfs(static_cast<MemoryFileSystem&>(*env.Fs)) {
    state().NewSet.Kind = KindDirectory;
    state().NewSet.Source = "/new/";
    state().OldSet.Kind = KindDirectory;
    state().OldSet.Source = "/old/";
    mfs.AddDirectory("/new");
    mfs.AddDirectory("/old");
  }
  AppState& state() { return *env.State; }
  // A file on the New side (on disk and as a row); old = contents on the Old side or none.
  void NewFile(const std::string& name, const std::string& contents, const char* old = nullptr,
               bool writable = true) {
    // The disk gets the time 1700000000 and the row gets 100, so a copy dated 1700000000 shows
    // that the time was taken from the source file and not from the row.
    mfs.AddFile("/new/" + name, contents, 1700000000, writable);
    AddRow(state(), Side::New, name, 1, 100, static_cast<int64_t>(contents.size()));
    if (old) {
      mfs.AddFile("/old/" + name, old, 1600000000);
      // The Old row has another checksum but is given the length of the new contents, so the size
      // in the row need not match the file on disk.
      AddRow(state(), Side::Old, name, 2, 100, static_cast<int64_t>(contents.size()));
    }
  }
  void Run(int32_t left = 1, int32_t right = 3) {
    ApplyFilter(state());
    Go(left, right);
  }
  // The run alone, on rows already filtered.
  void Go(int32_t left = 1, int32_t right = 3) {
    // Row numbers start at 1 and include both ends, so this selects every displayed row. The count
    // has to be read after ApplyFilter.
    RunFileOperations(state(), windows, setup, left, right, 1, state().DisplayIndex->Count());
  }
  std::vector<std::string> AskMessages() const {
    std::vector<std::string> m;
    for (const RecordedAsk& a : env.Ui.Asks) m.push_back(a.Message + a.File);
    return m;
  }
  // Holds plain messages and yes/no questions; the prompts that offer Retry or Skip are recorded
  // in Asks instead.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> m;
    for (const RecordedBox& b : env.Ui.Boxes) m.push_back(b.Text);
    return m;
  }

  test::TestEnv env;
  MemoryFileSystem& mfs;
  FakeWindows windows;
  FileOpSetup setup;
};

// Columns 1 to 3 belong to the New side and 5 to 7 to the Old side. Staying inside a group is not
// enough: 2..3 and 6..7 give None because they do not begin at the first column of the group.
TEST(FileOpModeTest, SelectedColumnsNameTheSide) {
  struct Case {
    int32_t left, right;
    FileOpMode mode;
  } cases[] = {{1, 1, FileOpMode::NewSide}, {1, 3, FileOpMode::NewSide}, {2, 3, FileOpMode::None},
               {1, 4, FileOpMode::None},    {5, 5, FileOpMode::OldSide}, {5, 7, FileOpMode::OldSide},
               {5, 8, FileOpMode::None},    {6, 7, FileOpMode::None},    {0, 3, FileOpMode::None}};
  for (const Case& c : cases) EXPECT_EQ(FileOpModeOf(c.left, c.right), c.mode) << c.left << ".." << c.right;
}

// The path is resolved as text: "../x/./y//" under /home/u becomes /home/u/../x/y and then
// /home/x/y/. A .. at the root stays at the root, a path with a leading slash ignores the second
// argument, and the result ends in one slash.
TEST(FileOpPathsTest, TargetExpansionAndSlashes) {
  EXPECT_EQ(ExpandTargetDirectory("/old/", "/cwd"), "/old/");
  EXPECT_EQ(ExpandTargetDirectory("/old", "/cwd"), "/old/");
  EXPECT_EQ(ExpandTargetDirectory("backup", "/home/u"), "/home/u/backup/");
  EXPECT_EQ(ExpandTargetDirectory("../x/./y//", "/home/u"), "/home/x/y/");
  EXPECT_EQ(ExpandTargetDirectory("/../..", "/cwd"), "/");
  EXPECT_EQ(ExpandTargetDirectory("Mixed Case", "/"), "/Mixed Case/");
  EXPECT_EQ(CollapseSlashes("/a//b///c/"), "/a/b/c/");
}

TEST_F(FileOpsTest, SelectionsThatCannotStart) {
  NewFile("a", "1");
  Run(2, 3);
  Run(1, 4);
  state().NewSet.Kind = KindZip;
  Run(1, 3);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "You must select either the NEW or the OLD column",
                            "You must select either the NEW or the OLD column",
                            "The NEW set is not a directory. Can't perform file operations on it.",
                        }));
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(env.Ui.Boxes[2].Type, BoxType::Error);
  EXPECT_EQ(windows.Setups, 0);
}

TEST_F(FileOpsTest, RowsWithoutAFileOnTheSideShowNoDialog) {
  mfs.AddFile("/old/gone", "x");
  AddRow(state(), Side::Old, "gone");
  Run(1, 3);  // the only row is Deleted: no New file
  EXPECT_EQ(windows.Setups, 0);
  EXPECT_TRUE(env.Ui.Boxes.empty());
}

TEST_F(FileOpsTest, SetUpDialogListsTheFirstSixAndDefaultsTheTarget) {
  for (int i = 1; i <= 7; ++i) NewFile("f" + std::to_string(i), "x");
  mfs.AddFile("/old/gone", "x");
  AddRow(state(), Side::Old, "gone");  // Deleted: passed over on the New side
  windows.Confirm = false;
  Run();
  // Eight rows are selected, but the Deleted one has no New file, so the count is 7. The list
  // stops after six names, and the sixth is followed by dots like the rest.
  EXPECT_EQ(windows.Seen.FileCount, 7);
  EXPECT_EQ(windows.Seen.FileList, "f1...f2...f3...f4...f5...f6...");
  EXPECT_EQ(windows.Seen.From, "/new/");
  EXPECT_EQ(windows.Seen.To, "/old/");
  EXPECT_TRUE(windows.Statuses.empty());  // cancelled: nothing ran
  EXPECT_EQ(mfs.Contents("/old/f1"), "");
}

TEST_F(FileOpsTest, CopyCreatesMissingDirectoriesAndKeepsTheDate) {
  const std::string big = Bytes(kReadBufferSize, 'a');  // exactly one block: two reads
  NewFile("top.txt", "top");
  NewFile("sub/deeper/big.bin", big);
  Run();
  EXPECT_EQ(mfs.Contents("/old/top.txt"), "top");
  EXPECT_EQ(mfs.Contents("/old/sub/deeper/big.bin"), big);
  EXPECT_EQ(mfs.ModifiedTime("/old/sub/deeper/big.bin"), 1700000000);
  // The first read fills the buffer exactly, so the end of the file shows only when a second read
  // brings no bytes.
  EXPECT_EQ(mfs.ReadCount("/new/sub/deeper/big.bin"), 2);
  EXPECT_EQ(windows.Statuses, (std::vector<std::string>{"Copying  (0)", "Copying  (1)", "Copying  (2)"}));
  EXPECT_EQ(windows.FileNames, (std::vector<std::string>{"top.txt", "sub/deeper/big.bin"}));
  EXPECT_EQ(windows.ProgressSource, "/new/");
  EXPECT_EQ(windows.ProgressTarget, "/old/");
  EXPECT_EQ(windows.Report, "2 files Copied.");
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_FALSE(HasTemporaryFiles(mfs));
}

TEST_F(FileOpsTest, OldSideCopiesIntoTheTypedTarget) {
  mfs.AddFile("/old/d/gone", "old only");
  AddRow(state(), Side::Old, "d/gone");
  NewFile("new only", "n");  // Inserted: no Old file, passed over
  windows.Edit = [](FileOpSetup& s) { s.To = "/elsewhere//restore"; };
  Run(5, 7);
  EXPECT_EQ(windows.Seen.From, "/old/");
  // Columns 5 to 7 swap the proposed roots: the files come from the Old set and the New root is
  // the default target.
  EXPECT_EQ(windows.Seen.To, "/new/");
  EXPECT_EQ(setup.To, "/elsewhere/restore/");  // the field keeps the expanded text
  EXPECT_EQ(mfs.Contents("/elsewhere/restore/d/gone"), "old only");
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(FileOpsTest, OldSideOfARowMatchedRegardlessOfCaseUsesTheOldSpelling) {
  // Has to be on before the rows are added, so that the two spellings meet in one row. The run
  // must then use the Old spelling to find the source, to name the copy and to report progress.
  state().Comparison->SetFoldNames(true);
  mfs.AddFile("/new/Docs/ReadMe.txt", "new text");
  mfs.AddFile("/old/docs/README.TXT", "old text");
  AddRow(state(), Side::New, "Docs/ReadMe.txt", 1);
  SettleComparison(state());
  AddRow(state(), Side::Old, "docs/README.TXT", 2);
  SettleComparison(state());
  windows.Edit = [](FileOpSetup& s) { s.To = "/restore"; };
  Run(5, 7);
  EXPECT_EQ(mfs.Contents("/restore/docs/README.TXT"), "old text");
  EXPECT_EQ(windows.FileNames, (std::vector<std::string>{"docs/README.TXT"}));
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(FileOpsTest, EmptyTargetDoesNotStart) {
  NewFile("a", "1");
  // An emptied field does not fall back to the proposed /old/; it is refused before the progress
  // dialog opens.
  windows.Edit = [](FileOpSetup& s) { s.To.clear(); };
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must specify a target directory"});
  EXPECT_TRUE(windows.Statuses.empty());
  EXPECT_EQ(windows.Reports, 0);
}

TEST_F(FileOpsTest, SkipAllOnExistingTargetsStillCopiesNewOnes) {
  NewFile("a", "new a", "old a");
  NewFile("b", "new b");
  NewFile("c", "new c", "old c");
  // Given at a, this answer also settles c, so there is one prompt. b has no target to overwrite
  // and is copied, which leaves a count of 1.
  env.Ui.AskAnswers = {FileErrorAnswer::SkipAll};
  Run();
  ASSERT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_EQ(env.Ui.Asks[0].Message, "Destination file already exists : overwrite ? ");
  EXPECT_EQ(env.Ui.Asks[0].File, "/old/a");
  // In this prompt the Retry answer means replace, which is why tests that want an overwrite to go
  // ahead queue Retry.
  EXPECT_EQ(env.Ui.Asks[0].RetryCaption, "Replace");
  EXPECT_TRUE(env.Ui.Asks[0].ShowReplaceAll);
  EXPECT_EQ(mfs.Contents("/old/a"), "old a");
  EXPECT_EQ(mfs.Contents("/old/b"), "new b");
  EXPECT_EQ(mfs.Contents("/old/c"), "old c");
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

// Closing the prompt is no answer: in the last case a is asked about twice, Closed and then Skip,
// and c once, which makes three asks. A plain Retry replaces one file only, so c gets its own
// question.
TEST(FileOpsReplaceTest, ReplaceAnswersAndThePromptOption) {
  struct Case {
    const char* label;
    bool prompt;
    std::deque<FileErrorAnswer> answers;
    size_t asks;
    const char* a;
    const char* c;
  } cases[] = {
      {"prompt off overwrites", false, {}, 0, "new a", "new c"},
      {"replace all", true, {FileErrorAnswer::ReplaceAll}, 1, "new a", "new c"},
      {"replace then skip", true, {FileErrorAnswer::Retry, FileErrorAnswer::Skip}, 2, "new a", "old c"},
      {"frame asks again",
       true,
       {FileErrorAnswer::Closed, FileErrorAnswer::Skip, FileErrorAnswer::Skip},
       3,
       "old a",
       "old c"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that files replaced and answers left by one case cannot reach
    // the next.
    test::TestEnv local(std::make_unique<MemoryFileSystem>());
    auto& m = static_cast<MemoryFileSystem&>(*local.Fs);
    AppState& s = *local.State;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/new/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = "/old/";
    for (const char* n : {"a", "c"}) {
      m.AddFile(std::string("/new/") + n, std::string("new ") + n);
      m.AddFile(std::string("/old/") + n, std::string("old ") + n);
      AddRow(s, Side::New, n, 1);
      AddRow(s, Side::Old, n, 2);
    }
    ApplyFilter(s);
    FakeWindows w;
    FileOpSetup su;
    su.PromptReplace = c.prompt;
    local.Ui.AskAnswers = c.answers;
    RunFileOperations(s, w, su, 1, 3, 1, 2);
    EXPECT_EQ(local.Ui.Asks.size(), c.asks) << c.label;
    EXPECT_EQ(m.Contents("/old/a"), c.a) << c.label;
    EXPECT_EQ(m.Contents("/old/c"), c.c) << c.label;
    EXPECT_TRUE(local.Ui.AskAnswers.empty()) << c.label;
  }
}

TEST_F(FileOpsTest, MoveOfAReadOnlySourceCopiesButKeepsIt) {
  NewFile("locked", "data", nullptr, /*writable=*/false);
  NewFile("free", "data2");
  setup.Action = FileAction::Move;
  Run();
  EXPECT_EQ(mfs.Contents("/old/locked"), "data");
  EXPECT_TRUE(mfs.Exists("/new/locked"));
  EXPECT_EQ(mfs.Contents("/old/free"), "data2");
  EXPECT_FALSE(mfs.Exists("/new/free"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot delete /new/locked"});
  // The locked file is not counted although its copy arrived: it still exists at the source.
  EXPECT_EQ(windows.Report, "1 files Moved.");

  // With "Skip files with error" the failed delete is passed over silently.
  env.Ui.Boxes.clear();
  // The first run moved free away, so it is put back. locked never left, and its delete fails
  // again here.
  mfs.AddFile("/new/free", "again");
  setup.SkipErrors = true;
  setup.PromptReplace = false;  // overwrite the targets of the first run
  RunFileOperations(state(), windows, setup, 1, 3, 1, 2);
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_EQ(mfs.Contents("/old/free"), "again");
  EXPECT_EQ(windows.Report, "1 files Moved.");
}

TEST_F(FileOpsTest, AbortInTheMiddleOfAFileLeavesTheOldTarget) {
  NewFile("a", "small");
  NewFile("b", Bytes(3 * kReadBufferSize, 'q'), "previous b");
  NewFile("c", "never");
  setup.PromptReplace = false;  // replace without asking
  // Filtered before the hook is set, and run with Go, so that pumps during filtering could not
  // shift the count of five.
  ApplyFilter(state());
  int pumps = 0;
  env.Ui.OnPump = [&] {
    // Pumps: a's start and its block, then b's start and first block; abort during
    // b's second block, as the confirmed Cancel button does.
    if (++pumps == 5) state().AbortRequested = true;
  };
  Go();
  EXPECT_EQ(mfs.Contents("/old/a"), "small");
  // The first block of b was already read, but new contents are gathered under a temporary name,
  // so the target keeps its old bytes until the copy is whole.
  EXPECT_EQ(mfs.Contents("/old/b"), "previous b");
  EXPECT_FALSE(mfs.Exists("/old/c"));
  EXPECT_FALSE(HasTemporaryFiles(mfs));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File operation aborted"});
  EXPECT_EQ(windows.Report, "1 files Copied. (ABORTED)");
}

TEST_F(FileOpsTest, AbortFromThePromptAndFromTheCancelButton) {
  NewFile("a", "x", "old");
  NewFile("b", "y");
  env.Ui.AskAnswers = {FileErrorAnswer::Abort};
  Run();
  EXPECT_EQ(mfs.Contents("/old/a"), "old");
  EXPECT_FALSE(mfs.Exists("/old/b"));
  EXPECT_EQ(windows.Report, "0 files Copied. (ABORTED)");

  env.Ui.BoxAnswers = {Answer::No, Answer::Yes};
  // Cleared so that the checks below show what ConfirmFileOperationAbort itself does to the flag:
  // No leaves it false and Yes sets it.
  state().AbortRequested = false;
  ConfirmFileOperationAbort(state());
  EXPECT_FALSE(state().AbortRequested);
  ConfirmFileOperationAbort(state());
  EXPECT_TRUE(state().AbortRequested);
  EXPECT_EQ(env.Ui.Boxes.back().Text, "Abort operation : are you sure ?");
  EXPECT_EQ(env.Ui.Boxes.back().ButtonSet, Buttons::YesNo);
}

TEST_F(FileOpsTest, WriteErrorKeepsTheOldTargetAndRemovesTheTemporary) {
  NewFile("a", Bytes(100000, 'w'), "old a");
  setup.PromptReplace = false;
  mfs.SetDiskSpace(70000);  // the second block does not fit
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  Run();
  // The prompt names the final target, not the temporary file that was being written.
  EXPECT_EQ(AskMessages(), std::vector<std::string>{"Error writing destination file : /old/a"});
  EXPECT_EQ(mfs.Contents("/old/a"), "old a");
  EXPECT_FALSE(HasTemporaryFiles(mfs));
  EXPECT_EQ(windows.Report, "0 files Copied.");
}

TEST_F(FileOpsTest, RetryAfterAWriteErrorCopiesTheWholeFileOnce) {
  const std::string data = Bytes(100000, 'r');
  NewFile("a", data, "old a");
  setup.PromptReplace = false;
  mfs.SetDiskSpace(70000);
  env.Ui.AskAnswers = {FileErrorAnswer::Retry};
  // The limit of 70000 is lifted only once the question is on record, so the first attempt must
  // fail and the retry can finish. Starting over without dropping the blocks already written would
  // leave contents longer than data.
  env.Ui.OnPump = [&] {
    if (!env.Ui.Asks.empty()) mfs.SetDiskSpace(-1);  // space freed while the prompt was up
  };
  Run();
  EXPECT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_EQ(mfs.Contents("/old/a"), data);
  EXPECT_FALSE(HasTemporaryFiles(mfs));
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(FileOpsTest, MoveWhoseCopyFailsKeepsTheSource) {
  NewFile("a", Bytes(1000, 'm'));
  NewFile("b", "tiny");
  setup.Action = FileAction::Move;
  mfs.SetDevice("/old", 2);  // another file system: the move copies
  mfs.SetDiskSpace(10);      // a does not fit
  mfs.FailClose("/old/b");   // and b's final flush fails
  env.Ui.AskAnswers = {FileErrorAnswer::Skip, FileErrorAnswer::Skip};
  // Lifting the limit after a's prompt keeps the two failures apart: a lacks space for its 1000
  // bytes, while b has room and fails only when it is closed.
  env.Ui.OnPump = [&] {
    if (!env.Ui.Asks.empty()) mfs.SetDiskSpace(-1);
  };
  Run();
  EXPECT_EQ(AskMessages(), (std::vector<std::string>{"Error writing destination file : /old/a",
                                                     "Error writing destination file : /old/b"}));
  // A move may delete its source only when the copy is complete, closing included; both sources
  // must therefore still be here.
  EXPECT_TRUE(mfs.Exists("/new/a"));
  EXPECT_TRUE(mfs.Exists("/new/b"));
  EXPECT_FALSE(mfs.Exists("/old/a"));
  EXPECT_FALSE(mfs.Exists("/old/b"));
  EXPECT_FALSE(HasTemporaryFiles(mfs));
  EXPECT_EQ(windows.Report, "0 files Moved.");
}

TEST_F(FileOpsTest, SourceErrorsAskRetrySkipAndSkipAll) {
  NewFile("a", "aaa");
  NewFile("b", "bbb");
  NewFile("c", "ccc");
  NewFile("d", "ddd");
  mfs.FailOpen("/new/a", 1);    // Retry succeeds
  mfs.FailReadAt("/new/b", 1);  // Retry reads again
  mfs.FailOpen("/new/c", 5);    // Skip all
  mfs.FailOpen("/new/d", 5);    // skipped without asking
  // Closed works like Retry here, since b ends up copied. SkipAll at c also covers d, whose open
  // fails as well.
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Closed, FileErrorAnswer::SkipAll};
  Run();
  EXPECT_EQ(AskMessages(), (std::vector<std::string>{"Error opening source file : /new/a",
                                                     "Error reading source file : /new/b",
                                                     "Error opening source file : /new/c"}));
  EXPECT_EQ(mfs.Contents("/old/a"), "aaa");
  EXPECT_EQ(mfs.Contents("/old/b"), "bbb");
  EXPECT_FALSE(mfs.Exists("/old/c"));
  EXPECT_FALSE(mfs.Exists("/old/d"));
  EXPECT_EQ(windows.Report, "2 files Copied.");
}

// A failed read that moved the file position (as a real device may) must not leave a
// gap or a repeat in the copy: the retried read starts where the copy stands.
TEST_F(FileOpsTest, RetriedReadAfterAMovedPositionCopiesExactly) {
  std::string big(3 * kReadBufferSize + 123, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  NewFile("big", big);
  // The offset lies five bytes into the second block. One block is already copied when the read
  // fails, so the retry must go back to offset kReadBufferSize wherever the failed read left the
  // position.
  mfs.FailReadAt("/new/big", static_cast<int64_t>(kReadBufferSize) + 5, 1, /*movesPosition=*/true);
  env.Ui.AskAnswers = {FileErrorAnswer::Retry};
  Run();
  EXPECT_EQ(AskMessages(), (std::vector<std::string>{"Error reading source file : /new/big"}));
  EXPECT_EQ(mfs.Contents("/old/big"), big);
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(FileOpsTest, ADirectoryThatCannotBeMadeEndsTheRun) {
  NewFile("a", "1");
  NewFile("sub/b", "2");
  NewFile("sub2/c", "3");
  // A plain file where the directory sub is needed. There is no Retry or Skip for this: one box
  // appears, and sub2/c is not attempted, while a stays copied.
  mfs.AddFile("/old/sub", "a file in the way");
  Run();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't create directory :\r/old/sub"});
  EXPECT_EQ(mfs.Contents("/old/a"), "1");
  EXPECT_FALSE(mfs.Exists("/old/sub2"));
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(FileOpsTest, DeleteAsksAboutProtectedFiles) {
  NewFile("a", "1");
  NewFile("ro1", "2", nullptr, false);
  NewFile("ro2", "3", nullptr, false);
  NewFile("z", "4");
  setup.Action = FileAction::DeletePermanently;
  // ro1 takes two answers because Retry fails again and asks again. SkipAll at ro2 covers failures
  // only, so z is still deleted and the count is 2.
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Skip, FileErrorAnswer::SkipAll};
  Run();
  EXPECT_EQ(AskMessages(),
            (std::vector<std::string>{"Cannot delete file : /new/ro1", "Cannot delete file : /new/ro1",
                                      "Cannot delete file : /new/ro2"}));
  EXPECT_FALSE(mfs.Exists("/new/a"));
  EXPECT_TRUE(mfs.Exists("/new/ro1"));
  EXPECT_TRUE(mfs.Exists("/new/ro2"));
  EXPECT_FALSE(mfs.Exists("/new/z"));
  EXPECT_EQ(windows.Statuses.front(), "Deleting  (0)");
  EXPECT_EQ(windows.Report, "2 files Deleted.");
  EXPECT_TRUE(mfs.Exists("/old"));  // the target plays no part
}

TEST_F(FileOpsTest, MovingAFileOntoItselfNeverDeletesIt) {
  NewFile("a", "only copy");
  setup.Action = FileAction::Move;
  // With this off, nothing asks before overwriting, so the refusal has to come from the check that
  // source and target are the same file.
  setup.PromptReplace = false;
  windows.Edit = [](FileOpSetup& s) { s.To = "/new"; };
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  Run();
  EXPECT_EQ(AskMessages(), std::vector<std::string>{"Source and destination are the same file : /new/a"});
  EXPECT_EQ(mfs.Contents("/new/a"), "only copy");
  EXPECT_EQ(windows.Report, "0 files Moved.");
}

// The same flow on the host file system: a real tree in a temporary directory.
TEST(FileOpsHostTest, CopyIntoARealTreeReplacesAtomicallyAndKeepsTheTime) {
  test::TestEnv env;
  // The process id keeps test processes running at once apart, and the remove_all below clears
  // what an earlier run with the same id left.
  const fs::path root = fs::temp_directory_path() / ("vantorel_fileops_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "new" / "sub");
  fs::create_directories(root / "old");
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  write(root / "new" / "sub" / "x.txt", "fresh");
  write(root / "new" / "keep.txt", "new keep");
  write(root / "old" / "keep.txt", "old keep");
  // Two days back, so that a copy that merely got the current time would fail the time check.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(root / "new" / "sub" / "x.txt", when);

  AppState& s = *env.State;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = (root / "new").string() + "/";
  s.OldSet.Kind = KindDirectory;
  s.OldSet.Source = (root / "old").string() + "/";
  AddRow(s, Side::New, "sub/x.txt");
  AddRow(s, Side::New, "keep.txt");
  AddRow(s, Side::Old, "keep.txt");
  ApplyFilter(s);
  FakeWindows w;
  FileOpSetup su;
  env.Ui.AskAnswers = {FileErrorAnswer::Retry};  // replace keep.txt
  RunFileOperations(s, w, su, 1, 3, 1, 2);

  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(read(root / "old" / "sub" / "x.txt"), "fresh");
  EXPECT_EQ(read(root / "old" / "keep.txt"), "new keep");
  // The difference is cut to whole seconds, so the copy may be off by less than one second either
  // way.
  EXPECT_EQ(
      std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(root / "old" / "sub" / "x.txt") -
                                                       fs::last_write_time(root / "new" / "sub" / "x.txt"))
          .count(),
      0);
  int entries = 0;
  for (auto it = fs::recursive_directory_iterator(root / "old"); it != fs::recursive_directory_iterator();
       ++it)
    ++entries;
  EXPECT_EQ(entries, 3);  // sub, sub/x.txt, keep.txt: no temporary left behind
  EXPECT_EQ(w.Report, "2 files Copied.");
  fs::remove_all(root);
}

TEST(FileOpsHostTest, MovingOntoItselfThroughALinkedDirectoryKeepsTheFile) {
  test::TestEnv env;
  const fs::path root = fs::temp_directory_path() / ("vantorel_fileops_link_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "set" / "sub");
  // alias and set lead to the same directory, so the source and target paths differ as text while
  // naming one file. Comparing the path texts alone would not catch this.
  fs::create_directory_symlink(root / "set", root / "alias");
  std::ofstream(root / "set" / "sub" / "only.txt", std::ios::binary) << "the only copy";

  AppState& s = *env.State;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = (root / "set").string() + "/";
  s.OldSet.Kind = KindDirectory;
  s.OldSet.Source = (root / "alias").string() + "/";
  AddRow(s, Side::New, "sub/only.txt");
  AddRow(s, Side::Old, "sub/only.txt");
  ApplyFilter(s);
  FakeWindows w;
  FileOpSetup su;
  su.Action = FileAction::Move;
  su.PromptReplace = false;
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  RunFileOperations(s, w, su, 1, 3, 1, 1);

  ASSERT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_EQ(env.Ui.Asks[0].Message, "Source and destination are the same file : ");
  std::ifstream in(root / "set" / "sub" / "only.txt", std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "the only copy");
  int entries = 0;
  for (auto it = fs::directory_iterator(root / "set" / "sub"); it != fs::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 1);  // no probe or temporary file left
  EXPECT_EQ(w.Report, "0 files Moved.");
  fs::remove_all(root);
}

// ---------------------------------------------------------------------------------------
// Links, second names, modes and devices (the memory model; the host tests prove the
// real calls)

TEST_F(FileOpsTest, MoveOnOneDeviceIsARenameThatKeepsEverything) {
  // Both roots are on one device. A rename carries mode and time along with the file, but the
  // missing directory /old/sub still has to be made first.
  NewFile("sub/a", "data");
  mfs.SetMode("/new/sub/a", 0750);
  setup.Action = FileAction::Move;
  Run();
  EXPECT_EQ(mfs.Contents("/old/sub/a"), "data");
  EXPECT_EQ(mfs.Mode("/old/sub/a"), 0750u);
  EXPECT_EQ(mfs.ModifiedTime("/old/sub/a"), 1700000000);
  EXPECT_FALSE(mfs.Exists("/new/sub/a"));
  EXPECT_EQ(mfs.ReadCount("/new/sub/a"), 0);  // renamed, not copied
  EXPECT_EQ(windows.Report, "1 files Moved.");
}

TEST_F(FileOpsTest, CopyAndMoveAcrossDevicesKeepModeAndTime) {
  for (FileAction action : {FileAction::Copy, FileAction::Move}) {
    SCOPED_TRACE(ReportWord(action));
    // The move takes the source away, so each action gets its own environment.
    test::TestEnv local(std::make_unique<MemoryFileSystem>());
    auto& m = static_cast<MemoryFileSystem&>(*local.Fs);
    AppState& s = *local.State;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/new/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = "/old/";
    m.AddFile("/new/secret", "s", 1600000000);
    // 06600 is setuid 04000, setgid 02000 and 0600; only the last part may reach the copy. Device
    // 2 below makes the move copy too, since a rename cannot cross devices.
    m.SetMode("/new/secret", 06600);
    m.AddDirectory("/old");
    m.SetDevice("/old", 2);
    AddRow(s, Side::New, "secret");
    ApplyFilter(s);
    FakeWindows w;
    FileOpSetup su;
    su.Action = action;
    RunFileOperations(s, w, su, 1, 3, 1, 1);
    EXPECT_EQ(m.Contents("/old/secret"), "s");
    EXPECT_EQ(m.Mode("/old/secret"), 0600u);  // without setuid and setgid
    EXPECT_EQ(m.ModifiedTime("/old/secret"), 1600000000);
    EXPECT_EQ(m.Exists("/new/secret"), action == FileAction::Copy);
  }
}

TEST_F(FileOpsTest, SecondNamesOfTheSourceAreRefusedAndLinksReplaced) {
  NewFile("hard", "one file");
  mfs.AddHardLink("/old/hard", "/new/hard");
  AddRow(state(), Side::Old, "hard", 1);
  NewFile("soft", "new soft");
  mfs.AddFile("/elsewhere/x", "not in the trees");
  // The target link points out of the trees and has no row. The move must replace the link itself;
  // writing through it would change /elsewhere/x.
  mfs.AddFileLink("/old/soft", "/elsewhere/x");
  setup.Action = FileAction::Move;
  setup.PromptReplace = false;
  // Trying again cannot change that both names stand for one file, so Retry brings the same
  // question and Skip is needed to get past it.
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Skip};
  Run();
  EXPECT_EQ(AskMessages(),
            (std::vector<std::string>{"Source and destination are the same file : /old/hard",
                                      "Source and destination are the same file : /old/hard"}));
  EXPECT_EQ(mfs.Contents("/new/hard"), "one file");
  EXPECT_EQ(mfs.Contents("/old/hard"), "one file");
  EXPECT_EQ(mfs.Contents("/elsewhere/x"), "not in the trees");
  EXPECT_FALSE(mfs.IsLink("/old/soft"));
  EXPECT_EQ(mfs.Contents("/old/soft"), "new soft");
  EXPECT_EQ(windows.Report, "1 files Moved.");
}

TEST_F(FileOpsTest, ALinkOnTheWayIsAnErrorForThatFileAndTheRestGoOn) {
  // The link may be on the source or on the target side, and the path shown is the one that passes
  // through it. Delete touches the source side alone, so only /new/sub is tried for it.
  struct Case {
    const char* What;
    FileAction Action;
    const char* Link;  // the directory that is a link
    const char* Shown;
  } cases[] = {
      {"copy from", FileAction::Copy, "/new/sub", "/new/sub/a"},
      {"copy into", FileAction::Copy, "/old/sub", "/old/sub/a"},
      {"move into", FileAction::Move, "/old/sub", "/old/sub/a"},
      {"delete", FileAction::DeletePermanently, "/new/sub", "/new/sub/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test::TestEnv local(std::make_unique<MemoryFileSystem>());
    auto& m = static_cast<MemoryFileSystem&>(*local.Fs);
    AppState& s = *local.State;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/new/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = "/old/";
    m.AddFile("/new/sub/a", "a");
    m.AddFile("/new/z", "z");
    m.AddDirectory("/old");
    m.AddDirectoryLink(c.Link);
    AddRow(s, Side::New, "z");
    AddRow(s, Side::New, "sub/a");
    ApplyFilter(s);
    FakeWindows w;
    FileOpSetup su;
    su.Action = c.Action;
    local.Ui.AskAnswers = {FileErrorAnswer::Skip};
    RunFileOperations(s, w, su, 1, 3, 1, 2);
    ASSERT_EQ(local.Ui.Asks.size(), 1u);
    EXPECT_EQ(local.Ui.Asks[0].Message + local.Ui.Asks[0].File,
              std::string("A directory on the path is a symbolic link : ") + c.Shown);
    // No box: the link stops one file with a prompt, not the whole run as a directory that cannot
    // be made does. The one file reported is z.
    EXPECT_TRUE(local.Ui.Boxes.empty());
    EXPECT_EQ(w.Report, std::string("1 files ") + ReportWord(c.Action) + ".");
  }
}

TEST_F(FileOpsTest, DeleteOfALinkRemovesTheLinkOnly) {
  // The link's target is protected, and no prompt answer is queued: deleting the link must neither
  // ask about that protection nor touch the target.
  mfs.AddFile("/elsewhere/x", "kept", 0, /*ownerWritable=*/false);
  mfs.AddFileLink("/new/l", "/elsewhere/x");
  AddRow(state(), Side::New, "l", 1);
  setup.Action = FileAction::DeletePermanently;
  Run();
  EXPECT_FALSE(mfs.Exists("/new/l"));
  EXPECT_EQ(mfs.Contents("/elsewhere/x"), "kept");
  EXPECT_EQ(windows.Report, "1 files Deleted.");
}

}  // namespace
}  // namespace vantorel

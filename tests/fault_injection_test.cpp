// Faults of the file system injected while a set is read and while an output is written:
// a file that fails to open, fails in the middle of its reading, vanishes between the
// listing and the read, grows or shrinks while it is read, or cannot be closed; a
// directory that cannot be listed; a disk that fills while a list, a batch file, a Diff
// report or the settings file is written. Each shows the prompt or message the program
// gives, and no output is ever left half-written in place of a good one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/file_operations.h"
#include "engine/filter.h"
#include "model/comparison_list.h"
#include "platform/profile_file.h"
#include "reports/diff_report.h"
#include "reports/settings_file.h"
#include "sources/crc.h"
#include "sources/directory_scanner.h"
#include "sources/list_file.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

constexpr size_t kBlock = 57344;

uint32_t CrcOf(const std::string& bytes) { return ~Crc32Update(0xFFFFFFFF, bytes.data(), bytes.size()); }

std::string Bytes(size_t count, char seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 9));
  return bytes;
}

// A file whose contents change between reads, as a file being written by another
// program does: Change is called after every Read with the contents and the number of
// reads so far.
class ChangingFile : public InputFile {
 public:
  ChangingFile(std::string contents, std::function<void(std::string&, int)> change, int& reads)
      : contents_(std::move(contents)), change_(std::move(change)), reads_(reads) {}
  int64_t Read(void* buffer, size_t count) override {
    const size_t available = position_ < contents_.size() ? contents_.size() - position_ : 0;
    const size_t n = std::min(count, available);
    std::memcpy(buffer, contents_.data() + position_, n);
    position_ += n;
    change_(contents_, ++reads_);
    return static_cast<int64_t>(n);
  }
  bool Seek(int64_t position) override {
    position_ = static_cast<size_t>(position);
    return true;
  }
  int64_t Size() override { return static_cast<int64_t>(contents_.size()); }
  bool Close() override { return true; }
  std::string LastError() const override { return {}; }

 private:
  std::string contents_;
  size_t position_ = 0;
  std::function<void(std::string&, int)> change_;
  int& reads_;
};

// The in-memory file system with two more faults: files that vanish right after their
// directory was listed, and files whose contents change while they are read.
class ShiftingFileSystem : public MemoryFileSystem {
 public:
  std::map<std::string, std::vector<std::string>> VanishAfterListing;  // directory -> files
  std::map<std::string, std::function<void(std::string&, int)>> ChangeWhileRead;
  int Reads = 0;

  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override {
    const bool listed = MemoryFileSystem::ListDirectory(path, entries);
    auto it = VanishAfterListing.find(path);
    if (it != VanishAfterListing.end())
      for (const std::string& file : it->second) Remove(file);
    return listed;
  }
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    auto it = ChangeWhileRead.find(path);
    if (it == ChangeWhileRead.end()) return MemoryFileSystem::OpenRead(path);
    if (!Exists(path)) return MemoryFileSystem::OpenRead(path);
    return std::make_unique<ChangingFile>(Contents(path), it->second, Reads);
  }
};

struct FaultEnv {
  FaultEnv() {
    auto memory = std::make_unique<ShiftingFileSystem>();
    fs = memory.get();
    env = std::make_unique<test::TestEnv>(std::move(memory));
    State().Options.Recurse = true;
    State().NewSet.Kind = KindDirectory;
    State().NewSet.Source = "/set/";
    fs->AddDirectory("/set");
    fs->AddDirectory("/out");
  }
  AppState& State() { return *env->State; }
  ScriptedUi& Ui() { return env->Ui; }

  void Scan() {
    test::ScanIntoComparison(State(), "/set/", Side::New);
    SettleComparison(State());
  }
  const FileEntry* Row(const std::string& name) { return test::FindRow(State(), name); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < State().Comparison->Count(); ++i)
      names.emplace_back(State().Comparison->ItemAt(i)->Name);
    return names;
  }
  // Paths of temporary files left beside the outputs.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> left;
    for (const std::string& p : fs->AllPaths())
      if (p.find(".vtmp") != std::string::npos) left.push_back(p);
    return left;
  }

  ShiftingFileSystem* fs = nullptr;
  std::unique_ptr<test::TestEnv> env;
};

// ---------------------------------------------------------------------------------------
// Reading a directory set

TEST(ReadFaults, FileThatFailsToOpenIsAskedAboutAndTheAnswerDecides) {
  struct Case {
    const char* What;
    std::vector<FileErrorAnswer> Answers;
    int Failures;
    bool Taken;
    bool SkipAllAfter;
  };
  const Case cases[] = {
      {"skip", {FileErrorAnswer::Skip}, 1, false, false},
      {"retry twice, then it opens", {FileErrorAnswer::Retry, FileErrorAnswer::Retry}, 2, true, false},
      {"closing the prompt retries", {FileErrorAnswer::Closed}, 1, true, false},
      {"skip all", {FileErrorAnswer::SkipAll}, 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultEnv m;
    m.fs->AddFile("/set/locked.txt", "secret", 1700000000);
    m.fs->AddFile("/set/next.txt", "next", 1700000000);  // walked after locked.txt (name order)
    m.fs->FailOpen("/set/locked.txt", c.Failures);
    if (c.SkipAllAfter) m.fs->FailOpen("/set/next.txt", 1);
    m.Ui().AskAnswers.assign(c.Answers.begin(), c.Answers.end());
    m.Scan();
    ASSERT_GE(m.Ui().Asks.size(), 1u);
    EXPECT_EQ(m.Ui().Asks[0].Message, "Error opening : locked.txt");
    EXPECT_EQ(m.Ui().Asks[0].File, "/set/locked.txt");
    EXPECT_EQ(m.Ui().Asks.size(), c.Answers.size());  // a skipped-all failure asks nothing
    // A skipped file keeps its row, marked unreadable.
    ASSERT_NE(m.Row("locked.txt"), nullptr);
    EXPECT_EQ(m.Row("locked.txt")->NewFlags, c.Taken ? 0 : Unreadable);
    if (c.Taken) {
      EXPECT_EQ(m.Row("locked.txt")->NewCrc, CrcOf("secret"));
    }
    ASSERT_NE(m.Row("next.txt"), nullptr);
    EXPECT_EQ(m.Row("next.txt")->NewFlags, c.SkipAllAfter ? Unreadable : 0);
    EXPECT_EQ(m.State().Options.SkipAllFiles, c.SkipAllAfter);
    EXPECT_EQ(m.State().ErrorFiles, (c.Taken ? 0 : 1) + (c.SkipAllAfter ? 1 : 0));
  }
}

TEST(ReadFaults, AbortAtTheOpenPromptStopsTheScan) {
  FaultEnv m;
  m.fs->AddFile("/set/a.txt", "a");
  m.fs->AddFile("/set/b.txt", "b");
  m.fs->FailOpen("/set/a.txt");
  m.Ui().AskAnswers = {FileErrorAnswer::Abort};
  m.Scan();
  EXPECT_TRUE(m.State().AbortRequested);
  EXPECT_EQ(m.Ui().Asks.size(), 1u);
  EXPECT_EQ(m.Row("a.txt"), nullptr);
  EXPECT_EQ(m.Row("b.txt"), nullptr);
  EXPECT_EQ(m.fs->OpenCount("/set/b.txt"), 0);
}

TEST(ReadFaults, FailedReadInTheMiddleIsAskedAboutAndARetryGivesTheTrueChecksum) {
  const std::string contents = Bytes(3 * kBlock + 100, 'a');
  for (const bool movesPosition : {false, true}) {
    SCOPED_TRACE(movesPosition ? "the failed read moves the position" : "the failed read keeps the position");
    FaultEnv m;
    m.fs->AddFile("/set/big.bin", contents);
    m.fs->FailReadAt("/set/big.bin", 2 * kBlock + 10, 1, movesPosition);
    m.Ui().AskAnswers = {FileErrorAnswer::Retry};
    m.Scan();
    ASSERT_EQ(m.Ui().Asks.size(), 1u);
    EXPECT_EQ(m.Ui().Asks[0].Message, "Error reading : big.bin");
    ASSERT_NE(m.Row("big.bin"), nullptr);
    EXPECT_EQ(m.Row("big.bin")->NewCrc, CrcOf(contents));
    EXPECT_EQ(m.Row("big.bin")->NewSize, static_cast<int64_t>(contents.size()));
  }
  FaultEnv skip;
  skip.fs->AddFile("/set/big.bin", contents);
  skip.fs->AddFile("/set/small.txt", "fine");
  skip.fs->FailReadAt("/set/big.bin", kBlock);
  skip.Ui().AskAnswers = {FileErrorAnswer::Skip};
  skip.Scan();
  EXPECT_EQ(skip.Names(), (std::vector<std::string>{"big.bin", "small.txt"}));
  EXPECT_EQ(skip.Row("big.bin")->NewFlags, Unreadable);
  EXPECT_EQ(skip.Row("small.txt")->NewFlags, 0);
  EXPECT_EQ(skip.State().ErrorFiles, 1);
}

TEST(ReadFaults, FileThatVanishesAfterTheListingIsAFileThatCannotBeOpened) {
  FaultEnv m;
  m.fs->AddFile("/set/stays.txt", "stays");
  m.fs->AddFile("/set/sub/gone.txt", "gone");
  m.fs->VanishAfterListing["/set/sub"] = {"/set/sub/gone.txt"};
  m.Ui().AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Skip};
  m.Scan();
  ASSERT_EQ(m.Ui().Asks.size(), 2u);
  EXPECT_EQ(m.Ui().Asks[0].Message, "Error opening : gone.txt");
  EXPECT_EQ(m.Ui().Asks[0].File, "/set/sub/gone.txt");
  EXPECT_EQ(m.Names(), (std::vector<std::string>{"stays.txt", "sub/gone.txt"}));
  EXPECT_EQ(m.Row("sub/gone.txt")->NewFlags, Unreadable);
  EXPECT_EQ(m.State().ErrorFiles, 1);

  // Under "Skip file errors" it is marked without a question.
  FaultEnv quiet;
  quiet.State().Options.SkipAllFiles = true;
  quiet.fs->AddFile("/set/gone.txt", "gone");
  quiet.fs->VanishAfterListing["/set"] = {"/set/gone.txt"};
  quiet.Scan();
  EXPECT_TRUE(quiet.Ui().Asks.empty());
  EXPECT_EQ(quiet.Names(), std::vector<std::string>{"gone.txt"});
  EXPECT_EQ(quiet.State().ErrorFiles, 1);
}

TEST(ReadFaults, FileThatChangesSizeWhileItIsReadIsReadToItsEndWithoutAPrompt) {
  struct Case {
    const char* What;
    size_t Listed;       // size when the directory was listed
    size_t AtOpen;       // size when the file is opened
    size_t TruncatedTo;  // after the first read; 0 for no change
    size_t Read;         // bytes that make the checksum
  };
  const Case cases[] = {
      {"grew between the listing and the read", 200000, 300000, 0, 300000},
      {"shrank between the listing and the read", 300000, 70000, 0, 70000},
      {"cut short after its first block", 300000, 300000, 60000, 60000},
      {"emptied after its first block", 300000, 300000, 1, kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultEnv m;
    const std::string atOpen = Bytes(c.AtOpen, 'g');
    m.fs->AddFile("/set/moving.bin", atOpen);
    m.fs->ChangeWhileRead["/set/moving.bin"] = [&c](std::string& contents, int reads) {
      if (reads == 1 && c.TruncatedTo > 0) contents.resize(std::min(contents.size(), c.TruncatedTo));
    };
    // The listing saw another size than the one the file has when it is opened.
    FileInfo info;
    ASSERT_TRUE(m.fs->Stat("/set/moving.bin", info));
    DirEntry entry{"moving.bin", info};
    entry.Info.Size = static_cast<int64_t>(c.Listed);
    ComparisonSink sink(m.State());
    AddScannedFile(m.State(), "/set", entry, Side::New, sink);
    SettleComparison(m.State());
    EXPECT_TRUE(m.Ui().Asks.empty());
    ASSERT_NE(m.Row("moving.bin"), nullptr);
    EXPECT_EQ(m.Row("moving.bin")->NewSize, static_cast<int64_t>(c.Listed));
    EXPECT_EQ(m.Row("moving.bin")->NewCrc, CrcOf(atOpen.substr(0, c.Read)));
    for (int bar : m.Ui().Bars) {
      EXPECT_GE(bar, 0);
      EXPECT_LE(bar, 100);
    }
  }
}

// A file that another program keeps appending to faster than it is read (a growing log,
// a download) must not keep the scan reading for ever: an unattended run would never end.
TEST(ReadFaults, FileThatKeepsGrowingWhileItIsReadDoesNotHoldTheScan) {
  FaultEnv m;
  const std::string start = Bytes(4 * kBlock, 'l');
  m.fs->AddFile("/set/growing.log", start);
  constexpr size_t kCap = 64 * kBlock;  // the test's own limit, far beyond the listed size
  m.fs->ChangeWhileRead["/set/growing.log"] = [](std::string& contents, int) {
    if (contents.size() < kCap) contents.append(kBlock, 'x');
  };
  m.Scan();
  ASSERT_NE(m.Row("growing.log"), nullptr);
  EXPECT_LE(m.fs->Reads, 4 + 2);
}

TEST(ReadFaults, FailedCloseOnlyWarnsAndTheFileIsTaken) {
  FaultEnv m;
  m.fs->AddFile("/set/a.txt", "contents");
  m.fs->FailClose("/set/a.txt");
  m.Scan();
  ASSERT_EQ(m.Ui().Boxes.size(), 1u);
  EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(m.Ui().Boxes[0].Text, "Error Closing : a.txt\r/set/a.txt");
  ASSERT_NE(m.Row("a.txt"), nullptr);
  EXPECT_EQ(m.Row("a.txt")->NewCrc, CrcOf("contents"));
}

TEST(ReadFaults, DirectoryThatCannotBeListedIsCountedAndTheRestIsRead) {
  FaultEnv m;
  m.fs->AddFile("/set/top.txt", "top");
  m.fs->AddFile("/set/locked/inside.txt", "inside");
  m.fs->AddFile("/set/open/fine.txt", "fine");
  m.fs->FailList("/set/locked");
  m.Scan();
  EXPECT_EQ(m.Names(), (std::vector<std::string>{"top.txt", "open/fine.txt"}));
  EXPECT_EQ(m.State().ErrorFiles, 1);
  EXPECT_TRUE(m.Ui().Asks.empty());

  FaultEnv root;
  root.fs->AddFile("/set/top.txt", "top");
  root.fs->FailList("/set");
  root.Scan();
  EXPECT_TRUE(root.Names().empty());
  EXPECT_EQ(root.State().ErrorFiles, 1);
}

// ---------------------------------------------------------------------------------------
// Writing outputs on a disk that fills up

// A small comparison result on the New side.
void FillRows(AppState& state) {
  for (int i = 0; i < 200; ++i)
    test::AddRow(state, Side::New, "dir/file" + std::to_string(i) + ".txt", 7, 0, i);
  SettleComparison(state);
  state.ResultSaved = false;
}

TEST(DiskFull, ListOrBatchFileThatDoesNotFitLeavesTheOldFileAndIsNotSaved) {
  struct Case {
    const char* What;
    int Mode;
    const char* Path;
  };
  const Case cases[] = {
      {"list", kSaveNewList, "/out/new.lst"},
      {"batch file", kSaveNewBatch, "/out/new.sh"},
  };
  for (const Case& c : cases) {
    for (const int64_t space : {int64_t{0}, int64_t{100}, int64_t{1500}}) {
      SCOPED_TRACE(std::string(c.What) + " with room for " + std::to_string(space) + " bytes");
      FaultEnv m;
      m.State().Options.ConfirmOverwrite = false;
      FillRows(m.State());
      m.fs->AddFile(c.Path, "the previous file");
      m.fs->SetDiskSpace(space);
      EXPECT_FALSE(SaveSetAs(m.State(), c.Path, c.Mode));
      ASSERT_EQ(m.Ui().Boxes.size(), 1u);
      EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Error);
      EXPECT_EQ(m.Ui().Boxes[0].Text,
                std::string("Error writing :\r") + c.Path + "\rNo space left on device");
      EXPECT_FALSE(m.State().ResultSaved);
      EXPECT_EQ(m.fs->Contents(c.Path), "the previous file");
      EXPECT_TRUE(m.Leftovers().empty());
    }
  }
}

TEST(DiskFull, DiffReportThatDoesNotFitShowsTheErrorAndIsNotSaved) {
  for (const int64_t space : {int64_t{0}, int64_t{300}, int64_t{4000}}) {
    SCOPED_TRACE(space);
    FaultEnv m;
    m.State().Options.ConfirmOverwrite = false;
    m.State().Options.AutoMode = true;  // no final dialog to answer
    FillRows(m.State());
    m.fs->SetDiskSpace(space);
    EXPECT_FALSE(WriteDiffReport(m.State(), "/out/report.dif", false));
    ASSERT_FALSE(m.Ui().Boxes.empty());
    EXPECT_EQ(m.Ui().Boxes.back().Type, BoxType::Error);
    EXPECT_EQ(m.Ui().Boxes.back().Text, ReportWriteErrorText("/out/report.dif", "No space left on device"));
    EXPECT_FALSE(m.State().ResultSaved);
    EXPECT_TRUE(m.Leftovers().empty());
  }
}

TEST(DiskFull, SettingsFileIsNeverLeftHalfWritten) {
  FaultEnv m;
  SettingsLocation location;
  location.IniPath = "/cfg/Vantorel.ini";
  const std::string before = "[Vantorel]\nRecurse=Y\n[History]\nDir0=/home/u/src/\n";
  m.fs->AddFile(location.IniPath, before);
  LoadSettings(m.State(), location);
  for (const int64_t space : {int64_t{0}, int64_t{10}, static_cast<int64_t>(before.size()) + 20}) {
    SCOPED_TRACE(space);
    m.Ui().Boxes.clear();
    m.fs->SetDiskSpace(space);
    m.State().Options.Quick = true;
    SaveSettings(m.State(), location);
    ASSERT_EQ(m.Ui().Boxes.size(), 1u);
    EXPECT_EQ(m.Ui().Boxes[0].Text, "Can't write to INI file.");
    EXPECT_EQ(m.fs->Contents(location.IniPath), before);
    // The writing at the end reports nothing and leaves the file as it was too.
    m.State().DirHistory = {"/new/dir/"};
    WriteExitSettings(m.State(), location);
    EXPECT_EQ(m.Ui().Boxes.size(), 1u);
    EXPECT_EQ(m.fs->Contents(location.IniPath), before);
    EXPECT_TRUE(m.Leftovers().empty());
  }
  // With room again, everything is written.
  m.fs->SetDiskSpace(-1);
  m.Ui().Boxes.clear();
  SaveSettings(m.State(), location);
  EXPECT_TRUE(m.Ui().Boxes.empty());
  ProfileFile saved;
  saved.LoadText(m.fs->Contents(location.IniPath));
  EXPECT_EQ(saved.GetString("Vantorel", "Quick"), "Y");
  EXPECT_EQ(saved.GetString("History", "Dir0"), "/home/u/src/");
}

// ---------------------------------------------------------------------------------------
// File operations stopped or failing in the middle of a file

// The two dialogs of a file operation: OK with the controls as they are, and a report.
class SilentWindows : public FileOpWindows {
 public:
  std::string Report;
  std::function<void(FileOpSetup&)> Edit;
  bool RunSetup(FileOpSetup& setup) override {
    if (Edit) Edit(setup);
    return true;
  }
  void ShowProgress(const std::string&, const std::string&, const std::string&) override {}
  void SetProgress(const std::string&, const std::string&) override {}
  void ShowReport(const std::string& status) override { Report = status; }
};

TEST(FileOperationFaults, CopyOrMoveStoppedInTheMiddleKeepsTheSourceAndTheOldTarget) {
  struct Case {
    const char* What;
    FileAction Action;
    std::function<void(FaultEnv&)> Fault;
    std::vector<FileErrorAnswer> Answers;
    std::string Report;
  };
  const std::string source = Bytes(3 * kBlock + 100, 's');
  const Case cases[] = {
      {"copy, the source fails to read in its second block, skipped",
       FileAction::Copy,
       [](FaultEnv& m) { m.fs->FailReadAt("/set/big.bin", kBlock + 5, 10); },
       {FileErrorAnswer::Skip},
       "0 files Copied."},
      {"move, the source fails to read in its second block, aborted",
       FileAction::Move,
       [](FaultEnv& m) { m.fs->FailReadAt("/set/big.bin", kBlock + 5, 10); },
       {FileErrorAnswer::Abort},
       "0 files Moved. (ABORTED)"},
      {"move, the disk fills in the second block, aborted",
       FileAction::Move,
       [](FaultEnv& m) { m.fs->SetDiskSpace(kBlock + 10); },
       {FileErrorAnswer::Abort},
       "0 files Moved. (ABORTED)"},
      {"move, the disk fills in the second block, skipped",
       FileAction::Move,
       [](FaultEnv& m) { m.fs->SetDiskSpace(kBlock + 10); },
       {FileErrorAnswer::Skip},
       "0 files Moved."},
      {"move, the finished copy cannot be flushed",
       FileAction::Move,
       [](FaultEnv& m) { m.fs->FailClose("/old/big.bin"); },
       {FileErrorAnswer::Skip},
       "0 files Moved."},
      {"move, cancelled while the second block is copied",
       FileAction::Move,
       [](FaultEnv& m) {
         int pumps = 0;
         m.Ui().OnPump = [&m, pumps]() mutable {
           if (++pumps == 3) m.State().AbortRequested = true;
         };
       },
       {},
       "0 files Moved. (ABORTED)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultEnv m;
    AppState& state = m.State();
    state.OldSet.Kind = KindDirectory;
    state.OldSet.Source = "/old/";
    m.fs->AddFile("/set/big.bin", source, 1700000000);
    m.fs->AddFile("/old/big.bin", "the old target", 1600000000);
    test::AddRow(state, Side::New, "big.bin", 1, 0, static_cast<int64_t>(source.size()));
    test::AddRow(state, Side::Old, "big.bin", 2, 0, 14);
    ApplyFilter(state);
    SilentWindows windows;
    FileOpSetup setup;
    setup.Action = c.Action;
    setup.PromptReplace = false;  // replace without asking
    m.fs->SetDevice("/old", 2);   // another file system: a move copies and deletes
    c.Fault(m);
    m.Ui().AskAnswers.assign(c.Answers.begin(), c.Answers.end());
    RunFileOperations(state, windows, setup, 1, 3, 1, 1);
    EXPECT_EQ(m.fs->Contents("/set/big.bin"), source);
    EXPECT_EQ(m.fs->Contents("/old/big.bin"), "the old target");
    EXPECT_TRUE(m.Leftovers().empty());
    EXPECT_EQ(windows.Report, c.Report);
    EXPECT_EQ(m.Ui().Asks.size(), c.Answers.size());
  }
}

// A source that another program keeps appending to while it is copied must not keep the
// copy going until the disk is full: it is copied no further than a block past its size
// when opened.
TEST(FileOperationFaults, CopyOfAGrowingSourceEnds) {
  FaultEnv m;
  AppState& state = m.State();
  state.OldSet.Kind = KindDirectory;
  state.OldSet.Source = "/old/";
  const std::string start = Bytes(4 * kBlock, 'l');
  m.fs->AddFile("/set/growing.log", start, 1700000000);
  m.fs->MakeDirectory("/old");
  constexpr size_t kCap = 64 * kBlock;  // the test's own limit, far beyond the size at open
  m.fs->ChangeWhileRead["/set/growing.log"] = [](std::string& contents, int) {
    if (contents.size() < kCap) contents.append(kBlock, 'x');
  };
  test::AddRow(state, Side::New, "growing.log", 1, 0, static_cast<int64_t>(start.size()));
  ApplyFilter(state);
  SilentWindows windows;
  FileOpSetup setup;
  setup.Action = FileAction::Copy;
  setup.PromptReplace = false;
  RunFileOperations(state, windows, setup, 1, 3, 1, 1);
  EXPECT_EQ(windows.Report, "1 files Copied.");
  const std::string copy = m.fs->Contents("/old/growing.log");
  EXPECT_EQ(copy.substr(0, start.size()), start);
  EXPECT_LE(copy.size(), start.size() + 2 * kBlock);
}

// Moving into a directory that is the source directory under another name (a symbolic
// link to it) must not delete the only copy of the file.
TEST(FileOperationFaults, MoveOntoTheSameFileThroughALinkKeepsTheFile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vantorel-samefile-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "set");
  fs::create_directory_symlink(root / "set", root / "alias");
  std::ofstream(root / "set" / "only.txt", std::ios::binary) << "the only copy";

  test::TestEnv env;
  AppState& state = *env.State;
  state.NewSet.Kind = KindDirectory;
  state.NewSet.Source = (root / "set").string() + "/";
  state.OldSet.Kind = KindDirectory;
  state.OldSet.Source = (root / "alias").string() + "/";
  test::AddRow(state, Side::New, "only.txt", 1, 0, 13);
  test::AddRow(state, Side::Old, "only.txt", 1, 0, 13);
  ApplyFilter(state);
  SilentWindows windows;
  FileOpSetup setup;
  setup.Action = FileAction::Move;
  setup.PromptReplace = false;
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  RunFileOperations(state, windows, setup, 1, 3, 1, 1);
  std::ifstream in(root / "set" / "only.txt", std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "the only copy");
  fs::remove_all(root);
}

}  // namespace
}  // namespace vantorel

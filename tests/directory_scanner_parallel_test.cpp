// The directory scanner with its work on worker threads, against the same scan done
// entirely on the calling thread: every visible step (directory labels, large-file
// labels, prompts, boxes, and each file handed to the comparison) must come in the same
// order with the same results.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/app_state.h"
#include "model/masks.h"
#include "model/state_setup.h"
#include "model/text_forms.h"
#include "sources/crc.h"
#include "sources/directory_scanner.h"
#include "support/gated_file_system.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/scripted_ui.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;
using Log = std::vector<std::string>;

// Records the visible steps into the log; a label set again to the text it shows is
// not a step (nothing changes on the screen).
class LoggingUi : public ScriptedUi {
 public:
  explicit LoggingUi(Log& log) : log_(log) {}
  void SetProgressText(ProgressText which, const std::string& text) override {
    const bool changed = Progress[which] != text;
    ScriptedUi::SetProgressText(which, text);
    if (which == ProgressText::NewLabel) Note(changed, "new dir " + text);
    if (which == ProgressText::OldLabel) Note(changed, "old dir " + text);
    if (which == ProgressText::FileLabel) Note(changed, "file label " + text);
  }
  FileErrorAnswer Ask(const std::string& message, const std::string& file, const std::string& retryCaption,
                      bool showReplaceAll) override {
    log_.push_back("ask " + message + " | " + file);
    return ScriptedUi::Ask(message, file, retryCaption, showReplaceAll);
  }
  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override {
    log_.push_back("box " + text);
    return ScriptedUi::MessageBox(type, text, buttons);
  }

 private:
  void Note(bool changed, const std::string& what) {
    if (changed) log_.push_back(what);
  }
  Log& log_;
};

// A clock that moves on by Step ms each time it is read (so that pumping and progress
// are due), and logs each file's time stamp as the comparison takes it: the comparison
// reads the clock first thing for every file it is handed, just after the scanner filled
// the scratch entry, and with one time stamp per file a new time in the scratch entry is
// a new file. That is the order in which the files reach the comparison.
class LoggingClock : public Clock {
 public:
  explicit LoggingClock(Log& log) : log_(log) {}
  uint32_t Step = 0;
  const ScratchEntry* Scratch = nullptr;  // watched once set
  uint32_t TickMs() override {
    if (Scratch && Scratch->Time != lastTime_) {
      lastTime_ = Scratch->Time;
      log_.push_back("add " + std::to_string(lastTime_));
    }
    return tick_ += Step;
  }
  LocalDateTime Now() override { return {}; }
  LocalDateTime ToLocal(int64_t seconds) override {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }

 private:
  Log& log_;
  uint32_t tick_ = 1000;
  int64_t lastTime_ = 0;
};

struct Row {
  std::string Name;
  uint16_t Status;
  uint32_t NewCrc, OldCrc;
  int64_t NewTime, OldTime;
  int64_t NewSize, OldSize;
  uint8_t NewAttr, OldAttr;
  bool operator==(const Row&) const = default;
};

struct Outcome {
  Log Steps;
  std::vector<Row> Rows;
  int32_t FilesRead = 0;
  int32_t ErrorFiles = 0;
  double BytesRead = 0;
  bool Aborted = false;
  bool SkipAll = false;
  std::vector<int> Bars;
  bool operator==(const Outcome& o) const {
    return Steps == o.Steps && Rows == o.Rows && FilesRead == o.FilesRead && ErrorFiles == o.ErrorFiles &&
           BytesRead == o.BytesRead && Aborted == o.Aborted && SkipAll == o.SkipAll;
  }
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.FilesRead << " files, " << o.ErrorFiles << " errors, " << o.BytesRead << " bytes, "
      << (o.Aborted ? "aborted" : "not aborted") << ", steps:";
  for (size_t i = 0; i < o.Steps.size() && i < 60; ++i) *os << "\n  " << o.Steps[i];
}

// One scan (the New side, then the Old side when given) of fs with the given number of
// readers (1: everything on this thread).
struct ScanRun {
  Log log;
  LoggingUi ui{log};
  LoggingClock clock{log};
  test::ThreadedFileSystem fs;
  AppState state;

  ScanRun(FileSystem& inner, unsigned readers) : fs(inner, readers), state(ui, fs, clock) {
    CreateLongLivedObjects(state);
    clock.Scratch = state.Scratch.get();
    state.Options.Recurse = true;
    state.RunCrcKind = Crc32;
  }

  Outcome Scan(const std::string& newRoot, const std::string& oldRoot = "") {
    state.NewSet.Source = newRoot;
    test::ScanIntoComparison(state, newRoot, Side::New);
    SettleComparison(state);
    if (!oldRoot.empty() && !state.AbortRequested) {
      state.OldSet.Source = oldRoot;
      test::ScanIntoComparison(state, oldRoot, Side::Old);
      SettleComparison(state);
    }
    Outcome o;
    o.Steps = log;
    for (int32_t i = 0; i < state.Comparison->Count(); ++i) {
      const FileEntry& e = *state.Comparison->ItemAt(i);
      o.Rows.push_back({std::string(e.Name), e.Status, e.NewCrc, e.OldCrc, e.NewTime, e.OldTime, e.NewSize,
                        e.OldSize, e.NewAttr, e.OldAttr});
    }
    o.FilesRead = state.FilesRead;
    o.ErrorFiles = state.ErrorFiles;
    o.BytesRead = state.BytesRead;
    o.Aborted = state.AbortRequested;
    o.SkipAll = state.Options.SkipAllFiles;
    o.Bars = ui.Bars;
    return o;
  }
};

std::vector<std::string> Adds(const Log& log) {
  std::vector<std::string> adds;
  for (const std::string& s : log)
    if (s.rfind("add ", 0) == 0) adds.push_back(s);
  return adds;
}

std::string RandomText(size_t n, std::mt19937& rng) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A tree on the host: many files of random sizes (some large enough for the file
// label), hidden files and directories, links, a FIFO and a broken link; every file has
// a time stamp of its own. Removed at the end.
class HostTree {
 public:
  HostTree() {
    std::string pattern = (fsys::temp_directory_path() / "vantorel-parallel-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~HostTree() {
    std::error_code ec;
    fsys::remove_all(root_, ec);
  }
  std::string Root() const { return root_ + "/"; }

  void File(const std::string& rel, const std::string& contents) {
    const std::string path = root_ + "/" + rel;
    fsys::create_directories(fsys::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    const int64_t when = 1500000000 + 2 * static_cast<int64_t>(Contents.size());
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    Contents[rel] = contents;
  }

  void Build() {
    std::mt19937 rng(11);
    const char* dirs[] = {"", "a", "a/b", "a/b/c", "a/d", "e", ".hidden", "e/.h2/f", "g/h/i/j", "k"};
    for (int i = 0; i < 900; ++i) {
      const std::string dir = dirs[rng() % std::size(dirs)];
      size_t size = rng() % 9000;
      if (i % 97 == 0) size = 172033 + rng() % 300000;  // large: shows the file label
      if (i % 151 == 0) size = 0;
      if (i == 5) size = 57344;
      if (i == 6) size = 172032;
      File((dir.empty() ? "" : dir + "/") + (i % 13 == 0 ? ".f" : "f") + std::to_string(i),
           RandomText(size, rng));
    }
    fsys::create_directories(root_ + "/empty/deeper");
    File("a/target.txt", "123456789");
    fsys::create_symlink("target.txt", root_ + "/a/link-to-file");
    fsys::create_symlink("a", root_ + "/link-to-dir");
    fsys::create_symlink("nowhere", root_ + "/a/b/broken");
    ::mkfifo((root_ + "/e/fifo").c_str(), 0644);
  }

  std::map<std::string, std::string> Contents;

 private:
  std::string root_;
};

struct Mode {
  const char* what;
  bool quick;
  bool listMode;
  uint8_t kind;
  bool oldSide;
};

TEST(ParallelScan, SameStepsAndRowsAsTheSequentialScanOnTheHost) {
  HostTree tree;
  tree.Build();
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  const Mode modes[] = {
      {"CRC-32, both sides", false, false, Crc32, true}, {"CRC-16", false, false, Crc16, false},
      {"list mode", false, true, Crc32, false},          {"quick, both sides", true, false, Crc32, true},
      {"no CRC kind", false, false, CrcNone, false},
  };
  for (const Mode& m : modes) {
    Outcome outcomes[2];
    for (int parallel = 0; parallel < 2; ++parallel) {
      ScanRun run(*host, parallel ? 6 : 1);
      run.state.Options.HiddenDirs = true;
      run.state.Options.SpecialAttr = kAttrHidden;
      run.state.Options.Quick = m.quick;
      run.state.ListMode = m.listMode;
      run.state.RunCrcKind = m.kind;
      run.clock.Step = 7;
      // The broken link is asked about on each side (quick mode opens nothing).
      const int prompts = m.quick ? 0 : (m.oldSide ? 2 : 1);
      run.ui.AskAnswers.assign(prompts, FileErrorAnswer::Skip);
      outcomes[parallel] = run.Scan(tree.Root(), m.oldSide ? tree.Root() : "");
      EXPECT_TRUE(run.ui.AskAnswers.empty()) << m.what;
    }
    const Outcome& sequential = outcomes[0];
    EXPECT_EQ(outcomes[1], sequential) << m.what;

    // And both are right: every file of the tree with its checksum, plus the link to a
    // file and the broken link (never opened in quick mode, else kept as unreadable).
    ASSERT_EQ(sequential.Rows.size(), tree.Contents.size() + 2) << m.what;
    EXPECT_EQ(sequential.ErrorFiles, m.quick ? 0 : (m.oldSide ? 2 : 1)) << m.what;
    int large = 0;
    for (const Row& row : sequential.Rows) {
      if (row.Name == "a/b/broken") continue;
      const std::string& contents =
          row.Name == "a/link-to-file" ? tree.Contents.at("a/target.txt") : tree.Contents.at(row.Name);
      const uint32_t crc32 = ~Crc32Bytewise(0xFFFFFFFFu, contents.data(), contents.size());
      const uint16_t crc16 = Crc16Bytewise(0, contents.data(), contents.size());
      uint32_t expected = 0;
      if (!m.quick && (m.listMode || m.kind == Crc32)) expected = crc32;
      if (!m.quick && !m.listMode && m.kind == Crc16) expected = crc16;
      EXPECT_EQ(row.NewCrc, expected) << m.what << " " << row.Name;
      EXPECT_EQ(row.NewSize, static_cast<int64_t>(contents.size())) << row.Name;
      if (m.listMode) {
        EXPECT_EQ(row.Status, crc16) << row.Name;
      }
      if (m.oldSide) {
        EXPECT_EQ(row.Status, Identical) << row.Name;
      }
      if (contents.size() > 172032) ++large;
    }
    EXPECT_GT(large, 5);
    if (!m.quick) {
      // Every large file was shown by name and the label emptied afterwards.
      int labels = 0;
      for (const std::string& s : sequential.Steps) labels += s.rfind("file label ", 0) == 0 && s.size() > 11;
      EXPECT_EQ(labels, large * (m.oldSide ? 2 : 1)) << m.what;
    }
  }
}

// The same tree in memory, with faults: each fault hits the worker first (one more
// count), and the GUI thread then meets the rest of it exactly as a sequential scan
// does, prompts and answers in the same order.
void BuildFaultyTree(MemoryFileSystem& fs, bool parallel) {
  const int extra = parallel ? 1 : 0;
  int64_t when = 1600000000;
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
  for (const char* dir : {"/m/sub1", "/m/sub2", "/m"}) {
    for (const std::string& n : names)
      fs.AddFile(std::string(dir) + "/" + n, std::string(3000, n[0]), when += 2);
  }
  fs.AddMount("/m", "nfs", "server:/export");
  if (extra) fs.FailOpen("/m/sub1/b", extra);  // only the worker fails: read again silently
  fs.FailOpen("/m/sub1/d", 2 + extra);         // Retry, Retry, then it opens
  fs.FailReadAt("/m/sub1/f", 100, 1 + extra);  // Skip
  fs.FailClose("/m/sub1/h", 1 + extra);        // only a warning: the file is taken
  fs.FailList("/m/sub2");                      // a directory that cannot be listed
  fs.FailOpen("/m/j", 1 + extra);              // Skip all
  fs.FailOpen("/m/l", 1 + extra);              // skipped silently
  fs.FailReadAt("/m/m", 2000, 1 + extra);      // skipped silently
}

// The host's file system, noting which threads open files and list directories.
class ThreadNotingFileSystem : public test::ThreadedFileSystem {
 public:
  explicit ThreadNotingFileSystem(FileSystem& host) : ThreadedFileSystem(host, 0), host_(host) {}
  unsigned ConcurrentReaders(const std::string& path) override {
    return Readers = host_.ConcurrentReaders(path);
  }
  std::unique_ptr<InputFile> OpenListedFile(const std::string& p) override {
    Note();
    return ThreadedFileSystem::OpenListedFile(p);
  }
  std::unique_ptr<InputFile> OpenRead(const std::string& p) override {
    Note();
    return ThreadedFileSystem::OpenRead(p);
  }
  bool ListDirectoryLean(const std::string& p, std::vector<DirEntry>& e) override {
    Note();
    return ThreadedFileSystem::ListDirectoryLean(p, e);
  }
  std::set<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  unsigned Readers = 0;

 private:
  void Note() {
    std::lock_guard lock(mutex_);
    threads_.insert(std::this_thread::get_id());
  }
  FileSystem& host_;
  std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

// Scans the host tree's New side through fs as a run does, hidden folders too, the
// tree's unreadable entries skipped; the files read.
int32_t ScanHostTree(const HostTree& tree, FileSystem& fs, ScriptedUi& ui) {
  ui.AskAnswers.assign(100, FileErrorAnswer::Skip);
  Log unused;
  LoggingClock clock{unused};
  AppState state(ui, fs, clock);
  CreateLongLivedObjects(state);
  state.Options.Recurse = true;
  state.Options.HiddenDirs = true;
  state.RunCrcKind = Crc32;
  state.NewSet.Source = tree.Root();
  test::ScanIntoComparison(state, tree.Root(), Side::New);
  SettleComparison(state);
  return state.FilesRead;
}

// As under "taskset -c 0-1": a scan from a thread allowed two processors reads with two
// workers, whatever the machine has.
TEST(ParallelScan, TheWorkersFollowTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 3) GTEST_SKIP() << "needs three processors or more";
  HostTree tree;
  tree.Build();
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  ThreadNotingFileSystem fs(*host);
  std::set<std::thread::id> readers;
  std::thread::id scanning;
  int32_t files = 0;
  std::thread scan([&] {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &two);
        ++taken;
      }
    }
    if (::sched_setaffinity(0, sizeof two, &two) != 0) return;
    scanning = std::this_thread::get_id();
    ScriptedUi ui;
    files = ScanHostTree(tree, fs, ui);
  });
  scan.join();
  EXPECT_EQ(fs.Readers, 2u);
  std::set<std::thread::id> workers = fs.Threads();
  workers.erase(scanning);
  EXPECT_GE(workers.size(), 1u);
  EXPECT_LE(workers.size(), 2u);
  EXPECT_GT(files, 800);
}

// The thread of a window only takes the workers' results and lists a directory now and
// then: it reads no file the workers were to read (a slow or stalled mount would hold the
// windows), only the one they could not (the broken link, asked about there).
class OpenNotingFileSystem : public test::ThreadedFileSystem {
 public:
  OpenNotingFileSystem(FileSystem& host, unsigned readers) : ThreadedFileSystem(host, readers) {}
  std::unique_ptr<InputFile> OpenListedFile(const std::string& p) override {
    Note(p);
    return ThreadedFileSystem::OpenListedFile(p);
  }
  std::unique_ptr<InputFile> OpenRead(const std::string& p) override {
    Note(p);
    return ThreadedFileSystem::OpenRead(p);
  }
  std::set<std::string> OpenedOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    std::set<std::string> paths;
    for (const auto& [path, by] : opens_)
      if (by == thread) paths.insert(path);
    return paths;
  }

 private:
  void Note(const std::string& path) {
    std::lock_guard lock(mutex_);
    opens_.emplace_back(path, std::this_thread::get_id());
  }
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::thread::id>> opens_;
};

class WindowUi : public ScriptedUi {
 public:
  bool HasWindows() const override { return true; }
};

TEST(ParallelScan, TheThreadOfAWindowLeavesTheReadingToTheWorkers) {
  HostTree tree;
  tree.Build();
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  OpenNotingFileSystem fs(*host, 4);
  WindowUi ui;
  EXPECT_GT(ScanHostTree(tree, fs, ui), 800);
  const std::set<std::string> here = fs.OpenedOn(std::this_thread::get_id());
  EXPECT_EQ(here, (std::set<std::string>{tree.Root() + "a/b/broken"}));
}

// The workers that list a directory read the files the walk will take there: the masks
// and the hidden rule decide as on one thread, a file left out is never opened, every
// file taken is opened once, and a file too large to read with its listing is read on
// its own.
void BuildMaskedTree(MemoryFileSystem& fs) {
  for (int d = 0; d < 6; ++d) {
    const std::string dir = "/r/d" + std::to_string(d);
    for (int f = 0; f < 5; ++f)
      fs.AddFile(dir + "/f" + std::to_string(f) + ".txt",
                 std::string(100 * (d + f) + 1, static_cast<char>('a' + f)), 1600000000 + d * 10 + f);
    fs.AddFile(dir + "/skip.tmp", "masked", 1600000100);
    fs.AddFile(dir + "/.hidden", "hidden", 1600000200);
  }
  fs.AddFile("/r/d2/big.txt", std::string((size_t{3} << 20) + 5, 'b'), 1600000300);
}

// On the host, every directory held open from its listing gives its own files: each of
// many directories holds files of the same names with contents of its own, and every row
// has the CRC of its own file, whichever thread (a worker, or the walking thread helping)
// listed and read it.
TEST(ParallelScan, EachFileIsReadFromItsOwnDirectory) {
  std::string pattern = (fsys::temp_directory_path() / "vantorel-same-names-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  std::map<std::string, uint32_t> expected;
  for (int d = 0; d < 30; ++d) {
    const std::string dir = "d" + std::to_string(d / 10) + "/e" + std::to_string(d);
    fsys::create_directories(root + "/" + dir);
    for (int f = 0; f < 20; ++f) {
      // 40 KB each, 800 KB a directory: more than a small directory's worth.
      const std::string contents = std::string(40000, static_cast<char>('a' + f)) + dir;
      std::ofstream(root + "/" + dir + "/same" + std::to_string(f), std::ios::binary) << contents;
      expected[dir + "/same" + std::to_string(f)] =
          ~Crc32Bytewise(0xFFFFFFFFu, contents.data(), contents.size());
    }
  }
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  if (host->ConcurrentReaders(root) < 2) GTEST_SKIP() << "needs two processors or more";
  for (int round = 0; round < 8; ++round) {  // which thread reads what varies from run to run
    ScriptedUi ui;                           // no windows: the walking thread helps
    Log unused;
    LoggingClock clock{unused};
    AppState state(ui, *host, clock);
    CreateLongLivedObjects(state);
    state.Options.Recurse = true;
    state.RunCrcKind = Crc32;
    state.NewSet.Source = root + "/";
    test::ScanIntoComparison(state, root + "/", Side::New);
    SettleComparison(state);
    EXPECT_EQ(state.ErrorFiles, 0);
    std::map<std::string, uint32_t> seen;
    for (int32_t i = 0; i < state.Comparison->Count(); ++i) {
      const FileEntry& e = *state.Comparison->ItemAt(i);
      seen[std::string(e.Name)] = e.NewCrc;
    }
    EXPECT_EQ(seen, expected) << round;
  }
  fsys::remove_all(root);
}

TEST(ParallelScan, FilesReadWithTheirListingFollowTheRules) {
  Outcome outcomes[2];
  std::vector<std::string> opened;
  for (int parallel = 0; parallel < 2; ++parallel) {
    MemoryFileSystem copy;
    BuildMaskedTree(copy);
    ScanRun run(copy, parallel ? 4 : 1);
    SetExcludeMasks(run.state, "*.tmp");
    outcomes[parallel] = run.Scan("/r/");
    if (parallel) opened = copy.OpenLog();
  }
  EXPECT_EQ(outcomes[1], outcomes[0]);
  ASSERT_EQ(outcomes[0].Rows.size(), 31u);
  std::map<std::string, int> opens;
  for (const std::string& path : opened) ++opens[path];
  for (const auto& [path, count] : opens) {
    EXPECT_EQ(path.find("skip.tmp"), std::string::npos) << path;
    EXPECT_EQ(path.find(".hidden"), std::string::npos) << path;
    EXPECT_EQ(count, 1) << path;
  }
  EXPECT_EQ(opens.size(), 31u);
}

TEST(ParallelScan, FilesTheWorkersCannotReadAreReadAgainWithThePrompt) {
  Outcome outcomes[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    MemoryFileSystem fs;
    BuildFaultyTree(fs, parallel);
    ScanRun run(fs, parallel ? 4 : 1);
    run.ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Retry, FileErrorAnswer::Skip,
                         FileErrorAnswer::SkipAll};
    outcomes[parallel] = run.Scan("/m/");
    EXPECT_TRUE(run.ui.AskAnswers.empty());
  }
  EXPECT_EQ(outcomes[1], outcomes[0]);
  const Outcome& o = outcomes[0];
  Log prompts;
  for (const std::string& s : o.Steps)
    if (s.rfind("ask ", 0) == 0 || s.rfind("box ", 0) == 0) prompts.push_back(s);
  EXPECT_EQ(
      prompts,
      (Log{"ask Error opening : d | server:/export/sub1/d", "ask Error opening : d | server:/export/sub1/d",
           "ask Error reading : f | server:/export/sub1/f", "box Error Closing : h\rserver:/export/sub1/h",
           "ask Error opening : j | server:/export/j"}));
  // 26 files listed and kept (f, j, l and m as unreadable rows), and sub2 not listed.
  EXPECT_EQ(o.FilesRead, 26);
  EXPECT_EQ(o.ErrorFiles, 5);
  EXPECT_TRUE(o.SkipAll);
  EXPECT_FALSE(o.Aborted);
}

// A file listed empty has known checksums and is never opened, on the workers or on
// the GUI thread (here it would fail to open, with a prompt). A broken link lists with
// size 0 too, and is still tried, so that it is reported.
TEST(ParallelScan, EmptyFilesAreNeverOpened) {
  for (const bool listMode : {false, true}) {
    Outcome outcomes[2];
    std::vector<std::string> opened[2];
    for (int parallel = 0; parallel < 2; ++parallel) {
      SCOPED_TRACE(std::string(listMode ? "list mode" : "CRC-32") +
                   (parallel ? ", workers" : ", one thread"));
      MemoryFileSystem fs;
      fs.AddFile("/e/empty", "", 1600000000);
      fs.AddFile("/e/sub/empty", "", 1600000002);
      fs.AddFile("/e/sub/full", "123456789", 1600000004);
      fs.AddBrokenLink("/e/sub/broken", 1600000006);
      fs.FailOpen("/e/empty", 10);
      fs.FailOpen("/e/sub/empty", 10);
      ScanRun run(fs, parallel ? 4 : 1);
      run.state.ListMode = listMode;
      run.ui.AskAnswers = {FileErrorAnswer::Skip};
      outcomes[parallel] = run.Scan("/e/");
      opened[parallel] = fs.OpenLog();
      EXPECT_TRUE(run.ui.AskAnswers.empty());  // the broken link was asked about
      ASSERT_EQ(outcomes[parallel].Rows.size(), 4u);
      for (const Row& row : outcomes[parallel].Rows) {
        if (row.Name.find("empty") == std::string::npos) continue;
        EXPECT_EQ(row.NewCrc, 0u) << row.Name;
        EXPECT_EQ(row.NewSize, 0) << row.Name;
      }
      EXPECT_EQ(outcomes[parallel].ErrorFiles, 1);  // the broken link only
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    for (const std::vector<std::string>& log : opened) {
      for (const std::string& path : log) EXPECT_EQ(path.find("empty"), std::string::npos) << path;
      EXPECT_NE(std::find(log.begin(), log.end(), "/e/sub/full"), log.end());
    }
  }
}

TEST(ParallelScan, AbortAtAPromptKeepsTheFilesAlreadyAdded) {
  Outcome outcomes[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    MemoryFileSystem fs;
    int64_t when = 1600000000;
    // Two-digit names: a directory's files are walked in name order.
    for (int d = 0; d < 10; ++d)
      for (int f = 0; f < 30; ++f)
        fs.AddFile("/t/d" + std::to_string(d) + "/f" + std::string(f < 10 ? "0" : "") + std::to_string(f),
                   std::string(f * 100, 'x'), when += 2);
    fs.FailOpen("/t/d4/f17", parallel ? 2 : 1);
    ScanRun run(fs, parallel ? 4 : 1);
    run.ui.AskAnswers = {FileErrorAnswer::Abort};
    outcomes[parallel] = run.Scan("/t/", "/t/");
  }
  EXPECT_EQ(outcomes[1], outcomes[0]);
  const Outcome& o = outcomes[0];
  EXPECT_TRUE(o.Aborted);
  EXPECT_EQ(o.FilesRead, 4 * 30 + 17);  // everything before d4/f17 in walk order, nothing after
  EXPECT_EQ(o.Rows.size(), 137u);
  EXPECT_EQ(o.ErrorFiles, 0);
}

TEST(ParallelScan, AbortFromTheProgressDialogAddsNothingMore) {
  Log all;
  {
    MemoryFileSystem fs;
    int64_t when = 1600000000;
    for (int d = 0; d < 20; ++d)
      for (int f = 0; f < 40; ++f)
        fs.AddFile("/t/d" + std::to_string(d % 5) + "/s" + std::to_string(d) + "/f" + std::to_string(f),
                   std::string(f * 50, 'y'), when += 2);
    ScanRun sequential(fs, 1);
    all = Adds(sequential.Scan("/t/").Steps);
    ASSERT_EQ(all.size(), 800u);

    for (int32_t abortAt : {1, 100, 333, 799}) {
      ScanRun run(fs, 4);
      run.clock.Step = 300;  // every pump is due
      int32_t filesAtAbort = -1;
      run.ui.OnPump = [&] {
        if (filesAtAbort < 0 && run.state.FilesRead >= abortAt) {
          run.state.AbortRequested = true;  // the Abort button
          filesAtAbort = run.state.FilesRead;
        }
      };
      const Outcome o = run.Scan("/t/");
      ASSERT_TRUE(o.Aborted) << abortAt;
      // The file being handed to the comparison when the button was pressed is still
      // added (the comparison pumps before it takes a file); nothing after it.
      EXPECT_GE(o.FilesRead, filesAtAbort) << abortAt;
      EXPECT_LE(o.FilesRead, filesAtAbort + 1) << abortAt;
      const std::vector<std::string> adds = Adds(o.Steps);
      ASSERT_EQ(adds.size(), static_cast<size_t>(o.FilesRead));
      // The files added are the first ones of the walk, in its order.
      EXPECT_TRUE(std::equal(adds.begin(), adds.end(), all.begin())) << abortAt;
    }
  }
}

TEST(ParallelScan, LargeFileShowsItsProgressWhileTheWorkersReadIt) {
  test::GatedFileSystem fs;
  const std::string big = std::string(300000, 'b') + "end";
  fs.AddFile("/g/big.bin", big, 1600000000);
  fs.AddFile("/g/small.txt", "123456789", 1600000002);
  ScanRun run(fs, 2);
  run.clock.Step = 300;
  int pumpsShowingBig = 0;
  run.ui.OnPump = [&] {
    if (run.ui.Progress[ProgressText::FileLabel] == "big.bin" && ++pumpsShowingBig == 3) fs.Open();
  };
  const Outcome o = run.Scan("/g/");
  // The GUI thread kept pumping messages while the worker was held at the gate, with the
  // file's name shown; then the label was emptied and the bar drawn at 0.
  EXPECT_GE(pumpsShowingBig, 3);
  EXPECT_EQ(run.ui.Progress[ProgressText::FileLabel], "");
  ASSERT_FALSE(o.Bars.empty());
  EXPECT_EQ(o.Bars.back(), 0);
  ASSERT_EQ(o.Rows.size(), 2u);
  EXPECT_EQ(o.Rows[0].Name, "big.bin");
  EXPECT_EQ(o.Rows[0].NewCrc, ~Crc32Bytewise(0xFFFFFFFFu, big.data(), big.size()));
  EXPECT_EQ(o.Rows[1].NewCrc, 0xCBF43926u);
  EXPECT_EQ(o.BytesRead, static_cast<double>(big.size() + 9));
  EXPECT_EQ(Adds(o.Steps), (std::vector<std::string>{"add 1600000000", "add 1600000002"}));
}

TEST(ParallelScan, AbortWhileALargeFileIsReadEmptiesItsLabel) {
  test::GatedFileSystem fs;
  fs.AddFile("/g/big.bin", std::string(300000, 'b'), 1600000000);
  fs.AddFile("/g/later.txt", "later", 1600000002);  // walked after big.bin (name order)
  ScanRun run(fs, 2);
  run.clock.Step = 300;
  run.ui.OnPump = [&] {
    if (run.ui.Progress[ProgressText::FileLabel] == "big.bin") {
      run.state.AbortRequested = true;
      fs.Open();
    }
  };
  const Outcome o = run.Scan("/g/");
  EXPECT_TRUE(o.Aborted);
  EXPECT_TRUE(o.Rows.empty());
  EXPECT_EQ(o.FilesRead, 0);
  EXPECT_EQ(o.ErrorFiles, 0);
  EXPECT_EQ(run.ui.Progress[ProgressText::FileLabel], "");
  ASSERT_FALSE(o.Bars.empty());
  EXPECT_EQ(o.Bars.back(), 0);
}

TEST(ParallelScan, ChunkedSparseFileHasTheChecksumsOfTheSequentialRead) {
  std::string pattern = (fsys::temp_directory_path() / "vantorel-sparse-XXXXXX").string();
  const std::string dir = ::mkdtemp(pattern.data());
  const int64_t size = (int64_t{100} << 20) + 7;
  // Data at the start, on both sides of the chunk boundaries, and at the end.
  const std::vector<std::pair<int64_t, std::string>> patches = {
      {0, "start"}, {(int64_t{32} << 20) - 2, "across"}, {(int64_t{64} << 20) + 3, "x"}, {size - 3, "end"}};
  {
    const int fd = ::open((dir + "/sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (const auto& [offset, text] : patches)
      ASSERT_EQ(::pwrite(fd, text.data(), text.size(), offset), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  // The expected checksums, from the contents rebuilt piece by piece.
  uint32_t crc32 = 0xFFFFFFFFu;
  uint16_t crc16 = 0;
  {
    std::vector<char> piece(1 << 20);
    for (int64_t at = 0; at < size; at += static_cast<int64_t>(piece.size())) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece.size()), size - at));
      std::fill(piece.begin(), piece.end(), 0);
      for (const auto& [offset, text] : patches)
        for (size_t i = 0; i < text.size(); ++i)
          if (offset + static_cast<int64_t>(i) >= at &&
              offset + static_cast<int64_t>(i) < at + static_cast<int64_t>(n))
            piece[static_cast<size_t>(offset + static_cast<int64_t>(i) - at)] = text[i];
      crc32 = Crc32Update(crc32, piece.data(), n);
      crc16 = Crc16Update(crc16, piece.data(), n);
    }
    crc32 = ~crc32;
  }
  std::unique_ptr<FileSystem> host = CreateHostFileSystem();
  Outcome outcomes[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    ScanRun run(*host, parallel ? 4 : 1);
    run.state.ListMode = true;
    run.clock.Step = 7;
    outcomes[parallel] = run.Scan(dir + "/");
  }
  std::error_code ec;
  fsys::remove_all(dir, ec);
  EXPECT_EQ(outcomes[1], outcomes[0]);
  ASSERT_EQ(outcomes[0].Rows.size(), 1u);
  EXPECT_EQ(outcomes[0].Rows[0].NewCrc, crc32);
  EXPECT_EQ(outcomes[0].Rows[0].Status, crc16);
  EXPECT_EQ(outcomes[1].BytesRead, static_cast<double>(size));
}

}  // namespace
}  // namespace vantorel

// The files the program saves and reads back, on the host's file system: a save that
// runs out of room (the file-size limit of a child process) keeps the old file and
// leaves no temporary file; a huge file that is no list is refused after reading only
// the first bytes; and every list the program writes reads back as the same rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "model/terminate.h"
#include "reports/diff_report.h"
#include "sources/list_file.h"
#include "support/file_contents.h"
#include "support/gated_file_system.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::AddRow;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-written-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

using test::ReadAll;

// Runs f in a child process whose files may not grow beyond limit bytes (a write beyond
// it fails with EFBIG instead of raising SIGXFSZ); the child's exit code, or -1.
int InChildWithFileSizeLimit(rlim_t limit, const std::function<int()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(100);
    _exit(f());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A comparison of 3,000 New files on the host file system, in automode (no dialogs).
void ManyRows(AppState& s) {
  s.Options.AutoMode = true;
  s.Options.Recurse = true;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = "/data/new/";
  s.OldSet.Kind = KindDirectory;
  s.OldSet.Source = "/data/old/";
  char name[32];
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "dir/file-%05d.txt", i);
    AddRow(s, Side::New, name, static_cast<uint32_t>(i), 0, i);
  }
  SettleComparison(s);
  ApplyFilter(s);
}

// Each kind of saved file, written by a fresh program into path.
struct SavedKind {
  const char* What;
  std::function<bool(AppState&, const std::string&)> Save;
  std::function<std::string(const std::string&)> ErrorText;  // the box after a failed write
};

std::vector<SavedKind> SavedKinds() {
  const auto listError = [](const std::string& path) {
    return "Error writing :\r" + path + "\rFile too large";
  };
  return {
      {"Diff report", [](AppState& s, const std::string& path) { return WriteDiffReport(s, path, false); },
       [](const std::string& path) { return ReportWriteErrorText(path, "File too large"); }},
      {"list", [](AppState& s, const std::string& path) { return SaveSetAs(s, path, kSaveNewList); },
       listError},
      {"batch file", [](AppState& s, const std::string& path) { return SaveSetAs(s, path, kSaveNewBatch); },
       listError},
  };
}

TEST(WrittenFiles, AFileSizeLimitMidWayKeepsTheOldFileAndLeavesNoTemporaryFile) {
  for (const SavedKind& kind : SavedKinds()) {
    SCOPED_TRACE(kind.What);
    TempDir dir;
    const std::string target = dir / "saved.out";
    const std::string old = "the old file, still whole\r\n";
    std::ofstream(target, std::ios::binary) << old;

    const int code = InChildWithFileSizeLimit(16 * 1024, [&] {
      test::TestEnv env;
      ManyRows(*env.State);
      if (kind.Save(*env.State, target)) return 1;
      if (env.Ui.Boxes.empty() || env.Ui.Boxes.back().Type != BoxType::Error) return 2;
      return env.Ui.Boxes.back().Text == kind.ErrorText(target) ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << "1: saved, 2: no error box, 3: another error text";
    EXPECT_TRUE(ReadAll(target) == old) << "the old file was changed";
    EXPECT_EQ(dir.Names(), std::set<std::string>{"saved.out"});

    // Without the limit the same save replaces the file, and nothing else is left.
    test::TestEnv env;
    ManyRows(*env.State);
    ASSERT_TRUE(kind.Save(*env.State, target));
    EXPECT_GT(ReadAll(target).size(), size_t{16 * 1024});
    EXPECT_EQ(dir.Names(), std::set<std::string>{"saved.out"});
  }
}

// Counts the bytes read from every file opened through it.
class CountingFileSystem : public test::ThreadedFileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : ThreadedFileSystem(inner, 1) {}
  int64_t BytesRead = 0;

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    std::unique_ptr<InputFile> file = ThreadedFileSystem::OpenRead(path);
    if (!file) return nullptr;
    return std::make_unique<CountedFile>(std::move(file), BytesRead);
  }

 private:
  class CountedFile : public InputFile {
   public:
    CountedFile(std::unique_ptr<InputFile> inner, int64_t& count) : inner_(std::move(inner)), count_(count) {}
    int64_t Read(void* buffer, size_t count) override {
      const int64_t n = inner_->Read(buffer, count);
      if (n > 0) count_ += n;
      return n;
    }
    bool Seek(int64_t position) override { return inner_->Seek(position); }
    int64_t Size() override { return inner_->Size(); }
    int64_t SizeAtOpen() override { return inner_->SizeAtOpen(); }
    bool Close() override { return inner_->Close(); }
    std::string LastError() const override { return inner_->LastError(); }

   private:
    std::unique_ptr<InputFile> inner_;
    int64_t& count_;
  };
};

long MaxResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(WrittenFiles, HugeFileThatIsNoListIsRefusedAfterItsFirstBytes) {
  constexpr off_t kThreeGiB = off_t{3} << 30;
  struct Case {
    const char* What;
    std::string Start;
    const char* Message;
  };
  const Case cases[] = {
      {"no line end at all", "", "Can't find Vantorel header ([Plexo LIST]) in first line"},
      {"a header line, then no line end", "[Plexo LIST]\r\n", "Error in NEW listing.\r(no file ?)"},
      {"a header line, then short lines without the dashed line",
       "[Plexo LIST]\r\n" + std::string(100000, '\n'), "Error in NEW listing.\r(no file ?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    const std::string path = dir / "huge.lst";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, c.Start.data(), c.Start.size()), static_cast<ssize_t>(c.Start.size()));
    ASSERT_EQ(::ftruncate(fd, kThreeGiB), 0);  // sparse: zeros that take no room
    ::close(fd);

    std::unique_ptr<FileSystem> host = CreateHostFileSystem();
    auto counting = std::make_unique<CountingFileSystem>(*host);
    CountingFileSystem& files = *counting;
    test::TestEnv env(std::move(counting));
    env.State->NewSet.Kind = KindList;
    env.State->NewSet.Source = path;
    const long residentBefore = MaxResidentKiB();
    try {
      test::ReadListIntoComparison(*env.State, Side::New);
      ADD_FAILURE() << "the list was accepted";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.Code, 1);
    }
    ASSERT_FALSE(env.Ui.Boxes.empty());
    EXPECT_EQ(env.Ui.Boxes.back().Type, BoxType::Error);
    EXPECT_EQ(env.Ui.Boxes.back().Text, c.Message);
    EXPECT_LE(files.BytesRead, 2 * 64 * 1024);
    EXPECT_LT(MaxResidentKiB() - residentBefore, 64 * 1024);  // under 64 MiB more at the peak
  }
}

// A random name of one to three components from pieces that lists must carry: blanks,
// ";", the dashes of the table's lines, quotes, non-ASCII letters.
std::string RandomName(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "a",
      "Z",
      "0",
      " ",
      ";",
      "--- ",
      "---------- ",
      "-",
      ".",
      "..x",
      "'",
      "\"",
      "$",
      "%",
      "\xC3\xA9",
      "\xC3\xBC",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xF0\x9F\x98\x80",
      "txt",
      "~",
      "#",
      "*",
      "[b]",
      "=",
  };
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 6);
  std::uniform_int_distribution<int> components(1, 3);
  std::string name;
  const int parts = components(random);
  for (int p = 0; p < parts; ++p) {
    if (p > 0) name += '/';
    const int n = count(random);
    for (int i = 0; i < n; ++i) name += pieces[piece(random)];
  }
  return name;
}

TEST(WrittenFiles, EveryListTheProgramWritesReadsBackAsTheSameRows) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto memory = std::make_unique<MemoryFileSystem>();
    MemoryFileSystem& mem = *memory;
    test::TestEnv env(std::move(memory));
    AppState& s = *env.State;
    s.Options.AutoMode = true;
    s.Options.Recurse = true;
    // Header lines that hold "--- " must not be taken for the table's dashed line.
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/data/--- " + RandomName(random) + "/";
    s.NewSet.Suffix = "  [--- label]";
    std::map<std::string, std::pair<int64_t, uint32_t>> expected;
    for (int i = 0; i < 40; ++i) {
      const std::string name = RandomName(random);
      const int64_t size = static_cast<int64_t>(random() % 100000);
      const uint32_t crc = static_cast<uint32_t>(random());
      if (expected.emplace(name, std::make_pair(size, crc)).second) AddRow(s, Side::New, name, crc, 0, size);
    }
    SettleComparison(s);
    mem.AddDirectory("/out");
    ASSERT_TRUE(SaveSetAs(s, "/out/x.lst", kSaveNewList));
    EXPECT_TRUE(env.Ui.Boxes.empty()) << env.Ui.Boxes.front().Text;

    auto again = std::make_unique<MemoryFileSystem>();
    again->AddFile("/x.lst", mem.Contents("/out/x.lst"));
    test::TestEnv back(std::move(again));
    back.State->Options.Recurse = true;
    back.State->NewSet.Kind = KindList;
    back.State->NewSet.Source = "/x.lst";
    test::ReadListIntoComparison(*back.State, Side::New);
    SettleComparison(*back.State);
    std::map<std::string, std::pair<int64_t, uint32_t>> read;
    const ComparisonList& rows = *back.State->Comparison;
    for (int32_t i = 0; i < rows.Count(); ++i)
      read.emplace(std::string(rows.ItemAt(i)->Name),
                   std::make_pair(rows.ItemAt(i)->NewSize, rows.ItemAt(i)->NewCrc));
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
}  // namespace vantorel

// The archive reader's helper threads: a compressed archive decompressed on a thread of
// its own (which also hashes the CRCs between its blocks), the file read ahead on
// another, the CRCs of an uncompressed archive hashed on a third. Whatever runs
// where, the entries handed on are the same as with everything on the reading thread,
// in the same order; an abort or a failure while the helpers are ahead of the reading
// thread ends the read cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/usable_cpus.h"
#include "sources/archive_reader.h"
#include "support/affinity.h"
#include "support/file_contents.h"
#include "support/memory_file_system.h"

using namespace vantorel;

namespace {

namespace fsys = std::filesystem;

struct Entry {
  std::string Name;
  int64_t Size;
  uint32_t Crc;
  bool Unreadable;
  bool operator==(const Entry& o) const {
    return Name == o.Name && Size == o.Size && Crc == o.Crc && Unreadable == o.Unreadable;
  }
};

struct Read {
  ArchiveReadStatus Status;
  std::vector<Entry> Entries;  // in the order handed on
};

Read ReadWith(FileSystem& fs, const std::string& path, ArchiveReadOptions options) {
  Read r;
  r.Status = ReadArchive(fs, path, options, [&r](const ArchiveEntry& e) {
    r.Entries.push_back({e.Name, e.Size, e.Crc, e.Unreadable});
  });
  return r;
}

ArchiveReadOptions OneThread() {
  ArchiveReadOptions o;
  o.ReadAhead = false;
  o.OverlapCrc = false;
  return o;
}

// A tree of 200 files from empty to 64 KB and one of 2 MB (more than the decompression
// thread's buffers hold), as tarballs in each compression whose tool is installed, made
// once for all the tests and held in the in-memory file system of each.
class ArchiveThreads : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite() { fsys::remove_all(dir_); }
  void SetUp() override {
    for (const auto& [path, image] : images_) fs_.AddFile(path, image, 1700000000);
  }

  // The path of the tarball in the in-memory file system, "" when its tool is missing.
  static std::string Tarball(const std::string& name) {
    for (const auto& [path, image] : images_)
      if (path == "/m/" + name) return path;
    return "";
  }

  static fsys::path dir_;
  static std::vector<std::pair<std::string, std::string>> images_;
  MemoryFileSystem fs_;
};

fsys::path ArchiveThreads::dir_;
std::vector<std::pair<std::string, std::string>> ArchiveThreads::images_;

const struct {
  const char* Option;
  const char* Tool;
  const char* Name;
} kKinds[] = {{"-z", "gzip", "a.tar.gz"},
              {"-J", "xz", "a.tar.xz"},
              {"--zstd", "zstd", "a.tar.zst"},
              {"-j", "bzip2", "a.tar.bz2"},
              {"", "", "a.tar"}};

void ArchiveThreads::SetUpTestSuite() {
  std::string pattern = (fsys::temp_directory_path() / "vantorel-threads-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  fsys::create_directories(dir_ / "tree" / "many");
  for (int i = 0; i < 200; ++i)
    std::ofstream(dir_ / "tree" / "many" / ("f" + std::to_string(i)), std::ios::binary)
        << test::IncompressibleBytes(static_cast<size_t>(i * 331 % 65536), static_cast<uint32_t>(i));
  std::ofstream(dir_ / "tree" / "big.bin", std::ios::binary) << test::IncompressibleBytes(2 << 20, 7);
  for (const auto& kind : kKinds) {
    if (*kind.Tool && !test::HaveTool(kind.Tool)) continue;
    const std::string file = (dir_ / kind.Name).string();
    const std::string command =
        "cd '" + (dir_ / "tree").string() + "' && tar " + kind.Option + " -cf '" + file + "' . 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    images_.emplace_back(std::string("/m/") + kind.Name, test::ReadAll(file));
  }
}

}  // namespace

TEST_F(ArchiveThreads, SameEntriesInTheSameOrderAsOnOneThread) {
  for (const auto& kind : kKinds) {
    const std::string path = Tarball(kind.Name);
    if (path.empty()) continue;
    SCOPED_TRACE(kind.Name);
    const Read alone = ReadWith(fs_, path, OneThread());
    ASSERT_TRUE(alone.Status.ok()) << alone.Status.Message;
    ASSERT_EQ(alone.Entries.size(), 201u);
    ArchiveReadOptions small;
    small.BlockSize = 512;  // many reads ahead, each a fraction of a tar block
    for (const ArchiveReadOptions& options : {ArchiveReadOptions{}, small}) {
      const Read threads = ReadWith(fs_, path, options);
      ASSERT_TRUE(threads.Status.ok()) << threads.Status.Message;
      EXPECT_TRUE(threads.Entries == alone.Entries);
    }
  }
}

// The reading thread stops while the decompression thread has filled every buffer and
// waits for one to be given back: the read ends as aborted, the helpers with it.
TEST_F(ArchiveThreads, AbortWhileTheHelpersAreAhead) {
  for (const auto& kind : kKinds) {
    const std::string path = Tarball(kind.Name);
    if (path.empty()) continue;
    SCOPED_TRACE(kind.Name);
    int asked = 0;
    ArchiveReadOptions options;
    options.AbortRequested = [&asked] { return ++asked > 3; };
    const Read r = ReadWith(fs_, path, options);
    EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Aborted);
    EXPECT_LE(r.Entries.size(), 3u);
  }
}

// A read of the file that fails while the helpers read ahead ends the read with the
// system's text, whichever thread met it.
TEST_F(ArchiveThreads, FailedReadOfTheFileEndsTheRead) {
  for (const auto& kind : kKinds) {
    const std::string path = Tarball(kind.Name);
    if (path.empty()) continue;
    SCOPED_TRACE(kind.Name);
    FileInfo info;
    ASSERT_TRUE(fs_.Stat(path, info));
    fs_.FailReadAt(path, info.Size * 3 / 4);
    const Read r = ReadWith(fs_, path, {});
    EXPECT_EQ(r.Status.Result, ArchiveReadStatus::Outcome::Failed);
    EXPECT_EQ(r.Status.Message.rfind("Error reading archive " + path, 0), 0u) << r.Status.Message;
  }
}

// A file's data, then thousands of empty files: more headers without data than the
// decompression thread's blocks hold, all read while the reading thread's buffer still
// pins the block of the file's data and nothing more is handed to the hashing. The
// decompression thread goes on with its other blocks, and every CRC comes out as on one
// thread; the same with a file among the empty ones, and for every compression.
TEST(ArchiveThreadsPins, ManyEntriesWithoutDataAfterAFile) {
  std::string pattern = (fsys::temp_directory_path() / "vantorel-pins-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fsys::path dir = pattern;
  fsys::create_directories(dir / "tree" / "empty");
  std::ofstream(dir / "tree" / "a.bin", std::ios::binary) << test::IncompressibleBytes(100000, 3);
  for (int i = 0; i < 5000; ++i) std::ofstream(dir / "tree" / "empty" / ("e" + std::to_string(i)));
  std::ofstream(dir / "tree" / "empty" / "middle.bin", std::ios::binary)
      << test::IncompressibleBytes(7000, 4);
  MemoryFileSystem fs;
  std::vector<std::string> paths;
  for (const auto& kind : kKinds) {
    if (*kind.Tool && !test::HaveTool(kind.Tool)) continue;
    const std::string file = (dir / kind.Name).string();
    const std::string command = "cd '" + (dir / "tree").string() + "' && tar " + kind.Option + " -cf '" +
                                file + "' a.bin empty 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    paths.push_back(std::string("/m/") + kind.Name);
    fs.AddFile(paths.back(), test::ReadAll(file), 1700000000);
  }
  fsys::remove_all(dir);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Read alone = ReadWith(fs, path, OneThread());
    ASSERT_TRUE(alone.Status.ok()) << alone.Status.Message;
    ASSERT_EQ(alone.Entries.size(), 5002u);
    const Read threads = ReadWith(fs, path, {});
    ASSERT_TRUE(threads.Status.ok()) << threads.Status.Message;
    EXPECT_TRUE(threads.Entries == alone.Entries);
  }
}

// The threads of this process now.
size_t ThreadsNow() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& task : fsys::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// As under "taskset -c 0": a reading thread allowed one processor starts no helper
// threads (they could only take turns with it), and gets the same entries; allowed two,
// it starts them.
TEST_F(ArchiveThreads, HelperThreadsOnlyWhereTheyCanRunBesideTheReadingThread) {
  const std::string path = Tarball("a.tar.zst");
  if (path.empty()) GTEST_SKIP() << "zstd is not installed";
  const std::vector<int> allowed = test::AllowedCpus();
  if (allowed.size() < 2 || UsableCpus() < 2) GTEST_SKIP() << "fewer than two processors";
  const Read alone = ReadWith(fs_, path, OneThread());
  for (const size_t width : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(width);
    size_t before = 0, most = 0;
    Read r;
    const bool narrowed = test::RunOnCpus(allowed, width, [&] {
      before = ThreadsNow();
      r.Status = ReadArchive(fs_, path, {}, [&](const ArchiveEntry& e) {
        most = std::max(most, ThreadsNow());
        r.Entries.push_back({e.Name, e.Size, e.Crc, e.Unreadable});
      });
    });
    ASSERT_TRUE(narrowed) << "the affinity mask could not be set";
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(r.Status.ok()) << r.Status.Message;
    EXPECT_TRUE(r.Entries == alone.Entries);
    if (width == 1) {
      EXPECT_EQ(most, before);
    } else {
      EXPECT_GE(most, before + 2);  // the decompression and read-ahead threads
    }
  }
}

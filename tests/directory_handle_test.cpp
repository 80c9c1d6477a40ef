// Opening listed files by name relative to their directory: the host's handle (pinned
// to the directory it opened, refusing what OpenListedFile refuses), the in-memory fake's,
// and their use by the scanner on one thread and by the checksum workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/state_setup.h"
#include "platform/file_system.h"
#include "sources/checksum_pipeline.h"
#include "sources/crc.h"
#include "sources/directory_scanner.h"
#include "sources/worker_pool.h"
#include "support/collecting_sink.h"
#include "support/gated_file_system.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

uint32_t Crc32Of(const std::string& s) { return ~Crc32Update(0xFFFFFFFFu, s.data(), s.size()); }

// The CRC of the row named name; 1 when there is none (no CRC-32 of these texts is 1).
uint32_t FindRowCrc(const test::CollectingSink& sink, const std::string& name) {
  for (const auto& row : sink.Rows)
    if (row.Entry.Name == name) return row.Entry.Crc;
  return 1;
}

std::string ReadAll(InputFile& in) {
  std::string text;
  char buffer[64];
  for (int64_t n; (n = in.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

struct HostHandle : ::testing::Test {
  HostHandle() {
    root = (fsys::temp_directory_path() / ("vantorel-handle-" + std::to_string(::getpid()))).string();
    fsys::remove_all(root);
    fsys::create_directories(root + "/dir");
  }
  ~HostHandle() override { fsys::remove_all(root); }
  void Put(const std::string& rel, const std::string& text) { std::ofstream(root + "/" + rel) << text; }
  // Moves dir (whose a.txt holds "old") away and puts a new dir with a new a.txt in its
  // place; then the a.txt that handle opens.
  std::string ReadAfterTheDirectoryIsReplaced(DirectoryHandle& handle) {
    fsys::rename(root + "/dir", root + "/moved");
    fsys::create_directory(root + "/dir");
    Put("dir/a.txt", "new");
    auto in = handle.OpenListedFile("a.txt");
    return in ? ReadAll(*in) : "(not opened)";
  }

  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  std::string root;
};

TEST_F(HostHandle, OpensListedFilesByNameAndRefusesWhatOpenListedFileRefuses) {
  Put("dir/a.txt", "alpha");
  Put("outside.txt", "outside");
  fsys::create_symlink("a.txt", root + "/dir/link");
  ASSERT_EQ(::mkfifo((root + "/dir/fifo").c_str(), 0644), 0);
  auto handle = fs->OpenDirectoryHandle(root + "/dir");
  ASSERT_NE(handle, nullptr);

  auto in = handle->OpenListedFile("a.txt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(*in), "alpha");
  EXPECT_EQ(in->SizeAtOpen(), -1);  // not examined, as OpenListedFile
  EXPECT_TRUE(in->Close());

  ::alarm(60);  // a blocking open of the FIFO would hang: end the program instead
  if (auto fifo = handle->OpenListedFile("fifo")) {
    char c;
    EXPECT_LE(fifo->Read(&c, 1), 0);
  }
  ::alarm(0);
  // A link is never followed; a path through or out of the directory is not a name.
  for (const char* refused : {"link", "missing", "", "../outside.txt", "sub/a.txt"})
    EXPECT_EQ(handle->OpenListedFile(refused), nullptr) << refused;
}

TEST_F(HostHandle, KeepsTheDirectoryItOpenedWhenThePathChanges) {
  Put("dir/a.txt", "old");
  auto handle = fs->OpenDirectoryHandle(root + "/dir");
  ASSERT_NE(handle, nullptr);
  // The listed directory, not what its path names now.
  EXPECT_EQ(ReadAfterTheDirectoryIsReplaced(*handle), "old");
}

// A listing that keeps its directory open gives a handle of the directory it listed, which
// opens files as OpenDirectoryHandle's does; one that fails keeps nothing.
TEST_F(HostHandle, AListingKeepsTheDirectoryItListed) {
  Put("dir/a.txt", "old");
  Put("dir/b.txt", "bee");
  Put("outside.txt", "outside");
  std::vector<DirEntry> entries;
  std::unique_ptr<DirectoryHandle> held;
  ASSERT_TRUE(fs->ListDirectoryHeld(root + "/dir", entries, held));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.Name + " " + std::to_string(e.Info.Size));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt 3", "b.txt 3"}));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ReadAfterTheDirectoryIsReplaced(*held), "old");
  for (const char* refused : {"../outside.txt", "", "missing"})
    EXPECT_EQ(held->OpenListedFile(refused), nullptr) << refused;

  EXPECT_FALSE(fs->ListDirectoryHeld(root + "/missing", entries, held));
  EXPECT_EQ(held, nullptr);
}

TEST_F(HostHandle, OnlyADirectoryGivesAHandle) {
  Put("file.txt", "x");
  EXPECT_EQ(fs->OpenDirectoryHandle(root + "/missing"), nullptr);
  EXPECT_EQ(fs->LastError(), "No such file or directory");
  EXPECT_EQ(fs->OpenDirectoryHandle(root + "/file.txt"), nullptr);
  EXPECT_EQ(fs->LastError(), "Not a directory");
}

// A file system without handles of its own (a wrapper forwarding the plain calls) opens
// each file by the joined path through its own OpenListedFile.
TEST(DefaultHandle, OpensByTheJoinedPath) {
  MemoryFileSystem inner;
  inner.AddFile("/set/a", "1");
  inner.AddFile("/b", "22");
  test::ThreadedFileSystem fs(inner, 1);
  for (const auto& [dir, name, text] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"/set", "a", "1"}, {"/", "b", "22"}}) {
    auto handle = fs.OpenDirectoryHandle(dir);
    ASSERT_NE(handle, nullptr);
    auto in = handle->OpenListedFile(name);
    ASSERT_NE(in, nullptr) << dir << " " << name;
    EXPECT_EQ(ReadAll(*in), text);
  }
  EXPECT_EQ(inner.OpenLog(), (std::vector<std::string>{"/set/a", "/b"}));
  EXPECT_EQ(inner.DirectoryHandleCount("/set"), 0);  // the wrapper's own default, not the fake's
}

struct MemoryHandleScan : ::testing::Test {
  MemoryHandleScan()
      : env(std::make_unique<MemoryFileSystem>()), fs(static_cast<MemoryFileSystem&>(*env.Fs)) {
    env.State->Options.Recurse = true;
    env.State->NewSet.Source = "/src/";
  }
  test::CollectingSink Scan() {
    test::CollectingSink sink;
    ScanDirectory(*env.State, "/src/", Side::New, sink);
    return sink;
  }
  test::TestEnv env;
  MemoryFileSystem& fs;
};

// On one thread a directory with two files or more to read is held open while its files
// are read, and they are opened through it; one with a single file, and a file reached
// through a link, are opened by path. A directory without subdirectories to walk keeps its
// listing's handle; one with some opens another when its files' turn comes.
TEST_F(MemoryHandleScan, DirectoriesWithFilesToReadAreHeldOpen) {
  fs.AddFile("/src/many/a", "aa");
  fs.AddFile("/src/many/b", "bbb");
  fs.AddFile("/src/parent/a", "pa");
  fs.AddFile("/src/parent/b", "pb");
  fs.AddFile("/src/parent/sub/c", "c");
  fs.AddFile("/src/many/empty", "");
  fs.AddFile("/src/one/c", "c");
  fs.AddFile("/src/one/e", "");  // empty files are never opened: no reason for a handle
  fs.AddFile("/target", "linked");
  fs.AddFileLink("/src/many/link", "/target");
  test::CollectingSink sink = Scan();

  EXPECT_EQ(fs.DirectoryHandleCount("/src/many"), 1);
  EXPECT_EQ(fs.ListedHandleCount("/src/many"), 1);
  EXPECT_EQ(fs.DirectoryHandleCount("/src/parent"), 1);
  EXPECT_EQ(fs.ListedHandleCount("/src/parent"), 0);
  EXPECT_EQ(fs.OpenByNameCount("/src/parent/a"), 1);
  EXPECT_EQ(fs.DirectoryHandleCount("/src/one"), 0);
  EXPECT_EQ(fs.DirectoryHandleCount("/src"), 0);
  EXPECT_EQ(fs.OpenByNameCount("/src/many/a"), 1);
  EXPECT_EQ(fs.OpenByNameCount("/src/many/b"), 1);
  EXPECT_EQ(fs.OpenByNameCount("/src/many/link"), 0);
  EXPECT_EQ(fs.OpenByNameCount("/src/one/c"), 0);
  EXPECT_EQ(fs.OpenCount("/src/one/c"), 1);
  EXPECT_EQ(fs.OpenCount("/src/many/link"), 1);
  EXPECT_EQ(fs.OpenCount("/src/many/empty"), 0);
  ASSERT_EQ(sink.Rows.size(), 9u);
  EXPECT_EQ(FindRowCrc(sink, "parent/b"), Crc32Of("pb"));
  EXPECT_EQ(FindRowCrc(sink, "parent/sub/c"), Crc32Of("c"));
  EXPECT_EQ(FindRowCrc(sink, "many/a"), Crc32Of("aa"));
  EXPECT_EQ(FindRowCrc(sink, "many/b"), Crc32Of("bbb"));
  EXPECT_EQ(FindRowCrc(sink, "many/link"), Crc32Of("linked"));
  EXPECT_EQ(env.State->ErrorFiles, 0);
}

// Without a handle (it could not be opened) the files are opened by path, with the same
// results; a file that fails to open through the handle gets the usual prompt and retry.
TEST_F(MemoryHandleScan, AHandleThatFailsChangesNothingSeen) {
  fs.AddFile("/src/d/a", "aa");
  fs.AddFile("/src/d/b", "bbb");
  fs.AddFile("/src/e/x", "xx");
  fs.AddFile("/src/e/y", "yyy");
  fs.FailDirectoryHandle("/src/d");
  fs.FailOpen("/src/e/x");
  env.Ui.AskAnswers = {FileErrorAnswer::Retry};
  test::CollectingSink sink = Scan();

  EXPECT_EQ(fs.OpenByNameCount("/src/d/a"), 0);
  EXPECT_EQ(fs.OpenCount("/src/d/a"), 1);
  EXPECT_EQ(fs.OpenByNameCount("/src/e/x"), 1);
  EXPECT_EQ(fs.OpenCount("/src/e/x"), 2);  // through the handle (failed), then by path
  EXPECT_EQ(env.Ui.Asks.size(), 1u);
  ASSERT_EQ(sink.Rows.size(), 4u);
  EXPECT_EQ(FindRowCrc(sink, "d/a"), Crc32Of("aa"));
  EXPECT_EQ(FindRowCrc(sink, "e/x"), Crc32Of("xx"));
  EXPECT_EQ(env.State->ErrorFiles, 0);
}

bool WaitAll(WorkerPool& pool, const std::vector<std::shared_ptr<FileReading>>& readings) {
  for (int round = 0; round < 600; ++round) {
    const uint64_t seen = pool.News();
    bool all = true;
    for (const auto& r : readings) all = all && r->Done();
    if (all) return true;
    pool.WaitForNews(seen, 50);
  }
  return false;
}

// The workers open a run of files of one directory within a group through one handle,
// and a lone file of a directory by path.
TEST(PipelineHandles, ARunOfOneDirectoryIsOpenedThroughOneHandle) {
  MemoryFileSystem fs;
  WorkerPool pool(2);
  ReadPolicy policy;
  policy.GroupFiles = 8;
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, false}, policy);
  std::vector<std::shared_ptr<FileReading>> readings;
  std::vector<std::string> paths = {"/s/d1/a", "/s/d1/b", "/s/d1/c", "/s/d2/a", "/s/d3/a", "/s/d3/b", "/top"};
  for (const std::string& path : paths) {
    fs.AddFile(path, "text of " + path);
    readings.push_back(pipeline.Submit(path, static_cast<int64_t>(("text of " + path).size()), true));
  }
  // Not opened as listed: by path even where its directory has a handle.
  fs.AddFile("/s/d3/c", "careful");
  readings.push_back(pipeline.Submit("/s/d3/c", 7, false));
  pipeline.Flush();
  ASSERT_TRUE(WaitAll(pool, readings));

  EXPECT_EQ(fs.DirectoryHandleCount("/s/d1"), 1);
  EXPECT_EQ(fs.DirectoryHandleCount("/s/d2"), 0);
  EXPECT_EQ(fs.DirectoryHandleCount("/s/d3"), 1);
  for (const char* byName : {"/s/d1/a", "/s/d1/b", "/s/d1/c", "/s/d3/a", "/s/d3/b"})
    EXPECT_EQ(fs.OpenByNameCount(byName), 1) << byName;
  for (const char* byPath : {"/s/d2/a", "/top", "/s/d3/c"}) {
    EXPECT_EQ(fs.OpenByNameCount(byPath), 0) << byPath;
    EXPECT_EQ(fs.OpenCount(byPath), 1) << byPath;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(readings[i]->Succeeded()) << paths[i];
    EXPECT_EQ(readings[i]->Crc32(), Crc32Of("text of " + paths[i])) << paths[i];
  }
  EXPECT_EQ(readings.back()->Crc32(), Crc32Of("careful"));
}

}  // namespace
}  // namespace vantorel

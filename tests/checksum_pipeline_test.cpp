#include "sources/checksum_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sources/crc.h"
#include "sources/worker_pool.h"
#include "support/gated_file_system.h"
#include "support/memory_file_system.h"

namespace vantorel {
namespace {

std::string RandomText(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

uint32_t ExpectedCrc32(const std::string& s) { return ~Crc32Bytewise(0xFFFFFFFFu, s.data(), s.size()); }
uint16_t ExpectedCrc16(const std::string& s) { return Crc16Bytewise(0, s.data(), s.size()); }

// Small pieces, so that little files are already read in several blocks and chunks.
ReadPolicy SmallPieces() {
  ReadPolicy p;
  p.ChunkedFileSize = 100000;
  p.ChunkSize = 40000;
  p.BlockSize = 8192;
  p.GroupFiles = 5;
  p.GroupBytes = 30000;
  return p;
}

// Waits (at most 30 s) until every reading is done.
bool WaitAll(WorkerPool& pool, const std::vector<std::shared_ptr<FileReading>>& readings) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const uint64_t seen = pool.News();
    bool all = true;
    for (const auto& r : readings) all = all && r->Done();
    if (all) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    pool.WaitForNews(seen, 50);
  }
}

struct PipelineFixture : ::testing::Test {
  MemoryFileSystem fs;
  WorkerPool pool{4};
};

TEST_F(PipelineFixture, ManyFilesOfRandomSizesGetTheirChecksums) {
  std::mt19937 rng(5);
  // Sizes around every boundary of the small policy, and random ones up to 4 chunks.
  std::vector<size_t> sizes = {0,     1,     8191,   8192,   8193,   39999, 40000,
                               40001, 99999, 100000, 100001, 120000, 160001};
  for (int i = 0; i < 150; ++i) sizes.push_back(rng() % 170000);
  std::vector<std::string> contents;
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, true}, SmallPieces());
  std::vector<std::shared_ptr<FileReading>> readings;
  for (size_t i = 0; i < sizes.size(); ++i) {
    contents.push_back(RandomText(sizes[i], static_cast<unsigned>(i)));
    const std::string path = "/set/f" + std::to_string(i);
    fs.AddFile(path, contents.back());
    readings.push_back(pipeline.Submit(path, static_cast<int64_t>(sizes[i])));
    if (i % 17 == 0) pipeline.Flush();  // flushes of any length, some holding one file
  }
  pipeline.Flush();
  ASSERT_TRUE(WaitAll(pool, readings));
  for (size_t i = 0; i < sizes.size(); ++i) {
    const FileReading& r = *readings[i];
    ASSERT_TRUE(r.Succeeded()) << sizes[i];
    EXPECT_EQ(r.Crc32(), ExpectedCrc32(contents[i])) << sizes[i];
    EXPECT_EQ(r.Crc16(), ExpectedCrc16(contents[i])) << sizes[i];
    EXPECT_EQ(r.BytesRead(), static_cast<int64_t>(sizes[i])) << sizes[i];
    EXPECT_EQ(r.BytesDone(), static_cast<int64_t>(sizes[i])) << sizes[i];
    // One open per chunk: a file is never read twice.
    const int chunks = sizes[i] > 100000 ? static_cast<int>((sizes[i] + 39999) / 40000) : 1;
    EXPECT_EQ(fs.OpenCount("/set/f" + std::to_string(i)), chunks) << sizes[i];
  }
}

// A file the listing showed as a plain regular file is opened as listed (without the
// examination before the open); one reached through a link is opened as any path is.
TEST(Pipeline, PlainListedFilesAreOpenedAsListedTheOthersByPath) {
  struct CountingFileSystem : MemoryFileSystem {
    std::atomic<int> plainOpenedAsListed{0};
    std::atomic<int> linkedOpenedAsListed{0};
    std::unique_ptr<InputFile> OpenListedFile(const std::string& path) override {
      ++(path == "/set/plain" ? plainOpenedAsListed : linkedOpenedAsListed);
      return OpenRead(path);
    }
  } fs;
  WorkerPool pool(2);
  fs.AddFile("/set/plain", "123456789");
  fs.AddFile("/set/linked", "123456789");
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{});
  auto plain = pipeline.Submit("/set/plain", 9, true);
  auto linked = pipeline.Submit("/set/linked", 9, false);
  pipeline.Flush();
  ASSERT_TRUE(WaitAll(pool, {plain, linked}));
  EXPECT_TRUE(plain->Succeeded() && linked->Succeeded());
  EXPECT_EQ(plain->Crc32(), 0xCBF43926u);
  EXPECT_EQ(fs.plainOpenedAsListed.load(), 1);
  EXPECT_EQ(fs.linkedOpenedAsListed.load(), 0);
  EXPECT_EQ(fs.OpenCount("/set/linked"), 1);
}

// The files of one directory: tickets handed out before anything is read, then read on
// the calling thread: the flagged ones, through one handle of the directory, each with
// its checksums or reported not read.
TEST_F(PipelineFixture, DirectoryFilesAreReadOnTheCallingThread) {
  fs.AddFile("/set/d/a", "123456789");
  fs.AddFile("/set/d/b", RandomText(50000, 3));
  fs.AddFile("/set/d/c", "left alone");
  fs.AddFile("/set/d/e", "will be gone");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs.ListDirectory("/set/d", entries));
  ASSERT_TRUE(fs.Remove("/set/d/e"));
  std::vector<bool> wanted;
  for (const DirEntry& e : entries) wanted.push_back(e.Name != "c");
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, true}, SmallPieces());
  ChecksumPipeline::DirectoryFiles files = pipeline.PrepareDirectoryFiles("/set/d", entries, wanted);
  const auto& readings = files.Tickets;
  ASSERT_EQ(readings.size(), entries.size());
  for (const auto& reading : readings) {
    if (reading) {
      EXPECT_FALSE(reading->Done());
    }
  }
  EXPECT_EQ(fs.OpenCount("/set/d/a"), 0);
  ASSERT_TRUE(files.Read);
  files.Read(0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].Name;
    SCOPED_TRACE(name);
    if (name == "c") {
      EXPECT_EQ(readings[i], nullptr);
      continue;
    }
    ASSERT_NE(readings[i], nullptr);
    ASSERT_TRUE(readings[i]->Done());
    if (name == "e") {
      EXPECT_FALSE(readings[i]->Succeeded());
      continue;
    }
    ASSERT_TRUE(readings[i]->Succeeded());
    const std::string contents = name == "a" ? "123456789" : RandomText(50000, 3);
    EXPECT_EQ(readings[i]->Crc32(), ExpectedCrc32(contents));
    EXPECT_EQ(readings[i]->Crc16(), ExpectedCrc16(contents));
    EXPECT_EQ(readings[i]->BytesRead(), static_cast<int64_t>(contents.size()));
  }
  EXPECT_EQ(fs.DirectoryHandleCount("/set/d"), 1);
  EXPECT_EQ(fs.OpenCount("/set/d/c"), 0);
}

// A directory whose first file to read is not in memory has the files after it hinted
// before it is read (each once, none twice), and every file still reads right; one whose
// first file is in memory is read without hints, whatever the others are. The same
// through the directory's own handle and through one kept from its listing.
TEST(Pipeline, FilesOfADirectoryOnDiskAreHintedTogether) {
  struct Case {
    const char* name;
    std::vector<std::string> onDisk;
    std::vector<std::string> hinted;
  } cases[] = {
      {"all in memory", {}, {}},
      {"first on disk", {"a"}, {"b", "d", "e"}},
      {"all on disk", {"a", "b", "d", "e"}, {"b", "d", "e"}},
      {"only a later one on disk", {"d"}, {}},
  };
  for (const auto& [c, kept] : {std::pair{cases[0], false},
                                {cases[1], false},
                                {cases[1], true},
                                {cases[2], true},
                                {cases[3], false},
                                {cases[3], true}}) {
    // kept: the directory comes open from its listing, as the listing workers give it.
    SCOPED_TRACE(std::string(c.name) + (kept ? ", kept from the listing" : ""));
    MemoryFileSystem fs;
    WorkerPool pool{2};
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (size_t i = 0; i < names.size(); ++i)
      fs.AddFile("/set/d/" + names[i], RandomText(3000 * i + 1, 40 + i));
    fs.AddFile("/set/other/x", "elsewhere");
    for (const std::string& name : c.onDisk) fs.PutOnDisk("/set/d/" + name);
    std::vector<DirEntry> entries;
    std::unique_ptr<DirectoryHandle> held;
    ASSERT_TRUE(kept ? fs.ListDirectoryHeld("/set/d", entries, held) : fs.ListDirectory("/set/d", entries));
    std::vector<bool> wanted;
    for (const DirEntry& e : entries) wanted.push_back(e.Name != "c");
    ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, false}, SmallPieces());
    ChecksumPipeline::DirectoryFiles files =
        pipeline.PrepareDirectoryFiles("/set/d", entries, wanted, std::move(held));
    ASSERT_TRUE(files.Read);
    files.Read(0);
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& name = entries[i].Name;
      SCOPED_TRACE(name);
      const bool hinted = std::find(c.hinted.begin(), c.hinted.end(), name) != c.hinted.end();
      EXPECT_EQ(fs.WillNeedCount("/set/d/" + name), hinted ? 1 : 0);
      if (name == "c") continue;
      ASSERT_NE(files.Tickets[i], nullptr);
      ASSERT_TRUE(files.Tickets[i]->Done());
      ASSERT_TRUE(files.Tickets[i]->Succeeded());
      EXPECT_EQ(files.Tickets[i]->Crc32(), ExpectedCrc32(fs.Contents("/set/d/" + name)));
    }
    EXPECT_EQ(fs.WillNeedCount("/set/other/x"), 0);
    EXPECT_EQ(fs.DirectoryHandleCount("/set/d"), 1);  // the listing's, when it came with one
    EXPECT_EQ(fs.ListedHandleCount("/set/d"), kept ? 1 : 0);
  }
}

TEST_F(PipelineFixture, OnlyTheChecksumsTheRunNeeds) {
  const std::string text = "123456789";
  fs.AddFile("/set/check.txt", text);
  struct Case {
    ChecksumKinds kinds;
    uint32_t crc32;
    uint16_t crc16;
  };
  const Case cases[] = {
      {{true, false}, 0xCBF43926u, 0},
      {{false, true}, 0, 0xBB3D},
      {{true, true}, 0xCBF43926u, 0xBB3D},
      {{false, false}, 0, 0},  // read all the same, so that unreadable files are found
  };
  for (const Case& c : cases) {
    ChecksumPipeline pipeline(fs, pool, c.kinds);
    auto reading = pipeline.Submit("/set/check.txt", 9);
    pipeline.Flush();
    ASSERT_TRUE(WaitAll(pool, {reading}));
    ASSERT_TRUE(reading->Succeeded());
    EXPECT_EQ(reading->Crc32(), c.crc32);
    EXPECT_EQ(reading->Crc16(), c.crc16);
    EXPECT_EQ(reading->BytesRead(), 9);
  }
}

TEST_F(PipelineFixture, FilesThatCannotBeReadWhollyAreReportedNotRead) {
  const std::string big = RandomText(150000, 1);  // four chunks under the small policy
  struct Case {
    const char* what;
    int64_t listedSize;
    std::function<void(const std::string&)> fault;
    bool succeeds;
    std::string readAs;  // the contents the checksum covers when it succeeds
  };
  const std::vector<Case> cases = {
      {"open fails", 150000, [&](const std::string& p) { fs.FailOpen(p); }, false, ""},
      {"a read in the third chunk fails", 150000, [&](const std::string& p) { fs.FailReadAt(p, 85000); },
       false, ""},
      {"close fails", 150000, [&](const std::string& p) { fs.FailClose(p); }, false, ""},
      {"shorter than listed, so a middle chunk ends early", 190000, nullptr, false, ""},
      {"longer than listed: the last chunk reads to the end", 140001, nullptr, true, big},
      {"longer than listed, read whole", 1000, nullptr, true, big},
  };
  for (const Case& c : cases) {
    const std::string path = "/set/" + std::string(c.what);
    fs.AddFile(path, big);
    if (c.fault) c.fault(path);
    ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, true}, SmallPieces());
    auto reading = pipeline.Submit(path, c.listedSize);
    pipeline.Flush();
    ASSERT_TRUE(WaitAll(pool, {reading})) << c.what;
    EXPECT_EQ(reading->Succeeded(), c.succeeds) << c.what;
    if (c.succeeds) {
      EXPECT_EQ(reading->Crc32(), ExpectedCrc32(c.readAs)) << c.what;
      EXPECT_EQ(reading->Crc16(), ExpectedCrc16(c.readAs)) << c.what;
      EXPECT_EQ(reading->BytesRead(), static_cast<int64_t>(c.readAs.size())) << c.what;
    }
  }
}

// A file that another program appends to faster than it is read: every read fills the
// whole block, for ever.
class EndlessFile : public InputFile {
 public:
  explicit EndlessFile(int64_t sizeAtOpen) : sizeAtOpen_(sizeAtOpen) {}
  int64_t Read(void* buffer, size_t count) override {
    std::memset(buffer, 'g', count);
    position_ += static_cast<int64_t>(count);
    return static_cast<int64_t>(count);
  }
  bool Seek(int64_t position) override {
    position_ = position;
    return true;
  }
  int64_t Size() override { return position_ + 4096; }  // always growing
  int64_t SizeAtOpen() override { return sizeAtOpen_; }
  bool Close() override { return true; }
  std::string LastError() const override { return {}; }

 private:
  int64_t sizeAtOpen_;
  int64_t position_ = 0;
};

class EndlessFileSystem : public MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    if (path == "/set/growing.log") return std::make_unique<EndlessFile>(100000);
    return MemoryFileSystem::OpenRead(path);
  }
};

TEST(Pipeline, FileThatKeepsGrowingIsReadOnlyABlockPastItsSize) {
  EndlessFileSystem fs;
  WorkerPool pool(2);
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, false}, SmallPieces());
  struct Case {
    int64_t listed;
    int64_t expected;  // whole blocks up to the first that ends past the limit
  };
  // Limit: the larger of the listed size and the size at open (100,000), plus a block of
  // 8,192. Above 100,000 listed the file is read in chunks of 40,000 and the last one
  // goes on in blocks from its start: from 80,000 and from 120,000.
  const Case cases[] = {
      {5000, 114688}, {100000, 114688}, {120000, 80000 + 6 * 8192}, {150000, 120000 + 5 * 8192}};
  for (const Case& c : cases) {
    auto reading = pipeline.Submit("/set/growing.log", c.listed);
    pipeline.Flush();
    ASSERT_TRUE(WaitAll(pool, {reading})) << c.listed;
    ASSERT_TRUE(reading->Succeeded()) << c.listed;
    EXPECT_EQ(reading->BytesRead(), c.expected) << c.listed;
    const std::string read(static_cast<size_t>(c.expected), 'g');
    EXPECT_EQ(reading->Crc32(), ExpectedCrc32(read)) << c.listed;
  }
}

TEST(Pipeline, CancelEndsEveryFileAsNotRead) {
  test::GatedFileSystem fs;
  WorkerPool pool(2);
  for (int i = 0; i < 20; ++i) fs.AddFile("/set/f" + std::to_string(i), RandomText(50000, i));
  ReadPolicy policy = SmallPieces();
  policy.GroupFiles = 1;
  ChecksumPipeline pipeline(fs, pool, ChecksumKinds{true, false}, policy);
  std::vector<std::shared_ptr<FileReading>> readings;
  for (int i = 0; i < 20; ++i) readings.push_back(pipeline.Submit("/set/f" + std::to_string(i), 50000));
  pipeline.Flush();
  // Both workers are stopped in their first read.
  for (int i = 0; i < 3000 && fs.ReadsWaiting() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(fs.ReadsWaiting(), 2);
  pipeline.Cancel();
  fs.Open();
  ASSERT_TRUE(WaitAll(pool, readings));
  for (const auto& r : readings) EXPECT_FALSE(r->Succeeded());
  // The two files being read stopped after their first block; the others were never opened.
  int opened = 0;
  for (int i = 0; i < 20; ++i) opened += fs.OpenCount("/set/f" + std::to_string(i));
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace vantorel

/*
 * Runs ReadFileChecksum against files that open, fail, resume, get aborted or show progress, and
 * checks the checksums, the prompts and the counters it leaves in the state. All tests but the
 * last share a fixture whose in-memory file system injects the faults and counts opens and reads.
 * A test first adds its files, faults, options and scripted prompt answers, then calls Read, which
 * puts the results in the fixture's own fields. State carries over between the reads of one test,
 * while gtest builds a new fixture for the next test. The last test works on real files, because
 * it needs a FIFO.
 */
#include "sources/file_checksum.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/file_system.h"
#include "sources/crc.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::TestEnv;

// The same length and seed give the same bytes, so a failing run can be repeated.
std::string RandomText(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// The CRC-32 starts from all ones and is inverted at the end, while the CRC-16 starts from 0 and
// is taken as it is. Both run over the whole text in one call, so an error where two blocks meet
// shows as a difference.
uint32_t ExpectedCrc32(const std::string& s) { return ~Crc32Bytewise(0xFFFFFFFFu, s.data(), s.size()); }
uint16_t ExpectedCrc16(const std::string& s) { return Crc16Bytewise(0, s.data(), s.size()); }

// A test state over an in-memory file system that the test fills.
struct ChecksumFixture : ::testing::Test {
  // env must stay declared before fs: members are initialised in declaration order, and fs refers
  // to the file system that env holds. The cast holds because a MemoryFileSystem was just handed
  // in.
  ChecksumFixture() : env(std::make_unique<MemoryFileSystem>()), fs(static_cast<MemoryFileSystem&>(*env.Fs)) {
    fs.AddMount("/net", "nfs4", "server:/export");
  }
  AppState& state() { return *env.State; }
  // The name is what follows the last slash, and prompts show it. A path without a slash is its
  // own name, since npos + 1 wraps to 0.
  bool Read(const std::string& path, int64_t size) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return ReadFileChecksum(state(), path, name, size, Side::New, crc32, crc16);
  }
  bool Read(const std::string& path) { return Read(path, static_cast<int64_t>(fs.Contents(path).size())); }

  TestEnv env;
  MemoryFileSystem& fs;
  // Neither start value is an expected result, so a test that expects 0 proves that the call wrote
  // it.
  uint32_t crc32 = 0xDEADBEEF;
  uint16_t crc16 = 0xBEEF;
};

// The checksums each mode gives, for the check text and an empty file.
TEST_F(ChecksumFixture, ChecksumsPerMode) {
  struct Case {
    const char* what;
    bool listMode;
    bool quick;
    uint8_t kind;
    std::string contents;
    uint32_t crc32;
    uint16_t crc16;
  };
  // 0xCBF43926 and 0xBB3D are the usual check values of the two CRCs for "123456789". A CRC-16 run
  // returns its value through crc32 and leaves crc16 at 0; list mode fills both whatever the kind.
  // An empty file gives 0, as inverting the untouched all-ones start does.
  const Case cases[] = {
      {"CRC-32", false, false, Crc32, "123456789", 0xCBF43926u, 0},
      {"CRC-16 in the low half", false, false, Crc16, "123456789", 0xBB3D, 0},
      {"list mode gives both", true, false, Crc32, "123456789", 0xCBF43926u, 0xBB3D},
      {"list mode with a CRC-16 run", true, false, Crc16, "123456789", 0xCBF43926u, 0xBB3D},
      {"no CRC kind", false, false, CrcNone, "123456789", 0, 0},
      {"quick", false, true, Crc32, "123456789", 0, 0},
      {"empty CRC-32", false, false, Crc32, "", 0, 0},
      {"empty in list mode", true, false, Crc32, "", 0, 0},
  };
  for (const Case& c : cases) {
    // The cases share one path and one state, so each replaces the contents and sets all three
    // mode switches again.
    fs.AddFile("/set/f.txt", c.contents);
    state().ListMode = c.listMode;
    state().Options.Quick = c.quick;
    state().RunCrcKind = c.kind;
    EXPECT_TRUE(Read("/set/f.txt")) << c.what;
    EXPECT_EQ(crc32, c.crc32) << c.what;
    EXPECT_EQ(crc16, c.crc16) << c.what;
  }
  EXPECT_TRUE(env.Ui.Asks.empty());
}

TEST_F(ChecksumFixture, BlockBoundariesAndByteCount) {
  struct Case {
    size_t size;
    int reads;
  };
  // A read that returns less than a full block of 57344 bytes ends the file, so the count is size
  // / 57344 + 1. Exactly 57344 bytes need a second read that returns nothing, and 3 * 57344 + 5
  // bytes need three full reads and one of 5.
  const Case cases[] = {{1, 1}, {57343, 1}, {57344, 2}, {57345, 2}, {3 * 57344 + 5, 4}};
  // BytesRead adds up over the files, so the expected total does too. Whole numbers of this size
  // are exact in a double, which allows the plain comparison.
  double expectedBytes = 0;
  for (const Case& c : cases) {
    const std::string path = "/set/f" + std::to_string(c.size);
    const std::string contents = RandomText(c.size, static_cast<unsigned>(c.size));
    fs.AddFile(path, contents);
    state().ListMode = true;
    ASSERT_TRUE(Read(path)) << c.size;
    EXPECT_EQ(fs.ReadCount(path), c.reads) << c.size;
    EXPECT_EQ(crc32, ExpectedCrc32(contents)) << c.size;
    EXPECT_EQ(crc16, ExpectedCrc16(contents)) << c.size;
    expectedBytes += static_cast<double>(c.size);
    EXPECT_EQ(state().BytesRead, expectedBytes) << c.size;
  }
}

TEST_F(ChecksumFixture, QuickNeverOpensAndCountsTheListedSize) {
  state().Options.Quick = true;
  fs.AddFile("/set/a.txt", "abc");
  EXPECT_TRUE(Read("/set/a.txt", 1000));
  EXPECT_TRUE(Read("/set/missing.txt", 24));  // an unreadable file is taken too
  EXPECT_EQ(fs.OpenCount("/set/a.txt"), 0);
  EXPECT_EQ(fs.OpenCount("/set/missing.txt"), 0);
  EXPECT_EQ(crc32, 0u);
  // 1000 + 24, the listed sizes, although a.txt holds only 3 bytes.
  EXPECT_EQ(state().BytesRead, 1024.0);
  EXPECT_TRUE(env.Ui.Asks.empty());
}

TEST_F(ChecksumFixture, RetryAndClosedPromptOpenAgainThenSkip) {
  fs.AddFile("/net/dir/a.txt", "123456789");
  // More failures than answers, so only Skip can end the loop. Closing the prompt counts as a
  // retry, which makes three opens.
  fs.FailOpen("/net/dir/a.txt", 10);
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Closed, FileErrorAnswer::Skip};
  EXPECT_FALSE(Read("/net/dir/a.txt"));
  EXPECT_EQ(fs.OpenCount("/net/dir/a.txt"), 3);
  ASSERT_EQ(env.Ui.Asks.size(), 3u);
  for (const auto& ask : env.Ui.Asks) {
    EXPECT_EQ(ask.Message, "Error opening : a.txt");
    // The prompt shows the path with the mount point replaced by the mount's source.
    EXPECT_EQ(ask.File, "server:/export/dir/a.txt");
  }
  EXPECT_FALSE(state().AbortRequested);
  EXPECT_FALSE(state().Options.SkipAllFiles);
}

TEST_F(ChecksumFixture, RetrySucceedsOnceTheFileOpens) {
  fs.AddFile("/set/a.txt", "123456789");
  fs.FailOpen("/set/a.txt", 2);
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Retry};
  EXPECT_TRUE(Read("/set/a.txt"));
  EXPECT_EQ(crc32, 0xCBF43926u);
  EXPECT_EQ(env.Ui.Asks.size(), 2u);
  EXPECT_EQ(env.Ui.Asks[0].File, "/set/a.txt");  // not on a network mount: unchanged
}

TEST_F(ChecksumFixture, SkipAllSwitchesTheOptionOnAndSilencesLaterErrors) {
  fs.AddFile("/set/a.txt", "a");
  fs.AddFile("/set/b.txt", std::string(70000, 'b'));
  fs.FailOpen("/set/a.txt", 1);
  // Offset 60000 lies in the second block, so this file opens and reads one block before it fails.
  fs.FailReadAt("/set/b.txt", 60000, 1);
  env.Ui.AskAnswers = {FileErrorAnswer::SkipAll};
  EXPECT_FALSE(Read("/set/a.txt"));
  EXPECT_TRUE(state().Options.SkipAllFiles);
  EXPECT_FALSE(Read("/set/b.txt"));  // a read error is now skipped silently too
  EXPECT_FALSE(Read("/set/missing.txt"));
  EXPECT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_FALSE(state().AbortRequested);
}

TEST_F(ChecksumFixture, AbortEndsTheFileAsNotRead) {
  fs.AddFile("/set/a.txt", "a");
  fs.FailOpen("/set/a.txt", 1);
  env.Ui.AskAnswers = {FileErrorAnswer::Abort};
  EXPECT_FALSE(Read("/set/a.txt"));
  // Abort and Skip both return false; this flag tells them apart.
  EXPECT_TRUE(state().AbortRequested);
  EXPECT_EQ(fs.OpenCount("/set/a.txt"), 1);
}

TEST_F(ChecksumFixture, RetriedReadResumesWhereTheChecksumStands) {
  const std::string contents = RandomText(150000, 9);
  fs.AddFile("/set/big.bin", contents);
  // The second block covers bytes 57344 to 114687. As the failed reads move the position, each
  // retry must first go back to 57344, or bytes would be missing from the checksum.
  fs.FailReadAt("/set/big.bin", 100000, 2, true);  // the second block fails twice, moving on
  env.Ui.AskAnswers = {FileErrorAnswer::Retry, FileErrorAnswer::Closed};
  ASSERT_TRUE(Read("/set/big.bin"));
  EXPECT_EQ(crc32, ExpectedCrc32(contents));
  EXPECT_EQ(state().BytesRead, 150000.0);  // failed reads add nothing
  ASSERT_EQ(env.Ui.Asks.size(), 2u);
  EXPECT_EQ(env.Ui.Asks[0].Message, "Error reading : big.bin");
}

TEST_F(ChecksumFixture, SkippedReadErrorGivesFalse) {
  fs.AddFile("/set/big.bin", RandomText(80000, 2));
  fs.FailReadAt("/set/big.bin", 0, 1);
  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  EXPECT_FALSE(Read("/set/big.bin"));
  // Skip holds for this file only, unlike SkipAll.
  EXPECT_FALSE(state().Options.SkipAllFiles);
}

TEST_F(ChecksumFixture, SkipAllFilesSkipsSilently) {
  state().Options.SkipAllFiles = true;
  EXPECT_FALSE(Read("/set/missing.txt", 5));
  EXPECT_TRUE(env.Ui.Asks.empty());
}

TEST_F(ChecksumFixture, LargeFilesShowTheirNameAndProgress) {
  std::vector<std::string> labels;
  env.Ui.OnPump = [&] {
    labels.push_back(env.Ui.Progress[ProgressText::FileLabel]);
    env.Clk.Tick += 400;  // every refresh is due
  };
  // 172032 is three full blocks, the largest size that shows no label or bar; one byte more shows
  // both.
  fs.AddFile("/set/small.bin", std::string(172032, 's'));
  ASSERT_TRUE(Read("/set/small.bin"));
  EXPECT_TRUE(env.Ui.Bars.empty());
  for (const std::string& label : labels) EXPECT_EQ(label, "");

  labels.clear();
  fs.AddFile("/set/large.bin", std::string(172033, 'l'));
  ASSERT_TRUE(Read("/set/large.bin"));
  // The bar is set after each of the four reads, rounded: 57344 of 172033 is 33, 114688 is 67,
  // 172032 is already 100, and the last byte gives 100 again. The closing 0 empties the bar.
  EXPECT_EQ(env.Ui.Bars, (std::vector<int>{33, 67, 100, 100, 0}));
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "large.bin");
  EXPECT_EQ(env.Ui.Progress[ProgressText::FileLabel], "");  // emptied afterwards
}

TEST_F(ChecksumFixture, AbortWhileReadingStopsTheFile) {
  fs.AddFile("/set/big.bin", RandomText(200000, 4));
  // The first pump asks for the abort. The whole file would take four reads, so a count of 1 shows
  // that the flag is checked between blocks.
  env.Ui.OnPump = [&] { state().AbortRequested = true; };
  EXPECT_FALSE(Read("/set/big.bin"));
  EXPECT_EQ(fs.ReadCount("/set/big.bin"), 1);
}

TEST_F(ChecksumFixture, CloseFailureOnlyWarns) {
  fs.AddFile("/net/x.txt", "123456789");
  fs.FailClose("/net/x.txt");
  EXPECT_TRUE(Read("/net/x.txt"));
  // The checksum was complete before the close failed, so the file still counts as read.
  EXPECT_EQ(crc32, 0xCBF43926u);
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(env.Ui.Boxes[0].ButtonSet, Buttons::Ok);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "Error Closing : x.txt\rserver:/export/x.txt");
}

// On the host, a file opened as the listing showed it is not examined: a FIFO put in
// the place of a file listed with bytes reads nothing, and is then opened the careful
// way, which refuses it with the prompt (and never blocks). A file listed empty is not
// opened at all.
TEST(ListedFileChecksum, WhatTookAListedFilesPlaceIsExaminedBeforeItIsRead) {
  namespace fsys = std::filesystem;
  // The process id keeps runs at the same time apart, and the removal clears what an earlier run
  // with the same id left.
  const fsys::path dir = fsys::temp_directory_path() / ("vantorel-listed-" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  fsys::create_directories(dir);
  const std::string fifo = (dir / "was-a-file").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string plain = (dir / "plain").string();
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is read.
  std::ofstream(plain) << "123456789";

  TestEnv env(CreateHostFileSystem());
  AppState& state = *env.State;
  uint32_t crc32 = 1;
  uint16_t crc16 = 1;
  EXPECT_TRUE(ReadFileChecksum(state, plain, "plain", 9, Side::New, crc32, crc16, true));
  EXPECT_EQ(crc32, 0xCBF43926u);
  EXPECT_TRUE(env.Ui.Asks.empty());

  env.Ui.AskAnswers = {FileErrorAnswer::Skip};
  ::alarm(60);  // a blocking open or read of the FIFO would hang: end the program instead
  EXPECT_FALSE(ReadFileChecksum(state, fifo, "was-a-file", 9, Side::New, crc32, crc16, true));
  ::alarm(0);
  ASSERT_EQ(env.Ui.Asks.size(), 1u);
  EXPECT_EQ(env.Ui.Asks[0].Message, "Error opening : was-a-file");
  // The FIFO was listed with 9 bytes too, but a refused file adds nothing.
  EXPECT_EQ(state.BytesRead, 9.0);  // the plain file only

  // Set to something other than 0, so the zeros below must come from the call.
  crc32 = crc16 = 7;
  EXPECT_TRUE(EmptyFileChecksum(state, Side::New, crc32, crc16));
  EXPECT_EQ(crc32, 0u);
  EXPECT_EQ(crc16, 0u);
  fsys::remove_all(dir);
}

}  // namespace
}  // namespace vantorel

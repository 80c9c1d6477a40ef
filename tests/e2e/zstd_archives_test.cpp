// A .tar.zst as a user has it, read by the program in automode: one made by tar compares
// with its tree, one of several frames (zstd output appended) too, and a damaged one
// (cut short, or with garbage after the last frame) ends with one message naming the
// archive, exit 1, and the report of the run before left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

class ZstdArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTool("zstd")) GTEST_SKIP() << "zstd is not installed";
    char pattern[] = "/tmp/vantorel-e2e-zstd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    WriteAll(Root / "tree/readme.txt", "read me\n");
    WriteAll(Root / "tree/sub/big.bin", test::IncompressibleBytes(2u << 20, 5));
    WriteAll(Root / "tree/sub/notes.txt", "notes\n");
    for (const auto& entry : fs::recursive_directory_iterator(Root / "tree")) {
      struct timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
      utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    ASSERT_EQ(Shell("tar --sort=name -cf t.tar -C tree . && zstd -q t.tar -o t.tar.zst"), 0);
  }
  void TearDown() override {
    if (!Root.empty()) fs::remove_all(Root);
  }

  int Shell(const std::string& command) {
    return std::system(("cd '" + Root.string() + "' && ( " + command + " ) >/dev/null 2>&1").c_str());
  }

  test::ProgramResult Vantorel(const std::vector<std::string>& args) {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string());
  }

  fs::path Root;
};

TEST_F(ZstdArchivesTest, OneFrameOrSeveralComparesWithItsTree) {
  // The tar split in two, each half compressed on its own and the frames appended.
  ASSERT_EQ(
      Shell("head -c 1000000 t.tar > a && tail -c +1000001 t.tar > b && zstd -q a b && cat a.zst b.zst > "
            "frames.tar.zst"),
      0);
  for (const char* archive : {"t.tar.zst", "frames.tar.zst"}) {
    SCOPED_TRACE(archive);
    const test::ProgramResult r = Vantorel({"-A", "-R", "-Or.dif", "tree", archive});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(test::ReportRowLines(ReadAll(Root / "r.dif")),
              (std::vector<std::string>{"Same                         readme.txt",
                                        "Same                         sub/big.bin",
                                        "Same                         sub/notes.txt"}))
        << ReadAll(Root / "r.dif");
  }
}

TEST_F(ZstdArchivesTest, DamagedArchiveEndsWithItsMessageAndKeepsTheOldReport) {
  ASSERT_EQ(Shell("head -c $(( $(stat -c %s t.tar.zst) / 2 )) t.tar.zst > cut.tar.zst"), 0);
  ASSERT_EQ(Shell("cp t.tar.zst tail.tar.zst && printf 'appended text' >> tail.tar.zst"), 0);
  const struct {
    const char* Archive;
    const char* Where;
    const char* Why;
  } cases[] = {
      {"cut.tar.zst", "at entry ./sub/big.bin", "ends inside a frame"},
      {"tail.tar.zst", ":", "not a zstd frame"},  // past the tar's end: no entry to name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Archive);
    WriteAll(Root / "r.dif", "the report of last night\r\n");
    const test::ProgramResult r = Vantorel({"-A", "-R", "-Or.dif", "tree", c.Archive});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("Error reading archive " + (Root / c.Archive).string() + " " + c.Where),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find(c.Where), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Why), std::string::npos) << r.Err;
    EXPECT_EQ(ReadAll(Root / "r.dif"), "the report of last night\r\n");
  }
}

}  // namespace
}  // namespace vantorel

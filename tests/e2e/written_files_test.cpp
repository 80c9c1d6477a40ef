// End-to-end tests of the files the built program writes in automode: a report or list
// that hits the file-size limit keeps the old file and ends with a failure code; names
// with control characters are shown with "?" in the report and left out of a list with
// a warning on standard error; a report to /dev/stdout goes to the redirected standard
// output in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramResult;

using test::ReadAll;
using test::WriteAll;

class WrittenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-e2e-written-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    Config = Root / "cfg";
    Out = Root / "out";
    fs::create_directories(Config);
    fs::create_directories(Out);
  }
  void TearDown() override { fs::remove_all(Root); }

  // Runs the program in Root with its own settings folder, the C locale, no display and
  // standard input from /dev/null; with fileSizeLimit, no file it writes may grow beyond
  // that many bytes.
  RunResult Run(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    test::ProgramOptions options;
    if (fileSizeLimit) options.FileSizeLimit = *fileSizeLimit;
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), Config.string(), options);
  }

  // Two trees of count files each with long names, every one changed.
  void ManyFiles(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "a-rather-long-file-name-to-fill-the-report-" + std::to_string(i) + ".txt";
      WriteAll(Root / "new" / name, "new " + std::to_string(i));
      WriteAll(Root / "old" / name, "old " + std::to_string(i) + "!");
    }
  }

  std::set<std::string> OutNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Out)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path Root, Config, Out;
};

TEST_F(WrittenFilesTest, FileSizeLimitKeepsTheOldReportOrListAndFails) {
  ManyFiles(400);  // a report of about 30 KB
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    const char* Target;
    std::string Err;
  };
  const Case cases[] = {
      {"report",
       {"-A", "-Oout/saved.dif", "new", "old"},
       "saved.dif",
       "vantorel: Error: Error writing to :\n" + (Out / "saved.dif").string() +
           "\nFile too large\nvantorel: Error: Differences file was not saved\n"},
      {"list",
       {"-L", "-A", "-Oout/saved.lst", "new"},
       "saved.lst",
       "vantorel: Error: Error writing :\n" + (Out / "saved.lst").string() +
           "\nFile too large\nvantorel: Error: File was not saved.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string old = "the old file\r\n";
    WriteAll(Out / c.Target, old);
    const RunResult r = Run(c.Args, 8 * 1024);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(ReadAll(Out / c.Target), old);
    EXPECT_EQ(OutNames(), std::set<std::string>{c.Target});  // no temporary file left

    const RunResult unlimited = Run(c.Args);
    EXPECT_NE(unlimited.Code, 1) << unlimited.Err;
    EXPECT_GT(ReadAll(Out / c.Target).size(), 8u * 1024);
    EXPECT_EQ(OutNames(), std::set<std::string>{c.Target});
    fs::remove(Out / c.Target);
  }
}

TEST_F(WrittenFilesTest, ControlCharactersInNamesNeverReachTheReportOrTheListRaw) {
  WriteAll(Root / "new" / "plain.txt", "plain");
  WriteAll(Root / "new" / "evil\nSame                         forged.txt", "evil");
  WriteAll(Root / "new" / "esc\x1b[2J.txt", "escape");
  WriteAll(Root / "old" / "plain.txt", "plain");

  const RunResult report = Run({"-A", "-Oout/r.dif", "new", "old"});
  EXPECT_EQ(report.Code, 2) << report.Err;
  const std::string text = ReadAll(Out / "r.dif");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("\nSame                         forged.txt"), std::string::npos);
  EXPECT_NE(text.find("\r\nInserted                     esc?[2J.txt\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nInserted                     evil?Same                         forged.txt\r\n"),
            std::string::npos);
  const std::string ending = "\r\n2 names with control characters shown with ?\r\n";
  ASSERT_GT(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);

  const RunResult list = Run({"-L", "-A", "-Oout/n.lst", "new"});
  EXPECT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(
      list.Err,
      "vantorel: Warning: 2 files were left out of the list: a list line cannot hold a name with "
      "control characters or a backslash.\nesc?[2J.txt\nevil?Same                         forged.txt\n");
  const std::string listed = ReadAll(Out / "n.lst");
  EXPECT_EQ(listed.find('\x1b'), std::string::npos);
  EXPECT_NE(listed.find(" plain.txt\r\n"), std::string::npos);
  EXPECT_NE(listed.find("\r\n1 files listed.\r\n"), std::string::npos);
}

TEST_F(WrittenFilesTest, ReportToDevStdoutIsWrittenInPlace) {
  WriteAll(Root / "new" / "a.txt", "a");
  WriteAll(Root / "old" / "a.txt", "a");
  // One time for both, or a second between the writes would make the row newer or older.
  fs::last_write_time(Root / "old" / "a.txt", fs::last_write_time(Root / "new" / "a.txt"));
  // Standard output goes to the file .stdout: the report must be written into that open
  // file, not into a new file renamed over it.
  WriteAll(Root / ".stdout", "");
  struct stat before {};
  ASSERT_EQ(stat((Root / ".stdout").c_str(), &before), 0);
  const RunResult r = Run({"-A", "-O/dev/stdout", "new", "old"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("[Vantorel DIFF file]\r\n", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("\r\nSame                         a.txt\r\n"), std::string::npos);
  struct stat after {};
  ASSERT_EQ(stat((Root / ".stdout").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A huge file with no line end given as a list is refused after its first bytes: the
// whole program stays small, whichever of its readers looks at the file first.
TEST_F(WrittenFilesTest, HugeFileThatIsNoListIsRefusedInLittleMemory) {
  const fs::path huge = Root / "huge.lst";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "[Plexo LIST]";  // a true first line would end here; this one goes on
  }
  fs::resize_file(huge, 3ull * 1024 * 1024 * 1024);  // sparse: 3 GiB of NUL bytes
  WriteAll(Root / "new" / "a.txt", "a");
  const RunResult r = Run({"-A", "-Oout/r.dif", "new", "huge.lst"});
  EXPECT_EQ(r.Code, 1) << r.Err;
  EXPECT_NE(r.Err.find("header"), std::string::npos) << r.Err;
  EXPECT_LT(r.PeakKiB, 200 * 1024) << "peak " << r.PeakKiB << " KiB";
  EXPECT_FALSE(fs::exists(Out / "r.dif"));
}

// "-" names standard output, for a report and for a list alike: nothing named "-" is made.
TEST_F(WrittenFilesTest, DashWritesToStandardOutput) {
  WriteAll(Root / "new" / "a.txt", "new");
  WriteAll(Root / "old" / "a.txt", "old!");
  const RunResult report = Run({"-A", "-O-", "new", "old"});
  EXPECT_EQ(report.Code, 2) << report.Err;
  EXPECT_EQ(report.Out.rfind("[Vantorel DIFF file]\r\n", 0), 0u) << report.Out;
  EXPECT_NE(report.Out.find("CRC differs"), std::string::npos) << report.Out;
  const RunResult list = Run({"-A", "-L", "-O-", "new"});
  EXPECT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(list.Out.rfind("[Plexo LIST]\r\n", 0), 0u) << list.Out;
  EXPECT_NE(list.Out.find(" a.txt\r\n"), std::string::npos) << list.Out;
  const RunResult blank = Run({"-A", "-O", "-", "new", "old"});  // with a blank, as shells write it
  EXPECT_EQ(blank.Code, 2) << blank.Err;
  EXPECT_EQ(blank.Out.rfind("[Vantorel DIFF file]\r\n", 0), 0u) << blank.Err;
  EXPECT_FALSE(fs::exists(Root / "-"));
}

}  // namespace
}  // namespace vantorel

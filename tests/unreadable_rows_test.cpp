// Rows whose contents could not be read on one side: their status in the comparison and
// the filter, their word in the Diff report, and the automode exit code they give.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "model/terminate.h"
#include "reports/diff_report.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

constexpr int64_t kTime = 1700000000;

class UnreadableRowsTest : public ::testing::Test {
 protected:
  UnreadableRowsTest() : mem(new MemoryFileSystem), env(std::unique_ptr<FileSystem>(mem)) {
    mem->AddDirectory("/out");
    s().NewSet.Kind = KindDirectory;
    s().NewSet.Source = "/new/";
    s().OldSet.Kind = KindDirectory;
    s().OldSet.Source = "/old/";
    s().Options.ConfirmOverwrite = false;
    // same.txt: equal on both sides; locked.txt: the same size and date, the New file
    // unreadable; gone.txt: unreadable and only on the New side.
    Add(Side::New, "locked.txt", 0, true);
    Add(Side::New, "gone.txt", 0, true);
    Add(Side::New, "same.txt", 0x1234, false);
    Add(Side::Old, "locked.txt", 0x5678, false);
    Add(Side::Old, "same.txt", 0x1234, false);
    ApplyFilter(s());
  }
  AppState& s() { return *env.State; }
  void Add(Side side, const std::string& name, uint32_t crc, bool unreadable) {
    test::AddRow(s(), side, name, crc, kTime, 10, 0, unreadable ? Unreadable : 0);
  }
  std::string Report() {
    EXPECT_TRUE(WriteDiffReport(s(), "/out/r.dif", false));
    return mem->Contents("/out/r.dif");
  }

  MemoryFileSystem* mem;  // owned by env
  test::TestEnv env;
};

TEST_F(UnreadableRowsTest, NeitherIdenticalNorCrcDiffers) {
  const FileEntry* locked = test::FindRow(s(), "locked.txt");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->NewFlags, Unreadable);
  EXPECT_EQ(locked->OldFlags, 0);
  EXPECT_EQ(locked->Status, 0);  // the filter did not make it Identical either
  EXPECT_EQ(test::FindRow(s(), "gone.txt")->Status, Inserted);
  EXPECT_EQ(test::FindRow(s(), "same.txt")->Status, Identical);
  EXPECT_EQ(s().MatchingCounts[0], 1);
  EXPECT_EQ(s().Comparison->MatchingCount, 3);
}

TEST_F(UnreadableRowsTest, TheReportSaysUnreadable) {
  const std::string report = Report();
  EXPECT_NE(report.find("\r\nUnreadable                   gone.txt\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\nUnreadable                   locked.txt\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\nSame                         same.txt\r\n"), std::string::npos) << report;

  s().Options.DiffShortStatus = true;
  const std::string shortForm = Report();
  EXPECT_NE(shortForm.find("\r\nU    locked.txt\r\n"), std::string::npos) << shortForm;
  EXPECT_NE(shortForm.find("\r\n=    same.txt\r\n"), std::string::npos) << shortForm;
}

TEST(UnreadableExitCode, AutomodeEndsWithTwoWhenAnyFileCouldNotBeRead) {
  struct Case {
    const char* What;
    bool AutoMode;
    bool ListMode;
    int32_t ErrorFiles;
    int Expected;
  } cases[] = {
      {"every file read", true, false, 0, 0},
      {"a file not read", true, false, 1, 2},
      {"a file not read in list mode", true, true, 3, 2},
      {"a list with every file read", true, true, 0, 0},
      {"not automode", false, false, 1, 0},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.AutoMode = c.AutoMode;
    s.ListMode = c.ListMode;
    test::AddRow(s, Side::New, "a", 1, 1, 1);
    test::AddRow(s, Side::Old, "a", 1, 1, 1);
    ApplyFilter(s);
    s.ErrorFiles = c.ErrorFiles;
    EXPECT_EQ(ExitCodeFor(s, false, s.Comparison->MatchingCount), c.Expected) << c.What;
    EXPECT_EQ(ExitCodeFor(s, true, s.Comparison->MatchingCount), 1) << c.What;
  }
}

}  // namespace
}  // namespace vantorel

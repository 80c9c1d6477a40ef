// --ignore-case with names that fold alike on one side, whatever kind each side is (a
// tree read with worker threads or without, a ZIP, a tarball, a list file): every file is
// a row, a spelling alike pairs first, the rest pair in name order; the JSON report gives
// the Old spelling of a pair spelt otherwise.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class IgnoreCaseSidesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-e2e-case-sides-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    // New: X.txt, Pair.TXT, b/Two and b/two (alike but for case).
    // Old: X.txt and x.txt (alike but for case), pair.txt, b/TWO.
    const struct {
      const char* Name;
      const char* Text;
    } files[] = {
        {"new/X.txt", "ex"}, {"new/Pair.TXT", "pair"},  {"new/b/Two", "two"},     {"new/b/two", "other two"},
        {"old/X.txt", "ex"}, {"old/x.txt", "small ex"}, {"old/pair.txt", "pair"}, {"old/b/TWO", "two"},
    };
    // An even second, which a ZIP's two-second times hold exactly.
    const auto when =
        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1700000000}});
    for (const auto& f : files) {
      test::WriteAll(Root / f.Name, f.Text);
      fs::last_write_time(Root / f.Name, when);
    }
  }
  void TearDown() override { fs::remove_all(Root); }

  test::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
    return test::RunProgram(program, args, Root.string(), (Root / "cfg").string(), {{"LC_ALL=C.UTF-8"}, {}});
  }
  test::ProgramResult Vantorel(const std::vector<std::string>& args) { return Run(VANTOREL_BINARY, args); }
  void Shell(const std::string& command) {
    const test::ProgramResult r = Run("/bin/sh", {"-c", command});
    ASSERT_EQ(r.Code, 0) << command << ": " << r.Err;
  }

  fs::path Root;
};

TEST_F(IgnoreCaseSidesTest, EveryFileIsARowOnEveryKindOfSide) {
  Shell("cd new && zip -q -r -X ../new.zip .");
  Shell("cd old && zip -q -r -X ../old.zip .");
  Shell("tar -cf old.tar -C old .");
  ASSERT_EQ(Vantorel({"-A", "-L", "-R", "-Onew.lst", "new"}).Code, 0);
  ASSERT_EQ(Vantorel({"-A", "-L", "-R", "-Oold.lst", "old"}).Code, 0);

  const std::vector<std::string> expected = {"Same|Pair.TXT", "Same|X.txt", "Deleted|x.txt", "Same|b/Two",
                                             "Inserted|b/two"};
  const struct {
    const char* What;
    const char* New;
    const char* Old;
    bool OneProcessor;  // the trees are read without worker threads
  } cases[] = {
      {"two trees", "new", "old", false},
      {"two trees on one processor", "new", "old", true},
      {"tree and ZIP", "new", "old.zip", false},
      {"tree and tarball", "new", "old.tar", false},
      {"tree and list", "new", "old.lst", false},
      {"ZIP and tree", "new.zip", "old", false},
      {"list and ZIP", "new.lst", "old.zip", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-A", "-R", "-Q", "--ignore-case", "-Or.dif", c.New, c.Old};
    const test::ProgramResult r = c.OneProcessor ? [&] {
      args.insert(args.begin(), {"-c", "0", VANTOREL_BINARY});
      return Run("/usr/bin/taskset", args);
    }()
                                                 : Vantorel(args);
    EXPECT_EQ(r.Code, 2) << c.What << ": " << r.Err;
    EXPECT_NE(r.Err.find("Names differing only in letter case : "), std::string::npos)
        << c.What << ": " << r.Err;
    EXPECT_EQ(test::ReportStatusAndNames(Root / "r.dif"), expected) << c.What;
  }
}

TEST_F(IgnoreCaseSidesTest, JsonReportGivesTheOldSpellingOfAPairSpeltOtherwise) {
  ASSERT_EQ(Vantorel({"-A", "-R", "--ignore-case", "--report-format=json", "-Or.json", "new", "old"}).Code,
            2);
  const test::ProgramResult parsed = Run("python3", {"-c", R"PY(
import json, sys
for r in json.load(open(sys.argv[1], encoding='utf-8'))['rows']:
    print(r['path'] + '|' + r.get('old_path', '-') + '|' + ' '.join(r['status']))
)PY",
                                                     (Root / "r.json").string()});
  ASSERT_EQ(parsed.Code, 0) << parsed.Err;
  EXPECT_EQ(parsed.Out,
            "Pair.TXT|pair.txt|identical\n"
            "X.txt|-|identical\n"
            "x.txt|-|deleted\n"
            "b/Two|b/TWO|identical\n"
            "b/two|-|inserted\n");
}

}  // namespace
}  // namespace vantorel

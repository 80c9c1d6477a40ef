// The include mask of the command line, end to end: the built program compares two
// trees in automode with a mask of "?" wildcards, and the Diff report lists exactly the
// files the mask narrows to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class MasksEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-masks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    // The same files on both sides, with the same time (written a second apart, they would
    // compare as newer and older): every listed row is Same.
    const auto when = fs::file_time_type::clock::now();
    for (const char* side : {"new", "old"})
      for (const char* name :
           {"main.c", "main.cc", "Makefile", "notes.txt", "x.h", "ab.txt", "abc.txt", "q"}) {
        fs::create_directories(Root / side);
        std::ofstream(Root / side / name) << name;
        fs::last_write_time(Root / side / name, when);
      }
  }
  void TearDown() override { fs::remove_all(Root); }

  // Runs the program in automode with mask, returns the names the report lists.
  std::vector<std::string> ListedWith(const std::string& mask) {
    const vantorel::test::ProgramResult r = vantorel::test::RunProgram(
        VANTOREL_BINARY, {"-A", "-Oresult.dif", "new", "old", mask}, Root.string(), (Root / "cfg").string());
    EXPECT_EQ(r.Code, 0) << mask << r.Err;  // every row is Same
    std::ifstream report(Root / "result.dif", std::ios::binary);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(report, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Same ", 0) == 0) names.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path Root;
};

TEST_F(MasksEndToEndTest, QuestionMarksNarrowTheSets) {
  using Names = std::vector<std::string>;
  // Masks match names in any letter case; "?" is one character or none at the end.
  EXPECT_EQ(ListedWith("*.?"), (Names{"Makefile", "main.c", "q", "x.h"}));
  EXPECT_EQ(ListedWith("?"), (Names{"q", "x.h"}));
  EXPECT_EQ(ListedWith("??.*"), (Names{"ab.txt", "q", "x.h"}));
  EXPECT_EQ(ListedWith("*.??"), (Names{"Makefile", "main.c", "main.cc", "q", "x.h"}));
  EXPECT_EQ(ListedWith("*.*").size(), 8u);
}

}  // namespace

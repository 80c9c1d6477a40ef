// --ignore-case on real trees: a copy whose names changed case (as a FAT or NTFS copy
// may give back) compares as identical, without the option it is all Inserted and
// Deleted; two names of one tree that differ only in case keep a row each and are named
// in a warning on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::WriteAll;

class IgnoreCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-e2e-case-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
  }
  void TearDown() override { fs::remove_all(Root); }

  void Write(const std::string& name, const std::string& text) {
    WriteAll(Root / name, text);
    fs::last_write_time(Root / name, When);
  }
  test::ProgramResult Vantorel(const std::vector<std::string>& args) {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string());
  }

  fs::path Root;
  const fs::file_time_type When = fs::file_time_type::clock::now() - std::chrono::hours(48);
};

TEST_F(IgnoreCaseTest, CopyWithChangedCaseIsIdentical) {
  // New name, the copy's name, contents.
  const struct {
    const char* New;
    const char* Old;
    const char* Text;
  } files[] = {
      {"ReadMe.TXT", "README.txt", "read me"},
      {"Docs/Guide.md", "docs/GUIDE.MD", "guide"},
      {"Docs/\u00C9t\u00E9.odt", "docs/\u00C9T\u00C9.ODT", "summer"},                 // Été
      {"\u0398\u03AD\u03BC\u03B1\u03C2", "\u03B8\u03AD\u03BC\u03B1\u03A3", "greek"},  // Θέμας / θέμαΣ
      {"\u0416\u0443\u0440\u043D\u0430\u043B", "\u0436\u0423\u0420\u041D\u0410\u041B", "cyrillic"},
      {"same.c", "same.c", "unchanged"},
  };
  for (const auto& f : files) {
    Write(std::string("new/") + f.New, f.Text);
    Write(std::string("old/") + f.Old, f.Text);
  }
  const test::ProgramResult folded = Vantorel({"-A", "-R", "--ignore-case", "-Ofolded.dif", "new", "old"});
  EXPECT_EQ(folded.Code, 0) << folded.Err;
  EXPECT_EQ(folded.Err.find("letter case"), std::string::npos) << folded.Err;
  const std::vector<std::string> rows = test::ReportStatusAndNames(Root / "folded.dif");
  ASSERT_EQ(rows.size(), std::size(files));
  for (const std::string& row : rows) EXPECT_EQ(row.substr(0, 5), "Same|") << row;
  // The report names each row as the New file is spelt.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Same|Docs/Guide.md"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Same|ReadMe.TXT"), rows.end());

  const test::ProgramResult exact = Vantorel({"-A", "-R", "-Oexact.dif", "new", "old"});
  EXPECT_EQ(exact.Code, 2) << exact.Err;
  int inserted = 0, deleted = 0, same = 0;
  for (const std::string& row : test::ReportStatusAndNames(Root / "exact.dif")) {
    inserted += row.rfind("Inserted|", 0) == 0;
    deleted += row.rfind("Deleted|", 0) == 0;
    same += row.rfind("Same|", 0) == 0;
  }
  EXPECT_EQ(inserted, 5);
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(same, 1);
}

TEST_F(IgnoreCaseTest, NamesOfOneTreeDifferingOnlyInCaseAreKeptAndNamed) {
  Write("new/a/Notes.txt", "upper");
  Write("new/a/notes.txt", "lower");
  Write("new/stra\u00DFe", "sharp s");  // ß does not fold to ss: no collision with STRASSE
  Write("new/STRASSE", "capitals");
  Write("old/a/NOTES.TXT", "upper");
  Write("old/STRASSE", "capitals");
  const test::ProgramResult run = Vantorel({"-A", "-R", "--ignore-case", "-Or.dif", "new", "old"});
  EXPECT_EQ(run.Code, 2) << run.Err;
  EXPECT_NE(run.Err.find("Names differing only in letter case : a/Notes.txt, a/notes.txt"), std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Err.find("STRASSE,"), std::string::npos) << run.Err;
  const std::vector<std::string> rows = test::ReportStatusAndNames(Root / "r.dif");
  EXPECT_EQ(rows, (std::vector<std::string>{"Same|STRASSE", "Inserted|stra\u00DFe", "Same|a/Notes.txt",
                                            "Inserted|a/notes.txt"}));
}

}  // namespace
}  // namespace vantorel

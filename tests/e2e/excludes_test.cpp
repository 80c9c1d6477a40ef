// Paths and directories left out of a comparison, on a tree, a ZIP and a list alike: a
// left-out directory is not even read (an unreadable one gives no error), patterns come
// from the command line, a file of patterns, or the version-control set.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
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

using test::WriteAll;

class ExcludesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-e2e-excludes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    for (const char* name : {"src/main.c", "src/main.o", "src/.git/HEAD", ".git/config",
                             "web/node_modules/p/x.js", "docs/draft/a.txt", "docs/guide.txt", "keep.txt"})
      WriteAll(Root / "tree" / name, name);
    fs::create_directories(Root / "empty");
  }
  void TearDown() override {
    fs::permissions(Root / "tree/web/node_modules", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(Root);
  }
  test::ProgramResult Vantorel(const std::vector<std::string>& args) {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string());
  }
  fs::path Root;
};

TEST_F(ExcludesTest, LeftOutOfTreesZipsAndListsAlike) {
  WriteAll(Root / "patterns", "# what the nightly job leaves out\n\n/docs/draft/\n*.o\n");
  // A left-out directory that could not be listed gives no error (for a user other than
  // root; that it is never listed at all is shown by the scanner test on the fake).
  fs::permissions(Root / "tree/web/node_modules", fs::perms::none);
  const std::vector<std::string> excludes = {"--exclude=node_modules/", "--exclude-from=patterns",
                                             "--exclude-vcs", "-FH", "-FD"};
  const std::vector<std::string> expected = {"keep.txt", "docs/guide.txt", "src/main.c"};

  std::vector<std::string> args = excludes;
  for (const char* a : {"-A", "-R", "-Otree.dif", "tree", "empty"}) args.emplace_back(a);
  const test::ProgramResult tree = Vantorel(args);
  EXPECT_EQ(tree.Code, 2) << tree.Err;
  EXPECT_EQ(tree.Err.find("could not"), std::string::npos) << tree.Err;
  EXPECT_EQ(test::ReportRowNames(Root / "tree.dif"), expected);

  fs::permissions(Root / "tree/web/node_modules", fs::perms::owner_all, fs::perm_options::add);
  if (std::system(("cd '" + (Root / "tree").string() + "' && zip -qr ../t.zip . >/dev/null 2>&1").c_str()) ==
      0) {
    args = excludes;
    for (const char* a : {"-A", "-R", "-Ozip.dif", "t.zip", "empty"}) args.emplace_back(a);
    const test::ProgramResult zip = Vantorel(args);
    EXPECT_EQ(zip.Code, 2) << zip.Err;
    EXPECT_EQ(test::ReportRowNames(Root / "zip.dif"), expected);
  }
  ASSERT_EQ(Vantorel({"-A", "-L", "-R", "-FH", "-FD", "-Oall.lst", "tree"}).Code, 0);
  args = excludes;
  for (const char* a : {"-A", "-R", "-Olist.dif", "all.lst", "empty"}) args.emplace_back(a);
  const test::ProgramResult list = Vantorel(args);
  EXPECT_EQ(list.Code, 2) << list.Err;
  EXPECT_EQ(test::ReportRowNames(Root / "list.dif"), expected);
}

// A patterns file saved by an editor with a byte-order mark and CR LF line ends means
// what the plain file means: its first pattern too.
TEST_F(ExcludesTest, PatternsFileFromAnotherEditorMeansTheSame) {
  WriteAll(Root / "plain", "/docs/draft/\n*.o\n");
  WriteAll(Root / "edited", "\xEF\xBB\xBF/docs/draft/\r\n*.o\r\n");
  std::vector<std::vector<std::string>> rows;
  for (const char* patterns : {"plain", "edited"}) {
    const test::ProgramResult r =
        Vantorel({"-A", "-R", std::string("--exclude-from=") + patterns, "-Or.dif", "tree", "empty"});
    EXPECT_EQ(r.Code, 2) << r.Err;
    rows.push_back(test::ReportRowNames(Root / "r.dif"));
  }
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), "docs/draft/a.txt"), 0);
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), "src/main.o"), 0);
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), "src/main.c"), 1);
}

TEST_F(ExcludesTest, BadPatternsAndFilesAreErrors) {
  const test::ProgramResult empty = Vantorel({"-A", "--exclude=", "-Or.dif", "tree", "empty"});
  EXPECT_EQ(empty.Code, 1);
  EXPECT_NE(empty.Err.find("--exclude : incorrect value specified"), std::string::npos) << empty.Err;
  const test::ProgramResult missing = Vantorel({"-A", "--exclude-from=nowhere", "-Or.dif", "tree", "empty"});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_NE(missing.Err.find("--exclude-from : cannot read nowhere"), std::string::npos) << missing.Err;
}

}  // namespace
}  // namespace vantorel

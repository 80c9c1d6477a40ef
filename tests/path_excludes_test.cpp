/*
 * Checks the patterns that leave files and directories out of a scan, from the single match up to
 * the scan itself. GlobMatches compares one pattern with one text, PathExcludes holds a set of
 * patterns and applies them to the parts of a path, and the last test puts such a set into
 * AppState before a scan. That order matters, since the patterns have to be there when the reader
 * decides whether to enter a directory.
 */
#include "model/path_excludes.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/comparison_engine.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

TEST(GlobMatches, StarsQuestionMarksAndSets) {
  const struct {
    const char* Pattern;
    const char* Text;
    bool Matches;
  } cases[] = {
      {"*.o", "a.o", true},
      {"*.o", "dir/a.o", false},
      {"**/*.o", "dir/sub/a.o", true},
      {"**/*.o", "a.o", true},
      {"build/**", "build/x/y", true},
      {"build/**", "builds/x", false},
      {"src/*.c", "src/a.c", true},
      {"src/*.c", "src/d/a.c", false},
      {"src/**/*.c", "src/d/e/a.c", true},
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"a?c", "ac", false},
      {"[abc].txt", "b.txt", true},
      {"[!abc].txt", "b.txt", false},
      {"[!abc].txt", "d.txt", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]x", "]x", true},
      {"[x", "[x", true},
      {"*", "", true},
      {"*", "a/b", false},
      {"**", "a/b", true},
      {"node_modules", "node_modules", true},
      {"*tmp*", "a.tmp.b", true},
      {"*.tar.gz", "x.tar.gz", true},
      {"*.tar.gz", "x.tar.gzz", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlobMatches(c.Pattern, c.Text), c.Matches) << c.Pattern << " ~ " << c.Text;
}

TEST(PathExcludes, PartsPathsDirectoriesAndWhatLiesBelow) {
  PathExcludes ex;
  ASSERT_TRUE(ex.Add("node_modules/"));  // directories only, anywhere
  ASSERT_TRUE(ex.Add("*.o"));            // any part of a path
  ASSERT_TRUE(ex.Add("/docs/draft"));    // a path from the top
  // The leading "./" is dropped and the path counts from the top: "cache/b.tmp" matches,
  // "other/cache/b.tmp" does not.
  ASSERT_TRUE(ex.Add("./cache/**/*.tmp"));
  // Patterns with nothing in them to match are refused.
  EXPECT_FALSE(ex.Add(""));
  EXPECT_FALSE(ex.Add("/"));
  const struct {
    const char* Path;
    bool IsDirectory;
    bool Excluded;
  } cases[] = {
      {"node_modules", true, true},
      {"web/node_modules", true, true},
      {"node_modules", false, false},          // a file of that name stays
      {"web/node_modules/x.js", false, true},  // below a left-out directory
      {"main.o", false, true},
      {"src/main.o", false, true},
      {"src/main.c", false, false},
      {"docs/draft", false, true},
      {"docs/draft", true, true},
      {"docs/draft/a.txt", false, true},
      {"old/docs/draft", false, false},  // anchored at the top
      {"cache/a/b.tmp", false, true},
      {"cache/b.tmp", false, true},
      {"other/cache/b.tmp", false, false},
  };
  for (const auto& c : cases) {
    // The caller says which kind of entry it has, because a pattern ending in "/" takes a
    // directory of that name but not a file.
    const bool excluded = c.IsDirectory ? ex.ExcludesDirectory(c.Path) : ex.ExcludesFile(c.Path);
    EXPECT_EQ(excluded, c.Excluded) << c.Path << (c.IsDirectory ? " (directory)" : "");
  }
  PathExcludes vcs;
  vcs.AddVersionControl();
  for (const char* dir : {".git", "sub/.svn", ".hg", "CVS", "a/b/.bzr"})
    EXPECT_TRUE(vcs.ExcludesDirectory(dir)) << dir;
  EXPECT_TRUE(vcs.ExcludesFile(".git/HEAD"));
  // A pattern has to match a whole part of the path, so ".git" does not take ".gitignore" with it.
  EXPECT_FALSE(vcs.ExcludesFile(".gitignore"));
  EXPECT_EQ(vcs.Patterns().size(), 5u);
}

// A left-out directory is never listed: one whose listing would fail gives no error,
// while the same scan without the pattern counts the failure.
TEST(PathExcludesScan, ALeftOutDirectoryIsNeverRead) {
  for (const bool excluded : {true, false}) {
    SCOPED_TRACE(excluded);
    auto* fs = new MemoryFileSystem;
    fs->AddFile("/t/keep.txt", "k");
    fs->AddFile("/t/web/node_modules/p/x.js", "x");
    fs->AddFile("/t/web/app.js", "a");
    fs->FailList("/t/web/node_modules", 100);
    // The environment takes ownership of the file system, so the test must not delete fs and sets
    // it up beforehand.
    test::TestEnv env{std::unique_ptr<FileSystem>(fs)};
    AppState& s = *env.State;
    s.Options.Recurse = true;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/t/";
    if (excluded) {
      ASSERT_TRUE(s.Excludes.Add("node_modules/"));
    }
    test::ScanIntoComparison(s, "/t/", Side::New);
    SettleComparison(s);
    EXPECT_EQ(s.ErrorFiles, excluded ? 0 : 1);
    EXPECT_NE(test::FindRow(s, "web/app.js"), nullptr);
    // Missing in both runs, once left out and once because the listing failed. Only ErrorFiles
    // tells the two apart.
    EXPECT_EQ(test::FindRow(s, "web/node_modules/p/x.js"), nullptr);
  }
}

}  // namespace
}  // namespace vantorel

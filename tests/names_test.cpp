/*
 * Checks the functions that turn the name of a file, archive record or list line into the name a
 * row carries. The tests are tables of input and expected result, run case by case. Most of the
 * functions answer from their arguments alone, but NormaliseName also reads the options in
 * AppState and records there whether it cut a path off, so its test needs a TestEnv.
 */
#include "sources/names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"

namespace vantorel {
namespace {

TEST(RelativeName, DropsTheRoot) {
  EXPECT_EQ(RelativeName("/src/sub/a.txt", "/src/"), "sub/a.txt");
  EXPECT_EQ(RelativeName("/a.txt", "/"), "a.txt");  // the root directory: no leading "/"
  // The root given without its closing slash is still the root, so nothing remains of the name.
  EXPECT_EQ(RelativeName("/src", "/src/"), "");
  EXPECT_EQ(JoinPath("/src/sub", "a.txt"), "/src/sub/a.txt");
  EXPECT_EQ(JoinPath("", "a.txt"), "/a.txt");  // a file of the root directory
}

TEST(NormaliseName, Table) {
  struct Case {
    const char* name;
    bool recurse, noPath, backslash;
    const char* expected;
    bool stripped;
  } cases[] = {
      {"SRC\\MAIN.C", true, false, true, "SRC/MAIN.C", false},    // archive and list names
      {"src\\main.c", true, false, false, "src\\main.c", false},  // a host name keeps its "\"
      {"src/sub/Main.c", false, false, false, "Main.c", true},    // not recursing: file name only
      {"src/sub/Main.c", true, true, false, "Main.c", true},      // Ignore Path
      {"Main.c", false, false, false, "Main.c", false},           // nothing to strip
      {"dir/name. ", true, false, false, "dir/name. ", false},    // trailing dot and blank kept
      {"SRC/", true, false, true, "SRC/", false},                 // a directory record stays one
  };
  for (const Case& c : cases) {
    // Each case gets its own state, so a PathsStripped set by one row cannot make a later row
    // pass.
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.Recurse = c.recurse;
    s.Options.NoPath = c.noPath;
    EXPECT_EQ(NormaliseName(s, c.name, c.backslash), c.expected) << c.name;
    // Checked before NormaliseNameInto runs on the same state, so the flag can only come from
    // NormaliseName.
    EXPECT_EQ(s.PathsStripped, c.stripped) << c.name;
    std::string reused = "a longer name left from the file before";  // nothing of it may stay
    NormaliseNameInto(s, c.name, c.backslash, reused);
    EXPECT_EQ(reused, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

TEST(HiddenNames, AsTheTreeReaderKnowsThem) {
  const struct {
    const char* Name;
    bool HiddenFile;
    bool UnderHiddenDirectory;
  } cases[] = {
      {".profile", true, false},       {"a/.hidden", true, false},       {".git/config", false, true},
      {"src/.cache/x.o", false, true}, {"plain/file.txt", false, false}, {"../x", false, false},
      {"./a/b", false, false},         {"a/../b", false, false},         {"dir./file", false, false},
  };
  // The two questions are separate: ".git/config" lies under a hidden directory but its own name
  // is not hidden. The parts "." and ".." do not count as hidden, nor does a dot at the end of a
  // part.
  for (const auto& c : cases) {
    EXPECT_EQ(HasHiddenFileName(c.Name), c.HiddenFile) << c.Name;
    EXPECT_EQ(UnderHiddenDirectory(c.Name), c.UnderHiddenDirectory) << c.Name;
  }
}

TEST(StripLeadingComponents, LeavesOutTheTopFoldersOrRefusesAShortName) {
  const struct {
    const char* Name;
    int Count;
    bool Kept;
    const char* After;
  } cases[] = {
      {"project-1.4/src/a.c", 1, true, "src/a.c"},
      {"project-1.4/src/a.c", 2, true, "a.c"},
      {"project-1.4/src/a.c", 3, false, "project-1.4/src/a.c"},
      {"top.txt", 1, false, "top.txt"},
      {"dir/", 1, false, "dir/"},
      {"a/b", 0, true, "a/b"},
  };
  // With a count of 2, "project-1.4/src/a.c" loses two folders and becomes "a.c". A count of 3
  // would leave no file name, so the call returns false.
  for (const auto& c : cases) {
    std::string name = c.Name;
    EXPECT_EQ(StripLeadingComponents(name, c.Count), c.Kept) << c.Name << " " << c.Count;
    // Checked after a refusal too: the name is edited in place and must then be left whole.
    EXPECT_EQ(name, c.After) << c.Name << " " << c.Count;
  }
}

}  // namespace
}  // namespace vantorel

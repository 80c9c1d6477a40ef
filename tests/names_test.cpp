#include "sources/names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"

namespace vantorel {
namespace {

TEST(RelativeName, DropsTheRoot) {
  EXPECT_EQ(RelativeName("/src/sub/a.txt", "/src/"), "sub/a.txt");
  EXPECT_EQ(RelativeName("/a.txt", "/"), "a.txt");  // the root directory: no leading "/"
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
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.Recurse = c.recurse;
    s.Options.NoPath = c.noPath;
    EXPECT_EQ(NormaliseName(s, c.name, c.backslash), c.expected) << c.name;
    EXPECT_EQ(s.PathsStripped, c.stripped) << c.name;
    std::string reused = "a longer name left from the file before";  // nothing of it may stay
    NormaliseNameInto(s, c.name, c.backslash, reused);
    EXPECT_EQ(reused, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vantorel

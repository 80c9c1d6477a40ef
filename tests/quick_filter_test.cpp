#include "engine/quick_filter.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(QuickFilterTest, MatchesTextOrMask) {
  struct Case {
    const char* Text;
    const char* Path;
    bool Matches;
  };
  const Case cases[] = {
      {"", "anything/at/all", true},
      // Text: anywhere in directory or name, A-Z folded either way.
      {"report", "docs/Report.TXT", true},
      {"DOCS/REP", "docs/Report.TXT", true},
      {"s/r", "docs/report.txt", true},  // across the "/"
      {"t.txt", "docs/report.txt", true},
      {"report.txt", "docs/report.txt", true},
      {"docs/report.txt", "docs/report.txt", true},
      {"docs/report.txt!", "docs/report.txt", false},  // longer than the path
      {"reprt", "docs/report.txt", false},
      {"xt", "docs/report.txt", true},  // at the very end
      {"d", "docs/report.txt", true},   // at the very start
      {"aab", "aaab", true},            // a near miss before the match
      {"abab", "abaabab", true},
      {"ab", "Xb_aB", true},  // a miss on one case, then the other case matches
      {"ab", "AxBb", false},
      {"é", "café/menu", true},   // other bytes match themselves
      {"É", "café/menu", false},  // ... and only themselves
      {" ", "my files/a", true},
      // Texts with a byte that is no letter: found through that byte.
      {"1.c", "a1.b1.C", true},
      {"1.c", "1.b", false},
      {"/a", "x/A", true},
      {"a/", "a", false},
      {"12", "d/f0120", true},
      {"12", "d/f021", false},
      // Masks (a "*" or "?"): the file name or the whole path, letters folded.
      {"*.txt", "docs/report.TXT", true},
      {"*.txt", "docs/report.txt.bak", false},
      {"rep*", "docs/report.txt", true},
      {"rep*", "report/a.c", true},  // the whole path starts with it
      {"rep*", "docs/a.c", false},
      {"r?port.*", "x/REPORT.md", true},
      {"docs/*.txt", "docs/report.txt", true},
      {"docs/*.txt", "other/report.txt", false},
      {"*.c", "src/main.cpp", false},
      {"*", "no_dot", true},
  };
  for (const Case& c : cases) {
    const QuickFilter filter(c.Text);
    EXPECT_EQ(filter.Matches(c.Path), c.Matches) << "\"" << c.Text << "\" on \"" << c.Path << "\"";
  }
}

TEST(QuickFilterTest, KindOfFilter) {
  EXPECT_TRUE(QuickFilter("").PassesAll());
  EXPECT_FALSE(QuickFilter("a").PassesAll());
  EXPECT_FALSE(QuickFilter("a").IsMask());
  EXPECT_TRUE(QuickFilter("a?").IsMask());
  EXPECT_TRUE(QuickFilter("*").IsMask());
}

TEST(QuickFilterTest, TypingOnNarrows) {
  struct Case {
    const char* Text;
    const char* Before;
    bool Narrows;
  };
  const Case cases[] = {
      {"abc", "", true},   {"*.c", "", true}, {"abc", "ab", true}, {"ABC", "b", true},  {"ab", "abc", false},
      {"xab", "ab", true}, {"", "ab", false}, {"*.c", "c", false}, {"ab", "*b", false}, {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuickFilter(c.Text).Narrows(QuickFilter(c.Before)), c.Narrows)
        << c.Text << " after " << c.Before;
}

TEST(QuickFilterTest, VeryLongPathsAreMatchedAsMasks) {
  // Beyond the stack buffer the mask works on a folded copy on the heap.
  const std::string path = std::string(600, 'd') + "/Name.Log";
  EXPECT_TRUE(QuickFilter("*.log").Matches(path));
  EXPECT_FALSE(QuickFilter("*.txt").Matches(path));
  EXPECT_TRUE(QuickFilter("name.log").Matches(path));
}

}  // namespace
}  // namespace vantorel

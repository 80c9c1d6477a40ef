/*
 * Checks that FoldedMask, given a name in its original case, answers as TWild does on the
 * upper-cased name. MaskOf builds the TWild from upper-cased mask text, and FoldedMask is
 * constructed from that. One test compares the two matchers over a grid of masks and names, while
 * the other holds fixed answers that depend on neither.
 */
#include "engine/folded_mask.h"

#include <gtest/gtest.h>

#include <string>

#include "model/text_forms.h"

namespace vantorel {
namespace {

// Upper-cases the mask first, so "*.txt" reaches TWild as "*.TXT"; a lower-case mask would not
// line up with the upper-cased names.
TWild MaskOf(const char* text) {
  TWild wild;
  wild.SetMask(UpperCaseText(text));
  return wild;
}

// Every mask against every name: the folded mask must answer as TWild does for the name
// upper-cased.
TEST(FoldedMaskTest, AnswersAsTWildOnTheUpperCasedName) {
  const char* masks[] = {
      "*",          "*.*",
      "*.txt",      "*7.cpp",
      "r?port.*",   "??",
      "a?",         "?",
      "*foo*",      "a*b*c.d*",
      "readme.",    ".txt",
      "*.",         "?*.?",
      "file.t?t",   "a.b.c",
      "*.tar.gz",   "x",
      "X*Y?",       "????????.???",
      "ab??",       "*.??",
      "a.",         "é*.TXT",
      "docs/*.txt", "file000123?.cpp",
      "*.c*",       "a?c",
      ".",          "..",
      "*.*.*",      "A.*",
      "?.?",
  };
  // Includes the empty name, names differing only in case, two-byte letters, and names that
  // themselves contain "?" and "*".
  const char* names[] = {
      "",
      "a",
      "A",
      "ab",
      "abc",
      "a.",
      "..",
      "report.txt",
      "REPORT.TXT",
      "Report.TxT",
      "rePort.txt.bak",
      "readme",
      "README.",
      ".hidden",
      ".txt",
      "archive.tar.gz",
      "a.b.c",
      "A.B.C",
      "file0001237.cpp",
      "file0001237.CPP",
      "x.cpp",
      "x",
      "XzY1",
      "xy",
      "foo.bar.baz",
      "été.txt",
      "ÉTÉ.TXT",
      "docs/report.txt",
      "src/x/a.c",
      "no_dot",
      "a.c",
      "a.cc",
      "a.C",
      "abcd",
      "file.txt",
      "file.tXt",
      "file.tx",
      "12345678.123",
      "123456789.12",
      "ab.",
      "?.?",
      "*.*",
  };
  for (const char* mask : masks) {
    const TWild wild = MaskOf(mask);
    // Built once and reused for every name, so an answer must not depend on the names tried
    // before.
    const FoldedMask folded(wild);
    for (const char* name : names)
      EXPECT_EQ(folded.Matches(name), wild.Matches(UpperCaseText(name)))
          << "mask \"" << mask << "\" on \"" << name << "\"";
  }
}

// A few answers worked out by hand, so that the table above cannot pass by two wrong
// matchers agreeing.
TEST(FoldedMaskTest, KnownAnswers) {
  struct Case {
    const char* Mask;
    const char* Name;
    bool Matches;
  };
  const Case cases[] = {
      {"*.txt", "notes.TxT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*7.cpp", "a.cpp", false},
      {"*7.cpp", "ab.cpp", true},
      {"r?port.*", "RePort", true},
      {"??", "abc", false},
      {"??", "a", true},
      {"readme.", "readme", true},
      {"readme.", "readme.md", false},
      {"*foo*", "xbar.c", true},
      {"é*.txt", "É.txt", false},
      {"é*.txt", "été.TXT", true},
      {"file.t?t", "FILE.T", false},
      {"file.t??", "file.T", true},
      {"file.t?t", "file.tt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FoldedMask(MaskOf(c.Mask)).Matches(c.Name), c.Matches) << c.Mask << " on " << c.Name;
  // A default-constructed mask refuses a name instead of acting like "*".
  EXPECT_FALSE(FoldedMask().Matches("a"));
}

}  // namespace
}  // namespace vantorel

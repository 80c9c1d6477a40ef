#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/masks.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

struct MatchCase {
  const char* Mask;
  const char* Name;
  bool Expected;
};

TEST(TWildTest, NewMaskMatchesEverything) {
  TWild w;
  EXPECT_EQ(w.MaskText, "*.*");
  EXPECT_TRUE(w.Matches("README"));
  EXPECT_TRUE(w.Matches("A.B.C"));
  EXPECT_TRUE(w.Matches(""));
}

TEST(TWildTest, MatchTable) {
  const std::vector<MatchCase> cases = {
      {"*.*", "README", true},
      {"*.*", "X.TXT", true},
      {"*", "README", true},
      {"ABC", "ABC", true},
      {"ABC", "ABC.TXT", true},
      {"ABC", "ABCD", false},
      {"ABC", "AB", false},
      {"AB??.*", "AB", true},
      {"AB??.*", "ABC", true},
      {"AB??.*", "ABCD", true},
      {"AB??.*", "A", false},
      {"AB??.*", "ABCDE", false},
      {"A*B.TXT", "AXY.TXT", true},
      {"A*B.TXT", "A12345.TXT", true},
      {"A*B.TXT", "AB.TXT", false},
      {"A*B.TXT", "AXY.DOC", false},
      {"*.TX?", "X.TX", true},
      {"*.TX?", "X.TXT", true},
      {"*.TX?", "X.T", false},
      {"*.TX?", "X.TXTX", false},
      {"README.", "README", true},
      {"README.", "README.TXT", false},
      {".TXT", "ANY.TXT", true},
      {".TXT", "ANY.DOC", false},
      {".TXT", "TXT", false},
      {"?", "A", true},
      {"?", "ANYTHING", false},  // "?" narrows: one character or none
      {"*.?", "X.TXT", false},
      {"*.?", "X", true},
      {"A?C.*", "ABC.X", true},
      {"A?C.*", "AC.X", false},
      // Case is exact at this level.
      {"ABC.TXT", "abc.txt", false},
      {"ABC.TXT", "ABC.TXT", true},
      // Long names: nothing is cut, the last "." splits.
      {"LONGFILENAME.HTML", "LONGFILENAME.HTML", true},
      {"LONGFILENAME.HTML", "LONGFILENAMEX.HTML", false},
      {"*.HTML", "INDEX.HTML", true},
      {"*.HTM", "INDEX.HTML", false},
      {"*.GZ", "ARCHIVE.TAR.GZ", true},
      {"*.TAR", "ARCHIVE.TAR.GZ", false},
      {"ARCHIVE.TAR.*", "ARCHIVE.TAR.GZ", true},
      {"ARCHIVE.*", "ARCHIVE.TAR.GZ", false},
      {"VERYLONGNAME*", "VERYLONGNAMEPLUS.C", true},
      {"VERYLONGNAME*", "VERYLONGNAM.C", false},
  };
  for (const MatchCase& c : cases) {
    TWild w;
    w.SetMask(c.Mask);
    EXPECT_EQ(w.Matches(c.Name), c.Expected) << "mask " << c.Mask << " name " << c.Name;
  }
}

// Every mask against the same few dozen names: "?" narrows to exactly one character, or
// none at the end of a name part; "*" takes the rest of the part; name and extension
// split at the last ".". Each row lists the names its mask matches; the others must not.
TEST(TWildTest, DosNarrowingTable) {
  const std::vector<std::string> names = {"README",
                                          "A",
                                          "AB",
                                          "ABC",
                                          "ABCD",
                                          "ABCDE",
                                          "B",
                                          "BA",
                                          "A.B",
                                          "A.TXT",
                                          "AB.TX",
                                          "AB.TXT",
                                          "ABC.TXT",
                                          "ABCD.TXT",
                                          "AXY.TXT",
                                          "A12345.TXT",
                                          "X.",
                                          "X.C",
                                          "X.CC",
                                          "X.T",
                                          "X.TX",
                                          "X.TXT",
                                          "X.TXTX",
                                          "AA.C",
                                          "A.B.C",
                                          "ARCHIVE.TAR.Z",
                                          "ARCHIVE.TAR.GZ",
                                          ".PROFILE",
                                          "LONGFILENAME.HTML",
                                          "TXT"};
  struct Row {
    const char* Mask;
    std::vector<std::string> Matching;
  };
  const std::vector<Row> rows = {
      // An extension of at most one character, or none.
      {"*.?",
       {"README", "A", "AB", "ABC", "ABCD", "ABCDE", "B", "BA", "A.B", "X.", "X.C", "X.T", "AA.C", "A.B.C",
        "ARCHIVE.TAR.Z", "TXT"}},
      {"*.??", {"README",         "A",  "AB",  "ABC",  "ABCD", "ABCDE", "B",    "BA",    "A.B",
                "AB.TX",          "X.", "X.C", "X.CC", "X.T",  "X.TX",  "AA.C", "A.B.C", "ARCHIVE.TAR.Z",
                "ARCHIVE.TAR.GZ", "TXT"}},
      // A name part of at most one character (an empty one too), any extension.
      {"?", {"A", "B", "A.B", "A.TXT", "X.", "X.C", "X.CC", "X.T", "X.TX", "X.TXT", "X.TXTX", ".PROFILE"}},
      {"??",
       {"A", "AB", "B", "BA", "A.B", "A.TXT", "AB.TX", "AB.TXT", "X.", "X.C", "X.CC", "X.T", "X.TX", "X.TXT",
        "X.TXTX", "AA.C", ".PROFILE"}},
      {"?.?", {"A", "B", "A.B", "X.", "X.C", "X.T"}},
      {"A?", {"A", "AB", "A.B", "A.TXT", "AB.TX", "AB.TXT", "AA.C"}},
      // A "?" before a literal needs its character.
      {"?A", {"BA", "AA.C"}},
      {"A?C", {"ABC", "ABC.TXT"}},
      {"*.TX?",
       {"A.TXT", "AB.TX", "AB.TXT", "ABC.TXT", "ABCD.TXT", "AXY.TXT", "A12345.TXT", "X.TX", "X.TXT"}},
      {"AB??.*", {"AB", "ABC", "ABCD", "AB.TX", "AB.TXT", "ABC.TXT", "ABCD.TXT"}},
      {"A*B.TXT", {"ABC.TXT", "ABCD.TXT", "AXY.TXT", "A12345.TXT"}},
      {"ABC", {"ABC", "ABC.TXT"}},
      // An empty extension part: only names without an extension.
      {"*.", {"README", "A", "AB", "ABC", "ABCD", "ABCDE", "B", "BA", "X.", "TXT"}},
      // An empty name part passes every name part.
      {".TXT", {"A.TXT", "AB.TXT", "ABC.TXT", "ABCD.TXT", "AXY.TXT", "A12345.TXT", "X.TXT"}},
      // A "*" anywhere in an all-wildcard part lets everything through.
      {"*.*", names},
      {"*", names},
      {"?*", names},
      {"*?.?*", names},
  };
  for (const Row& row : rows) {
    TWild w;
    w.SetMask(row.Mask);
    for (const std::string& name : names) {
      const bool expected = std::find(row.Matching.begin(), row.Matching.end(), name) != row.Matching.end();
      EXPECT_EQ(w.Matches(name), expected) << "mask " << row.Mask << " name " << name;
    }
  }
}

TEST(TWildTest, StoredFormAndValidity) {
  struct Case {
    const char* Text;
    const char* MaskText;
    bool Invalid;
    int NameMinLen, ExtMinLen;
    bool NameAny, ExtAny;
  };
  const std::vector<Case> cases = {
      {"*", "*.*", false, 0, 0, true, true},
      {"ABC", "ABC.*", false, 3, 0, false, true},
      {"AB??.*", "AB??.*", false, 2, 0, false, true},
      {"A*B.TXT", "A*B.TXT", false, 3, 3, false, false},
      {"README.", "README.", false, 6, 0, false, false},
      {".TXT", ".TXT", false, 0, 3, true, false},
      {"ABCDEFGHI", "ABCDEFGHI.*", false, 9, 0, false, true},
      {"ABC.HTML", "ABC.HTML", false, 3, 4, false, false},
      {"A.B.C", "A.B.C", false, 3, 1, false, false},
      {"DIR/X.*", "DIR/X.*", true, 5, 0, false, true},
      // Wildcards without a "*" still test their part.
      {"*.?", "*.?", false, 0, 0, true, false},
      {"?", "?.*", false, 0, 0, false, true},
      {"??.*?", "??.*?", false, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    TWild w;
    EXPECT_EQ(w.SetMask(c.Text), c.Invalid) << c.Text;
    EXPECT_EQ(w.MaskText, c.MaskText) << c.Text;
    EXPECT_EQ(w.NameMinLen, c.NameMinLen) << c.Text;
    EXPECT_EQ(w.ExtMinLen, c.ExtMinLen) << c.Text;
    EXPECT_EQ(w.NameAny, c.NameAny) << c.Text;
    EXPECT_EQ(w.ExtAny, c.ExtAny) << c.Text;
    // The shortcut the scan takes for every name must agree with Matches.
    EXPECT_EQ(w.TakesEveryName(), c.NameAny && c.ExtAny) << c.Text;
    if (w.TakesEveryName()) {
      for (const char* name : {"", "A", "A.B", ".HIDDEN", "A.B.C", "NOEXT."})
        EXPECT_TRUE(w.Matches(name)) << c.Text << " " << name;
    }
  }
  TWild empty;
  empty.SetMask("");
  EXPECT_FALSE(empty.TakesEveryName());
  TWild w;
  EXPECT_FALSE(w.SetMask(std::string(255, 'A')));
  EXPECT_TRUE(w.SetMask(std::string(256, 'A')));
  EXPECT_EQ(w.MaskText, std::string(256, 'A') + ".*");  // stored uncut all the same
}

TEST(TWildTest, EmptyMaskMatchesNothingAndKeepsTheOtherFields) {
  TWild w;
  w.SetMask("AB*.C");
  EXPECT_FALSE(w.SetMask(""));
  EXPECT_EQ(w.MaskText, "");
  EXPECT_EQ(w.NamePart, "AB*");
  EXPECT_EQ(w.ExtPart, "C");
  EXPECT_FALSE(w.Matches("ABX.C"));
  EXPECT_FALSE(w.Matches(""));
}

TEST(TWildTest, MatchPartRules) {
  EXPECT_TRUE(TWild::MatchPart("", "", 0));
  EXPECT_FALSE(TWild::MatchPart("", "A", 1));
  EXPECT_FALSE(TWild::MatchPart("A", "", 0));
  EXPECT_TRUE(TWild::MatchPart("", "?", 0));  // trailing "?" may match nothing
  EXPECT_TRUE(TWild::MatchPart("", "?*?", 0));
  EXPECT_FALSE(TWild::MatchPart("", "?A", 0));  // a literal needs its character, whatever M says
  EXPECT_FALSE(TWild::MatchPart("AB", "?", 0));
  EXPECT_TRUE(TWild::MatchPart("AB", "AB??", 2));
  EXPECT_TRUE(TWild::MatchPart("AXYZ", "A*Q", 3));  // after "*" nothing is looked at
  EXPECT_FALSE(TWild::MatchPart("AB", "A*Q", 3));   // but it counts in the minimum length
}

class MaskStateTest : public ::testing::Test {
 protected:
  AppState& state() { return *env.State; }
  test::TestEnv env;
};

TEST_F(MaskStateTest, PassesMasksUpperCasesTheLastComponent) {
  SetIncludeMask(state(), "*.txt");
  EXPECT_EQ(state().IncludeMask->MaskText, "*.TXT");
  EXPECT_TRUE(PassesMasks(state(), "notes.txt"));
  EXPECT_TRUE(PassesMasks(state(), "Dir.Doc/Sub/Notes.TxT"));
  EXPECT_FALSE(PassesMasks(state(), "notes.txt/inner.doc"));  // only the last component counts
  EXPECT_FALSE(PassesMasks(state(), "notes.doc"));
}

TEST_F(MaskStateTest, QuestionMarksNarrowWhatTheSourcesTake) {
  SetIncludeMask(state(), "*.?");
  EXPECT_TRUE(PassesMasks(state(), "src/main.c"));
  EXPECT_TRUE(PassesMasks(state(), "src/Makefile"));
  EXPECT_FALSE(PassesMasks(state(), "src/main.cc"));
  EXPECT_FALSE(PassesMasks(state(), "notes.txt"));
  SetIncludeMask(state(), "?");
  EXPECT_TRUE(PassesMasks(state(), "dir/x.txt"));
  EXPECT_FALSE(PassesMasks(state(), "dir/xy.txt"));
  // An exclude mask narrows the same way.
  SetIncludeMask(state(), "*.*");
  SetExcludeMasks(state(), "*.?");
  EXPECT_FALSE(PassesMasks(state(), "main.o"));
  EXPECT_TRUE(PassesMasks(state(), "main.cpp"));
}

TEST_F(MaskStateTest, LongComponentsAreNotCut) {
  SetIncludeMask(state(), "*.HTML");
  EXPECT_TRUE(PassesMasks(state(), "src/longfilename.html"));
  SetIncludeMask(state(), "*.HTM");
  EXPECT_FALSE(PassesMasks(state(), "src/longfilename.html"));
  SetIncludeMask(state(), "LONGFILENAME.*");
  EXPECT_TRUE(PassesMasks(state(), "src/LongFileName.html"));
  EXPECT_FALSE(PassesMasks(state(), "src/LongFileNam.html"));
}

TEST_F(MaskStateTest, ExcludeBeatsInclude) {
  SetIncludeMask(state(), "*.*");
  EXPECT_TRUE(SetExcludeMasks(state(), "*.bak;TEMP").empty());
  EXPECT_EQ(state().ExcludeCount, 2);
  EXPECT_FALSE(PassesMasks(state(), "a/old.BAK"));
  EXPECT_FALSE(PassesMasks(state(), "temp"));
  EXPECT_FALSE(PassesMasks(state(), "Temp.txt"));
  EXPECT_TRUE(PassesMasks(state(), "temporary.txt"));
  EXPECT_EQ(ExcludeMasksText(state()), "*.BAK;TEMP.*");
}

TEST_F(MaskStateTest, EmptyIncludeMaskPassesNothing) {
  EXPECT_FALSE(SetIncludeMask(state(), "   "));
  EXPECT_FALSE(PassesMasks(state(), "anything.txt"));
  EXPECT_FALSE(PassesMasks(state(), "README"));
}

TEST_F(MaskStateTest, ExcludePieces) {
  struct Case {
    const char* Text;
    const char* Joined;
    int Count;
  };
  const std::vector<Case> cases = {
      {"*.BAK;;TEMP.*", "*.BAK;;TEMP.*", 3},
      {"*.BAK;", "*.BAK", 1},
      {"*.BAK; TMP", "*.BAK; TMP.*", 2},
      {"  *.bak ; tmp  ", "*.BAK ; TMP.*", 2},  // blanks around ";" belong to the masks
      {"", "", 0},
      {"   ", "", 0},
      {";", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetExcludeMasks(state(), c.Text).empty()) << c.Text;
    EXPECT_EQ(state().ExcludeCount, c.Count) << c.Text;
    EXPECT_EQ(ExcludeMasksText(state()), c.Joined) << c.Text;
  }
}

TEST_F(MaskStateTest, InvalidPiecesAreReportedAndStayInForce) {
  SetIncludeMask(state(), "*.*");
  const std::vector<std::string> errors = SetExcludeMasks(state(), "a/b;*.o;x/y.*");
  EXPECT_EQ(errors, (std::vector<std::string>{"Incorrect Exclude wildcard : a/b",
                                              "Incorrect Exclude wildcard : x/y.*"}));
  EXPECT_EQ(state().ExcludeCount, 3);
  EXPECT_EQ(ExcludeMasksText(state()), "A/B.*;*.O;X/Y.*");
  EXPECT_FALSE(PassesMasks(state(), "main.o"));
  EXPECT_TRUE(PassesMasks(state(), "main.c"));
  EXPECT_TRUE(SetIncludeMask(state(), "sub/*.c"));
  EXPECT_EQ(state().IncludeMask->MaskText, "SUB/*.C");
}

TEST_F(MaskStateTest, PiecesAfterThe32ndAreNotUsed) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "M" + std::to_string(i) + ";";
  const std::vector<std::string> errors = SetExcludeMasks(state(), text);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Only the first 32 exclude wildcards are used.");
  EXPECT_EQ(state().ExcludeCount, kMaxExcludeMasks);
  EXPECT_FALSE(PassesMasks(state(), "m32"));
  EXPECT_TRUE(PassesMasks(state(), "m33"));
  const std::string joined = ExcludeMasksText(state());
  EXPECT_EQ(joined.substr(joined.size() - 12), ";M31.*;M32.*");

  // Exactly 32 pieces (with a trailing ";") need no message.
  text.clear();
  for (int i = 1; i <= 32; ++i) text += "N" + std::to_string(i) + ";";
  EXPECT_TRUE(SetExcludeMasks(state(), text).empty());
  EXPECT_EQ(state().ExcludeCount, kMaxExcludeMasks);

  // A later, shorter text replaces the whole list.
  EXPECT_TRUE(SetExcludeMasks(state(), "*.TMP").empty());
  EXPECT_EQ(state().ExcludeCount, 1);
  EXPECT_TRUE(PassesMasks(state(), "n1"));
}

}  // namespace
}  // namespace vantorel

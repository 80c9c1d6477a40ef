/*
 * Tests the line diff, its word spans and change navigation, and the decoding of file bytes into
 * UTF-8. The table-driven cases check each diff as a string of row letters plus its summary, and
 * check that the rows cover both files' lines in order. Single tests then look at line splitting,
 * changed words, stepping between changes, stopping midway, and telling text from binary data.
 */
#include "engine/text_diff.h"

#include <gtest/gtest.h>

#include "engine/text_decoding.h"

namespace vantorel {
namespace {

// The rows as one letter each: = same, ~ changed, + New only, - Old only.
std::string Shape(const TextDiff& diff) {
  std::string shape;
  for (const DiffRow& row : diff.Rows) {
    switch (row.Kind) {
      case DiffRowKind::Same: shape += '='; break;
      case DiffRowKind::Changed: shape += '~'; break;
      case DiffRowKind::NewOnly: shape += '+'; break;
      case DiffRowKind::OldOnly: shape += '-'; break;
    }
  }
  return shape;
}

// One case of the table: both texts and the options, then the expected row letters and summary.
// New comes before Old, as in DiffTexts.
struct DiffCase {
  const char* Title;
  const char* New;
  const char* Old;
  TextDiffOptions Options;
  const char* Shape;
  const char* Summary;
};

class TextDiffCases : public ::testing::TestWithParam<DiffCase> {};

TEST_P(TextDiffCases, RowsAndSummary) {
  const DiffCase& c = GetParam();
  const TextDiff diff = DiffTexts(c.New, c.Old, c.Options);
  ASSERT_TRUE(diff.Error.empty()) << diff.Error;
  EXPECT_EQ(Shape(diff), c.Shape);
  EXPECT_EQ(DiffSummary(diff), c.Summary);
  // Every line of both files is on exactly one row, in order.
  int32_t nextNew = 0, nextOld = 0;
  for (const DiffRow& row : diff.Rows) {
    // A negative number means this side has no line on the row. The counters move only on real
    // lines, so a skipped, repeated or swapped line shows up here.
    if (row.NewLine >= 0) {
      EXPECT_EQ(row.NewLine, nextNew++);
    }
    if (row.OldLine >= 0) {
      EXPECT_EQ(row.OldLine, nextOld++);
    }
  }
  // Catches lines missing at the end, which the loop cannot notice.
  EXPECT_EQ(nextNew, static_cast<int32_t>(diff.NewLines.size()));
  EXPECT_EQ(nextOld, static_cast<int32_t>(diff.OldLines.size()));
}

const TextDiffOptions kPlain{};
// The first flag ignores blanks, the second ignores line ends.
const TextDiffOptions kNoBlanks{true, false};
const TextDiffOptions kNoLineEnds{false, true};

// In "three lines for one", 1 is paired with q as a changed row, and 2 and 3 follow as New only. A
// changed row counts on both sides, so ~++ gives 3 New lines and 1 Old line. In the alike-lines
// case notify has no partner, so ~~-~ gives 3 New and 4 Old lines. Neighbouring rows with no Same
// row between them form one change.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextDiffCases,
    ::testing::Values(
        DiffCase{"identical", "a\nb\nc\n", "a\nb\nc\n", kPlain, "===", "0 changes, +0 \u22120 lines"},
        DiffCase{"both empty", "", "", kPlain, "", "0 changes, +0 \u22120 lines"},
        DiffCase{"one changed line", "a\nB\nc\n", "a\nb\nc\n", kPlain, "=~=", "1 change, +1 \u22121 lines"},
        DiffCase{"lines inserted", "a\nx\ny\nb\n", "a\nb\n", kPlain, "=++=", "1 change, +2 \u22120 lines"},
        DiffCase{"lines deleted", "a\n", "a\nb\nc\n", kPlain, "=--", "1 change, +0 \u22122 lines"},
        DiffCase{"new file", "a\nb\n", "", kPlain, "++", "1 change, +2 \u22120 lines"},
        DiffCase{"three lines for one", "a\n1\n2\n3\nz\n", "a\nq\nz\n", kPlain,
                 "=~++=", "1 change, +3 \u22121 lines"},
        DiffCase{"alike lines paired across an insertion", "keep = 14\ncompress = zstd\nschedule = 02:30\n",
                 "keep = 7\ncompress = no\nnotify = admin\nschedule = 02:00\n", kPlain, "~~-~",
                 "1 change, +3 \u22124 lines"},
        DiffCase{"two changes apart", "a\nB\nc\nd\nE\n", "a\nb\nc\nd\ne\n", kPlain, "=~==~",
                 "2 changes, +2 \u22122 lines"},
        DiffCase{"blanks count", "a  b\nc\n", "a b\nc\n", kPlain, "~=", "1 change, +1 \u22121 lines"},
        DiffCase{"blanks ignored", "a  b\nc\n", "a b\nc\n", kNoBlanks, "==", "0 changes, +0 \u22120 lines"},
        DiffCase{"blanks ignored, real change kept", "a  b\nX\n", "a b\nc\n", kNoBlanks, "=~",
                 "1 change, +1 \u22121 lines"},
        DiffCase{"line ends count", "a\r\nb\r\n", "a\nb\n", kPlain, "~~", "1 change, +2 \u22122 lines"},
        DiffCase{"line ends ignored", "a\r\nb\r\n", "a\nb\n", kNoLineEnds,
                 "==", "0 changes, +0 \u22120 lines"},
        DiffCase{"missing last line end ignored", "a\nb", "a\nb\n", kNoLineEnds,
                 "==", "0 changes, +0 \u22120 lines"}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores here, so "one changed line" becomes
      // one_changed_line; titles must stay distinct after this.
      std::string name = info.param.Title;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(TextDiff, LinesLoseTheirLineEnds) {
  const TextDiff diff = DiffTexts("one\r\ntwo\nthree", "one\n", kPlain);
  EXPECT_EQ(diff.NewLines, (std::vector<std::string>{"one", "two", "three"}));
  // The empty line between two line ends is kept as a line of its own.
  EXPECT_EQ(SplitLines("x\n\ny"), (std::vector<std::string>{"x", "", "y"}));
  EXPECT_EQ(SplitLines("\r"), (std::vector<std::string>{"\r"}));  // a CR alone is no line end
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(TextDiff, ChangedWordsOfAChangedLine) {
  const TextDiff diff = DiffTexts("int count = 10;\n", "int total = 1;\n", kPlain);
  ASSERT_EQ(diff.Rows.size(), 1u);
  const DiffRow& row = diff.Rows[0];
  // Spans are offset and length in bytes; the equal "int", "=" and ";" are left out.
  EXPECT_EQ(row.NewWords, (std::vector<TextSpan>{{4, 5}, {12, 2}}));  // "count", "10"
  EXPECT_EQ(row.OldWords, (std::vector<TextSpan>{{4, 5}, {12, 1}}));  // "total", "1"
}

TEST(TextDiff, ChangedWordsJoinAndKeepUtf8Whole) {
  std::vector<TextSpan> newWords, oldWords;
  DiffWords("a b c d", "a x y d", kPlain, newWords, oldWords);
  EXPECT_EQ(newWords, (std::vector<TextSpan>{{2, 3}}));  // "b c": one span with its inner blank
  EXPECT_EQ(oldWords, (std::vector<TextSpan>{{2, 3}}));
  // The two words share their first four bytes but are marked whole: two ASCII letters plus two
  // two-byte letters make 6 bytes, against 5 for the old word. The vectors are reused, so
  // DiffWords has to replace their earlier content.
  DiffWords("gr\xC3\xBC\xC3\x9F dich", "gr\xC3\xBC\x6E dich", kPlain, newWords, oldWords);
  EXPECT_EQ(newWords, (std::vector<TextSpan>{{0, 6}}));
  EXPECT_EQ(oldWords, (std::vector<TextSpan>{{0, 5}}));
}

TEST(TextDiff, StepsFromChangeToChange) {
  const TextDiff diff = DiffTexts("a\nB\nc\nd\nE\nf\n", "a\nb\nc\nd\ne\nf\n", kPlain);
  // The changes begin at rows 1 and 4. Both step functions look strictly beyond the given row and
  // return -1 when there is no further change; passing -1 starts the search before row 0.
  ASSERT_EQ(diff.Changes, (std::vector<size_t>{1, 4}));
  EXPECT_EQ(NextChangeRow(diff, -1), 1);
  EXPECT_EQ(NextChangeRow(diff, 1), 4);
  EXPECT_EQ(NextChangeRow(diff, 4), -1);
  EXPECT_EQ(PreviousChangeRow(diff, 5), 4);
  EXPECT_EQ(PreviousChangeRow(diff, 4), 1);
  EXPECT_EQ(PreviousChangeRow(diff, 1), -1);
}

struct DecodeCase {
  const char* Bytes;
  TextEncoding Encoding;
  const char* Utf8;
};

// The stop question is asked between the steps: true at the first, at a later one (among
// the word diffs of many changed lines), or never.
TEST(TextDiff, StopsWhenAsked) {
  std::string newText, oldText;
  for (int i = 0; i < 2000; ++i) {
    newText += "value " + std::to_string(i) + " new\n";
    oldText += "value " + std::to_string(i) + " old\n";
  }
  for (int stopAt : {1, 3, -1}) {
    SCOPED_TRACE(stopAt);
    int asked = 0;
    // asked never equals -1, so the last round runs to its end; the other two stop at their first
    // and third question.
    const TextDiff diff = DiffTexts(newText, oldText, {}, [&] { return ++asked == stopAt; });
    EXPECT_EQ(diff.Stopped, stopAt > 0);
    if (stopAt > 0) {
      // There is no further question after the yes, and no half-done rows or lines are handed out.
      EXPECT_EQ(asked, stopAt);
      EXPECT_TRUE(diff.Rows.empty());
      EXPECT_TRUE(diff.NewLines.empty());
    } else {
      // A full run asks more than three times, so stopping at 3 really falls inside the run.
      EXPECT_GT(asked, 3);
      EXPECT_EQ(diff.Rows.size(), 2000u);
      EXPECT_EQ(DiffSummary(diff), "1 change, +2000 \u22122000 lines");
    }
  }
}

// One bad sequence turns the whole text to Latin-1, where each byte becomes one character: E9 is
// written as C3 A9.
TEST(TextDecoding, Utf8KeptElseLatin1) {
  const DecodeCase cases[] = {
      {"plain", TextEncoding::Utf8, "plain"},
      {"caf\xC3\xA9", TextEncoding::Utf8, "caf\xC3\xA9"},
      {"caf\xE9", TextEncoding::Latin1, "caf\xC3\xA9"},
      {"\xC0\xAF", TextEncoding::Latin1, "\xC3\x80\xC2\xAF"},              // overlong "/"
      {"\xED\xA0\x80", TextEncoding::Latin1, "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate
      {"\xE2\x82", TextEncoding::Latin1, "\xC3\xA2\xC2\x82"},              // cut short
  };
  for (const DecodeCase& c : cases) {
    const DecodedText decoded = DecodeText(c.Bytes);
    EXPECT_EQ(decoded.Encoding, c.Encoding) << c.Bytes;
    EXPECT_EQ(decoded.Utf8, c.Utf8);
  }
}

TEST(TextDecoding, BinaryWhenTheFirstBlockHoldsNul) {
  EXPECT_FALSE(LooksBinary("text\n"));
  // The length is given because the string would otherwise end at the NUL.
  EXPECT_TRUE(LooksBinary(std::string("ab\0cd", 5)));
  // The NUL added next lies one byte past the probed block, so it goes unseen and the data counts
  // as text.
  std::string late(kBinaryProbeBytes, 'x');
  late.push_back('\0');
  EXPECT_FALSE(LooksBinary(late));
}

}  // namespace
}  // namespace vantorel

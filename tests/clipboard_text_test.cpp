/*
 * Checks how selected rows become clipboard text and what the user is told when they do not all
 * fit or the clipboard refuses them. Tests add rows to the state, and Copy runs ApplyFilter before
 * CopySelection, whose callback stands in for the clipboard. Row numbers are 1-based and the
 * bottom row is included. The budget is counted apart from the text: each line costs its length
 * plus 2, though it is stored with a single newline.
 */
#include "engine/clipboard_text.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  // Rows named by a prefix that keeps them in the order added, padded to length.
  void Row(int index, size_t length) {
    // The name starts with seven characters, such as d10001/, so length must be at least 7: the
    // subtraction below is unsigned.
    std::string name = "d" + std::to_string(10000 + index) + "/";
    name += std::string(length - name.size(), 'x');
    test::AddRow(state(), Side::New, name);
    names.push_back(name);
  }
  AppState& state() { return *env.State; }
  bool Copy(int32_t top, int32_t bottom) {
    ApplyFilter(state());
    return CopySelection(state(), top, bottom, [&](const std::string& t) {
      clipboard = t;
      ++puts;
      return accept;
    });
  }
  test::TestEnv env;
  std::vector<std::string> names;
  std::string clipboard = "previous";
  int puts = 0;
  bool accept = true;
};

TEST_F(ClipboardTest, ThreeRowsOfTenTwentyAndThirtyCharacters) {
  Row(1, 10);
  Row(2, 20);
  Row(3, 30);
  ApplyFilter(state());
  const ClipboardText text = BuildClipboardText(state(), 1, 3);
  // 10 + 20 + 30 characters plus 3 newlines make 63; counting 2 a line instead makes 66.
  EXPECT_EQ(text.Text.size(), 63u);
  EXPECT_EQ(text.Counted, 66);
  EXPECT_FALSE(text.TooBig);
  EXPECT_EQ(text.Text, names[0] + "\n" + names[1] + "\n" + names[2] + "\n");

  EXPECT_TRUE(Copy(1, 3));
  EXPECT_EQ(clipboard, text.Text);
  EXPECT_TRUE(env.Ui.Boxes.empty());

  EXPECT_TRUE(Copy(2, 2));  // one cell, or the whole width of one row: one line
  EXPECT_EQ(clipboard, names[1] + "\n");
}

TEST_F(ClipboardTest, TheBudgetEndsBelow32768CountedBytes) {
  // 327 lines counting 100 each use 32,700; the last line counts its length plus 2.
  struct Case {
    // 32,700 + 65 + 2 = 32,767 fits; 66 gives 32,768, and that line is left out whole.
    size_t lastLength;
    bool fits;
  } cases[] = {{65, true}, {66, false}};
  for (const Case& c : cases) {
    test::TestEnv local;
    for (int i = 0; i < 327; ++i)
      test::AddRow(*local.State, Side::New, "a" + std::to_string(1000 + i) + std::string(93, 'y'));
    test::AddRow(*local.State, Side::New, "b" + std::string(c.lastLength - 1, 'z'));
    ApplyFilter(*local.State);
    const ClipboardText text = BuildClipboardText(*local.State, 1, 328);
    EXPECT_EQ(text.TooBig, !c.fits) << c.lastLength;
    EXPECT_EQ(text.RowsCopied, c.fits ? 328 : 327) << c.lastLength;
    EXPECT_EQ(text.Counted, c.fits ? 32767 : 32700) << c.lastLength;
  }
}

TEST_F(ClipboardTest, TooBigAsksAndCopiesOnlyTheRowsThatFit) {
  for (int i = 0; i < 400; ++i) Row(i, 98);  // 100 counted each: 327 fit
  // One answer for each Copy below: the first is refused, the second accepted.
  env.Ui.BoxAnswers = {Answer::Cancel, Answer::Ok};
  EXPECT_FALSE(Copy(1, 400));
  EXPECT_EQ(clipboard, "previous");
  EXPECT_EQ(puts, 0);
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text,
            "Selection too big. Only 327 elements will be copied.\rCopy to clipboard anyway ?");
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(env.Ui.Boxes[0].ButtonSet, Buttons::OkCancel);

  EXPECT_TRUE(Copy(1, 400));
  EXPECT_EQ(clipboard.size(), 327u * 99u);
  // A copied line is 98 characters and a newline, so the last 99 bytes must be row 327.
  EXPECT_EQ(clipboard.substr(clipboard.size() - 99), names[326] + "\n");
}

TEST_F(ClipboardTest, AClipboardThatRefusesTheTextIsReported) {
  Row(1, 10);
  accept = false;
  EXPECT_FALSE(Copy(1, 1));
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "Not enough memory to\rcopy to clipboard");
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Error);
}

}  // namespace
}  // namespace vantorel

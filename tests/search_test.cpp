/*
 * Exercises the name search over the comparison rows: the letter-folding match, the walk from one
 * match to the next, and the progress strip drawn meanwhile. The fixture tests add New rows, run
 * the filter to fill the display index, then call SearchFromStart before SearchNext with one
 * shared SearchPosition. FakeSearchView supplies the search text and records what the search does
 * to the view. "Not found" notices are read from the scripted UI's boxes, which pile up over a
 * test.
 */
#include "engine/search.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "model/state_setup.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

class FakeSearchView : public SearchView {
 public:
  std::string Text;
  std::vector<int> Strips;
  int32_t CurrentRow = 0;
  bool NextEnabled = false;

  std::string SearchText() override { return Text; }
  void SetSearchText(const std::string& t) override { Text = t; }
  void DrawProgressStrip(int percent) override { Strips.push_back(percent); }
  void SetNextEnabled(bool on) override { NextEnabled = on; }
  void SetCurrentGridRow(int32_t row) override { CurrentRow = row; }
};

class SearchTest : public ::testing::Test {
 protected:
  // ApplyFilter runs after the last row is added, so that DisplayIndex, which the tests read by
  // position, covers all of them.
  void Rows(std::initializer_list<const char*> names) {
    for (const char* n : names) test::AddRow(state(), Side::New, n);
    ApplyFilter(state());
  }
  AppState& state() { return *env.State; }
  size_t NotFoundBoxes() const {
    size_t n = 0;
    for (const RecordedBox& b : env.Ui.Boxes) n += b.Text.find("Not found") != std::string::npos;
    return n;
  }
  test::TestEnv env;
  FakeSearchView view;
  SearchPosition pos;
};

TEST(SearchFoldTest, FoldsLettersOfTheName) {
  struct Case {
    const char* name;
    const char* text;
    bool found;
  } cases[] = {{"docs/Readme.txt", "README", true},
               {"docs/readme.txt", "DOCS/R", true},
               {"abc", "ABCD", false},
               {"Straße/x", "STRASSE", false},
               {"Straße/x", "STRAßE", true},
               {"a-b", "A_B", false},
               {"x", "", true}};
  // Letters fold one to one: ß stays a single letter, so "STRASSE" misses "Straße" while "STRAßE"
  // finds it. Punctuation is compared as it is, a text longer than the name fails, and an empty
  // text matches.
  for (const Case& c : cases)
    EXPECT_EQ(NameContainsFolded(c.name, c.text), c.found) << c.name << " " << c.text;
  EXPECT_EQ(ProgressStripFill(50, 260), 130);
  // The fill is rounded to the nearest unit; truncation would give 85.
  EXPECT_EQ(ProgressStripFill(33, 260), 86);  // 85.8
  EXPECT_EQ(ProgressStripFill(100, 260), 260);
}

TEST_F(SearchTest, TwoMatchesThenNotFound) {
  // In name order: files at the root first, then the subdirectories.
  Rows({"a.txt", "b-Notes.md", "c.c", "src/main.c", "src/notes/x.c", "zz/y.c"});
  ASSERT_EQ(std::string(state().DisplayIndex->ItemAt(1)->Name), "b-Notes.md");
  ASSERT_EQ(std::string(state().DisplayIndex->ItemAt(4)->Name), "src/notes/x.c");

  view.Text = "notes";
  EXPECT_TRUE(SearchFromStart(state(), pos, view));
  EXPECT_EQ(view.Text, "NOTES");  // written back in upper case
  EXPECT_EQ(view.CurrentRow, 2);  // grid row of entry 1
  EXPECT_TRUE(view.NextEnabled);

  EXPECT_TRUE(SearchNext(state(), pos, view));
  EXPECT_EQ(view.CurrentRow, 5);

  EXPECT_FALSE(SearchNext(state(), pos, view));
  EXPECT_EQ(view.CurrentRow, 5);  // the row stays
  EXPECT_FALSE(view.NextEnabled);
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "NOTES :\rNot found");
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Information);
  // The failed scan leaves NextPos at 6, the number of rows, so the position lies past the last
  // entry (index 5).
  EXPECT_EQ(pos.NextPos, 6);

  // No wrapping: one more F3 does nothing until a new search.
  EXPECT_FALSE(SearchNext(state(), pos, view));
  EXPECT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_TRUE(SearchFromStart(state(), pos, view));
  EXPECT_EQ(view.CurrentRow, 2);
}

// The names sort as one, two, sub/one, so the second match sits on grid row 3, the last. A further
// call has no entry left to compare and returns false silently, unlike a scan that passes over
// entries in vain.
TEST_F(SearchTest, ASecondMatchOnTheLastRowLeavesNothingToScan) {
  Rows({"one", "two", "sub/one"});
  view.Text = "ONE";
  EXPECT_TRUE(SearchFromStart(state(), pos, view));
  EXPECT_TRUE(SearchNext(state(), pos, view));
  EXPECT_EQ(view.CurrentRow, 3);
  EXPECT_FALSE(SearchNext(state(), pos, view));  // nothing left: no box
  EXPECT_EQ(NotFoundBoxes(), 0u);
}

TEST_F(SearchTest, EmptyTextDoesNothing) {
  Rows({"a", "b"});
  view.Text = "";
  EXPECT_FALSE(SearchFromStart(state(), pos, view));
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_TRUE(view.Strips.empty());
}

// A clock that moves 20 ms at every reading.
class SteppingClock : public test::ManualClock {
 public:
  uint32_t TickMs() override { return Tick += 20; }
};

TEST(SearchStripTest, TheStripIsDrawnAtMostEveryProgressInterval) {
  ScriptedUi ui;
  SteppingClock clock;
  auto fs = CreateHostFileSystem();
  AppState state(ui, *fs, clock);
  CreateLongLivedObjects(state);
  for (int i = 0; i < 40; ++i) test::AddRow(state, Side::New, "file" + std::to_string(100 + i));
  ApplyFilter(state);
  clock.Tick += 1000;  // the search is asked for a while after the run's last progress

  struct RecordingView : FakeSearchView {
    Clock* clk = nullptr;
    std::vector<uint32_t> at;
    void DrawProgressStrip(int percent) override {
      FakeSearchView::DrawProgressStrip(percent);
      // This reading moves the clock by 20 ms too, so drawing a strip itself takes time in this
      // test.
      at.push_back(clk->TickMs());
    }
  } view;
  view.clk = &clock;
  // No row name contains this text, so the scan has to pass over all 40 rows.
  view.Text = "none";
  SearchPosition pos;
  const int pumpsBefore = ui.Pumps;
  EXPECT_FALSE(SearchFromStart(state, pos, view));
  ASSERT_GT(view.Strips.size(), 2u);
  EXPECT_LT(view.Strips.size(), 40u);
  EXPECT_EQ(view.Strips.front(), 0);
  for (size_t i = 1; i < view.Strips.size(); ++i) {
    EXPECT_GT(view.Strips[i], view.Strips[i - 1]);
    EXPECT_GT(view.at[i] - view.at[i - 1], state.ProgressInterval);
  }
  EXPECT_LT(view.Strips.back(), 100);
  EXPECT_GE(ui.Pumps - pumpsBefore, static_cast<int>(view.Strips.size()));  // each drawing lets the loop run
}

}  // namespace
}  // namespace vantorel

/*
 * Checks how the quick filter, the status filter and the sort order together decide which rows are
 * shown. The tests set Arrangement and ShowMask on the application state by hand, then build the
 * shown list with ApplyFilter or RefreshShownRows, or type on with SetQuickFilter. The outcome is
 * read back from the shown rows and from the counter text. The last two tests make their own
 * environment: one with enough rows to compare pointer by pointer, one in list mode.
 */
#include "engine/shown_rows.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;

// Rows of every kind under two directories; sizes tell them apart.
class ShownRowsTest : public ::testing::Test {
 protected:
  // The new sizes are 3, 1, 4 and 2 and the old ones 3, 1, 4 and 5, so a sort by either size has
  // no ties. added.TXT has no old side and gone.txt no new side, which shows where a sort puts a
  // row without a value.
  void SetUp() override {
    AppState& s = *env.State;
    AddRow(s, Side::New, "docs/same.txt", 1, 100, 3);
    AddRow(s, Side::New, "docs/newer.md", 1, 200, 1);
    AddRow(s, Side::New, "src/main.cpp", 1, 100, 4);
    AddRow(s, Side::New, "src/added.TXT", 1, 100, 2);
    AddRow(s, Side::Old, "docs/same.txt", 1, 100, 3);
    AddRow(s, Side::Old, "docs/newer.md", 1, 100, 1);
    AddRow(s, Side::Old, "src/main.cpp", 2, 100, 4);
    AddRow(s, Side::Old, "src/gone.txt", 1, 100, 5);
  }
  AppState& state() { return *env.State; }
  std::vector<std::string> Shown() {
    return test::ShownNames(state());
  }
  std::string Matching() { return env.Ui.Texts[MainText::LMatching].first; }
  test::TestEnv env;
};

TEST_F(ShownRowsTest, FilterPassArrangesTheRowsItShows) {
  struct Case {
    const char* QuickFilter;
    SortOrder Order;
    uint16_t HiddenStatus;  // ShowMask bits cleared
    std::vector<std::string> Expected;
    const char* Counter;
  };
  // An OldSize sort puts added.TXT last both ways: descending gives 5, 4, 3, 1 and then the row
  // with no old size, while ascending under "src/" gives main.cpp with 4 ahead of it.
  const std::vector<Case> cases = {
      {"",
       {},
       0,
       {"docs/newer.md", "docs/same.txt", "src/added.TXT", "src/gone.txt", "src/main.cpp"},
       "5 of 5"},
      {"TXT", {}, 0, {"docs/same.txt", "src/added.TXT", "src/gone.txt"}, "3 of 5"},
      {"*.txt", {SortKey::NewSize, true}, 0, {"docs/same.txt", "src/added.TXT", "src/gone.txt"}, "3 of 5"},
      // Both filters: the quick filter and the status filter must pass the row.
      {"txt", {}, Inserted, {"docs/same.txt", "src/gone.txt"}, "2 of 5"},
      {"src/", {SortKey::OldSize, false}, Deleted, {"src/main.cpp", "src/added.TXT"}, "2 of 5"},
      {"",
       {SortKey::OldSize, true},
       0,
       {"src/gone.txt", "src/main.cpp", "docs/same.txt", "docs/newer.md", "src/added.TXT"},
       "5 of 5"},
      {"nothing", {}, 0, {}, "0 of 5"},
  };
  // One fixture serves all the cases, so each sets all three inputs anew; a value left out would
  // carry over from the case before.
  for (const Case& c : cases) {
    state().Arrangement.QuickFilter = c.QuickFilter;
    state().Arrangement.Order = c.Order;
    // The complement is computed as an int, so the cast brings it back to 16 bits; a HiddenStatus
    // of 0 leaves all the bits set.
    state().Comparison->ShowMask = static_cast<uint16_t>(0xFFFF & ~c.HiddenStatus);
    ApplyFilter(state());
    EXPECT_EQ(Shown(), c.Expected) << "\"" << c.QuickFilter << "\"";
    EXPECT_EQ(Matching(), c.Counter) << "\"" << c.QuickFilter << "\"";
    // The status filter's own count, which reports and the exit code use, is untouched.
    EXPECT_EQ(state().Comparison->MatchingCount, c.HiddenStatus ? 4 : 5);
    // Rows hidden by the quick filter alone ask nothing.
    EXPECT_TRUE(env.Ui.Boxes.empty());
    // The grid is expected to be hidden when no row is left, as for the text "nothing".
    EXPECT_EQ(env.Ui.GridShown, !c.Expected.empty());
  }
}

TEST_F(ShownRowsTest, RefreshRebuildsFromTheComparisonAndKeepsTheStatusFilter) {
  state().Comparison->ShowMask = static_cast<uint16_t>(~Deleted);
  ApplyFilter(state());
  ASSERT_EQ(Shown().size(), 4u);

  state().Arrangement.Order = {SortKey::NewSize, false};
  // The result is the number of rows shown: 4, since gone.txt must stay hidden without another
  // ApplyFilter.
  EXPECT_EQ(RefreshShownRows(state()), 4);
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"docs/newer.md", "src/added.TXT", "docs/same.txt", "src/main.cpp"}));

  // A narrower text, then a wider one: every refresh starts from the whole comparison.
  state().Arrangement.QuickFilter = "m";
  // The "m" is found in newer.md, same.txt and main.cpp. The 5 in the counter still includes the
  // row hidden by its status.
  EXPECT_EQ(RefreshShownRows(state()), 3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"docs/newer.md", "docs/same.txt", "src/main.cpp"}));
  EXPECT_EQ(Matching(), "3 of 5");
  state().Arrangement.QuickFilter = "";
  EXPECT_EQ(RefreshShownRows(state()), 4);
  EXPECT_EQ(Matching(), "4 of 5");

  // Back to the comparison order.
  state().Arrangement.Order = {};
  RefreshShownRows(state());
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"docs/newer.md", "docs/same.txt", "src/added.TXT", "src/main.cpp"}));
}

TEST_F(ShownRowsTest, TypingOnFiltersTheShownRowsInTheirOrder) {
  state().Comparison->ShowMask = static_cast<uint16_t>(~Deleted);
  state().Arrangement.Order = {SortKey::NewSize, true};
  ApplyFilter(state());
  struct Step {
    const char* Text;
    std::vector<std::string> Expected;
  };
  // The steps build on one another, so going from "sRc/A" back to "s" must bring rows back, placed
  // by their new sizes 4, 3, 2, 1.
  const Step steps[] = {
      {"s", {"src/main.cpp", "docs/same.txt", "src/added.TXT", "docs/newer.md"}},
      {"sr", {"src/main.cpp", "src/added.TXT"}},  // typed on: the shown rows narrowed
      {"sRc/A", {"src/added.TXT"}},
      {"s", {"src/main.cpp", "docs/same.txt", "src/added.TXT", "docs/newer.md"}},  // wider again
      {"*.txt", {"docs/same.txt", "src/added.TXT"}},
      {"", {"src/main.cpp", "docs/same.txt", "src/added.TXT", "docs/newer.md"}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(SetQuickFilter(state(), step.Text), static_cast<int32_t>(step.Expected.size())) << step.Text;
    EXPECT_EQ(Shown(), step.Expected) << step.Text;
    EXPECT_EQ(state().Arrangement.QuickFilter, step.Text);
    EXPECT_EQ(Matching(), std::to_string(step.Expected.size()) + " of 5") << step.Text;
  }
}

// Order is set once, so the second ApplyFilter must sort by it again. main.cpp drops out with
// CrcDiffers hidden, and gone.txt, having no new size, comes last.
TEST_F(ShownRowsTest, SortSurvivesAReFilter) {
  state().Arrangement.Order = {SortKey::NewSize, true};
  ApplyFilter(state());
  EXPECT_EQ(Shown().front(), "src/main.cpp");
  state().Comparison->ShowMask = static_cast<uint16_t>(~CrcDiffers);  // an options change
  ApplyFilter(state());
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"docs/same.txt", "src/added.TXT", "docs/newer.md", "src/gone.txt"}));
}

TEST(ShownRows, ManyRowsAreMatchedInPartsAndKeepTheirOrder) {
  // Enough rows for the matching to be split between threads.
  test::TestEnv env;
  AppState& s = *env.State;
  for (int i = 0; i < 270000; ++i)
    AddRow(s, Side::New, "d" + std::to_string(i % 13) + "/f" + std::to_string(i), 1, 0, i % 1000);
  ApplyFilter(s);
  const ComparisonList& list = *s.Comparison;
  // The expected rows come from a plain scan in comparison order. Comparing pointers makes a
  // missing, doubled or swapped row fail.
  std::vector<const FileEntry*> expected;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.ItemAt(i)->Name.find("77") != std::string_view::npos) expected.push_back(list.ItemAt(i));
  ASSERT_GT(expected.size(), 1000u);
  s.Arrangement.QuickFilter = "77";
  ASSERT_EQ(RefreshShownRows(s), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(s.DisplayIndex->ItemAt(static_cast<int32_t>(i)), expected[i]);
  // Sorted by size: ascending sizes, equal sizes in comparison order.
  s.Arrangement.Order = {SortKey::NewSize, false};
  RefreshShownRows(s);
  for (int32_t i = 1; i < s.DisplayIndex->Count(); ++i) {
    const FileEntry* a = s.DisplayIndex->ItemAt(i - 1);
    const FileEntry* b = s.DisplayIndex->ItemAt(i);
    ASSERT_LE(a->NewSize, b->NewSize);
    if (a->NewSize == b->NewSize) {
      // Strictly less, so a row shown twice would fail here as well as a tie out of name order.
      ASSERT_LT(CompareNames(a->Name, b->Name), 0);
    }
  }
}

TEST(ShownRows, ListModeCountsTheRowsShown) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.ListMode = true;
  for (const char* n : {"b.c", "a.h", "c.c"}) AddRow(s, Side::New, n);
  s.Arrangement.QuickFilter = "*.c";
  s.Arrangement.Order = {SortKey::NewName, true};
  // Of the three names "*.c" leaves b.c and c.c, and the descending name order puts c.c first. The
  // counter text in this mode gives no total.
  ApplyFilter(s);
  ASSERT_EQ(s.DisplayIndex->Count(), 2);
  EXPECT_EQ(s.DisplayIndex->ItemAt(0)->Name, "c.c");
  EXPECT_EQ(env.Ui.Texts[MainText::LMatching].first, "2 files in list");
}

}  // namespace
}  // namespace vantorel

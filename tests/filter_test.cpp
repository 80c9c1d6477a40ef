#include "engine/filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/options_apply.h"
#include "support/affinity.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;

// A small comparison with one row of each kind.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState& s = state();
    AddRow(s, Side::New, "same", 1, 100, 5);
    AddRow(s, Side::New, "older", 1, 98, 5);    // Identical + Older before the pass
    AddRow(s, Side::New, "crc", 1, 100, 5);     // CRC differs only
    AddRow(s, Side::New, "newbig", 1, 200, 9);  // Newer + Bigger
    AddRow(s, Side::New, "inserted", 1, 100, 5);
    AddRow(s, Side::Old, "same", 1, 100, 5);
    AddRow(s, Side::Old, "older", 1, 100, 5);
    AddRow(s, Side::Old, "crc", 2, 100, 5);
    AddRow(s, Side::Old, "newbig", 1, 100, 5);
    AddRow(s, Side::Old, "deleted", 1, 100, 5);
  }
  AppState& state() { return *env.State; }
  std::vector<std::string> Shown() { return test::ShownNames(state()); }
  uint16_t StatusOf(const std::string& n) { return test::FindRow(state(), n)->Status; }
  test::TestEnv env;
};

TEST_F(FilterTest, NoFilterShowsEveryRow) {
  ApplyFilter(state());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"crc", "deleted", "inserted", "newbig", "older", "same"}));
  EXPECT_EQ(env.Ui.Texts[MainText::LMatching].first, "6 of 6");
  EXPECT_EQ(env.Ui.Texts[MainText::LFilterActive],
            std::make_pair(std::string("Inactive"), TextColour::Black));
  EXPECT_EQ(env.Ui.Texts[MainText::LCRCActive], std::make_pair(std::string("On"), TextColour::Black));
  EXPECT_EQ(StatusOf("older"), Older);  // Identical recomputed away: the date counts
  EXPECT_EQ(state().MatchingCounts, state().TotalCounts);
  EXPECT_EQ(state().TotalCounts[0], 1);  // only "same"
  EXPECT_TRUE(env.Ui.GridShown);
  EXPECT_EQ(env.Ui.GridRows, 6);
  EXPECT_TRUE(env.Ui.Enabled[Command::EditMenu]);
}

TEST_F(FilterTest, IgnoringDatesMakesDateOnlyRowsIdentical) {
  state().Comparison->CompareMask &= ~(Newer | Older);
  ApplyFilter(state());
  EXPECT_EQ(StatusOf("older"), Identical | Older);
  EXPECT_EQ(state().TotalCounts[0], 2);
  EXPECT_EQ(state().TotalCounts[5], 1);  // still counted as Older
  EXPECT_EQ(env.Ui.Texts[MainText::LFilterActive].second, TextColour::Red);
  EXPECT_EQ(env.Ui.Texts[MainText::LCRCActive].first, "On");
}

TEST_F(FilterTest, IgnoringCrcTurnsCrcOffAndFilterActive) {
  state().Comparison->CompareMask &= ~CrcDiffers;
  ApplyFilter(state());
  EXPECT_EQ(StatusOf("crc"), Identical | CrcDiffers);
  EXPECT_EQ(env.Ui.Texts[MainText::LCRCActive], std::make_pair(std::string("Off"), TextColour::Red));
  EXPECT_EQ(env.Ui.Texts[MainText::LFilterActive], std::make_pair(std::string("Active"), TextColour::Red));
  EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(FilterTest, ExcludedNewerHidesNewerRowButCountsIt) {
  state().Comparison->ShowMask &= ~Newer;
  ApplyFilter(state());
  const auto shown = Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "newbig"), 0);
  EXPECT_EQ(state().Comparison->MatchingCount, 5);
  EXPECT_EQ(state().TotalCounts[4], 1);
  EXPECT_EQ(state().TotalCounts[6], 1);
  EXPECT_EQ(state().MatchingCounts[4], 0);
  EXPECT_EQ(state().MatchingCounts[6], 0);
  EXPECT_EQ(env.Ui.Texts[MainText::LMatching].first, "5 of 6");
}

TEST_F(FilterTest, NothingShownAfterARunAsksOnlyFromTheOptionsDialog) {
  state().Comparison->ShowMask = 0;                         // everything excluded
  state().NewSet.Pending = state().OldSet.Pending = false;  // both chosen: the end of a run
  ApplyFilter(state());
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_FALSE(env.Ui.GridShown);
  EXPECT_FALSE(env.Ui.Enabled[Command::EditMenu]);
  EXPECT_EQ(env.Ui.Texts[MainText::LMatching].first, "0 of 6");

  state().NewSet.Pending = state().OldSet.Pending = true;  // re-filtered after the run
  ApplyFilter(state());
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "No file matching filter");
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Information);
}

TEST(Filter, ListModeShowsEveryRowWhateverTheMasks) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.ListMode = true;
  for (const char* n : {"b", "a", "c"}) {
    s.Scratch->Status = 0x1234;
    AddRow(s, Side::New, n);
  }
  s.Comparison->ShowMask = 0;
  ApplyFilter(s);
  EXPECT_EQ(s.DisplayIndex->Count(), 3);
  EXPECT_EQ(s.DisplayIndex->ItemAt(0)->Name, "a");
  EXPECT_EQ(s.DisplayIndex->ItemAt(0)->Status, 0x1234);
  EXPECT_EQ(env.Ui.Texts[MainText::LMatching].first, "3 files in list");
  EXPECT_EQ(env.Ui.Texts[MainText::LFilterActive].first, "Inactive");
}

TEST(Filter, LargeListsUseTheWaitBoxWithPercentages) {
  test::TestEnv env;
  AppState& s = *env.State;
  for (int i = 0; i < 5000; ++i) AddRow(s, Side::New, "f" + std::to_string(i));
  // Each pump moves the clock past the progress interval.
  env.Ui.OnPump = [&] { env.Clk.Tick += 400; };
  ApplyFilter(s);
  ASSERT_GE(env.Ui.WaitTexts.size(), 2u);
  EXPECT_EQ(env.Ui.WaitTexts.front(), "Preparing data...");
  EXPECT_EQ(env.Ui.WaitTexts[1].rfind("Preparing data... ", 0), 0u);
  EXPECT_EQ(env.Ui.WaitTexts.back().back(), '%');
  EXPECT_FALSE(env.Ui.WaitShown);
}

// A pass over rows enough for several threads (the parts of more than 131,072 rows each)
// gives what the pass on one processor gives: every row's Identical bit, the rows shown
// in order and every count, also when the options change which rows are Identical.
TEST(Filter, APassOnSeveralThreadsGivesWhatOneThreadGives) {
  struct Result {
    std::vector<uint16_t> Statuses;
    std::vector<std::string_view> Shown;
    std::array<int32_t, 8> Total, Matching;
    int32_t MatchingCount;
  };
  test::TestEnv env;
  AppState& s = *env.State;
  constexpr int kRows = 300000;
  auto name = [](int i) {
    char text[24];
    std::snprintf(text, sizeof text, "d%03d/f%06d", i % 997, i);
    return std::string(text);
  };
  // The New side, then the Old side, as a run reads them. Rows differ by CRC (every
  // 17th), size (every 7th) and date (in two of three), or not at all.
  for (int i = 0; i < kRows; ++i)
    if (i % 11 != 3)
      AddRow(s, Side::New, name(i), static_cast<uint32_t>(i), 1000 + i % 3, i % 7 == 0 ? 1 : 2);
  for (int i = 0; i < kRows; ++i)
    if (i % 13 != 4) AddRow(s, Side::Old, name(i), static_cast<uint32_t>(i % 17 == 0 ? i + 1 : i), 1000, 2);
  const std::vector<int> cpus = test::AllowedCpus();
  auto pass = [&](bool oneProcessor, uint16_t compareMask, uint16_t showMask) {
    s.Comparison->CompareMask = compareMask;
    s.Comparison->ShowMask = showMask;
    if (oneProcessor)
      EXPECT_TRUE(test::RunOnCpus(cpus, 1, [&] { ApplyFilter(s); }));
    else
      ApplyFilter(s);
    Result r{{}, {}, s.TotalCounts, s.MatchingCounts, s.Comparison->MatchingCount};
    for (int32_t i = 0; i < s.Comparison->Count(); ++i) r.Statuses.push_back(s.Comparison->ItemAt(i)->Status);
    for (int32_t i = 0; i < s.DisplayIndex->Count(); ++i) r.Shown.push_back(s.DisplayIndex->ItemAt(i)->Name);
    return r;
  };
  const uint16_t noDates = static_cast<uint16_t>(0xFFFF & ~(Newer | Older));
  const uint16_t noSame = static_cast<uint16_t>(0xFFFF & ~Identical);
  for (auto [compare, show] :
       {std::pair<uint16_t, uint16_t>{0xFFFF, 0xFFFF}, {noDates, noSame}, {0xFFFF, noSame}}) {
    const Result one = pass(true, compare, show);
    const Result other =
        pass(true, compare == 0xFFFF ? noDates : 0xFFFF, 0xFFFF);  // other Identical bits in between
    EXPECT_NE(other.Statuses, one.Statuses);
    const Result several = pass(false, compare, show);
    EXPECT_EQ(several.Statuses, one.Statuses);
    EXPECT_EQ(several.Shown, one.Shown);
    EXPECT_EQ(several.Total, one.Total);
    EXPECT_EQ(several.Matching, one.Matching);
    EXPECT_EQ(several.MatchingCount, one.MatchingCount);
    EXPECT_GT(one.Shown.size(), 50000u);
    EXPECT_LT(one.Total[0], s.Comparison->Count());  // not every row is the same
  }
}

// Leaving out more statuses on sorted or quick-filtered rows (on one thread and on
// several) narrows the rows shown in place: the same rows in the same order, the same
// counts and texts as a whole pass with its sort and quick filter gives. Showing more,
// or other options ignored, takes the whole pass.
TEST(Filter, ANarrowerStatusFilterKeepsTheSortedRowsAsAWholePassWouldShowThem) {
  struct Arrangement {
    SortOrder Order;
    const char* QuickFilter;
  };
  for (const Arrangement& arrangement :
       {Arrangement{{SortKey::NewSize, true}, "7"}, Arrangement{{SortKey::None, false}, "7"},
        Arrangement{{SortKey::OldSize, false}, ""}})
    for (int rows : {3000, 300000}) {
      test::TestEnv env;
      AppState& s = *env.State;
      auto name = [](int i) {
        char text[24];
        std::snprintf(text, sizeof text, "d%03d/f%06d", i % 97, i);
        return std::string(text);
      };
      for (int i = 0; i < rows; ++i)
        if (i % 11 != 3) AddRow(s, Side::New, name(i), static_cast<uint32_t>(i), 1000 + i % 3, i % 29);
      for (int i = 0; i < rows; ++i)
        if (i % 13 != 4)
          AddRow(s, Side::Old, name(i), static_cast<uint32_t>(i % 17 == 0 ? i + 1 : i), 1000, i % 29);
      s.Arrangement.Order = arrangement.Order;
      s.Arrangement.QuickFilter = arrangement.QuickFilter;
      ApplyFilter(s);
      auto snapshot = [&] {
        std::vector<std::string_view> shown;
        for (int32_t i = 0; i < s.DisplayIndex->Count(); ++i)
          shown.push_back(s.DisplayIndex->ItemAt(i)->Name);
        return std::make_tuple(shown, s.TotalCounts, s.MatchingCounts, s.Comparison->MatchingCount,
                               env.Ui.Texts[MainText::LMatching].first,
                               env.Ui.Texts[MainText::LFilterActive].first);
      };
      const uint16_t compare = s.Comparison->CompareMask;
      const uint16_t noSame = static_cast<uint16_t>(0xFFFF & ~Identical);
      const uint16_t noSameNoNewer = static_cast<uint16_t>(noSame & ~Newer);
      // Narrower twice, then wider twice.
      for (const uint16_t show : {noSame, noSameNoNewer, noSame, uint16_t{0xFFFF}}) {
        const uint16_t before = s.Comparison->ShowMask;
        s.Comparison->ShowMask = show;
        ASSERT_TRUE(RefilterAfterOptions(s, compare, before));
        const auto narrowed = snapshot();
        ApplyFilter(s);  // the whole pass, sort and quick filter again
        EXPECT_EQ(narrowed, snapshot()) << rows << " rows, show mask " << show;
        EXPECT_GT(std::get<0>(narrowed).size(), 10u);
      }
    }
}

}  // namespace
}  // namespace vantorel

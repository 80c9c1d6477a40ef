// The time of a row's half: the compare rule for exact and coarse (DOS) times, and the
// packed local form that lists, reports and the grid show.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

// No flag bits: the time is good to the second.
constexpr uint8_t kExact = 0;
constexpr uint8_t kCoarse = TimeCoarse;

// Two halves' times and flags, and what CompareRowTimes says of them.
struct TimeCase {
  const char* What;
  int64_t New;
  uint8_t NewFlags;
  int64_t Old;
  uint8_t OldFlags;
  // Seen from the New half: 1 when New is later, -1 when it is earlier, 0 when the two count as
  // the same time.
  int Expected;
};

// A mismatch does not stop the loop, so one run reports the failing cases together, told apart by
// What.
void ExpectComparisons(const std::vector<TimeCase>& cases) {
  for (const TimeCase& c : cases)
    EXPECT_EQ(CompareRowTimes(c.New, c.NewFlags, c.Old, c.OldFlags), c.Expected) << c.What;
}

// One coarse side is enough to forgive a single second, in either direction. Two seconds is a
// whole DOS slot and counts as a real difference, so t + 2 against a coarse t gives 1 while t + 1
// gives 0.
TEST(CompareRowTimes, ExactSecondsOrOneSecondOfSlackAgainstACoarseTime) {
  // DOS times hold even seconds only, so t can stand for a stored coarse time, and t + 1 and t - 1
  // for the odd seconds that round to it.
  const int64_t t = 1700000000;  // even
  ExpectComparisons({
      {"exact, equal", t, kExact, t, kExact, 0},
      {"exact, one second newer", t + 1, kExact, t, kExact, 1},
      {"exact, one second older", t - 1, kExact, t, kExact, -1},
      {"exact odd second against its DOS time rounded down", t + 1, kExact, t, kCoarse, 0},
      {"exact odd second against its DOS time rounded up", t - 1, kExact, t, kCoarse, 0},
      {"coarse against an exact time one second away", t, kCoarse, t + 1, kExact, 0},
      {"coarse against an exact time one second before", t, kCoarse, t - 1, kExact, 0},
      {"exact two seconds after a coarse time", t + 2, kExact, t, kCoarse, 1},
      {"exact two seconds before a coarse time", t - 2, kExact, t, kCoarse, -1},
      {"coarse two seconds after an exact time", t + 2, kCoarse, t, kExact, 1},
      {"two coarse times, equal", t, kCoarse, t, kCoarse, 0},
      {"two coarse times, one slot apart", t + 2, kCoarse, t, kCoarse, 1},
      {"two coarse times, one slot before", t - 2, kCoarse, t, kCoarse, -1},
      {"other flag bits do not count", t + 1, Unreadable, t, kExact, 1},
      {"2044 against 2024, exact", 2346000000, kExact, 1710000000, kExact, 1},
      {"before 1970 against after", -1000, kExact, 1000, kExact, -1},
  });
}

// A coarse time holds 1980 to 2107 only: an exact time outside that range compares with the
// end of the range it was clamped to when it was stored, and still with the exact seconds
// against another exact time.
TEST(CompareRowTimes, ExactTimesOutsideTheDosRangeCompareAsTheyWereStored) {
  // These are the two ends an out-of-range time is clamped to. The last one is 23:59:58 because
  // DOS seconds go in steps of two.
  const int64_t first = test::LocalSeconds(1980, 1, 1, 0, 0, 0);
  const int64_t last = test::LocalSeconds(2107, 12, 31, 23, 59, 58);
  // 300000000 seconds is about nine and a half years, which puts sixties in 1960. farFuture adds
  // 100 years of 365 days without the leap days between, so it still falls in 2207.
  const int64_t epoch = 0, sixties = -300000000, farFuture = last + 100LL * 365 * 86400;
  // The exact side is clamped first and then compared with the usual slack: 1970 becomes the first
  // DOS second, so it equals first but is older than first + 2. The INT64 cases need the clamp to
  // hold even where converting to a calendar date would fail.
  ExpectComparisons({
      {"1970 against the first DOS second", epoch, kExact, first, kCoarse, 0},
      {"the first DOS second against 1970", first, kCoarse, epoch, kExact, 0},
      {"the 1960s against the first DOS second", sixties, kExact, first, kCoarse, 0},
      {"1970 against a later DOS time", epoch, kExact, first + 2, kCoarse, -1},
      {"2207 against the last DOS second", farFuture, kExact, last, kCoarse, 0},
      {"2207 against an earlier DOS time", farFuture, kExact, last - 2, kCoarse, 1},
      {"an odd second just inside the range", first + 1, kExact, first, kCoarse, 0},
      {"a time beyond what the calendar functions hold", INT64_MAX / 2, kExact, last, kCoarse, 0},
      {"a time that far before", INT64_MIN / 2, kExact, first, kCoarse, 0},
      {"both exact: 1970 is older", epoch, kExact, first, kExact, -1},
  });
}

TEST(PackedLocalTime, ShowsTheLocalDosTimeClampedToItsRange) {
  struct Case {
    const char* What;
    int64_t Seconds;
    // Signed, with the years since 1980 in the top seven bits: 2044 is year 64, which sets bit 31
    // and makes the value negative. Packed values must therefore not be ordered as plain signed
    // numbers.
    int32_t Expected;
  };
  const std::vector<Case> cases = {
      {"even second", test::LocalSeconds(1997, 3, 5, 14, 7, 8), PackDosDateTime(1997, 3, 5, 14, 7, 8)},
      {"odd second cut to the even one below", test::LocalSeconds(1997, 3, 5, 14, 7, 9),
       PackDosDateTime(1997, 3, 5, 14, 7, 8)},
      {"2044: the packed value's top bit", test::LocalSeconds(2044, 5, 6, 7, 8, 10),
       PackDosDateTime(2044, 5, 6, 7, 8, 10)},
      {"last DOS second", test::LocalSeconds(2107, 12, 31, 23, 59, 58),
       PackDosDateTime(2107, 12, 31, 23, 59, 58)},
      {"before 1980", test::LocalSeconds(1975, 6, 1, 12, 0, 0), PackDosDateTime(1980, 1, 1, 0, 0, 0)},
      {"before 1970", -86400 * 365, PackDosDateTime(1980, 1, 1, 0, 0, 0)},
      {"after 2107", test::LocalSeconds(2200, 1, 1, 0, 0, 0), PackDosDateTime(2107, 12, 31, 23, 59, 58)},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedLocalTime(c.Seconds), c.Expected) << c.What;
}

TEST(SecondsOfPackedLocalTime, ReadsBackTheInstantItWasPackedFrom) {
  // The list takes in both ends of the range, a leap day, a time around the end of signed 32-bit
  // seconds (2038) and one whose packed form is negative (2044).
  for (const int64_t even :
       {test::LocalSeconds(1980, 1, 1, 0, 0, 0), test::LocalSeconds(1999, 12, 31, 23, 59, 58),
        test::LocalSeconds(2024, 2, 29, 12, 0, 0), test::LocalSeconds(2038, 1, 19, 3, 14, 8),
        test::LocalSeconds(2044, 5, 6, 7, 8, 10), test::LocalSeconds(2107, 12, 31, 23, 59, 58)}) {
    EXPECT_EQ(SecondsOfPackedLocalTime(PackedLocalTime(even)), even) << even;
    // Packing drops the odd second, so 07:08:11 comes back as 07:08:10.
    EXPECT_EQ(SecondsOfPackedLocalTime(PackedLocalTime(even + 1)), even) << even + 1;
  }
  // A zeroed date (archives made without a clock) reads as 1980-01-01.
  EXPECT_EQ(SecondsOfPackedLocalTime(0), test::LocalSeconds(1980, 1, 1, 0, 0, 0));
}

// Rows compared by the engine: the flag of each half decides how the times compare.
TEST(RowTimes, TheEngineComparesSixtyFourBitTimesWithTheCoarseRule) {
  const int64_t t2024 = test::LocalSeconds(2024, 6, 1, 10, 0, 0);
  const int64_t t2044 = test::LocalSeconds(2044, 6, 1, 10, 0, 0);
  struct Case {
    const char* What;
    int64_t New;
    uint8_t NewFlags;
    int64_t Old;
    uint8_t OldFlags;
    // The whole status word, not just one bit. Equal contents give Identical, a time difference
    // adds Newer or Older as seen from New, and times that count as equal add nothing.
    uint16_t Expected;
  };
  const std::vector<Case> cases = {
      {"2044 is newer than 2024", t2044, kExact, t2024, kExact, Identical | Newer},
      {"2024 is older than 2044", t2024, kExact, t2044, kExact, Identical | Older},
      {"2044 is newer than 2024 from a list", t2044, kExact, t2024, kCoarse, Identical | Newer},
      {"tree odd second against the zip's rounded-up DOS time", t2024 + 1, kExact, t2024 + 2, kCoarse,
       Identical},
      {"tree odd second against a rounded-down DOS time", t2024 + 1, kExact, t2024, kCoarse, Identical},
      {"exact times one second apart", t2024 + 1, kExact, t2024, kExact, Identical | Newer},
      {"DOS time 2 seconds earlier than a DOS time", t2024, kCoarse, t2024 + 2, kCoarse, Identical | Older},
  };
  for (const Case& c : cases) {
    // A fresh state for each case, since the row is named "f" every time and would otherwise still
    // hold the halves of the case before.
    test::TestEnv env;
    AppState& s = *env.State;
    // The two calls differ only in side, time and flags, so nothing but the times can add to
    // Identical. Sharing the name makes them two halves of one row.
    test::AddRow(s, Side::New, "f", 1, c.New, 5, 0, c.NewFlags);
    test::AddRow(s, Side::Old, "f", 1, c.Old, 5, 0, c.OldFlags);
    const FileEntry* row = test::FindRow(s, "f");
    // Must stop here on null, because the checks below read through the pointer.
    ASSERT_NE(row, nullptr) << c.What;
    EXPECT_EQ(row->Status, c.Expected) << c.What;
    // Each half keeps its own flag; one coarse half must not mark the other.
    EXPECT_EQ(row->NewFlags, c.NewFlags) << c.What;
    EXPECT_EQ(row->OldFlags, c.OldFlags) << c.What;
  }
}

}  // namespace
}  // namespace vantorel

// The time of a row's half: how it is compared, and the DOS packed local date and time
// in which lists, reports, the grid and the file information dialog show it.
//
// Rows hold 64-bit seconds since the Unix epoch. A half whose source gives only a DOS
// time (a ZIP entry without an exact time field, a list line) carries TimeCoarse: its
// time is the start of a 2-second slot of local time. Tools round an odd second either
// way when they store a DOS time (zip rounds up), so an exact time and a coarse time are
// the same time when they are at most one second apart.
#pragma once

#include <cstdint>

namespace vantorel {

// -1 when the New time is older, 0 when the two are the same time, 1 when it is newer.
// Both exact: the seconds. Exactly one coarse: the same time within one second either
// way, the exact time first clamped to the DOS range (1980 to 2107, local time) as it
// would have been when stored in the coarse form. Both coarse: the same time only when
// equal.
int CompareRowTimes(int64_t newTime, uint8_t newFlags, int64_t oldTime, uint8_t oldFlags);

// The DOS packed local date (high 16 bits) and time (low 16 bits) of a time stamp, odd
// seconds cut to the even second below; before 1980 gives 1980-01-01 00:00:00, after
// 2107 gives 2107-12-31 23:59:58.
int32_t PackedLocalTime(int64_t seconds);

// The time stamp of a DOS packed local date and time. A zero month or day (found in
// archives made without a clock) counts as 1, so such a time reads as the first of
// the month or of January.
int64_t SecondsOfPackedLocalTime(int32_t packed);

// PackedLocalTime for the rows of a list or report, one after another: the rows of a set
// mostly share a few times (every file of a tarball often one), and each conversion asks
// the time zone rules again, so the last one is kept.
class PackedLocalTimes {
 public:
  int32_t Of(int64_t seconds) {
    if (!known_ || seconds != seconds_) {
      packed_ = PackedLocalTime(seconds);
      seconds_ = seconds;
      known_ = true;
    }
    return packed_;
  }

 private:
  bool known_ = false;
  int64_t seconds_ = 0;
  int32_t packed_ = 0;
};

}  // namespace vantorel

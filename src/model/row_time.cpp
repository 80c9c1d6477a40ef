#include "model/row_time.h"

#include <algorithm>

#include "model/file_entry.h"
#include "model/text_forms.h"
#include "platform/local_time.h"

namespace vantorel {

namespace {

// Exact times a day inside the DOS range whatever the time zone (1980-01-02 and
// 2107-12-30, 00:00 UTC): no clamping can apply to them.
constexpr int64_t kSurelyInDosRangeFrom = 315619200;
constexpr int64_t kSurelyInDosRangeTo = 4354646400;

// An exact time as a DOS time would hold it: a coarse time is a local time of 1980 to 2107
// only, so a file of 1970 (a Nix store's, a tool's that sets no time) was stored as the
// first second of 1980 and one of 2200 as the last of 2107; the exact side is clamped
// likewise before the two are compared.
// The two ends are local times, worked out once (a tree of 1970 files against its list asks
// for one at every row, and each is a mktime call).
int64_t ClampedToDosRange(int64_t seconds) {
  if (seconds < kSurelyInDosRangeFrom) {
    static const int64_t first = SecondsOfPackedLocalTime(PackDosDateTime(1980, 1, 1, 0, 0, 0));
    return std::max(seconds, first);
  }
  if (seconds > kSurelyInDosRangeTo) {
    static const int64_t last = SecondsOfPackedLocalTime(PackDosDateTime(2107, 12, 31, 23, 59, 58));
    return std::min(seconds, last);
  }
  return seconds;
}

}  // namespace

int CompareRowTimes(int64_t newTime, uint8_t newFlags, int64_t oldTime, uint8_t oldFlags) {
  const bool newCoarse = (newFlags & TimeCoarse) != 0;
  const bool oldCoarse = (oldFlags & TimeCoarse) != 0;
  const int64_t slack = newCoarse != oldCoarse ? 1 : 0;
  if (newCoarse && !oldCoarse) oldTime = ClampedToDosRange(oldTime);
  if (oldCoarse && !newCoarse) newTime = ClampedToDosRange(newTime);
  if (newTime > oldTime + slack) return 1;
  if (newTime < oldTime - slack) return -1;
  return 0;
}

int32_t PackedLocalTime(int64_t seconds) {
  const LocalDateTime t = LocalTimeOf(seconds);
  return PackClampedDosDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

int64_t SecondsOfPackedLocalTime(int32_t packed) {
  const DosDateTime d = UnpackDosDateTime(packed);
  LocalDateTime local{d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second};
  if (local.Month == 0) local.Month = 1;
  if (local.Day == 0) local.Day = 1;
  return SecondsOfLocalTime(local);
}

}  // namespace vantorel

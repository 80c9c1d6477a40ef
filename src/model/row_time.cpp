#include "model/row_time.h"

#include "model/file_entry.h"
#include "model/text_forms.h"
#include "platform/local_time.h"

namespace vantorel {

int CompareRowTimes(int64_t newTime, uint8_t newFlags, int64_t oldTime, uint8_t oldFlags) {
  const bool newCoarse = (newFlags & TimeCoarse) != 0;
  const bool oldCoarse = (oldFlags & TimeCoarse) != 0;
  const int64_t slack = newCoarse != oldCoarse ? 1 : 0;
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

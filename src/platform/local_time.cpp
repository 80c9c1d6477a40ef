/*
 * Converts between epoch seconds and local date fields, bridging LocalDateTime's full years and
 * months from 1 to the C library's years since 1900 and months from 0.
 */
#include "platform/local_time.h"

#include <time.h>

#include <ctime>

namespace vantorel {

LocalDateTime LocalTimeOf(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {1970, 1, 1, 0, 0, 0};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int64_t SecondsOfLocalTime(const LocalDateTime& local) {
  std::tm t{};
  // 2024-03 becomes tm_year 124 and tm_mon 2; LocalTimeOf adds the same offsets back.
  t.tm_year = local.Year - 1900;
  t.tm_mon = local.Month - 1;
  t.tm_mday = local.Day;
  t.tm_hour = local.Hour;
  t.tm_min = local.Minute;
  t.tm_sec = local.Second;
  t.tm_isdst = -1;  // let the time zone rules say whether daylight saving applies
  return static_cast<int64_t>(std::mktime(&t));
}

}  // namespace vantorel

// Conversions between host time stamps (seconds since the Unix epoch) and the broken-down
// local time of the host's time zone.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vantorel {

// The local date and time of a time stamp; 1970-01-01 00:00:00 when the host cannot
// convert it.
LocalDateTime LocalTimeOf(int64_t seconds);

// The time stamp of a local date and time (fields out of range carry over, as mktime
// does). Where the local time is ambiguous or skipped at a daylight-saving change, the
// host library decides.
int64_t SecondsOfLocalTime(const LocalDateTime& local);

}  // namespace vantorel

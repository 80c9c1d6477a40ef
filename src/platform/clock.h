// Time as the program needs it: a millisecond tick counter for throttling progress and
// message pumping, and the local date and time for report headers.
#pragma once

#include <cstdint>
#include <memory>

namespace vantorel {

struct LocalDateTime {
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickMs() = 0;  // wraps like a 32-bit millisecond counter
  virtual LocalDateTime Now() = 0;
  // Local broken-down time of a host time stamp (seconds since the epoch).
  virtual LocalDateTime ToLocal(int64_t seconds) = 0;
  // The current time in seconds since the epoch. A clock that has no host time (a test's
  // fixed clock) takes its Now as UTC, so that the result still follows Now.
  virtual int64_t UnixSeconds();
};

std::unique_ptr<Clock> CreateHostClock();

}  // namespace vantorel

#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <ctime>

namespace vantorel {

namespace {

LocalDateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

class HostClock : public Clock {
 public:
  // The coarse monotonic clock is read without the time-stamp counter, at a fraction of
  // the cost: a scan reads the tick for every file, and the intervals it times (pumping
  // messages, progress, elapsed time) are tens of milliseconds, against its resolution
  // of a few.
  uint32_t TickMs() override {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
  }
  LocalDateTime Now() override { return ToLocal(std::time(nullptr)); }
  int64_t UnixSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
  LocalDateTime ToLocal(int64_t seconds) override {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    return FromTm(local);
  }
};

}  // namespace

int64_t Clock::UnixSeconds() {
  using namespace std::chrono;
  const LocalDateTime now = Now();
  const sys_days day{year{now.Year} / month{static_cast<unsigned>(now.Month)} /
                     static_cast<unsigned>(now.Day)};
  return day.time_since_epoch().count() * 86400 + now.Hour * 3600 + now.Minute * 60 + now.Second;
}

std::unique_ptr<Clock> CreateHostClock() { return std::make_unique<HostClock>(); }

}  // namespace vantorel

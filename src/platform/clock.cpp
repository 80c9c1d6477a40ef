#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace vantorel {

namespace {

LocalDateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

class HostClock : public Clock {
 public:
  uint32_t TickMs() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  LocalDateTime Now() override { return ToLocal(std::time(nullptr)); }
  LocalDateTime ToLocal(int64_t seconds) override {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    return FromTm(local);
  }
};

}  // namespace

std::unique_ptr<Clock> CreateHostClock() { return std::make_unique<HostClock>(); }

}  // namespace vantorel

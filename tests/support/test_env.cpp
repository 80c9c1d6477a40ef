/*
 * Builds the state a test runs on and turns time stamps into local time for its clock.
 */
#include "support/test_env.h"

#include <ctime>

#include "model/state_setup.h"

namespace vantorel::test {

LocalDateTime ManualClock::ToLocal(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

TestEnv::TestEnv(std::unique_ptr<FileSystem> fs) : Fs(fs ? std::move(fs) : CreateHostFileSystem()) {
  State = std::make_unique<AppState>(Ui, *Fs, Clk);
  CreateLongLivedObjects(*State);
}

}  // namespace vantorel::test

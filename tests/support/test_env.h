// A fresh program state for a test: scripted user interface, manual clock, and the
// long-lived objects of start-up.
#pragma once

#include <memory>

#include "model/app_state.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/scripted_ui.h"

namespace vantorel::test {

// A clock the test moves by hand.
class ManualClock : public Clock {
 public:
  uint32_t Tick = 1000;
  LocalDateTime When{2026, 12, 22, 9, 30, 15};
  uint32_t TickMs() override { return Tick; }
  LocalDateTime Now() override { return When; }
  LocalDateTime ToLocal(int64_t seconds) override;
};

// Owns everything an AppState refers to. fs defaults to the host file system.
struct TestEnv {
  explicit TestEnv(std::unique_ptr<FileSystem> fs = nullptr);
  ScriptedUi Ui;
  ManualClock Clk;
  std::unique_ptr<FileSystem> Fs;
  std::unique_ptr<AppState> State;
};

}  // namespace vantorel::test

// What every fuzz target shares: a fresh program state over an in-memory file system, a
// user interface that answers every question without a script and records the boxes, a
// clock that moves on at every look so the throttled progress and pumping paths run, and
// a way to stop the fuzzer loudly when a property of the output does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "model/state_setup.h"
#include "model/user_interface.h"
#include "platform/clock.h"
#include "support/memory_file_system.h"

namespace vantorel::fuzz {

// Ends the run with a report that libFuzzer records as a crash (with the input saved).
[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property violated: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

#define FUZZ_CHECK(condition, detail)                                 \
  do {                                                                \
    if (!(condition)) ::vantorel::fuzz::Broken(#condition, (detail)); \
  } while (0)

struct Box {
  BoxType Type;
  std::string Text;
};

// Answers Yes / OK to every box (or No when told), Skip to every file error prompt, and
// throws ProgramExit when the program ends, like the scripted interface of the tests.
class FuzzUi : public UserInterface {
 public:
  bool AnswerNo = false;
  std::vector<Box> Boxes;
  int Pumps = 0;
  WindowPlacement Placement;  // what the main window would report at the end

  Answer MessageBox(BoxType type, const std::string& text, Buttons buttons) override {
    Boxes.push_back({type, text});
    switch (buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::OkCancel: return AnswerNo ? Answer::Cancel : Answer::Ok;
      case Buttons::YesNo: return AnswerNo ? Answer::No : Answer::Yes;
      case Buttons::YesCancel: return AnswerNo ? Answer::Cancel : Answer::Yes;
    }
    return Answer::Ok;
  }
  FileErrorAnswer Ask(const std::string&, const std::string&, const std::string&, bool) override {
    return FileErrorAnswer::Skip;
  }
  void PumpMessages() override { ++Pumps; }
  void DrawProgressBar(int percent) override {
    if (percent < 0 || percent > 100) Broken("progress bar outside 0..100", std::to_string(percent));
  }
  [[noreturn]] void EndProcess(int exitCode) override { throw ProgramExit{exitCode}; }
  uint8_t ChooseFileType() override { return 0; }
  WindowPlacement CurrentPlacement() const override { return Placement; }
};

class SteppingClock : public Clock {
 public:
  uint32_t Tick = 1000;
  uint32_t TickMs() override { return Tick += 97; }
  LocalDateTime Now() override { return {2026, 12, 22, 9, 30, 15}; }
  LocalDateTime ToLocal(int64_t) override { return {2001, 2, 3, 4, 5, 6}; }
};

struct FuzzEnv {
  FuzzEnv() {
    State = std::make_unique<AppState>(Ui, Fs, Clk);
    CreateLongLivedObjects(*State);
  }
  FuzzUi Ui;
  SteppingClock Clk;
  MemoryFileSystem Fs;
  std::unique_ptr<AppState> State;
};

// Reads the input as a little stream: option bytes first, the rest as payload.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view Rest() const {
    return std::string_view(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace vantorel::fuzz

// The desktop program over an in-memory file system, for the GUI tests: every window, the
// state with its long-lived objects, and the end of the program turned into ProgramExit.
#pragma once

#include <functional>
#include <memory>

#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/main_window.h"
#include "ui/qt_ui.h"

namespace vantorel::test {

// The small pair most desktop tests compare: same.txt alike on both sides, ins.txt only in
// /data/new, del.txt only in /data/old, every file of time time.
inline void AddSmallPair(MemoryFileSystem& fs, int64_t time) {
  fs.AddFile("/data/new/same.txt", "hello", time);
  fs.AddFile("/data/new/ins.txt", "new only", time);
  fs.AddFile("/data/old/same.txt", "hello", time);
  fs.AddFile("/data/old/del.txt", "old only", time);
}

struct TestDesktop {
  // fill adds the files of the sets below /data; with chooseSets, /data/new and /data/old
  // are chosen as the New and Old sets and the progress dialog closes by itself.
  explicit TestDesktop(const std::function<void(MemoryFileSystem&)>& fill, bool chooseSets = true) {
    fill(fs);
    fs.SetCurrentDirectory("/data");
    state = std::make_unique<AppState>(ui, fs, clock);
    CreateLongLivedObjects(*state);
    windows = std::make_unique<DesktopWindows>(ui, *state, false);
    ui.SetExitHandler([](int code) { throw ProgramExit{code}; });
    if (chooseSets) {
      state->Options.CloseProgressDlg = true;
      ChooseBoth();
    }
  }
  ~TestDesktop() { SetModalHandler(nullptr); }
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  TForm1& form() { return windows->Form1(); }
  DesktopForms& forms() { return windows->Forms(); }
  void ChooseBoth() {
    ChooseDirectory(*state, "/data/new", Side::New);
    ChooseDirectory(*state, "/data/old", Side::Old);
  }

  QtUi ui;
  MemoryFileSystem fs;
  ManualClock clock;
  std::unique_ptr<AppState> state;
  std::unique_ptr<DesktopWindows> windows;
};

}  // namespace vantorel::test

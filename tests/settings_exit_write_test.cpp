// The settings written at a normal end reach the disk only when they change something:
// a file that holds them already is not written again.
#include <gtest/gtest.h>

#include <string>

#include "reports/settings_file.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

constexpr const char* kIni = "/cfg/vantorel/Vantorel.ini";

// The in-memory file system, counting the files created for writing.
class CountingFileSystem : public MemoryFileSystem {
 public:
  int Creates = 0;
  std::unique_ptr<OutputFile> Create(const std::string& path, CreateMode mode) override {
    ++Creates;
    return MemoryFileSystem::Create(path, mode);
  }
};

struct ExitWrite : ::testing::Test {
  ExitWrite() { Fs.AddDirectory("/cfg/vantorel"); }
  ScriptedUi Ui;
  CountingFileSystem Fs;
  test::ManualClock Clk;
  AppState State{Ui, Fs, Clk};
  SettingsLocation Where{kIni, "/cfg/vantorel/WIN.INI", DateOrder::Japan};
};

TEST_F(ExitWrite, TheSameHistoryAgainWritesNothing) {
  State.DirHistory = {"/new/", "/old/"};
  WriteExitSettings(State, Where);  // no file yet: written
  ASSERT_EQ(Fs.Creates, 1);
  const std::string written = Fs.Contents(kIni);
  EXPECT_NE(written.find("Dir1=/old/"), std::string::npos);

  WriteExitSettings(State, Where);  // the same again: left alone
  EXPECT_EQ(Fs.Creates, 1);
  EXPECT_EQ(Fs.Contents(kIni), written);

  State.DirHistory = {"/other/", "/new/", "/old/"};
  WriteExitSettings(State, Where);  // a change: written
  EXPECT_EQ(Fs.Creates, 2);
  EXPECT_NE(Fs.Contents(kIni).find("Dir0=/other/"), std::string::npos);
}

TEST_F(ExitWrite, AFileWithOtherLinesIsKeptWhenNothingChanges) {
  Fs.AddFile(kIni, "; my notes\n[History]\nDir0=/d/\n[Vantorel]\nSaveHistory=Y\n");
  State.DirHistory = {"/d/"};
  WriteExitSettings(State, Where);
  EXPECT_EQ(Fs.Creates, 0);
  EXPECT_EQ(Fs.Contents(kIni), "; my notes\n[History]\nDir0=/d/\n[Vantorel]\nSaveHistory=Y\n");
  // An empty history over a file without one: nothing to add, nothing written.
  Fs.AddFile(kIni, "[Vantorel]\n");
  State.DirHistory.clear();
  WriteExitSettings(State, Where);
  EXPECT_EQ(Fs.Creates, 0);
}

}  // namespace
}  // namespace vantorel

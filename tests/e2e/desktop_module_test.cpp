// End-to-end tests of the desktop module: the program finds vantorel-desktop.so beside
// itself and opens its window; a copy of the program without the module, with a file that
// is no shared object, or with a shared object of something else in its place, refuses
// the window with the loader's reason and exit code 1, while its console runs still work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

constexpr const char* kLoadFailure = "vantorel: Error: The desktop part of Vantorel cannot be loaded : ";
constexpr const char* kLoadFailureEnd = " : use -A and -O to compare without a window\n";

class DesktopModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VANTOREL_BINARY_HAS_GUI) GTEST_SKIP() << "built without the desktop interface";
    char pattern[] = "/tmp/vantorel-module-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    fs::create_directories(Root / "bin");
    WriteAll(Root / "new/same.txt", "same");
    WriteAll(Root / "old/same.txt", "same");
    // One time for both, or a second between the writes would make the row newer or older.
    fs::last_write_time(Root / "old/same.txt", fs::last_write_time(Root / "new/same.txt"));
    // A copy of the program in a folder of its own: no module beside it, none installed.
    Copy = Root / "bin" / "vantorel";
    fs::copy_file(VANTOREL_BINARY, Copy);
  }
  void TearDown() override {
    if (!Root.empty()) fs::remove_all(Root);
  }

  // A desktop start (offscreen) that ends by itself once its first window is shown.
  test::ProgramResult RunDesktop(const std::string& program) {
    test::ProgramOptions options;
    options.ExtraEnv = {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + VANTOREL_FIRST_WINDOW_EXIT,
                        "ASAN_OPTIONS=verify_asan_link_order=0"};
    return test::RunProgram(program, {}, Root.string(), (Root / "cfg").string(), options);
  }

  test::ProgramResult RunAutomode(const std::string& program) {
    return test::RunProgram(program, {"-A", "-R", "-Oout.dif", "new", "old"}, Root.string(),
                            (Root / "cfg").string());
  }

  fs::path Root;
  fs::path Copy;
};

TEST_F(DesktopModuleTest, BuiltProgramOpensItsWindowFromTheModuleBesideIt) {
  ASSERT_TRUE(fs::exists(fs::path(VANTOREL_BINARY).parent_path() / "vantorel-desktop.so"));
  const test::ProgramResult r = RunDesktop(VANTOREL_BINARY);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err.find("cannot be loaded"), std::string::npos) << r.Err;
}

TEST_F(DesktopModuleTest, UnusableModuleRefusesTheWindowWithTheReason) {
  struct Case {
    const char* Name;
    std::string Module;  // what is put beside the copy as vantorel-desktop.so ("" for nothing)
    const char* Reason;  // part of the loader's reason
  };
  const std::vector<Case> cases = {
      {"missing", "", "No such file or directory"},
      {"not a shared object", "text, not ELF\n", "vantorel-desktop.so"},
      {"another library", "libz", "undefined symbol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path module = Root / "bin" / "vantorel-desktop.so";
    fs::remove(module);
    if (c.Module == "libz") {
      const char* candidates[] = {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                                  "/usr/lib/libz.so.1", "/lib64/libz.so.1"};
      for (const char* candidate : candidates) {
        if (fs::exists(candidate)) {
          fs::copy_file(candidate, module);
          break;
        }
      }
      if (!fs::exists(module)) continue;
    } else if (!c.Module.empty()) {
      WriteAll(module, c.Module);
    }
    const test::ProgramResult r = RunDesktop(Copy.string());
    EXPECT_TRUE(r.Exited);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err.rfind(kLoadFailure, 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
    ASSERT_GE(r.Err.size(), std::string(kLoadFailureEnd).size());
    EXPECT_EQ(r.Err.substr(r.Err.size() - std::string(kLoadFailureEnd).size()), kLoadFailureEnd);

    // The console needs no module.
    const test::ProgramResult automode = RunAutomode(Copy.string());
    EXPECT_EQ(automode.Code, 0) << automode.Err;
    EXPECT_EQ(ReadAll(Root / "out.dif").rfind("[Vantorel DIFF file]\r\n", 0), 0u);
  }
}

TEST_F(DesktopModuleTest, ModuleInTheCurrentFolderIsNotUsed) {
  // A module planted in the folder the program is started from is never loaded.
  fs::copy_file(fs::path(VANTOREL_BINARY).parent_path() / "vantorel-desktop.so",
                Root / "vantorel-desktop.so");
  const test::ProgramResult r = RunDesktop(Copy.string());
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err.rfind(kLoadFailure, 0), 0u) << r.Err;
}

TEST_F(DesktopModuleTest, AutomodePrintingLoadsTheModuleAtTheFirstPrint) {
  // The PDF-file printer: the report printed on the console through the module's Qt.
  WriteAll(Root / "cfg/vantorel/Vantorel.ini",
           "[Printer]\r\nPdfFile=" + (Root / "out.pdf").string() + "\r\n");
  test::ProgramOptions options;
  // Qt's font configuration keeps a cache to the end of the program.
  options.ExtraEnv = {"ASAN_OPTIONS=detect_leaks=0"};
  const test::ProgramResult printed = test::RunProgram(VANTOREL_BINARY, {"-A", "-R", "-OP", "new", "old"},
                                                       Root.string(), (Root / "cfg").string(), options);
  EXPECT_EQ(printed.Code, 0) << printed.Err;
  EXPECT_EQ(ReadAll(Root / "out.pdf").rfind("%PDF", 0), 0u);

  // Without the module the print fails with the loader's reason.
  fs::remove(Root / "out.pdf");
  const test::ProgramResult failed = test::RunProgram(Copy.string(), {"-A", "-R", "-OP", "new", "old"},
                                                      Root.string(), (Root / "cfg").string(), options);
  EXPECT_EQ(failed.Code, 1);
  EXPECT_EQ(failed.Err.rfind(kLoadFailure, 0), 0u) << failed.Err;
  EXPECT_FALSE(fs::exists(Root / "out.pdf"));
}

}  // namespace
}  // namespace vantorel

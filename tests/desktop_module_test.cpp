// Where the program looks for its desktop module, the message when it cannot be loaded,
// and the loader's reasons for files that are missing or are no shared object.
#include "app/desktop_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/loadable_module.h"
#include "support/file_contents.h"

namespace vantorel {
namespace {

// The folder of the program comes first and the installed folder second. A relative installed
// folder is joined to the program's folder and its ".." resolved, so /home/u/build with
// ../lib/vantorel gives /home/u/lib/vantorel; an absolute one is taken as it is, and an empty one
// adds no second place.
TEST(DesktopModuleCandidatesTest, FixedPlacesRelativeToTheProgram) {
  struct Case {
    std::string Program;
    std::string Installed;
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases = {
      {"/home/u/build/vantorel",
       "../lib/vantorel",
       {"/home/u/build/vantorel-desktop.so", "/home/u/lib/vantorel/vantorel-desktop.so"}},
      {"/usr/bin/vantorel",
       "../lib/x86_64-linux-gnu/vantorel",
       {"/usr/bin/vantorel-desktop.so", "/usr/lib/x86_64-linux-gnu/vantorel/vantorel-desktop.so"}},
      {"/opt/v/bin/vantorel",
       "/usr/lib/vantorel",
       {"/opt/v/bin/vantorel-desktop.so", "/usr/lib/vantorel/vantorel-desktop.so"}},
      {"/usr/bin/vantorel", "", {"/usr/bin/vantorel-desktop.so"}},
      // Without the program's own absolute path nothing is looked for (never the current folder).
      {"", "../lib/vantorel", {}},
      {"vantorel", "../lib/vantorel", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program + " " + c.Installed);
    EXPECT_EQ(DesktopModuleCandidates(c.Program, c.Installed), c.Expected);
  }
}

TEST(DesktopModuleCandidatesTest, FailureMessage) {
  EXPECT_EQ(
      DesktopLoadFailureText("x.so: cannot open shared object file"),
      "The desktop part of Vantorel cannot be loaded : x.so: cannot open shared object file : use -A and -O "
      "to compare without a window");
}

TEST(LoadableModuleTest, ReasonsOfModulesThatCannotBeOpened) {
  // The process number keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vantorel-loadable-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  test::WriteAll(folder / "text.so", "not a shared object\n");
  struct Case {
    std::string Path;
    std::string Reason;
  };
  // For text.so only the file name is expected, since the rest of the message is the system
  // loader's own wording. The relative name must be refused before loading: a name without a slash
  // would send the system loader through its library folders.
  const std::vector<Case> cases = {
      {(folder / "missing.so").string(), "No such file or directory"},
      {(folder / "text.so").string(), "text.so"},
      {"relative.so", "no module path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    LoadableModule module = LoadableModule::Open(c.Path);
    EXPECT_FALSE(module.IsOpen());
    EXPECT_NE(module.Error().find(c.Reason), std::string::npos) << module.Error();
    // Asking a module that is not open must give null, so callers may look up an entry without
    // checking first.
    EXPECT_EQ(module.Symbol("anything"), nullptr);
  }
  std::filesystem::remove_all(folder);
}

TEST(LoadableModuleTest, SymbolOfAnOpenModule) {
  // libz is linked by the program and every test: its real path is at hand.
  const char* candidates[] = {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
                              "/usr/lib/libz.so.1", "/lib64/libz.so.1"};
  for (const char* path : candidates) {
    // The first path that exists decides the test, and the return below ends it there; the skip at
    // the end is reached only when none of them exists.
    if (!std::filesystem::exists(path)) continue;
    LoadableModule module = LoadableModule::Open(path);
    ASSERT_TRUE(module.IsOpen()) << module.Error();
    EXPECT_NE(module.Symbol("crc32"), nullptr);
    // A failed lookup leaves the module open but has to put the missing name into Error().
    EXPECT_EQ(module.Symbol("vantorel_no_such_entry"), nullptr);
    EXPECT_NE(module.Error().find("vantorel_no_such_entry"), std::string::npos) << module.Error();
    return;
  }
  GTEST_SKIP() << "no libz.so.1 at a known place";
}

}  // namespace
}  // namespace vantorel

// End-to-end tests of what the command line is given: empty and missing sets, forced
// kinds, filter switches, switch names in messages, files that cannot be read,
// subdirectories left out without -R, and a start whose X display is gone. The program
// runs as a child process on trees made here, with its own settings folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/zip_builder.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramResult;

using test::ReadAll;
using test::WriteAll;

class CommandLineInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    // new/ and old/: one identical file, one changed, one only in new, one subdirectory
    // on each side (compared only with -R).
    WriteAll(Root / "new/same.txt", "same");
    WriteAll(Root / "old/same.txt", "same");
    WriteAll(Root / "new/changed.txt", "new contents");
    WriteAll(Root / "old/changed.txt", "old");
    WriteAll(Root / "new/added.txt", "added");
    WriteAll(Root / "new/sub/deep.txt", "deep");
    WriteAll(Root / "old/sub/deep.txt", "deep");
    WriteAll(Root / "new/other/x.txt", "x");
    // The same file on both sides, and a file that no reader can open on the New side.
    WriteAll(Root / "calm/new/same.txt", "same");
    WriteAll(Root / "zipped/same.txt", "same");
    WriteAll(Root / "calm/old/same.txt", "same");
    WriteAll(Root / "calm/old/broken.txt", "old");
    fs::create_directories(Root / "calm/broken");
    fs::create_symlink(Root / "nowhere", Root / "calm/new/broken.txt");
    fs::create_symlink(Root / "nowhere", Root / "calm/broken/only.txt");
    // An archive whose name does not say ZIP, and a file that is not an archive.
    test::ZipBuilder zip;
    zip.Add("same.txt", 0xFC50F144u /* CRC-32 of "same" */, 4);
    WriteAll(Root / "old.pack", zip.Build());
    WriteAll(Root / "notes.pack", std::string(200, 'n'));
  }
  void TearDown() override { fs::remove_all(Root); }

  // Runs the program in Root with stdin from /dev/null; env replaces the display, locale
  // and settings variables of this process.
  RunResult Run(const std::vector<std::string>& args, std::vector<std::string> env = {}) const {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string(),
                            {std::move(env), {}});
  }

  std::string Path(const std::string& relative) const { return (Root / relative).string(); }

  fs::path Root;
};

// One start of the program: what it must end with and say, and what the written result
// must hold and must not hold.
struct Case {
  const char* What;
  std::vector<std::string> Args;
  int Code;
  std::vector<std::string> ErrHas;  // text standard error holds ("" for nothing at all)
  std::vector<std::string> OutHas;  // text out.dif holds; empty: no out.dif is written
  std::vector<std::string> OutLacks;
};

TEST_F(CommandLineInputsTest, EachInputEndsAsItShould) {
  const std::string unreadable =
      "vantorel: Warning: 1 file could not be read\n  " + Path("calm/new/broken.txt");
  const Case cases[] = {
      {"an empty set name is refused, never read as / or the current directory",
       {"-A", "-R", "-Oout.dif", "", "old"},
       1,
       {"vantorel: Error: Set name is empty\n"},
       {},
       {}},
      {"an empty Old set name too",
       {"-A", "-Oout.dif", "new", ""},
       1,
       {"vantorel: Error: Set name is empty\n"},
       {},
       {}},
      {"list mode without a New set says what is missing",
       {"-A", "-L", "-Oout.dif"},
       1,
       {"vantorel: Error: You must specify a NEW set of files\nfirst to generate a list.\n\n"
        "Click on NewDir or NewArc speedbutton.\n"},
       {},
       {}},
      {"a forced ZIP is read as a ZIP whatever its name",
       {"-A", "-Oout.dif", "-2ZIP", "zipped", "old.pack"},
       2,  // the archive's entry has no date: Newer
       {""},
       {"Old ARCHIVE/LIST : " + Path("old.pack"), "Newer", "same.txt"},
       {"Inserted", "Deleted", "CRC differs"}},
      {"without a forced kind, a ZIP is known by its first bytes",
       {"-A", "-Oout.dif", "zipped", "old.pack"},
       2,
       {""},
       {"Old ARCHIVE/LIST : " + Path("old.pack"), "same.txt"},
       {"Inserted", "Deleted", "CRC differs"}},
      {"a forced ZIP that is no ZIP meets the ZIP reader's own error",
       {"-A", "-Oout.dif", "-2ZIP", "new", "notes.pack"},
       1,
       {"vantorel: Error: End_central_dir_signature not found at end of archive\n"},
       {},
       {}},
      {"a filter switch holds for its run with Clear filter on (the default)",
       {"-A", "-D", "-Oout.dif", "new", "old"},
       2,
       {},
       {"changed.txt", "added.txt", "Exclude options  : [=]"},
       {"Same   "}},
      {"a filter that hides every difference gives 0",
       {"-A", "-XCINOBS", "-Oout.dif", "new", "old"},
       0,
       {},
       {"same.txt"},
       {"changed.txt", "added.txt"}},
      {"messages name switches as typed",
       {"-A", "-Oout.dif", "-K"},
       1,
       {"vantorel: Error: Unknown switch : -K\n"},
       {},
       {}},
      {"a bad letter value too",
       {"-A", "-Oout.dif", "-XIQ", "new", "old"},
       1,
       {"vantorel: Error: -X : Incorrect value specified : Q\n"},
       {},
       {}},
      {"automode without an output file",
       {"-A", "new", "old"},
       1,
       {"vantorel: Error: Automode : You didn't specify an output file (-O) for saving result\n"},
       {},
       {}},
      {"an unreadable file keeps its row, is named, and gives 2",
       {"-A", "-Oout.dif", "calm/new", "calm/old"},
       2,
       {unreadable + "\n"},
       {"\r\nUnreadable ", " broken.txt\r\n", "Same                         same.txt\r\n"},
       {"Deleted", "Inserted"}},
      {"an unreadable file hidden by the filter still gives 2",
       {"-A", "-XCINOBS=", "-Oout.dif", "calm/new", "calm/old"},
       2,
       {unreadable + "\n"},
       {"Files listed     : "},
       {"same.txt"}},
      {"an unreadable file in a list gives 2",
       {"-A", "-L", "-Oout.dif", "calm/broken"},
       2,
       {"vantorel: Warning: 1 file could not be read\n  " + Path("calm/broken/only.txt") + "\n"},
       {"[Plexo LIST]", "only.txt"},
       {}},
      {"without -R the subdirectories left out are counted",
       {"-A", "-Oout.dif", "new", "old"},
       2,
       {"vantorel: Warning: 2 subdirectories not compared; use -R\n"},
       {"Recursed dirs    : No"},
       {"deep.txt"}},
      {"with -R nothing is left out", {"-A", "-R", "-Oout.dif", "new", "old"}, 2, {""}, {"sub/"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(Root / "out.dif");
    const RunResult r = Run(c.Args);
    ASSERT_TRUE(r.Exited);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    for (const std::string& text : c.ErrHas) {
      if (text.empty())
        EXPECT_EQ(r.Err, "");
      else
        EXPECT_NE(r.Err.find(text), std::string::npos) << "stderr: " << r.Err << "\nwanted: " << text;
    }
    if (c.Code == 1) {
      EXPECT_EQ(r.Err.find("nothing to compare"), std::string::npos) << r.Err;
    }
    const std::string written = ReadAll(Root / "out.dif");
    EXPECT_EQ(c.OutHas.empty(), !fs::exists(Root / "out.dif")) << written;
    for (const std::string& text : c.OutHas)
      EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    for (const std::string& text : c.OutLacks)
      EXPECT_EQ(written.find(text), std::string::npos) << text << "\n" << written;
  }
}

TEST_F(CommandLineInputsTest, DisplayWithoutAServerEndsWithAMessage) {
  if (!VANTOREL_BINARY_HAS_GUI) GTEST_SKIP() << "built without the desktop interface";
  // A display number whose socket does not exist: no server answers there.
  int number = 99;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  const std::string display = ":" + std::to_string(number);
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"DISPLAY=" + display}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}}) {
    SCOPED_TRACE(env.back());
    const RunResult r = Run({"new", "old"}, env);
    ASSERT_TRUE(r.Exited) << "ended by a signal";
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "vantorel: Error: No display available (DISPLAY=" + display +
                         ") : use -A and -O to compare without a window\n");
  }
  // Automode never needs the display.
  const RunResult automode = Run({"-A", "-R", "-Oout.dif", "new", "old"}, {"DISPLAY=" + display});
  EXPECT_EQ(automode.Code, 2) << automode.Err;
}

}  // namespace
}  // namespace vantorel

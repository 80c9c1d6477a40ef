// The stored path exclusions: their keys in the settings file, the patterns in force made
// of the stored ones and the command line's, and the options form's reading of its lines.
#include "model/exclude_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/options_apply.h"
#include "model/state_setup.h"
#include "platform/profile_file.h"
#include "reports/command_line.h"
#include "reports/settings_file.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

constexpr const char* kIni = "/cfg/vantorel/Vantorel.ini";
using Names = std::vector<std::string>;

// Settings are saved to and loaded from a file system in memory, and message boxes are collected
// in Ui.Boxes, so a test can look at both afterwards.
class ExcludeOptionsTest : public ::testing::Test {
 protected:
  ExcludeOptionsTest() {
    Fs.AddDirectory("/cfg/vantorel");
    CreateLongLivedObjects(State);
  }

  // Parses the settings file afresh at each call, so a call after SaveSettings sees what that save
  // wrote.
  ProfileFile Ini() {
    ProfileFile ini;
    ini.LoadText(Fs.Contents(kIni));
    return ini;
  }

  ScriptedUi Ui;
  MemoryFileSystem Fs;
  test::ManualClock Clk;
  // State is built from Ui, Fs and Clk, so it must be declared after them: members are constructed
  // in the order of declaration and destroyed in reverse.
  AppState State{Ui, Fs, Clk};
  SettingsLocation Where{kIni, "/cfg/vantorel/WIN.INI", DateOrder::USA};
};

TEST_F(ExcludeOptionsTest, PatternsRoundTripThroughTheSettingsFile) {
  State.Options.ExcludePatterns = {"*.o", "node_modules/", "docs/**/*.tmp", "[!a]x?"};
  State.Options.ExcludeVCS = true;
  State.Options.IgnoreCase = true;
  SaveSettings(State, Where);
  const ProfileFile ini = Ini();
  EXPECT_EQ(ini.GetString("Scanning", "IgnoreCase"), "Y");
  EXPECT_EQ(ini.GetString("Scanning", "ExcludeVCS"), "Y");
  EXPECT_EQ(ini.GetString("Scanning", "Exclude1"), "*.o");
  EXPECT_EQ(ini.GetString("Scanning", "Exclude4"), "[!a]x?");
  // Keys are numbered from 1 without gaps: four patterns fill Exclude1 to Exclude4, and there is
  // no Exclude5.
  EXPECT_FALSE(ini.GetString("Scanning", "Exclude5"));

  // A second state on the same file system shares only the saved file with the first, so the
  // values below must have come through that file.
  AppState loaded{Ui, Fs, Clk};
  LoadSettings(loaded, Where);
  EXPECT_EQ(loaded.Options.ExcludePatterns, State.Options.ExcludePatterns);
  EXPECT_TRUE(loaded.Options.ExcludeVCS);
  EXPECT_TRUE(loaded.Options.IgnoreCase);
  // Loading puts them in force.
  EXPECT_TRUE(loaded.Excludes.ExcludesFile("a/b.o"));
  // No pattern in the list names .git; this comes from ExcludeVCS, and it holds below the top
  // folder too.
  EXPECT_TRUE(loaded.Excludes.ExcludesDirectory("x/.git"));
  EXPECT_TRUE(loaded.Excludes.ExcludesDirectory("node_modules"));
  EXPECT_FALSE(loaded.Excludes.ExcludesFile("a/b.c"));
}

TEST_F(ExcludeOptionsTest, FewerPatternsLeaveNoStaleKeysAndNoneLeaveNoSection) {
  State.Options.ExcludePatterns = {"a", "b", "c"};
  SaveSettings(State, Where);
  // Going from three patterns to one must remove Exclude2 and Exclude3. Left behind, they would
  // follow Exclude1 without a gap, and the next load would bring "b" and "c" back.
  State.Options.ExcludePatterns = {"z"};
  SaveSettings(State, Where);
  EXPECT_EQ(Ini().KeyNames("Scanning"), (Names{"IgnoreCase", "ExcludeVCS", "Exclude1"}));
  EXPECT_EQ(Ini().GetString("Scanning", "Exclude1"), "z");
  State.Options.ExcludePatterns.clear();
  SaveSettings(State, Where);
  EXPECT_FALSE(Ini().HasSection("Scanning"));
}

TEST_F(ExcludeOptionsTest, ReadingSkipsBadPatternsAndStopsAtAGap) {
  Fs.AddFile(kIni,
             "[Scanning]\r\nExcludeVCS=N\r\nExclude1=*.bak\r\nExclude2=/\r\nExclude3=\r\n"
             "Exclude4=tmp/\r\nExclude6=after-the-gap\r\n");
  LoadSettings(State, Where);
  // Exclude2 is no valid pattern and Exclude3 is empty; both are passed over and reading goes on
  // to Exclude4. Exclude5 does not exist, which ends the reading, so Exclude6 is never taken.
  EXPECT_EQ(State.Options.ExcludePatterns, (Names{"*.bak", "tmp/"}));
  EXPECT_FALSE(State.Options.ExcludeVCS);
}

TEST_F(ExcludeOptionsTest, CommandLinePatternsAddToTheStoredOnesAndAreNeverSaved) {
  Fs.AddFile(kIni, "[Scanning]\r\nExclude1=*.bak\r\n");
  LoadSettings(State, Where);
  std::ostringstream out;
  ParseCommandLine(State, {"--exclude=*.o", "--exclude-vcs", "/a", "/b"}, out);
  // The order is fixed: stored patterns first, then those of the command line, then the five
  // folders that --exclude-vcs stands for.
  EXPECT_EQ(State.Excludes.Patterns(), (Names{"*.bak", "*.o", ".git/", ".svn/", ".hg/", "CVS/", ".bzr/"}));

  // The dialog changes the stored part; the command line's stays in force.
  OptionsForm form;
  // The form gets the stored part alone. If it showed *.o or a ticked box, applying it would turn
  // options meant for one run into stored ones.
  LoadOptionsForm(State, form);
  EXPECT_EQ(form.ExcludePaths, "*.bak\n");
  EXPECT_FALSE(form.CheckExcludeVCS);
  form.ExcludePaths = "build/\n";
  ApplyOptionsForm(State, form);
  // Only *.bak, the stored part, gives way to build/; the command line's patterns keep their place
  // behind it.
  EXPECT_EQ(State.Excludes.Patterns(), (Names{"build/", "*.o", ".git/", ".svn/", ".hg/", "CVS/", ".bzr/"}));
  SaveSettings(State, Where);
  EXPECT_EQ(Ini().KeyNames("Scanning"), (Names{"IgnoreCase", "ExcludeVCS", "Exclude1"}));
  // --exclude-vcs is in force in this run, yet the file says N, because the stored option was
  // never set.
  EXPECT_EQ(Ini().GetString("Scanning", "ExcludeVCS"), "N");
}

TEST_F(ExcludeOptionsTest, FormLinesAreTrimmedAndBadOnesRefused) {
  OptionsForm form;
  LoadOptionsForm(State, form);
  // Five lines with different fates: blanks and the carriage return are trimmed from the first,
  // the empty one is dropped silently, // and ./ are refused with a box each, and logs/ counts
  // although no line end follows it.
  form.ExcludePaths = "  *.tmp \r\n\n//\n./\nlogs/";
  form.CheckExcludeVCS = true;
  ApplyOptionsForm(State, form);
  EXPECT_EQ(State.Options.ExcludePatterns, (Names{"*.tmp", "logs/"}));
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[0].Text, "--exclude : incorrect value specified : //");
  EXPECT_EQ(Ui.Boxes[1].Text, "--exclude : incorrect value specified : ./");
  EXPECT_EQ(Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_TRUE(State.Excludes.ExcludesDirectory("sub/.hg"));
}

// The refused patterns are empty or made up of slashes and a leading ./ alone, so they name
// nothing to exclude. A slash at either end does no harm once a name is there, as in /top and
// a/b/.
TEST(ExcludePatternTest, ValidPatterns) {
  const struct {
    const char* Pattern;
    bool Valid;
  } cases[] = {{"*.o", true}, {"a/b/", true}, {"/top", true}, {"./x", true},
               {"", false},   {"/", false},   {"./", false},  {"///", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidExcludePattern(c.Pattern), c.Valid) << c.Pattern;
}

}  // namespace
}  // namespace vantorel

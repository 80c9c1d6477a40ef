/*
 * Checks how the text of an external compare command becomes a program name and a list of
 * arguments, how that text is kept in the settings file, and how a private temporary folder lives
 * and dies. The text is first split into words by quoting rules like a shell's; then %1 and %2 are
 * replaced by the new and the old path inside those words. Because splitting comes before
 * replacing, nothing in a path can add or break up an argument. The setting is stored as unsplit
 * text, so its quotes must survive loading and saving.
 */
#include "engine/external_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/private_temp_directory.h"
#include "platform/profile_file.h"
#include "reports/settings_file.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using Words = std::vector<std::string>;

// An unclosed quote gives no result at all, which differs from the empty list for an empty
// command. A pair of quotes with nothing between them still makes a word, an empty one.
TEST(ExternalCompare, SplitsWordsLikeAShell) {
  const struct {
    const char* Command;
    std::optional<Words> Expected;
  } cases[] = {
      {"meld %1 %2", Words{"meld", "%1", "%2"}},
      {"  meld\t %1  ", Words{"meld", "%1"}},
      {"\"/opt/my tools/cmp\" -x", Words{"/opt/my tools/cmp", "-x"}},
      {"cmp 'a \"b\"' \"c 'd'\"", Words{"cmp", "a \"b\"", "c 'd'"}},
      {"cmp a\\ b \"q\\\"\"", Words{"cmp", "a b", "q\""}},
      {"cmp ''", Words{"cmp", ""}},
      {"cmp 'open", std::nullopt},
      {"", Words{}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandWords(c.Command), c.Expected) << c.Command;
}

TEST(ExternalCompare, PathsBecomeWholeArguments) {
  // The paths hold blanks, a semicolon, $(x) and even a %1 of their own. Each must arrive
  // unchanged as one argument, so an inserted path is not searched again for placeholders.
  const std::string newPath = "/data/new dir/a;rm -rf ~.txt";
  const std::string oldPath = "/data/old/$(x) %1.txt";
  // With no placeholder in the command, as in "diffuse", both paths are appended, new before old.
  // One placeholder is enough to stop that: "tool --left=%1" gets no old path.
  const struct {
    const char* Command;
    Words Arguments;
  } cases[] = {
      {"meld %1 %2", {newPath, oldPath}},
      {"meld %2 %1", {oldPath, newPath}},
      {"kdiff3 --L1=New %1 %2 -o /dev/null", {"--L1=New", newPath, oldPath, "-o", "/dev/null"}},
      {"tool --left=%1", {"--left=" + newPath}},
      {"diffuse", {newPath, oldPath}},
  };
  for (const auto& c : cases) {
    const auto command = BuildExternalCommand(c.Command, newPath, oldPath);
    ASSERT_TRUE(command) << c.Command;
    EXPECT_EQ(command->Arguments, c.Arguments) << c.Command;
  }
  EXPECT_EQ(BuildExternalCommand("meld %1 %2", "a", "b")->Program, "meld");
  // Blanks alone yield no word to use as the program, and the open quote below cannot be split;
  // both give no command.
  EXPECT_FALSE(BuildExternalCommand("   ", "a", "b"));
  EXPECT_FALSE(BuildExternalCommand("meld \"%1", "a", "b"));
}

TEST(PrivateTempDirectory, OwnerOnlyAndRemovedWithItsFiles) {
  // Declared outside the block so that the path is still known after the folder object is
  // destroyed.
  std::string path;
  {
    PrivateTempDirectory dir;
    std::string error;
    ASSERT_TRUE(dir.Create(error)) << error;
    path = dir.Path();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: 0700 gives everything to the
    // owner and nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::create_directories(path + "/inner");
    std::ofstream(path + "/inner/file.txt") << "x";
  }
  // The folder still held inner/file.txt when the block ended, so the removal has to go down into
  // subfolders.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// The command lives in [FileView] ExternalCompare of the settings file, read and saved whole.
TEST(ExternalCompareSetting, ReadAndSavedWithTheSettings) {
  ScriptedUi ui;
  MemoryFileSystem fs;
  test::ManualClock clock;
  fs.AddDirectory("/cfg");
  const SettingsLocation where{"/cfg/Vantorel.ini", "", DateOrder::USA};
  // The value has quotes in the middle and at its end. Loading must hand them all back, since the
  // later splitting into words depends on them.
  fs.AddFile(where.IniPath, "[FileView]\r\nExternalCompare=meld \"%1\" %2 --label=\"a b\"\r\n");
  AppState state(ui, fs, clock);
  LoadSettings(state, where);
  EXPECT_EQ(state.Options.ExternalCompare, "meld \"%1\" %2 --label=\"a b\"");

  state.Options.ExternalCompare = "kdiff3 %1 %2";
  SaveSettings(state, where);
  // Reads the saved text directly, apart from LoadSettings, so an error made alike in saving and
  // loading would still show.
  ProfileFile ini;
  ini.LoadText(fs.Contents(where.IniPath));
  EXPECT_EQ(ini.GetString("FileView", "ExternalCompare"), std::optional<std::string>("kdiff3 %1 %2"));

  AppState fresh(ui, fs, clock);
  LoadSettings(fresh, where);
  EXPECT_EQ(fresh.Options.ExternalCompare, "kdiff3 %1 %2");
}

}  // namespace
}  // namespace vantorel

#include "platform/install_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/memory_file_system.h"

namespace vantorel {
namespace {

TEST(InstallPaths, CandidatesFollowTheProgramsFolder) {
  const struct {
    const char* Program;
    const char* BuiltIn;
    std::vector<std::string> Expected;
  } cases[] = {
      {"/usr/bin/vantorel", "/src/help", {"/usr/bin/help", "/usr/share/vantorel/help", "/src/help"}},
      {"/opt/v/bin/vantorel", "", {"/opt/v/bin/help", "/opt/v/share/vantorel/help"}},
      // A staging root or a prefix with "." and ".." parts still gives plain folders.
      {"/stage/./usr/local/bin/vantorel",
       "",
       {"/stage/usr/local/bin/help", "/stage/usr/local/share/vantorel/help"}},
      {"/vantorel", "", {"/help", "/share/vantorel/help"}},  // "/.." is "/"
      // An unknown or relative program path leaves only the built-in folder.
      {"", "/src/help", {"/src/help"}},
      {"bin/vantorel", "/src/help", {"/src/help"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HelpFolderCandidates(c.Program, c.BuiltIn), c.Expected) << c.Program;
}

TEST(InstallPaths, InstalledFolderOtherThanTheDefault) {
  // Install directories chosen at build time: a relative folder follows the program, an
  // absolute one stays where it is (after the folder beside the program).
  EXPECT_EQ(HelpFolderCandidates("/opt/v/libexec/vantorel", "", "../../share/doc/vantorel/help"),
            (std::vector<std::string>{"/opt/v/libexec/help", "/opt/share/doc/vantorel/help"}));
  EXPECT_EQ(HelpFolderCandidates("/opt/v/bin/vantorel", "/src/help", "/usr/share/vantorel/./help/"),
            (std::vector<std::string>{"/opt/v/bin/help", "/usr/share/vantorel/help", "/src/help"}));
  EXPECT_EQ(HelpFolderCandidates("", "", "/usr/share/vantorel/help"),
            (std::vector<std::string>{"/usr/share/vantorel/help"}));
}

TEST(InstallPaths, TheFirstFolderWithTheIndexTopicWins) {
  const std::vector<std::string> candidates{"/usr/bin/help", "/usr/share/vantorel/help", "/src/help"};
  MemoryFileSystem fs;
  // Nothing installed: the first candidate, so a missing topic names a sensible path.
  EXPECT_EQ(HelpDirectoryFrom(fs, candidates), "/usr/bin/help");

  fs.AddFile("/src/help/index.html", "<html/>");
  EXPECT_EQ(HelpDirectoryFrom(fs, candidates), "/src/help");

  // An installed copy is taken before the source tree; a folder without the index
  // topic (only other files, or a directory named index.html) is passed over.
  fs.AddFile("/usr/share/vantorel/help/index.html", "<html/>");
  fs.AddFile("/usr/bin/help/Legend.html", "<html/>");
  fs.AddDirectory("/usr/bin/help/index.html");
  EXPECT_EQ(HelpDirectoryFrom(fs, candidates), "/usr/share/vantorel/help");

  EXPECT_EQ(HelpDirectoryFrom(fs, {}), "");
}

TEST(InstallPaths, TheRunningProgramIsFound) {
  const std::string program = ExecutablePath();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program[0], '/');
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "install_paths_test");
  EXPECT_EQ(::access(program.c_str(), X_OK), 0);
  // The folders of the running program begin with its own folder's help folder.
  const std::vector<std::string> folders = HelpFolders();
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders[0], FolderOf(program) + "/help");
}

TEST(InstallPaths, FolderOfAPath) {
  EXPECT_EQ(FolderOf("/usr/bin/vantorel"), "/usr/bin");
  EXPECT_EQ(FolderOf("/vantorel"), "/");
  EXPECT_EQ(FolderOf("vantorel"), ".");
}

}  // namespace
}  // namespace vantorel

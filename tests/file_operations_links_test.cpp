// File operations on real trees with links in them: targets that are the source under
// another name, targets that are links, links named like the program's own temporary
// files, sources with private or executable modes, and directories swapped for links
// after the scan. Each tree is made by the test in a temporary directory, with an
// "outside" directory beside the two roots that no operation may change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_operations.h"
#include "engine/filter.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

class QuietWindows : public FileOpWindows {
 public:
  std::string Report;
  bool RunSetup(FileOpSetup&) override { return true; }
  void ShowProgress(const std::string&, const std::string&, const std::string&) override {}
  void SetProgress(const std::string&, const std::string&) override {}
  void ShowReport(const std::string& status) override { Report = status; }
};

std::string Slurp(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t ModeOf(const fsys::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// <tmp>/new, <tmp>/old and <tmp>/outside, with the New side selected.
class LinkedTrees : public ::testing::Test {
 protected:
  LinkedTrees() {
    std::string pattern = (fsys::temp_directory_path() / "vantorel-links-XXXXXX").string();
    base = ::mkdtemp(pattern.data());
    fsys::create_directories(base / "new");
    fsys::create_directories(base / "old");
    fsys::create_directories(base / "outside");
    Put("outside/secret", "outside data");
    Fresh();
  }
  // A new program state with no rows, for the next case of a table.
  void Fresh() {
    envHolder = std::make_unique<test::TestEnv>();
    AppState& s = *env().State;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = (base / "new").string() + "/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = (base / "old").string() + "/";
  }
  test::TestEnv& env() { return *envHolder; }
  ~LinkedTrees() override {
    std::error_code ec;
    fsys::remove_all(base, ec);
  }
  void Put(const std::string& rel, const std::string& contents) {
    fsys::create_directories((base / rel).parent_path());
    std::ofstream(base / rel, std::ios::binary) << contents;
  }
  // Runs action on the New side rows names.
  void Run(FileAction action, const std::vector<std::string>& names, bool promptReplace = false) {
    for (const std::string& n : names) test::AddRow(*env().State, Side::New, n, 1);
    ApplyFilter(*env().State);
    setup.Action = action;
    setup.PromptReplace = promptReplace;
    RunFileOperations(*env().State, windows, setup, 1, 3, 1, static_cast<int32_t>(names.size()));
  }
  std::vector<std::string> Asks() const {
    std::vector<std::string> m;
    for (const RecordedAsk& a : envHolder->Ui.Asks) m.push_back(a.Message + a.File);
    return m;
  }
  // Every name in dir, hidden ones too.
  std::vector<std::string> Names(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fsys::directory_iterator(base / dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fsys::path base;
  std::unique_ptr<test::TestEnv> envHolder;
  QuietWindows windows;
  FileOpSetup setup;
};

TEST_F(LinkedTrees, MoveOntoALinkToTheSourceKeepsTheContents) {
  Put("new/a", "the only copy");
  fsys::create_symlink(base / "new" / "a", base / "old" / "a");
  Run(FileAction::Move, {"a"});
  // The link is replaced by the file itself; nothing was lost.
  EXPECT_EQ(Slurp(base / "old" / "a"), "the only copy");
  EXPECT_TRUE(S_ISREG(ModeOf(base / "old" / "a")));
  EXPECT_FALSE(fsys::exists(base / "new" / "a"));
  EXPECT_EQ(windows.Report, "1 files Moved.");
}

TEST_F(LinkedTrees, SameFileIsRefusedForEveryKindOfSecondName) {
  struct Case {
    const char* What;
    FileAction Action;
    bool HardLink;  // else the Old root is a link to the New root
  } cases[] = {
      {"move onto a hard link", FileAction::Move, true},
      {"copy onto a hard link", FileAction::Copy, true},
      {"move through a linked root", FileAction::Move, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fsys::remove_all(base / "new");
    fsys::remove_all(base / "old");
    Put("new/sub/a", "the only copy");
    if (c.HardLink) {
      fsys::create_directories(base / "old" / "sub");
      fsys::create_hard_link(base / "new" / "sub" / "a", base / "old" / "sub" / "a");
    } else {
      fsys::create_directory_symlink(base / "new", base / "old");
    }
    Fresh();
    env().Ui.AskAnswers = {FileErrorAnswer::Skip};
    Run(c.Action, {"sub/a"});
    EXPECT_EQ(Asks(), std::vector<std::string>{"Source and destination are the same file : " +
                                               (base / "old" / "sub" / "a").string()});
    EXPECT_EQ(Slurp(base / "new" / "sub" / "a"), "the only copy");
    EXPECT_EQ(Names("new/sub"), std::vector<std::string>{"a"});
    EXPECT_EQ(windows.Report, std::string("0 files ") + ReportWord(c.Action) + ".");
    fsys::remove_all(base / "old");  // the link itself, or the tree
  }
}

TEST_F(LinkedTrees, CopyReplacesATargetLinkAndNeverWritesThroughIt) {
  Put("new/a", "new contents");
  Put("new/.vantorel-probe-1", "x");
  fsys::create_symlink(base / "outside" / "secret", base / "old" / "a");
  // Links named like the temporary files of this and earlier versions.
  fsys::create_symlink(base / "outside" / "secret", base / "old" / ".vantorel-probe-1");
  fsys::create_symlink(base / "outside" / "secret", base / "old" / ".a.vtmp-0");
  Run(FileAction::Copy, {"a"});
  EXPECT_EQ(Slurp(base / "outside" / "secret"), "outside data");
  EXPECT_EQ(Slurp(base / "old" / "a"), "new contents");
  EXPECT_TRUE(S_ISREG(ModeOf(base / "old" / "a")));
  EXPECT_EQ(Names("old"), (std::vector<std::string>{".a.vtmp-0", ".vantorel-probe-1", "a"}));
  EXPECT_EQ(windows.Report, "1 files Copied.");
}

TEST_F(LinkedTrees, CopiesAndMovesKeepModeAndTime) {
  struct Case {
    const char* What;
    FileAction Action;
  } cases[] = {{"copy", FileAction::Copy}, {"move by rename", FileAction::Move}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fsys::remove_all(base / "old");
    fsys::create_directories(base / "old");
    Fresh();
    Put("new/secret", "private");
    Put("new/run.sh", "#!/bin/sh\n");
    Put("new/setuid", "x");
    ::chmod((base / "new" / "secret").c_str(), 0600);
    ::chmod((base / "new" / "run.sh").c_str(), 0755);
    ::chmod((base / "new" / "setuid").c_str(), 04755);
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
    ::utimensat(AT_FDCWD, (base / "new" / "run.sh").c_str(), times, 0);
    Run(c.Action, {"secret", "run.sh", "setuid"});
    EXPECT_EQ(ModeOf(base / "old" / "secret") & 07777, 0600u);
    EXPECT_EQ(ModeOf(base / "old" / "run.sh") & 07777, 0755u);
    // A copy drops setuid; a rename keeps the very file.
    EXPECT_EQ(ModeOf(base / "old" / "setuid") & 07777, c.Action == FileAction::Copy ? 0755u : 04755u);
    struct stat st;
    ASSERT_EQ(::stat((base / "old" / "run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(windows.Report, std::string("3 files ") + ReportWord(c.Action) + ".");
  }
}

TEST_F(LinkedTrees, ADirectorySwappedForALinkAfterTheScanIsNotFollowed) {
  struct Case {
    const char* What;
    FileAction Action;
    const char* Swapped;  // the directory replaced by a link to outside
    const char* Message;
  } cases[] = {
      {"delete", FileAction::DeletePermanently, "new/sub", "A directory on the path is a symbolic link : "},
      {"copy from", FileAction::Copy, "new/sub", "A directory on the path is a symbolic link : "},
      {"copy into", FileAction::Copy, "old/sub", "A directory on the path is a symbolic link : "},
      {"move into", FileAction::Move, "old/sub", "A directory on the path is a symbolic link : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fsys::remove_all(base / "new");
    fsys::remove_all(base / "old");
    fsys::remove_all(base / "outside");
    Put("new/sub/a", "new a");
    Put("new/b", "new b");
    Put("old/sub/a", "old a");
    Put("outside/a", "outside a");
    // The swap: what the scan saw as a directory is now a link out of the tree.
    fsys::remove_all(base / c.Swapped);
    fsys::create_directory_symlink(base / "outside", base / c.Swapped);
    Fresh();
    env().Ui.AskAnswers = {FileErrorAnswer::Skip};
    Run(c.Action, {"sub/a", "b"});
    ASSERT_EQ(env().Ui.Asks.size(), 1u);
    EXPECT_EQ(env().Ui.Asks[0].Message, c.Message);
    EXPECT_EQ(Slurp(base / "outside" / "a"), "outside a");
    EXPECT_EQ(Names("outside"), std::vector<std::string>{"a"});
    // The other file was still done.
    EXPECT_EQ(windows.Report, std::string("1 files ") + ReportWord(c.Action) + ".");
  }
}

// A move to another file system cannot be a rename: it copies with the mode and time and
// then deletes the source. Needs a second file system (/dev/shm, usually tmpfs).
TEST_F(LinkedTrees, MoveToAnotherFileSystemCopiesThenDeletes) {
  struct stat shm, here;
  if (::stat("/dev/shm", &shm) != 0 || ::stat(base.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system at /dev/shm";
  std::string pattern = "/dev/shm/vantorel-links-XXXXXX";
  const fsys::path other = ::mkdtemp(pattern.data());
  Put("new/sub/secret", "private");
  ::chmod((base / "new" / "sub" / "secret").c_str(), 0600);
  struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 42}};
  ::utimensat(AT_FDCWD, (base / "new" / "sub" / "secret").c_str(), times, 0);
  env().State->OldSet.Source = other.string() + "/";
  Run(FileAction::Move, {"sub/secret"});
  EXPECT_EQ(Slurp(other / "sub" / "secret"), "private");
  EXPECT_EQ(ModeOf(other / "sub" / "secret") & 07777, 0600u);
  struct stat st;
  ASSERT_EQ(::stat((other / "sub" / "secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 42);
  EXPECT_FALSE(fsys::exists(base / "new" / "sub" / "secret"));
  EXPECT_EQ(windows.Report, "1 files Moved.");
  fsys::remove_all(other);
}

}  // namespace
}  // namespace vantorel

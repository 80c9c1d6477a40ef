// Random trees, random selections and random Copy / Move / Delete runs on the host file
// system. The trees hold files, directories, links to files and directories (inside the
// trees and out of them) and hard links; between the "scan" and the run, directories may
// be swapped for links. After every run:
//   - every file content that existed is still in one of the two trees, unless the run
//     deleted that file or replaced it as a target that was not the source itself;
//   - nothing outside the two roots changed (a sentinel tree beside them, hashed).
// Each case is one seed, printed on failure; the whole test takes well under a second.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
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
  FileAction Action = FileAction::Copy;
  std::string To;  // empty: the default target
  bool PromptReplace = false;
  bool RunSetup(FileOpSetup& setup) override {
    setup.Action = Action;
    setup.PromptReplace = PromptReplace;
    if (!To.empty()) setup.To = To;
    return true;
  }
  void ShowProgress(const std::string&, const std::string&, const std::string&) override {}
  void SetProgress(const std::string&, const std::string&) override {}
  void ShowReport(const std::string&) override {}
};

std::string Slurp(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything below dir, links not followed: one line per entry with its kind, mode,
// link target or contents.
std::string Fingerprint(const fsys::path& dir) {
  std::vector<std::string> lines;
  for (auto it = fsys::recursive_directory_iterator(dir); it != fsys::recursive_directory_iterator(); ++it) {
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string line = fsys::relative(it->path(), dir).string() + " " + std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
      line += "-> " + fsys::read_symlink(it->path()).string();
    } else if (S_ISREG(st.st_mode)) {
      line += std::to_string(std::hash<std::string>()(Slurp(it->path())));
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The contents of the regular files of a tree (links not followed), by inode.
std::map<ino_t, std::string> ContentsOf(const fsys::path& dir) {
  std::map<ino_t, std::string> contents;
  for (auto it = fsys::recursive_directory_iterator(dir); it != fsys::recursive_directory_iterator(); ++it) {
    struct stat st;
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) contents[st.st_ino] = Slurp(it->path());
  }
  return contents;
}

// What a scan lists on one side: regular files and links that are not to directories.
std::vector<std::string> ListedNames(const fsys::path& root) {
  std::vector<std::string> names;
  for (auto it = fsys::recursive_directory_iterator(root); it != fsys::recursive_directory_iterator(); ++it) {
    struct stat st, followed;
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    const bool dirLink =
        S_ISLNK(st.st_mode) && ::stat(it->path().c_str(), &followed) == 0 && S_ISDIR(followed.st_mode);
    if (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && !dirLink))
      names.push_back(fsys::relative(it->path(), root).string());
  }
  return names;
}

class RandomTrees {
 public:
  RandomTrees(const fsys::path& base, unsigned seed) : base_(base), rng_(seed) {}

  // Names come from small pools, so that the trees share many of them (targets that
  // exist, directories to swap).
  void Build() {
    for (const char* top : {"new", "old", "outside"}) {
      fsys::create_directories(base_ / top);
      dirs_[top] = {""};
      for (int i = Pick(1, 4); i > 0; --i) {
        const std::string parent = Any(dirs_[top]);
        if (std::count(parent.begin(), parent.end(), '/') >= 1) continue;
        const std::string d = (parent.empty() ? "" : parent + "/") + "d" + std::to_string(Pick(0, 2));
        if (fsys::exists(base_ / top / d)) continue;
        fsys::create_directories(base_ / top / d);
        dirs_[top].push_back(d);
      }
      for (int i = Pick(3, 8); i > 0; --i) AddFile(top);
    }
    for (const char* top : {"new", "old"}) {
      for (int i = Pick(0, 4); i > 0; --i) AddLink(top);
      for (int i = Pick(0, 2); i > 0; --i) AddHardLink(top);
      for (int i = Pick(0, 3); i > 0; --i) AddMirror(top);
    }
  }

  // Replaces some directories of the two trees by links (to outside or across).
  void SwapDirectories() {
    for (const char* top : {"new", "old"}) {
      if (Pick(0, 3) != 0 || dirs_[top].size() < 2) continue;
      const std::string d = dirs_[top][static_cast<size_t>(Pick(1, static_cast<int>(dirs_[top].size()) - 1))];
      if (!fsys::is_directory(fsys::symlink_status(base_ / top / d))) continue;
      fsys::remove_all(base_ / top / d);
      const char* to = Pick(0, 1) ? "outside" : (std::string(top) == "new" ? "old" : "new");
      fsys::create_directory_symlink(base_ / to / Any(dirs_[to]), base_ / top / d);
    }
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::mt19937& Rng() { return rng_; }

 private:
  const std::string& Any(const std::vector<std::string>& v) {
    return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))];
  }
  std::string NewName(const std::string& top) {
    const std::string dir = Any(dirs_[top]);
    return (dir.empty() ? "" : dir + "/") + "f" + std::to_string(Pick(0, 4));
  }
  void AddFile(const std::string& top) {
    const fsys::path p = base_ / top / NewName(top);
    if (fsys::exists(fsys::symlink_status(p))) return;
    std::ofstream(p, std::ios::binary) << "content " << counter_++ << " of " << top;
    const fsys::perms modes[] = {fsys::perms(0644), fsys::perms(0600), fsys::perms(0755), fsys::perms(0444)};
    fsys::permissions(p, modes[Pick(0, 3)]);
    files_[top].push_back(fsys::relative(p, base_ / top).string());
  }
  void AddLink(const std::string& top) {
    const fsys::path p = base_ / top / NewName(top);
    if (fsys::exists(fsys::symlink_status(p))) return;
    const char* tops[] = {"new", "old", "outside"};
    const std::string to = tops[Pick(0, 2)];
    if (Pick(0, 3) == 0) {
      fsys::create_directory_symlink(base_ / to / Any(dirs_[to]), p);
    } else if (!files_[to].empty()) {
      fsys::create_symlink(base_ / to / Any(files_[to]), p);
    }
  }
  // A second name of a file of the other tree at the same place in this one: a link or
  // a hard link, the target of a copy or move that is the source itself.
  void AddMirror(const std::string& top) {
    const std::string other = top == "new" ? "old" : "new";
    if (files_[other].empty()) return;
    const std::string name = Any(files_[other]);
    const fsys::path p = base_ / top / name;
    if (fsys::exists(fsys::symlink_status(p)) || !fsys::is_directory(fsys::symlink_status(p.parent_path())))
      return;
    if (Pick(0, 1)) {
      fsys::create_symlink(base_ / other / name, p);
    } else {
      fsys::create_hard_link(base_ / other / name, p);
    }
  }
  void AddHardLink(const std::string& top) {
    const std::string other = Pick(0, 1) ? "new" : "old";
    if (files_[other].empty()) return;
    const fsys::path p = base_ / top / NewName(top);
    if (fsys::exists(fsys::symlink_status(p))) return;
    fsys::create_hard_link(base_ / other / Any(files_[other]), p);
  }

  fsys::path base_;
  std::mt19937 rng_;
  int counter_ = 0;
  std::map<std::string, std::vector<std::string>> dirs_;
  std::map<std::string, std::vector<std::string>> files_;
};

// The contents a run may remove: those of the files it was asked to delete, and those of
// targets it was asked to replace (unless the target is the source itself).
std::set<std::string> MayVanish(const fsys::path& from, const fsys::path& to,
                                const std::vector<std::string>& names, FileAction action) {
  std::set<std::string> vanish;
  for (const std::string& n : names) {
    struct stat entry, source;
    if (action == FileAction::DeletePermanently) {
      if (::lstat((from / n).c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) vanish.insert(Slurp(from / n));
      continue;
    }
    const bool haveSource = ::stat((from / n).c_str(), &source) == 0;
    if (::lstat((to / n).c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        !(haveSource && source.st_ino == entry.st_ino))
      vanish.insert(Slurp(to / n));
  }
  return vanish;
}

TEST(FileOperationsProperty, NoContentIsLostAndNothingOutsideTheRootsChanges) {
  constexpr unsigned kSeeds = 300;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string pattern = (fsys::temp_directory_path() / "vantorel-prop-XXXXXX").string();
    const fsys::path base = ::mkdtemp(pattern.data());
    RandomTrees trees(base, seed);
    trees.Build();

    // The scan: rows of both sides, sorted by the comparison.
    test::TestEnv env;
    AppState& state = *env.State;
    state.NewSet.Kind = KindDirectory;
    state.NewSet.Source = (base / "new").string() + "/";
    state.OldSet.Kind = KindDirectory;
    state.OldSet.Source = (base / "old").string() + "/";
    for (const std::string& n : ListedNames(base / "new")) test::AddRow(state, Side::New, n, 1);
    for (const std::string& n : ListedNames(base / "old")) test::AddRow(state, Side::Old, n, 2);
    ApplyFilter(state);
    const int32_t rows = state.DisplayIndex->Count();
    if (rows == 0) {
      fsys::remove_all(base);
      continue;
    }

    // A random selection and action.
    const bool newSide = trees.Pick(0, 1) == 1;
    const Side side = newSide ? Side::New : Side::Old;
    const int32_t top = trees.Pick(1, rows);
    const int32_t bottom = trees.Pick(top, rows);
    QuietWindows windows;
    const int pick = trees.Pick(0, 2);
    windows.Action = pick == 2 ? FileAction::DeletePermanently : static_cast<FileAction>(pick);
    windows.PromptReplace = trees.Pick(0, 1) == 1;
    const fsys::path from = base / (newSide ? "new" : "old");
    fsys::path to = base / (newSide ? "old" : "new");
    if (trees.Pick(0, 4) == 0) {  // onto itself
      to = from;
      windows.To = from.string() + "/";
    }
    const FileErrorAnswer answers[] = {
        FileErrorAnswer::Skip,    FileErrorAnswer::Skip,       FileErrorAnswer::Retry, FileErrorAnswer::Retry,
        FileErrorAnswer::SkipAll, FileErrorAnswer::ReplaceAll, FileErrorAnswer::Abort};
    for (int i = 0; i < 400; ++i) env.Ui.AskAnswers.push_back(answers[trees.Pick(0, 6)]);

    std::vector<std::string> names;
    for (int32_t r = top; r <= bottom; ++r) {
      const FileEntry* row = state.DisplayIndex->ItemAt(r - 1);
      if (!(row->Status & (side == Side::New ? Deleted : Inserted))) names.push_back(std::string(row->Name));
    }

    trees.SwapDirectories();
    const std::string outsideBefore = Fingerprint(base / "outside");
    std::set<std::string> before;
    for (const char* t : {"new", "old"})
      for (const auto& [inode, text] : ContentsOf(base / t)) before.insert(text);
    const std::set<std::string> vanish = MayVanish(from, to, names, windows.Action);

    FileOpSetup setup;
    RunFileOperations(state, windows, setup, newSide ? 1 : 5, newSide ? 3 : 7, top, bottom);

    EXPECT_EQ(Fingerprint(base / "outside"), outsideBefore);
    std::set<std::string> after;
    for (const char* t : {"new", "old"})
      for (const auto& [inode, text] : ContentsOf(base / t)) after.insert(text);
    for (const std::string& text : before) {
      if (vanish.count(text) == 0) {
        EXPECT_TRUE(after.count(text)) << "lost: " << text;
      }
    }
    std::vector<std::string> atBase;
    for (const auto& e : fsys::directory_iterator(base)) atBase.push_back(e.path().filename().string());
    std::sort(atBase.begin(), atBase.end());
    EXPECT_EQ(atBase, (std::vector<std::string>{"new", "old", "outside"}));
    fsys::remove_all(base);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace vantorel

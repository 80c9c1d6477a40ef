// Names matched regardless of letter case: every file of either side is a row whatever
// order the files come in, a spelling alike pairs first, and file operations reach each
// side's file by its own spelling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/file_operations.h"
#include "engine/filter.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::AddRow;

// The rows as "status name [old spelling]", status I, D, S (same) or C (CRC differs).
std::vector<std::string> RowTexts(const ComparisonList& list) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const FileEntry& row = *list.ItemAt(i);
    std::string text = row.Status == Inserted     ? "I "
                       : row.Status == Deleted    ? "D "
                       : row.Status == Identical  ? "S "
                       : row.Status == CrcDiffers ? "C "
                                                  : "? ";
    text += row.Name;
    if (list.OldNameOf(row) != row.Name) text += " [" + std::string(list.OldNameOf(row)) + "]";
    rows.push_back(text);
  }
  return rows;
}

// Every file's CRC is the folded name's number, so paired files compare the same.
uint32_t CrcOf(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return static_cast<uint32_t>(std::hash<std::string>{}(lower));
}

std::vector<std::string> Compare(const std::vector<std::string>& newNames,
                                 const std::vector<std::string>& oldNames) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.Comparison->SetFoldNames(true);
  for (const std::string& n : newNames) AddRow(s, Side::New, n, CrcOf(n));
  SettleComparison(s);
  for (const std::string& n : oldNames) AddRow(s, Side::Old, n, CrcOf(n));
  SettleComparison(s);
  for (int32_t i = 0; i < s.Comparison->Count(); ++i)
    EXPECT_EQ(s.Comparison->IndexOf(s.Comparison->ItemAt(i)), i) << s.Comparison->ItemAt(i)->Name;
  return RowTexts(*s.Comparison);
}

TEST(IgnoreCaseRows, EveryFileIsARowWhateverTheReadingOrder) {
  const struct {
    const char* What;
    std::vector<std::string> New, Old;
    std::vector<std::string> Rows;
  } cases[] = {
      {"two Old, New spelt like one", {"X"}, {"X", "x"}, {"S X", "D x"}},
      {"two Old, New spelt like the other", {"x"}, {"X", "x"}, {"D X", "S x"}},
      {"two Old, New spelt like neither", {"Ab"}, {"AB", "ab"}, {"S Ab [AB]", "D ab"}},
      {"two New, one Old spelt like one", {"X", "x"}, {"x"}, {"I X", "S x"}},
      {"two New, one Old spelt like neither", {"AB", "ab"}, {"Ab"}, {"S AB [Ab]", "I ab"}},
      {"two on each side spelt alike", {"X", "x"}, {"X", "x"}, {"S X", "S x"}},
      {"two on each side spelt otherwise", {"AB", "Ab"}, {"aB", "ab"}, {"S AB [aB]", "S Ab [ab]"}},
      {"one each, spelt otherwise", {"Sub/ReadMe"}, {"sub/README"}, {"S Sub/ReadMe [sub/README]"}},
      {"three Old in a subdirectory", {"d/N"}, {"d/n", "D/N", "d/N"}, {"D D/N", "S d/N", "D d/n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(c.New, c.Old), c.Rows) << c.What;
    std::vector<std::string> reversed(c.Old.rbegin(), c.Old.rend());
    EXPECT_EQ(Compare(c.New, reversed), c.Rows) << c.What << " (Old files in reverse)";
  }
}

TEST(IgnoreCaseRows, CountsHoldEveryFile) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.Comparison->SetFoldNames(true);
  AddRow(s, Side::New, "X", 1);
  SettleComparison(s);
  AddRow(s, Side::Old, "x", 1);  // the one spelt otherwise comes first
  AddRow(s, Side::Old, "X", 1);
  ApplyFilter(s);
  EXPECT_EQ(s.Comparison->Count(), 2);
  EXPECT_EQ(s.DisplayIndex->Count(), 2);
  EXPECT_EQ(s.TotalCounts[0], 1);  // Identical
  EXPECT_EQ(s.TotalCounts[3], 1);  // Deleted
}

TEST(IgnoreCaseRows, InsertSortedKeepsNamesThatFoldAlike) {
  test::TestEnv env;
  ComparisonList& list = *env.State->Comparison;
  list.SetFoldNames(true);
  for (const char* name : {"y", "x", "X", "b/Q", "Y", "B/q"})
    EXPECT_TRUE(list.InsertSorted(list.NewEntry(name)));
  EXPECT_FALSE(list.InsertSorted(list.NewEntry("x")));
  EXPECT_FALSE(list.InsertSorted(list.NewEntry("B/q")));
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.emplace_back(list.ItemAt(i)->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"X", "x", "Y", "y", "B/q", "b/Q"}));
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOf(list.ItemAt(i)), i);
}

// Scripted dialogs: OK, replacing without a prompt; what the progress shows is ignored.
class QuietWindows : public FileOpWindows {
 public:
  FileAction Action = FileAction::Copy;
  std::string Report;
  bool RunSetup(FileOpSetup& setup) override {
    setup.Action = Action;
    setup.PromptReplace = false;
    return true;
  }
  void ShowProgress(const std::string&, const std::string&, const std::string&) override {}
  void SetProgress(const std::string&, const std::string&) override {}
  void ShowReport(const std::string& status) override { Report = status; }
};

// New: Docs/ReadMe.txt (Old: docs/README.TXT) and Only.txt; Old: gone.TXT, kept by itself.
void AddCaseRows(AppState& s) {
  s.Comparison->SetFoldNames(true);
  s.NewSet.Kind = KindDirectory;
  s.OldSet.Kind = KindDirectory;
  AddRow(s, Side::New, "Docs/ReadMe.txt", 1);
  AddRow(s, Side::New, "Only.txt", 3);
  SettleComparison(s);
  AddRow(s, Side::Old, "gone.TXT", 4);
  AddRow(s, Side::Old, "docs/README.TXT", 2);
  ApplyFilter(s);
}

// Where each file is after an operation on every row of one side.
struct FileOpCase {
  const char* What;
  FileAction Action;
  Side From;
  std::vector<std::string> Files;  // every file under the two roots, "new/..." and "old/..."
};

const FileOpCase kFileOpCases[] = {
    {"copy New to Old replaces the Old spelling",
     FileAction::Copy,
     Side::New,
     {"new/Docs/ReadMe.txt=N1", "new/Only.txt=N2", "old/Only.txt=N2", "old/docs/README.TXT=N1",
      "old/gone.TXT=O2"}},
    {"move New to Old replaces the Old spelling",
     FileAction::Move,
     Side::New,
     {"old/Only.txt=N2", "old/docs/README.TXT=N1", "old/gone.TXT=O2"}},
    {"copy Old to New replaces the New spelling",
     FileAction::Copy,
     Side::Old,
     {"new/Docs/ReadMe.txt=O1", "new/Only.txt=N2", "new/gone.TXT=O2", "old/docs/README.TXT=O1",
      "old/gone.TXT=O2"}},
    {"delete on the Old side deletes its own spellings",
     FileAction::DeletePermanently,
     Side::Old,
     {"new/Docs/ReadMe.txt=N1", "new/Only.txt=N2"}},
    {"delete on the New side deletes its own spellings",
     FileAction::DeletePermanently,
     Side::New,
     {"old/docs/README.TXT=O1", "old/gone.TXT=O2"}},
};

int32_t RunOnSide(AppState& s, FileAction action, Side from) {
  QuietWindows windows;
  windows.Action = action;
  FileOpSetup setup;
  const int32_t column = from == Side::New ? 1 : 5;
  return RunFileOperations(s, windows, setup, column, column + 2, 1, s.DisplayIndex->Count());
}

TEST(IgnoreCaseFileOps, EachSidesSpellingInMemory) {
  for (const FileOpCase& c : kFileOpCases) {
    auto memory = std::make_unique<MemoryFileSystem>();
    MemoryFileSystem& mfs = *memory;
    mfs.AddFile("/new/Docs/ReadMe.txt", "N1", 1700000000);
    mfs.AddFile("/new/Only.txt", "N2", 1700000000);
    mfs.AddFile("/old/docs/README.TXT", "O1", 1600000000);
    mfs.AddFile("/old/gone.TXT", "O2", 1600000000);
    test::TestEnv env(std::move(memory));
    AppState& s = *env.State;
    AddCaseRows(s);
    s.NewSet.Source = "/new/";
    s.OldSet.Source = "/old/";
    EXPECT_EQ(RunOnSide(s, c.Action, c.From), 2) << c.What;
    std::vector<std::string> files;
    for (const std::string& p : mfs.AllPaths())
      if (!mfs.Contents(p).empty()) files.push_back(p.substr(1) + "=" + mfs.Contents(p));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.Files) << c.What;
  }
}

TEST(IgnoreCaseFileOps, EachSidesSpellingOnDisk) {
  for (const FileOpCase& c : kFileOpCases) {
    const fs::path root = fs::temp_directory_path() / ("vantorel_case_ops_" + std::to_string(getpid()));
    fs::remove_all(root);
    auto write = [&root](const std::string& name, const std::string& text) {
      fs::create_directories((root / name).parent_path());
      std::ofstream(root / name, std::ios::binary) << text;
    };
    write("new/Docs/ReadMe.txt", "N1");
    write("new/Only.txt", "N2");
    write("old/docs/README.TXT", "O1");
    write("old/gone.TXT", "O2");
    test::TestEnv env;
    AppState& s = *env.State;
    AddCaseRows(s);
    s.NewSet.Source = (root / "new").string() + "/";
    s.OldSet.Source = (root / "old").string() + "/";
    EXPECT_EQ(RunOnSide(s, c.Action, c.From), 2) << c.What;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_regular_file()) continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      files.push_back(fs::relative(it->path(), root).string() + "=" + text.str());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.Files) << c.What;
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace vantorel

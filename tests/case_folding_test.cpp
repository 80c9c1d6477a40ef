// Simple case folding of names, and the comparison that matches names by it: rows in the
// folded order, each side's spelling kept, names of one side that fold alike kept apart
// and reported.
#include "model/case_folding.h"

#include <gtest/gtest.h>

#include "engine/comparison_engine.h"
#include "engine/comparison_run.h"
#include "engine/set_selection.h"
#include "reports/grid_cells.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

TEST(CaseFolding, CodePoints) {
  const struct {
    const char* What;
    char32_t From, To;
  } cases[] = {
      {"ASCII capital", U'Q', U'q'},
      {"ASCII small stays", U'q', U'q'},
      {"digit stays", U'7', U'7'},
      {"Latin-1 capital", U'\u00C9', U'\u00E9'},            // É
      {"multiplication sign stays", U'\u00D7', U'\u00D7'},  // ×, amid the Latin-1 capitals
      {"Latin Extended-A pair", U'\u0100', U'\u0101'},      // Ā
      {"micro sign", U'\u00B5', U'\u03BC'},
      {"German sharp s stays", U'\u00DF', U'\u00DF'},  // ß (full folding would give ss)
      {"capital sharp s", U'\u1E9E', U'\u00DF'},
      {"Greek capital sigma", U'\u03A3', U'\u03C3'},
      {"Greek final sigma", U'\u03C2', U'\u03C3'},
      {"Turkish dotless i stays", U'\u0131', U'\u0131'},
      {"Turkish dotted capital I stays", U'\u0130', U'\u0130'},  // only full or Turkic folding maps it
      {"Kelvin sign", U'\u212A', U'k'},
      {"Cyrillic capital", U'\u0416', U'\u0436'},  // Ж
      {"Cyrillic Io", U'\u0401', U'\u0451'},       // Ё
      {"Armenian", U'\u0531', U'\u0561'},
      {"Cherokee small folds to capital", U'\uAB70', U'\u13A0'},
      {"Deseret (beyond the BMP)", U'\U00010400', U'\U00010428'},
      {"Adlam", U'\U0001E900', U'\U0001E922'},
      {"last plane stays", U'\U0010FFFF', U'\U0010FFFF'},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCodePoint(c.From), c.To) << c.What;
}

TEST(CaseFolding, Texts) {
  EXPECT_EQ(FoldCase("Sub/ReadMe.TXT"), "sub/readme.txt");
  EXPECT_EQ(FoldCase("\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"),
            "\u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C3");  // ΟΔΥΣΣΕΥΣ
  EXPECT_EQ(FoldCase("STRASSE"), "strasse");
  EXPECT_EQ(FoldCase("Stra\u00DFe"), "stra\u00DFe");
  EXPECT_EQ(FoldCase("\U00010400x"), "\U00010428x");
  // Bytes that are not UTF-8 (a name from an old archive) are kept as they are.
  EXPECT_EQ(FoldCase("A\xC3(B\xFF\xE2\x82"), "a\xC3(b\xFF\xE2\x82");
  EXPECT_EQ(FoldCase("\xED\xA0\x80Q"), "\xED\xA0\x80q");  // an encoded surrogate
  EXPECT_EQ(FoldCase(""), "");
}

TEST(CaseFolding, TableRunsAreSortedAndApart) {
  for (size_t i = 0; i < case_folding::kFoldRunCount; ++i) {
    const auto& run = case_folding::kFoldRuns[i];
    EXPECT_LE(run.First, run.Last);
    EXPECT_TRUE(run.Stride == 1 || run.Stride == 2);
    if (i > 0) {
      EXPECT_LT(case_folding::kFoldRuns[i - 1].Last, run.First) << i;
    }
  }
}

std::vector<std::string> Names(const AppState& s) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < s.Comparison->Count(); ++i) names.emplace_back(s.Comparison->ItemAt(i)->Name);
  return names;
}

TEST(IgnoreCaseComparison, RowsMatchByFoldedNamesAndKeepEachSpelling) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.Comparison->SetFoldNames(true);
  using test::AddRow;
  AddRow(s, Side::New, "b/Z.txt", 1);
  AddRow(s, Side::New, "X", 2);
  AddRow(s, Side::New, "x", 3);
  AddRow(s, Side::New, "Sub/A", 4);
  AddRow(s, Side::New, "x", 5);  // the same name twice: one row, as without the option
  SettleComparison(s);
  AddRow(s, Side::Old, "x", 3);
  AddRow(s, Side::Old, "SUB/a", 4);
  AddRow(s, Side::Old, "b/z.TXT", 9);
  AddRow(s, Side::Old, "y", 6);
  AddRow(s, Side::Old, "Y", 7);
  SettleComparison(s);

  // In folded order ("x" before "y", directory "b/" before "sub/"), names that fold alike
  // by their own bytes.
  EXPECT_EQ(Names(s), (std::vector<std::string>{"X", "x", "Y", "y", "b/Z.txt", "Sub/A"}));
  const ComparisonList& list = *s.Comparison;
  auto row = [&](int32_t i) { return list.ItemAt(i); };
  EXPECT_EQ(row(0)->Status, Inserted);  // "x" went to the row spelt alike
  EXPECT_EQ(row(1)->Status, Identical);
  EXPECT_EQ(row(2)->Status, Deleted);
  EXPECT_EQ(row(3)->Status, Deleted);
  EXPECT_EQ(row(4)->Status, CrcDiffers);
  EXPECT_EQ(list.OldNameOf(*row(4)), "b/z.TXT");
  EXPECT_EQ(list.OldNameOf(*row(5)), "SUB/a");
  EXPECT_EQ(list.OldNameOf(*row(1)), "x");
  // Finding a row by name follows the same order.
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOf(row(i)), i);

  EXPECT_EQ(CaseCollisionsNote(s), "Names differing only in letter case : X, x; Y, y");
}

TEST(IgnoreCaseComparison, GridShowsEachSidesSpelling) {
  FileEntry row;
  row.Name = "Docs/ReadMe.TXT";
  row.Status = Identical;
  const auto cell = [&row](int column, std::string_view oldName) {
    return GridCellContent(row, column, false, false, DateOrder::USA, oldName).Text;
  };
  EXPECT_EQ(cell(1, "docs/README.txt"), "ReadMe.TXT");
  EXPECT_EQ(cell(5, "docs/README.txt"), "README.txt");
  EXPECT_EQ(cell(8, "docs/README.txt"), "Docs");
  EXPECT_EQ(cell(5, ""), "ReadMe.TXT");
}

// A run in the window reports the names that fold alike in a warning box once the rows
// are there; a run without them shows none.
TEST(IgnoreCaseComparison, RunWarnsOfNamesOfOneSideThatFoldAlike) {
  for (const bool collide : {true, false}) {
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->AddFile("/new/a/Notes.txt", "one", 1700000000);
    if (collide) fs->AddFile("/new/a/notes.txt", "two", 1700000000);
    fs->AddFile("/old/A/NOTES.TXT", "one", 1700000000);
    test::TestEnv env(std::move(fs));
    AppState& s = *env.State;
    s.Options.Recurse = true;
    s.Options.IgnoreCase = true;
    s.Options.CloseProgressDlg = true;
    ChooseDirectory(s, "/new", Side::New);
    ChooseDirectory(s, "/old", Side::Old);
    RunComparison(s);
    std::vector<std::string> warnings;
    for (const RecordedBox& box : env.Ui.Boxes)
      if (box.Type == BoxType::Warning) warnings.push_back(box.Text);
    if (collide) {
      EXPECT_EQ(warnings,
                (std::vector<std::string>{"Names differing only in letter case : a/Notes.txt, a/notes.txt"}));
      EXPECT_EQ(Names(s), (std::vector<std::string>{"a/Notes.txt", "a/notes.txt"}));
    } else {
      EXPECT_TRUE(warnings.empty());
      EXPECT_EQ(Names(s), (std::vector<std::string>{"a/Notes.txt"}));
      EXPECT_EQ(s.Comparison->ItemAt(0)->Status, Identical);
    }
  }
}

TEST(IgnoreCaseComparison, WithoutTheOptionCaseMatters) {
  test::TestEnv env;
  AppState& s = *env.State;
  test::AddRow(s, Side::New, "ReadMe", 1);
  SettleComparison(s);
  test::AddRow(s, Side::Old, "README", 1);
  SettleComparison(s);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"README", "ReadMe"}));
  EXPECT_EQ(CaseCollisionsNote(s), "");
}

}  // namespace
}  // namespace vantorel

// What the result grid's cells show and how wide its columns are, without a window: the
// file name and directory of a row, the cells of each kind of row in compare and list
// mode, and the layout the display font's metrics give.
#include "reports/grid_cells.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(GridCells, FileNamesLineUpWithAFixedPitchFont) {
  struct Case {
    const char* Name;
    bool Fixed;
    const char* Shown;
  };
  const Case cases[] = {
      {"ab.txt", true, "      ab.txt"},
      {"abcdef", true, "  abcdef"},
      {"abcdefgh.c", true, "abcdefgh.c"},
      {"dir/x.y/readme", true, "  readme"},
      {"a.b.c", true, "     a.b.c"},
      {"averylongbasename.txt", true, "averylongbasename.txt"},
      {"ab.txt", false, "ab.txt"},
      {"dir/sub/ab.txt", false, "ab.txt"},
      {"\xC3\xA9t\xC3\xA9.txt", true, "     \xC3\xA9t\xC3\xA9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(GridFileName(c.Name, c.Fixed), c.Shown) << c.Name;
  EXPECT_EQ(GridDirectory("plain.txt"), "");
  EXPECT_EQ(GridDirectory("a/b/c.txt"), "a/b");
}

// The cells of the three kinds of compare-mode row: a missing half is blank, column 4 is
// the separator, the directory is shown whichever halves the row has.
TEST(GridCells, CompareModeCellsByKindOfRow) {
  FileEntry row;
  row.Name = "nb/newer.txt";
  row.NewSize = 900;
  row.OldSize = 800;
  struct Case {
    uint16_t Status;
    int Column;
    CellKind Kind;
    const char* Text;
    bool Right;
  };
  const Case cases[] = {
      {Newer | Bigger, 1, CellKind::Text, "newer.txt", false},
      {Newer | Bigger, 2, CellKind::Text, "900", true},
      {Newer | Bigger, 4, CellKind::Separator, "", false},
      {Newer | Bigger, 5, CellKind::Text, "newer.txt", false},
      {Newer | Bigger, 6, CellKind::Text, "800", true},
      {Newer | Bigger, 8, CellKind::Text, "nb", false},
      {Inserted, 1, CellKind::Text, "newer.txt", false},
      {Inserted, 5, CellKind::Blank, "", false},
      {Inserted, 6, CellKind::Blank, "", false},
      {Inserted, 7, CellKind::Blank, "", false},
      {Inserted, 8, CellKind::Text, "nb", false},
      {Deleted, 1, CellKind::Blank, "", false},
      {Deleted, 2, CellKind::Blank, "", false},
      {Deleted, 3, CellKind::Blank, "", false},
      {Deleted, 4, CellKind::Separator, "", false},
      {Deleted, 6, CellKind::Text, "800", true},
  };
  for (const Case& c : cases) {
    row.Status = c.Status;
    const CellContent cell = GridCellContent(row, c.Column, false, false, DateOrder::USA);
    EXPECT_EQ(cell.Kind, c.Kind) << c.Status << " column " << c.Column;
    EXPECT_EQ(cell.Text, c.Text) << c.Status << " column " << c.Column;
    EXPECT_EQ(cell.RightAligned, c.Right) << c.Status << " column " << c.Column;
  }
}

// A half whose contents could not be read says so in its size cell; the other cells are
// as for any row, and a half the row does not have stays blank.
TEST(GridCells, SizeCellOfAnUnreadableHalf) {
  FileEntry row;
  row.Name = "dir/locked.txt";
  row.NewSize = 10;
  row.OldSize = 12;
  row.Status = Smaller;
  const auto cell = [&row](int column) { return GridCellContent(row, column, false, false, DateOrder::USA); };
  row.NewFlags = Unreadable;
  EXPECT_EQ(cell(2).Text, "Unreadable");
  EXPECT_TRUE(cell(2).RightAligned);
  EXPECT_EQ(cell(6).Text, "12");
  EXPECT_EQ(cell(1).Text, "locked.txt");
  row.NewFlags = 0;
  row.OldFlags = Unreadable;
  EXPECT_EQ(cell(2).Text, "10");
  EXPECT_EQ(cell(6).Text, "Unreadable");
  EXPECT_TRUE(cell(6).RightAligned);
  row.Status = Inserted;
  EXPECT_EQ(cell(6).Kind, CellKind::Blank);
  row.NewFlags = Unreadable;
  row.Status = Deleted;
  EXPECT_EQ(cell(2).Kind, CellKind::Blank);
}

// List mode shows the New set with the row's CRC-16 (its status word) and CRC-32; columns 4
// and 7 draw nothing, and nothing is blanked.
TEST(GridCells, ListModeCells) {
  FileEntry row;
  row.Name = "dir/list.txt";
  row.NewSize = 12;
  row.NewCrc = 0xCBF43926;
  row.Status = 0xBB3D;
  const auto cell = [&row](int column) { return GridCellContent(row, column, true, true, DateOrder::USA); };
  EXPECT_EQ(cell(1).Text, "    list.txt");
  EXPECT_EQ(cell(2).Text, "12");
  EXPECT_TRUE(cell(2).RightAligned);
  EXPECT_EQ(cell(5).Text, "BB3D");
  EXPECT_EQ(cell(6).Text, "CBF43926");
  EXPECT_EQ(cell(8).Text, "dir");
  EXPECT_EQ(cell(4).Kind, CellKind::Nothing);
  EXPECT_EQ(cell(7).Kind, CellKind::Nothing);
  row.Status = Deleted;  // a list-mode row is never blanked, whatever its status word
  EXPECT_EQ(cell(1).Kind, CellKind::Text);
}

TEST(GridLayout, WidthsAndCaptions) {
  const GridFontMetrics m{6, 5, 13, false};
  const auto captions = InitialColumnCaptions();
  GridLayout g = ComputeGridLayout(m, 5, false, 0, captions);
  EXPECT_EQ(g.Widths[0], 6 + 4);
  EXPECT_EQ(g.Widths[1], 13 * 6);
  EXPECT_EQ(g.Widths[2], 11 * 5);
  EXPECT_EQ(g.Widths[3], 14 * 5);
  EXPECT_EQ(g.Widths[4], 1);
  EXPECT_EQ(g.Widths[5], g.Widths[1]);
  EXPECT_EQ(g.Widths[6], g.Widths[2]);
  EXPECT_EQ(g.Widths[7], g.Widths[3]);
  EXPECT_EQ(g.Widths[8], 160 * 6);
  EXPECT_EQ(g.Captions[5], "Old file");
  EXPECT_EQ(g.Captions[6], "Size");
  EXPECT_EQ(g.Captions[7], "DateTime");
  EXPECT_EQ(ComputeGridLayout(m, 12000, false, 0, captions).Widths[0], 5 * 6 + 4);
  EXPECT_EQ(ComputeGridLayout({6, 5, 13, true}, 1, false, 0, captions).Widths[3], 15 * 5);
  // Long names widen the name columns, up to 40 letters.
  EXPECT_EQ(ComputeGridLayout(m, 1, false, 30, captions).Widths[1], 30 * 6);
  EXPECT_EQ(ComputeGridLayout(m, 1, false, 300, captions).Widths[5], 40 * 6);

  g = ComputeGridLayout(m, 5, true, 0, captions);
  EXPECT_EQ(g.Captions[5], "Crc16");
  EXPECT_EQ(g.Captions[6], "Crc32");
  EXPECT_EQ(g.Widths[5], 5 * 6);
  EXPECT_EQ(g.Widths[6], 9 * 6);
  EXPECT_EQ(g.Widths[7], 0);
  EXPECT_EQ(g.Widths[4], 0);
  // Back in compare mode the captions come back.
  g = ComputeGridLayout(m, 5, false, 0, g.Captions);
  EXPECT_EQ(g.Captions[5], "Old file");
  EXPECT_EQ(g.Captions[6], "Size");
}

TEST(GridLayout, MeasuringHelpers) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(6.333), 6);
  const std::pair<int64_t, int> digits[] = {{0, 1}, {9, 1}, {10, 2}, {12000, 5}, {-345, 3}};
  for (const auto& [n, count] : digits) EXPECT_EQ(DecimalDigits(n), count) << n;
  EXPECT_EQ(CharacterCount("abc"), 3);
  EXPECT_EQ(CharacterCount("\xC3\xA9t\xC3\xA9"), 3);
  EXPECT_EQ(CharacterCount(""), 0);
}

}  // namespace
}  // namespace vantorel

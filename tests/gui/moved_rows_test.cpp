// Moved rows in the result grid: both rows of a pair take the Moved colour of the colour
// set in force in their text cells, the other side stays blank, and a row that did not
// pair keeps its Inserted or Deleted colours.
#include <QtTest>
#include <map>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "engine/moved_files.h"
#include "reports/colour_sets.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int RowOf(const AppState& s, std::string_view name) {
  return test::ShownIndexOf(s, name);
}

QColor Role(const GridModel& m, int row, int column, Qt::ItemDataRole role) {
  return m.data(m.index(row, column - 1), role).value<QColor>();
}

}  // namespace

class MovedRowsTest : public QObject {
  Q_OBJECT

 private slots:
  void BothRowsOfAPairTakeTheMovedColour();
};

void MovedRowsTest::BothRowsOfAPairTakeTheMovedColour() {
  test::TestEnv env;
  AppState& s = *env.State;
  test::AddRow(s, Side::New, "docs/renamed.txt", 0x77, 1000, 10);
  test::AddRow(s, Side::New, "added.txt", 0x88, 1000, 5);
  test::AddRow(s, Side::Old, "original.txt", 0x77, 1000, 10);
  SettleComparison(s);
  QCOMPARE(PairMovedFiles(s), 1);
  ApplyFilter(s);
  GridModel m;
  m.SetState(&s);
  m.SetRows(s.DisplayIndex->Count());
  const int moved = RowOf(s, "docs/renamed.txt"), from = RowOf(s, "original.txt"),
            added = RowOf(s, "added.txt");
  QVERIFY(moved >= 0 && from >= 0 && added >= 0);

  s.Options.CustomMovedFore = 0x010203;
  s.Options.CustomMovedBack = 0x0A0B0C;
  for (int set : {ColourSetWindows, ColourSetDos, ColourSetCustom}) {
    s.Options.ColorSet = static_cast<uint16_t>(set);
    m.BuildCellColours();
    const ColourPair pair = StatusPair(s.Options, set, kMovedColourIndex);
    const ColourPair inserted = StatusPair(s.Options, set, 2);
    QVERIFY(pair != inserted);
    for (int c : {1, 2, 3}) {
      QCOMPARE(Role(m, moved, c, Qt::ForegroundRole), Bgr(pair.Fore));
      QCOMPARE(Role(m, moved, c, Qt::BackgroundRole), Bgr(pair.Back));
      QCOMPARE(Role(m, added, c, Qt::BackgroundRole), Bgr(inserted.Back));
      // The Old row of the pair has no New file: blank cells in the plain colour.
      QCOMPARE(Role(m, from, c, Qt::BackgroundRole), Bgr(PlainPair(set).Back));
    }
    for (int c : {5, 6, 7}) QCOMPARE(Role(m, from, c, Qt::BackgroundRole), Bgr(pair.Back));
  }
  QCOMPARE(StatusPair(s.Options, ColourSetCustom, kMovedColourIndex), (ColourPair{0x010203, 0x0A0B0C}));
}

QTEST_MAIN(MovedRowsTest)
#include "moved_rows_test.moc"

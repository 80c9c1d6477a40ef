// The grid's cells of a row with a half whose contents could not be read: that half's
// size cell says "Unreadable"; the other cells are as for any row.
#include <QtTest>

#include "reports/grid_cells.h"

using namespace vantorel;

class UnreadableCellsTest : public QObject {
  Q_OBJECT
 private slots:
  void SizeCellOfTheUnreadableHalf();
};

void UnreadableCellsTest::SizeCellOfTheUnreadableHalf() {
  FileEntry row;
  row.Name = "dir/locked.txt";
  row.NewSize = 10;
  row.OldSize = 12;
  row.Status = Smaller;
  const auto text = [&row](int column) {
    return GridCellContent(row, column, false, false, DateOrder::USA).Text;
  };
  row.NewFlags = Unreadable;
  QCOMPARE(text(2), std::string("Unreadable"));
  QCOMPARE(text(6), std::string("12"));
  QCOMPARE(text(1), std::string("locked.txt"));
  row.NewFlags = 0;
  row.OldFlags = Unreadable;
  QCOMPARE(text(2), std::string("10"));
  QCOMPARE(text(6), std::string("Unreadable"));
  QVERIFY(GridCellContent(row, 6, false, false, DateOrder::USA).RightAligned);
  // A half the row does not have stays blank.
  row.Status = Inserted;
  QCOMPARE(GridCellContent(row, 6, false, false, DateOrder::USA).Kind, CellKind::Blank);
}

QTEST_MAIN(UnreadableCellsTest)
#include "unreadable_cells_test.moc"

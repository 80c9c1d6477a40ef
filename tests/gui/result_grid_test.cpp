// The result grid: what each cell shows and in which colours for every colour set, how
// cells are painted, and the grid's keyboard and mouse rules.
#include "ui/result_grid.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "model/text_forms.h"
#include "reports/colour_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

using namespace vantorel;

namespace {

QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The DOS colour set as the colour table of the program defines it, per status index
// (Identical, CRC differs, Inserted, Deleted, Newer, Older, Bigger, Smaller), then plain.
struct Pair {
  uint32_t Fore, Back;
};
const Pair kDos[9] = {{0xFFFFFF, 0x800000}, {0xFFFFFF, 0x0000FF}, {0x00FFFF, 0x800000},
                      {0x0000FF, 0x800000}, {0, 0xFFFF00},        {0, 0xFF00FF},
                      {0, 0xFFFF00},        {0, 0xFF00FF},        {0xFFFFFF, 0x800000}};
enum { kIdentical, kCrc, kInserted, kDeleted, kNewer, kOlder, kBigger, kSmaller, kPlain };

const int64_t kDate1 = test::LocalSeconds(1997, 3, 5, 14, 7, 8);
const int64_t kDate2 = test::LocalSeconds(1998, 12, 31, 23, 59, 58);

// One row of each kind the grid colours differently.
void FillRows(AppState& s) {
  test::AddRow(s, Side::New, "ins.txt", 0x11, kDate1, 100);
  test::AddRow(s, Side::New, "nb/newer.txt", 0x22, kDate2, 900);
  test::AddRow(s, Side::New, "sub/deep/crc.dat", 0x33, kDate1, 50);
  test::AddRow(s, Side::New, "older.txt", 0x55, kDate1, 10);
  test::AddRow(s, Side::Old, "del.txt", 0x44, kDate1, 7);
  test::AddRow(s, Side::Old, "nb/newer.txt", 0x22, kDate1, 800);
  test::AddRow(s, Side::Old, "sub/deep/crc.dat", 0x99, kDate1, 50);
  test::AddRow(s, Side::Old, "older.txt", 0x55, kDate2, 20);
  ApplyFilter(s);
}

int RowOf(const AppState& s, std::string_view name) {
  return test::ShownIndexOf(s, name);
}

QString Text(const GridModel& m, int row, int column) {
  return m.data(m.index(row, column - 1), Qt::DisplayRole).toString();
}
QColor Fore(const GridModel& m, int row, int column) {
  return m.data(m.index(row, column - 1), Qt::ForegroundRole).value<QColor>();
}
QColor Back(const GridModel& m, int row, int column) {
  return m.data(m.index(row, column - 1), Qt::BackgroundRole).value<QColor>();
}

}  // namespace

class ResultGridTest : public QObject {
  Q_OBJECT

 private slots:
  void CellTextsOfEachKindOfRow();
  void CellColoursInEveryColourSet();
  void SelectedCellsAndListMode();
  void ViewMeasuresTheDisplayFont();
  void CellsArePaintedInTheirColours();
  void ArrowKeysJumpOverTheSeparator();
  void SeparatorSnapsBackOnMouseUp();
  void RightClickOnDataRowsOnly();
  void CursorStaysInsideTheVisibleRows();
  void ManyRows();
};

void ResultGridTest::CellTextsOfEachKindOfRow() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  GridModel m;
  m.SetState(&s);
  m.SetRows(s.DisplayIndex->Count());
  QCOMPARE(m.rowCount(), 5);
  QCOMPARE(m.columnCount(), 8);

  const int ins = RowOf(s, "ins.txt"), del = RowOf(s, "del.txt");
  const int nb = RowOf(s, "nb/newer.txt"), crc = RowOf(s, "sub/deep/crc.dat");
  // Inserted: the New half only.
  QCOMPARE(Text(m, ins, 1), QString("ins.txt"));
  QCOMPARE(Text(m, ins, 2), QString("100"));
  QCOMPARE(Text(m, ins, 3), QString("03/05/97 14:07"));
  for (int c : {5, 6, 7}) QVERIFY(Text(m, ins, c).isEmpty());
  QVERIFY(Text(m, ins, 8).isEmpty());
  // Deleted: the name only in column 5.
  for (int c : {1, 2, 3}) QVERIFY(Text(m, del, c).isEmpty());
  QCOMPARE(Text(m, del, 5), QString("del.txt"));
  QCOMPARE(Text(m, del, 6), QString("7"));
  // Both halves, the directory without its trailing "/".
  QCOMPARE(Text(m, nb, 1), QString("newer.txt"));
  QCOMPARE(Text(m, nb, 2), QString("900"));
  QCOMPARE(Text(m, nb, 3), QString("12/31/98 23:59"));
  QCOMPARE(Text(m, nb, 5), QString("newer.txt"));
  QCOMPARE(Text(m, nb, 6), QString("800"));
  QCOMPARE(Text(m, nb, 7), QString("03/05/97 14:07"));
  QCOMPARE(Text(m, nb, 8), QString("nb"));
  QCOMPARE(Text(m, crc, 8), QString("sub/deep"));
  QCOMPARE(m.data(m.index(nb, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
  QCOMPARE(m.data(m.index(nb, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
  // The date order of the options is used at once.
  s.Options.DateFormat = DateOrder::Europe;
  QCOMPARE(Text(m, nb, 3), QString("31/12/98 23:59"));
  QCOMPARE(m.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Old file"));
  QCOMPARE(m.headerData(3, Qt::Vertical, Qt::DisplayRole).toInt(), 4);
}

// The model gives each text cell the colours of the cell colour table built from the
// colour set in force (its rules are tested with the table itself), and each blank cell
// the set's plain background and no foreground.
void ResultGridTest::CellColoursInEveryColourSet() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  GridModel m;
  m.SetState(&s);
  m.SetRows(s.DisplayIndex->Count());
  s.Options.CustomBack[kInserted] = 0x123456;

  for (int set : {0, 1, 2}) {
    s.Options.ColorSet = static_cast<uint16_t>(set);
    m.BuildCellColours();
    CellColours table;
    table.Build(s.Options);
    int blanks = 0;
    for (int row = 0; row < m.rowCount(); ++row) {
      for (int column : {1, 2, 3, 5, 6, 7, 8}) {
        const QByteArray where = QString("set %1 row %2 column %3").arg(set).arg(row).arg(column).toLatin1();
        const uint16_t status = m.Entry(row).Status;
        if (m.Content(row, column).Kind == CellKind::Blank) {
          ++blanks;
          QVERIFY2(Back(m, row, column) == Bgr(PlainPair(set).Back), where.constData());
          QVERIFY2(!m.data(m.index(row, column - 1), Qt::ForegroundRole).isValid(), where.constData());
        } else {
          QVERIFY2(Fore(m, row, column) == Bgr(table.Fore(status, column)), where.constData());
          QVERIFY2(Back(m, row, column) == Bgr(table.Back(status, column)), where.constData());
        }
      }
    }
    QCOMPARE(blanks, 6);  // the Old half of the Inserted row, the New half of the Deleted one
  }
  QVERIFY(Back(m, RowOf(s, "ins.txt"), 1) == Bgr(0x123456));  // the Custom set, built last
}

void ResultGridTest::SelectedCellsAndListMode() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  s.Options.ColorSet = 1;
  GridModel m;
  m.SetState(&s);
  m.SetRows(s.DisplayIndex->Count());
  m.BuildCellColours();
  const int del = RowOf(s, "del.txt");
  // Selected: white on gray in every column, blank cells gray.
  for (int c = 1; c <= 8; ++c) {
    const CellLook look = m.Look(del, c, true);
    QCOMPARE(look.Fore, 0xFFFFFFu);
    QCOMPARE(look.Back, 0x808080u);
    QCOMPARE(look.Blank, 0x808080u);
  }
  QVERIFY(m.Content(del, 4).Kind == CellKind::Separator);
  QVERIFY(m.Content(del, 1).Kind == CellKind::Blank);

  // List mode: the New set with its two checksums, nothing blanked, the plain pair.
  ClearComparison(s);
  s.ListMode = true;
  test::AddRow(s, Side::New, "dir/list.txt", 0xCBF43926, kDate1, 12);
  ApplyFilter(s);
  FileEntry* row = s.DisplayIndex->ItemAt(0);
  row->Status = 0xBB3D;  // the CRC-16 of the file
  m.SetRows(s.DisplayIndex->Count());
  QVERIFY(m.ListMode());
  QCOMPARE(Text(m, 0, 1), QString("list.txt"));
  QCOMPARE(Text(m, 0, 2), QString("12"));
  QCOMPARE(Text(m, 0, 5), QString("BB3D"));
  QCOMPARE(Text(m, 0, 6), QString("CBF43926"));
  QCOMPARE(Text(m, 0, 8), QString("dir"));
  QVERIFY(m.Content(0, 4).Kind == CellKind::Nothing);
  QVERIFY(m.Content(0, 7).Kind == CellKind::Nothing);
  for (int c : {1, 2, 3, 5, 6, 8}) {
    QVERIFY(Fore(m, 0, c) == Bgr(kDos[kPlain].Fore));
    QVERIFY(Back(m, 0, c) == Bgr(kDos[kPlain].Back));
  }
}

// The view measures the display font as the layout expects.
void ResultGridTest::ViewMeasuresTheDisplayFont() {
  test::TestEnv env;
  FillRows(*env.State);
  ResultGrid grid;
  grid.Model().SetState(env.State.get());
  grid.ShowRows(env.State->DisplayIndex->Count(), env.State->Options);
  QFont font(QString::fromStdString(env.State->Options.DisplayFontName));
  font.setPointSize(env.State->Options.DisplayFontSize);
  const QFontMetrics fm(font);
  const int letter = RoundHalfEven(fm.horizontalAdvance("ABC") / 3.0);
  QCOMPARE(grid.Metrics().LetterWidth, letter);
  QCOMPARE(grid.GridColumnWidth(1), 13 * letter);  // the longest name has 9 letters: 13 at least
  QCOMPARE(grid.GridColumnWidth(4), 1);
  QCOMPARE(grid.GridColumnWidth(0), 1 * letter + 4);
  QCOMPARE(grid.verticalHeader()->defaultSectionSize(), fm.height() + 1);
}

void ResultGridTest::CellsArePaintedInTheirColours() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  s.Options.ColorSet = 1;  // DOS: blank cells navy, unlike the white window
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.Model().BuildCellColours();
  grid.resize(900, 300);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  const int del = RowOf(s, "del.txt"), ins = RowOf(s, "ins.txt");
  const int nb = RowOf(s, "nb/newer.txt");
  grid.SetCurrentCell(nb + 1, 1);  // away from the cells looked at
  const QImage image = grid.viewport()->grab().toImage();
  auto pixel = [&](int row, int column, bool bottomRight) {
    const QRect r = grid.visualRect(grid.Model().index(row, column - 1));
    return image.pixelColor(bottomRight ? QPoint(r.right() - 1, r.bottom())
                                        : QPoint(r.left(), r.center().y()));
  };
  QCOMPARE(pixel(del, 2, true), Bgr(kDos[kPlain].Back));    // blank: plain background
  QCOMPARE(pixel(del, 6, true), Bgr(kDos[kDeleted].Back));  // text cell background
  QCOMPARE(pixel(ins, 3, true), Bgr(kDos[kInserted].Back));
  QCOMPARE(pixel(ins, 4, false), QColor(Qt::black));    // the separator's line
  QCOMPARE(pixel(nb, 1, true), QColor(128, 128, 128));  // the selected cell: gray
  QCOMPARE(pixel(nb, 2, true), Bgr(kDos[kBigger].Back));
}

void ResultGridTest::ArrowKeysJumpOverTheSeparator() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(900, 300);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  grid.setFocus();

  struct Step {
    int From;
    Qt::Key Key;
    int To;
  };
  for (const Step& step : {Step{3, Qt::Key_Right, 5}, Step{5, Qt::Key_Left, 3}, Step{2, Qt::Key_Right, 3},
                           Step{7, Qt::Key_Right, 8}, Step{6, Qt::Key_Left, 5}}) {
    grid.SetCurrentCell(2, step.From);
    QTest::keyClick(&grid, step.Key);
    QCOMPARE(grid.CurrentColumn(), step.To);
    QCOMPARE(grid.CurrentRow(), 2);
  }
  // Shift extends the selection across the separator.
  grid.SetCurrentCell(2, 2);
  QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
  const GridSelection sel = grid.Selection();
  QCOMPARE(sel.Left, 2);
  QCOMPARE(sel.Right, 5);

  // List mode: 3 -> 5, 6 -> 8 and back.
  ClearComparison(s);
  s.ListMode = true;
  test::AddRow(s, Side::New, "a.txt", 1, kDate1, 1);
  test::AddRow(s, Side::New, "b.txt", 2, kDate1, 2);
  ApplyFilter(s);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  for (const Step& step : {Step{3, Qt::Key_Right, 5}, Step{6, Qt::Key_Right, 8}, Step{8, Qt::Key_Left, 6},
                           Step{5, Qt::Key_Left, 3}}) {
    grid.SetCurrentCell(1, step.From);
    QTest::keyClick(&grid, step.Key);
    QCOMPARE(grid.CurrentColumn(), step.To);
  }
}

void ResultGridTest::SeparatorSnapsBackOnMouseUp() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(900, 300);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QHeaderView* header = grid.horizontalHeader();

  header->resizeSection(3, 41);  // the user drags the separator column wider
  QCOMPARE(grid.GridColumnWidth(4), 40);
  const int width2 = grid.GridColumnWidth(2);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QCOMPARE(grid.GridColumnWidth(4), 1);
  QCOMPARE(grid.GridColumnWidth(2), width2);  // other columns keep what the user made

  ClearComparison(s);
  s.ListMode = true;
  test::AddRow(s, Side::New, "a.txt", 1, kDate1, 1);
  ApplyFilter(s);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  QCOMPARE(grid.GridColumnWidth(4), 0);
  QCOMPARE(grid.GridColumnWidth(7), 0);
  grid.SetColumnWidth(7, 25);
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QCOMPARE(grid.GridColumnWidth(7), 0);
}

void ResultGridTest::RightClickOnDataRowsOnly() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(900, 300);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QSignalSpy spy(&grid, &ResultGrid::PopupRequested);
  grid.SetCurrentCell(1, 1);

  const QRect cell = grid.visualRect(grid.Model().index(2, 4));  // grid row 3, column 5
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cell.center());
  QCOMPARE(spy.count(), 1);
  const QList<QVariant> args = spy.takeFirst();
  QCOMPARE(args.at(2).toInt(), 3);
  QCOMPARE(args.at(3).toInt(), 5);
  const QPoint inGrid = grid.viewport()->mapTo(&grid, cell.center());
  QCOMPARE(args.at(0).toInt(), inGrid.x());
  QCOMPARE(args.at(1).toInt(), inGrid.y());
  // The selection does not change.
  QCOMPARE(grid.CurrentRow(), 1);
  QCOMPARE(grid.CurrentColumn(), 1);

  // The caption row and the space below the last row open nothing.
  QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(30, 3));
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, QPoint(30, grid.viewport()->height() - 3));
  QCOMPARE(spy.count(), 0);
  // The row number of a data row does.
  const int y = grid.rowViewportPosition(1) + 2;
  QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::RightButton, {}, QPoint(2, y));
  QCOMPARE(spy.count(), 1);
  QCOMPARE(spy.takeFirst().at(2).toInt(), 2);
  QCOMPARE(grid.CurrentRow(), 1);
}

void ResultGridTest::CursorStaysInsideTheVisibleRows() {
  test::TestEnv env;
  AppState& s = *env.State;
  for (int i = 0; i < 300; ++i) test::AddRow(s, Side::New, "f" + std::to_string(1000 + i), 1, kDate1, i);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(700, 250);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));

  grid.SetCurrentCell(1, 2);
  grid.verticalScrollBar()->setValue(100);  // the cursor was above: it becomes the top row
  QCOMPARE(grid.CurrentRow(), 101);
  QCOMPARE(grid.CurrentColumn(), 2);
  grid.verticalScrollBar()->setValue(20);  // now below the visible rows: the last visible one
  const int visible = grid.viewport()->height() / grid.rowHeight(0);
  QCOMPARE(grid.CurrentRow(), 21 + visible - 1);

  // A range stays where it is.
  grid.selectionModel()->select(QItemSelection(grid.Model().index(20, 0), grid.Model().index(22, 2)),
                                QItemSelectionModel::ClearAndSelect);
  const int32_t before = grid.CurrentRow();
  grid.verticalScrollBar()->setValue(200);
  QCOMPARE(grid.CurrentRow(), before);
  const GridSelection sel = grid.Selection();
  QCOMPARE(sel.Top, 21);
  QCOMPARE(sel.Bottom, 23);
  QCOMPARE(sel.Right, 3);
}

void ResultGridTest::ManyRows() {
  test::TestEnv env;
  AppState& s = *env.State;
  const int n = 200000;
  for (int i = 0; i < n; ++i)
    test::AddRow(s, Side::New, "d" + std::to_string(i % 97) + "/f" + std::to_string(i), 1, kDate1, i);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(700, 300);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  QCOMPARE(grid.Model().rowCount(), n);
  QCOMPARE(grid.GridColumnWidth(0), 6 * grid.Metrics().LetterWidth + 4);
  grid.scrollToBottom();
  grid.SetCurrentCell(n, 1);
  QCOMPARE(grid.CurrentRow(), n);
  const FileEntry* last = s.DisplayIndex->ItemAt(n - 1);
  QCOMPARE(Text(grid.Model(), n - 1, 1).toStdString(),
           GridFileName(last->Name, grid.Metrics().FixedPitchFont));
  QCOMPARE(grid.rowAt(grid.viewport()->height() - 1) <= n - 1, true);
}

QTEST_MAIN(ResultGridTest)
#include "result_grid_test.moc"

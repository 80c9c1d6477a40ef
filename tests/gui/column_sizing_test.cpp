// Column sizing of the result grid: columns as wide as their widest cell in the display
// font, long names reachable by scrolling and shown whole in the tooltip, and column
// widths the user drags kept as minimums.

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <cstdio>
#include <random>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "support/affinity.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/column_widths.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

QFont DisplayFont(const Settings& o) {
  QFont font(QString::fromStdString(o.DisplayFontName));
  font.setPointSize(o.DisplayFontSize);
  return font;
}

int Advance(const QFontMetrics& fm, const std::string& text) {
  return fm.horizontalAdvance(QString::fromStdString(text));
}

// A 200-character file name whose last characters are wide ones.
const std::string kLongName = std::string(186, 'i') + "WWWWWWMMMM.txt";

int RowOf(const AppState& s, std::string_view name) { return test::ShownIndexOf(s, name); }

// Dark pixels (text) in the columns [left, right) of rect in image.
int DarkPixels(const QImage& image, const QRect& rect, int left, int right) {
  int dark = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  return dark;
}

// Drags the right edge of grid column column on the captions by dx pixels.
void DragColumnEdge(ResultGrid& grid, int column, int dx) {
  QHeaderView* header = grid.horizontalHeader();
  const int section = column - 1;
  const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
  const int y = header->height() / 2;
  QWidget* target = header->viewport();
  QTest::mousePress(target, Qt::LeftButton, {}, QPoint(edge, y));
  QTest::mouseMove(target, QPoint(edge + dx / 2, y));
  QTest::mouseMove(target, QPoint(edge + dx, y));
  QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(edge + dx, y));
}

}  // namespace

class ColumnSizingTest : public QObject {
  Q_OBJECT

 private slots:
  void WidestTextMatchesTheFontOnEveryText();
  void LongNameIsVisibleAfterScrollingAndInTheTooltip();
  void DirectoryAndSizeColumnsGrow();
  void DraggedWidthsAreMinimums();
  void ManyRowsAreSizedFromTheirLongestNames();
  void RowsMeasuredOnSeveralThreadsGiveTheWidthsOfOne();
};

void ColumnSizingTest::WidestTextMatchesTheFontOnEveryText() {
  test::TestEnv env;
  const QFontMetrics fm(DisplayFont(env.State->Options));
  // Byte length and width disagree: fourteen "i" are narrower than seven "W" in a
  // proportional font, and a few multi-byte characters are wider than their bytes say.
  std::vector<std::string> texts = {"iiiiiiiiiiiiii", "WWWWWWW", "\xC3\x89t\xC3\xA9 \xE2\x82\xAC", "", "a.b"};
  std::mt19937 random(7);
  const std::string letters = "iIl.,;:!|1tfjrWMmw@#%0123456789abcXYZ_-";
  for (int n = 0; n < 2000; ++n) {
    std::string t;
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) t += letters[random() % letters.size()];
    texts.push_back(t);
  }
  int exact = 0;
  for (const std::string& t : texts) exact = std::max(exact, Advance(fm, t));
  // The estimates are exact up to rounding and kerning: the widest text is always among
  // the few measured.
  WidestText widest(fm);
  for (const std::string& t : texts) widest.Add(t);
  QCOMPARE(widest.Width(), exact);
  // Even one candidate is chosen by width, not by bytes.
  WidestText one(fm, 1);
  for (const char* t : {"iiiiiiiiiiiiii", "WWWWWWW", "llllllll"}) one.Add(t);
  QCOMPARE(one.Width(), std::max(Advance(fm, "WWWWWWW"), Advance(fm, "iiiiiiiiiiiiii")));
  QVERIFY(Advance(fm, "WWWWWWW") > Advance(fm, "iiiiiiiiiiiiii"));
  // Leading blanks count.
  WidestText blanks(fm);
  blanks.Add("ab", 6);
  QCOMPARE(blanks.Width(), Advance(fm, "      ab"));
  QCOMPARE(WidestText(fm).Width(), 0);
}

void ColumnSizingTest::LongNameIsVisibleAfterScrollingAndInTheTooltip() {
  test::TestEnv env;
  AppState& s = *env.State;
  test::AddRow(s, Side::New, "a.txt", 1, 0, 10);
  test::AddRow(s, Side::New, "dir/" + kLongName, 2, 0, 20);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(300, 200);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));

  const QFontMetrics fm(grid.font());
  const int text = Advance(fm, kLongName);
  QVERIFY(text > 40 * grid.Metrics().LetterWidth);  // more than the old cap
  QVERIFY2(grid.GridColumnWidth(1) >= text + 8,
           qPrintable(QString("column %1, text %2").arg(grid.GridColumnWidth(1)).arg(text)));
  QCOMPARE(grid.GridColumnWidth(5), grid.GridColumnWidth(1));

  // Scrolled so that the end of the name column is in view, the last characters are drawn.
  const int row = RowOf(s, "dir/" + kLongName);
  QScrollBar* bar = grid.horizontalScrollBar();
  QVERIFY(bar->maximum() > 0);
  const int viewWidth = grid.viewport()->width();
  QVERIFY(grid.columnWidth(0) > viewWidth);  // the name is wider than the grid
  bar->setValue(grid.columnWidth(0) - viewWidth);
  QCOMPARE(bar->value(), grid.columnWidth(0) - viewWidth);
  QCoreApplication::processEvents();
  const QRect cell = grid.visualRect(grid.Model().index(row, 0));
  const int textEnd = cell.left() + 4 + text;
  QVERIFY(cell.right() < viewWidth && textEnd <= cell.right());
  const QImage image = grid.viewport()->grab().toImage();
  const int lastLetters = Advance(fm, "MM.txt");
  QVERIFY(DarkPixels(image, cell, textEnd - lastLetters, textEnd) > 0);  // the end is not cut
  QCOMPARE(DarkPixels(image, cell, textEnd + 2, cell.right()), 0);       // and nothing after it

  // The tooltip gives the whole name with its directory.
  QCOMPARE(grid.Model().data(grid.Model().index(row, 0), Qt::ToolTipRole).toString(),
           QString::fromStdString("dir/" + kLongName));
}

void ColumnSizingTest::DirectoryAndSizeColumnsGrow() {
  test::TestEnv env;
  AppState& s = *env.State;
  const std::string directory = std::string(150, 'd') + "/" + std::string(150, 'W');
  test::AddRow(s, Side::New, directory + "/f.txt", 1, 0, 1234567890123456);
  test::AddRow(s, Side::Old, directory + "/f.txt", 1, 0, 5);
  test::AddRow(s, Side::New, "short.txt", 1, 0, 7);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  const QFontMetrics fm(grid.font());
  const GridFontMetrics& m = grid.Metrics();
  QVERIFY(grid.GridColumnWidth(8) >= Advance(fm, directory) + 8);
  QVERIFY(grid.GridColumnWidth(8) > 160 * m.LetterWidth);
  QCOMPARE(grid.GridColumnWidth(2), 16 * m.DigitWidth + 8);  // 16 digits, more than 11
  QCOMPARE(grid.GridColumnWidth(6), grid.GridColumnWidth(2));
  QCOMPARE(grid.GridColumnWidth(1), 13 * m.LetterWidth);  // short names keep the standard width

  // Short cells keep the standard widths.
  ClearComparison(s);
  test::AddRow(s, Side::New, "x/y.txt", 1, 0, 5);
  ApplyFilter(s);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  QCOMPARE(grid.GridColumnWidth(2), 11 * m.DigitWidth);
  QCOMPARE(grid.GridColumnWidth(8), 160 * m.LetterWidth);
}

void ColumnSizingTest::DraggedWidthsAreMinimums() {
  test::TestEnv env;
  AppState& s = *env.State;
  test::AddRow(s, Side::New, "dir/some-file.txt", 1, 0, 10);
  test::AddRow(s, Side::Old, "dir/some-file.txt", 1, 0, 10);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.resize(900, 200);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  const int fitting = grid.FittingWidth(2);
  QCOMPARE(grid.GridColumnWidth(2), fitting);

  // Wider by mouse: remembered, and kept when the grid is laid out again.
  DragColumnEdge(grid, 2, 60);
  const int dragged = grid.GridColumnWidth(2);
  QVERIFY2(dragged > fitting + 30, qPrintable(QString::number(dragged)));
  QCOMPARE(s.ColumnWidths[1], dragged);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  QCOMPARE(grid.GridColumnWidth(2), dragged);
  QCOMPARE(s.ListColumnWidths, (std::array<int, 8>{}));  // list mode keeps its own

  // Narrower than the cells need: remembered, but the next layout fits the cells again.
  DragColumnEdge(grid, 2, -(dragged - 10));
  QVERIFY(grid.GridColumnWidth(2) < fitting);
  QCOMPARE(s.ColumnWidths[1], grid.GridColumnWidth(2));
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  QCOMPARE(grid.GridColumnWidth(2), fitting);

  // The separator snaps back and is never remembered.
  DragColumnEdge(grid, 4, 40);
  QCOMPARE(grid.GridColumnWidth(4), 1);
  QCOMPARE(s.ColumnWidths[3], 0);

  // Widths set by the program are not the user's.
  s.ColumnWidths = {};
  grid.SetColumnWidth(3, 333);
  QCOMPARE(s.ColumnWidths, (std::array<int, 8>{}));

  // A remembered width from the settings file applies at the next layout.
  s.ColumnWidths[7] = 2000;
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  QCOMPARE(grid.GridColumnWidth(8), 2000);

  // A double click on the edge goes back to the fitting width and forgets the user's.
  emit grid.horizontalHeader()->sectionHandleDoubleClicked(7);
  QCOMPARE(s.ColumnWidths[7], 0);
  QCOMPARE(grid.sizeHintForColumn(7), grid.FittingWidth(8) + 1);
}

void ColumnSizingTest::ManyRowsAreSizedFromTheirLongestNames() {
  test::TestEnv env;
  AppState& s = *env.State;
  // 100,000 rows of short names and one long one among them.
  for (int i = 0; i < 100000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%d/f%d", i % 97, i);
    test::AddRow(s, Side::New, name);
  }
  const std::string wide = std::string("f").append(60, 'W');
  test::AddRow(s, Side::New, std::string("d5/").append(wide), 1);
  ApplyFilter(s);
  ResultGrid grid;
  grid.Model().SetState(&s);
  grid.ShowRows(s.DisplayIndex->Count(), s.Options);
  const QFontMetrics fm(grid.font());
  QCOMPARE(grid.GridColumnWidth(1), std::max(13 * grid.Metrics().LetterWidth, Advance(fm, wide) + 8));
}

// Enough rows to be measured in parts on several threads (more than 131,072 a part):
// the widest name, directory and size, each in another part, are found as on one
// processor, whose measure goes through the rows one by one.
void ColumnSizingTest::RowsMeasuredOnSeveralThreadsGiveTheWidthsOfOne() {
  test::TestEnv env;
  AppState& s = *env.State;
  const std::string wideName = std::string("f").append(50, 'W');
  const std::string wideDirectory = std::string("d").append(70, 'M');
  for (int i = 0; i < 300000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%03d/f%06d", i % 997, i);
    std::string path = name;
    if (i == 150001) path = "d500/" + wideName;    // near the middle in name order
    if (i == 290001) path = wideDirectory + "/x";  // after every "dNNN"
    test::AddRow(s, Side::New, path, 1, 0, i == 7 ? 123456789012 : i);
  }
  ApplyFilter(s);
  const QFontMetrics fm(DisplayFont(s.Options));
  const int32_t rows = s.DisplayIndex->Count();
  const ContentWidths several = MeasureContentWidths(*s.DisplayIndex, rows, false, fm);
  ContentWidths single;
  QVERIFY(test::RunOnCpus(test::AllowedCpus(), 1,
                          [&] { single = MeasureContentWidths(*s.DisplayIndex, rows, false, fm); }));
  QCOMPARE(several.Name, single.Name);
  QCOMPARE(several.Directory, single.Directory);
  QCOMPARE(several.SizeDigits, single.SizeDigits);
  QCOMPARE(several.Name, Advance(fm, wideName));
  QCOMPARE(several.Directory, Advance(fm, wideDirectory));
  QCOMPARE(several.SizeDigits, 12);
}

QTEST_MAIN(ColumnSizingTest)
#include "column_sizing_test.moc"

// The result grid in the main window: sorting by a click on a caption (ascending,
// descending, back to the comparison order) with the arrow on the sorted caption, the
// quick-filter bar narrowing the rows together with the status filter, a filter pass
// keeping the sort, and the column widths the user dragged kept across sessions.
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

#include "engine/filter.h"
#include "platform/profile_file.h"
#include "reports/settings_file.h"
#include "support/rows.h"
#include "test_desktop.h"
#include "ui/quick_filter_bar.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

constexpr int64_t kTime = 1'500'000'000;

// Five rows in comparison order a.txt, b.log, c.txt, docs/d.txt, docs/e.md; New sizes
// 3, 1, 5, 2 and (Deleted) none.
struct Desktop : test::TestDesktop {
  Desktop()
      : TestDesktop([](MemoryFileSystem& fs) {
          fs.AddFile("/data/new/a.txt", "aaa", kTime);
          fs.AddFile("/data/new/b.log", "b", kTime + 100);
          fs.AddFile("/data/new/c.txt", "ccccc", kTime);
          fs.AddFile("/data/new/docs/d.txt", "dd", kTime);
          fs.AddFile("/data/old/a.txt", "aaa", kTime);
          fs.AddFile("/data/old/b.log", "b", kTime);
          fs.AddFile("/data/old/c.txt", "cccc", kTime);
          fs.AddFile("/data/old/docs/e.md", "eeeeeeee", kTime);
        }) {
    state->Options.Recurse = true;
    ui.EnsureMainWindowShown();
    form().resize(900, 500);
    form().DiffBut1Click();
  }
  ResultGrid& grid() { return *form().Grid(); }
  std::vector<std::string> Shown() const {
    return test::ShownNames(*state);
  }
  // A click in the middle of the caption of grid column column.
  void ClickCaption(int column) {
    QHeaderView* header = grid().horizontalHeader();
    const int section = column - 1;
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  int ArrowColumn() { return grid().Captions()->SortArrowSection() + 1; }
  std::string Matching() { return form().MainTextOf(MainText::LMatching); }
  void Type(const char* text) {
    QLineEdit* edit = form().FilterBar()->Edit();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);  // hands the text on without waiting
  }
};

const std::vector<std::string> kComparisonOrder = {"a.txt", "b.log", "c.txt", "docs/d.txt", "docs/e.md"};

}  // namespace

class GridSortFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void CaptionClicksSortAscendingDescendingAndBack();
  void QuickFilterNarrowsTogetherWithTheStatusFilter();
  void FilterPassKeepsTheSort();
  void DraggedWidthsAreSavedAndRestored();
};

void GridSortFilterTest::CaptionClicksSortAscendingDescendingAndBack() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  QCOMPARE(d.Shown(), kComparisonOrder);
  QCOMPARE(d.ArrowColumn(), 0);
  d.grid().SetCurrentCell(3, 1);  // c.txt

  d.ClickCaption(2);  // the New size
  QCOMPARE(d.Shown(), (std::vector<std::string>{"b.log", "docs/d.txt", "a.txt", "c.txt", "docs/e.md"}));
  QCOMPARE(d.ArrowColumn(), 2);
  QVERIFY(!d.grid().Captions()->SortArrowDescending());
  QCOMPARE(d.grid().CurrentRow(), 4);                                 // the current row follows its file
  QVERIFY(d.grid().selectionModel()->selectedIndexes().size() <= 1);  // no column selected

  d.ClickCaption(2);
  QCOMPARE(d.Shown(), (std::vector<std::string>{"c.txt", "a.txt", "docs/d.txt", "b.log", "docs/e.md"}));
  QVERIFY(d.grid().Captions()->SortArrowDescending());
  QCOMPARE(d.Matching(), std::string("5 of 5"));

  d.ClickCaption(2);
  QCOMPARE(d.Shown(), kComparisonOrder);
  QCOMPARE(d.ArrowColumn(), 0);

  // Another column starts ascending (root files have no directory: first), the arrow
  // moves there.
  d.ClickCaption(8);
  QCOMPARE(d.ArrowColumn(), 8);
  d.ClickCaption(8);
  QCOMPARE(d.Shown(), (std::vector<std::string>{"docs/d.txt", "docs/e.md", "a.txt", "b.log", "c.txt"}));
  QCOMPARE(d.grid().Model().rowCount(), 5);

  // The captions' menu sorts by a key no column shows: no arrow then.
  emit d.grid().SortRequested(SortOrder{SortKey::Status, false});
  QCOMPARE(d.Shown(), (std::vector<std::string>{"a.txt", "docs/d.txt", "docs/e.md", "b.log", "c.txt"}));
  QCOMPARE(d.ArrowColumn(), 0);
  QCOMPARE(d.grid().Model().data(d.grid().Model().index(4, 0), Qt::DisplayRole).toString(), QString("c.txt"));
}

void GridSortFilterTest::QuickFilterNarrowsTogetherWithTheStatusFilter() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  // Ctrl+L in the grid puts the cursor in the bar.
  QApplication::setActiveWindow(&d.form());
  QVERIFY(QTest::qWaitForWindowActive(&d.form()));
  d.grid().setFocus();
  QTest::keyClick(&d.grid(), Qt::Key_L, Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.form().FilterBar()->Edit()));

  d.Type("TXT");
  QCOMPARE(d.Shown(), (std::vector<std::string>{"a.txt", "c.txt", "docs/d.txt"}));
  QCOMPARE(d.grid().Model().rowCount(), 3);
  QCOMPARE(d.Matching(), std::string("3 of 5"));

  d.Type("docs/*");  // a mask on the whole path
  QCOMPARE(d.Shown(), (std::vector<std::string>{"docs/d.txt", "docs/e.md"}));

  // The status filter hides Deleted rows: a row must pass both.
  d.state->Comparison->ShowMask = static_cast<uint16_t>(~Deleted);
  ApplyFilter(*d.state);
  QCOMPARE(d.Shown(), (std::vector<std::string>{"docs/d.txt"}));
  QCOMPARE(d.Matching(), std::string("1 of 5"));
  QVERIFY(d.form().GridVisible());

  d.Type("nothing like it");
  QCOMPARE(d.grid().Model().rowCount(), 0);
  QVERIFY(!d.form().GridVisible());
  QVERIFY(!d.form().CommandEnabled(Command::EditMenu));

  // Esc clears the text at once: every row the status filter passes is back.
  QTest::keyClick(d.form().FilterBar()->Edit(), Qt::Key_Escape);
  QVERIFY(d.form().FilterBar()->Edit()->text().isEmpty());
  QCOMPARE(d.Shown(), (std::vector<std::string>{"a.txt", "b.log", "c.txt", "docs/d.txt"}));
  QCOMPARE(d.Matching(), std::string("4 of 5"));
  QVERIFY(d.form().GridVisible());
  QVERIFY(d.form().CommandEnabled(Command::EditMenu));

  // Typing without Enter: the text is handed on shortly after the last key.
  QTest::keyClicks(d.form().FilterBar()->Edit(), ".log");
  QTRY_COMPARE(d.Shown(), (std::vector<std::string>{"b.log"}));
}

void GridSortFilterTest::FilterPassKeepsTheSort() {
  Desktop d;
  QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
  d.ClickCaption(2);
  d.ClickCaption(2);  // New size descending
  d.Type(".txt");
  QCOMPARE(d.Shown(), (std::vector<std::string>{"c.txt", "a.txt", "docs/d.txt"}));
  // An options change runs the filter pass again: sort, arrow and quick filter stay.
  d.state->Comparison->CompareMask &= static_cast<uint16_t>(~CrcDiffers);
  ApplyFilter(*d.state);
  QCOMPARE(d.Shown(), (std::vector<std::string>{"c.txt", "a.txt", "docs/d.txt"}));
  QCOMPARE(d.grid().Model().rowCount(), 3);
  QCOMPARE(d.ArrowColumn(), 2);
  QVERIFY(d.grid().Captions()->SortArrowDescending());
  QCOMPARE(d.grid().Model().data(d.grid().Model().index(0, 0), Qt::DisplayRole).toString(), QString("c.txt"));
}

void GridSortFilterTest::DraggedWidthsAreSavedAndRestored() {
  const SettingsLocation where{"/config/Vantorel.ini", "", DateOrder::USA};
  std::array<int, 8> dragged{};
  std::string ini;
  {
    Desktop d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.form()));
    d.form().move(60, 70);
    d.form().resize(800, 450);
    // A drag on the edge of the directory caption widens it.
    QHeaderView* header = d.grid().horizontalHeader();
    const int edge = header->sectionViewportPosition(7) + header->sectionSize(7) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    QVERIFY(d.state->ColumnWidths[7] > 0);
    QCOMPARE(d.Shown(), kComparisonOrder);  // a drag is no click: nothing sorted
    QCOMPARE(d.ArrowColumn(), 0);
    dragged = d.state->ColumnWidths;
    WriteExitSettings(*d.state, where);
    ini = d.fs.Contents(where.IniPath);
  }
  {
    // The next session reads widths and placement, and its grid keeps the widths.
    Desktop next;
    next.fs.AddFile(where.IniPath, ini);
    LoadSettings(*next.state, where);
    QCOMPARE(next.state->ColumnWidths, dragged);
    QCOMPARE(next.state->SavedPlacement.Width, 800);
    QCOMPARE(next.state->SavedPlacement.Height, 450);
    QCOMPARE(next.state->SavedPlacement.Left, 60);
    QCOMPARE(next.state->SavedPlacement.Top, 70);
    ApplyFilter(*next.state);
    QCOMPARE(next.grid().GridColumnWidth(8), dragged[7]);

    // Reset by a double click on the edge: later sessions no longer get the width back.
    emit next.grid().horizontalHeader()->sectionHandleDoubleClicked(7);
    QCOMPARE(next.state->ColumnWidths, (std::array<int, 8>{}));
    WriteExitSettings(*next.state, where);
    ini = next.fs.Contents(where.IniPath);
  }
  Desktop third;
  third.fs.AddFile(where.IniPath, ini);
  LoadSettings(*third.state, where);
  QCOMPARE(third.state->ColumnWidths, (std::array<int, 8>{}));
}

QTEST_MAIN(GridSortFilterTest)
#include "grid_sort_filter_test.moc"

// Grid1, the result grid: a table view over the rows of DisplayIndex (read in place,
// never copied), its model, the delegate that draws each cell from its own row and the
// CellColours table, the two fixed headers (row numbers and captions), and the grid's
// keyboard and mouse rules: arrow keys jump over the separator column, the separator
// snaps back after a resize by mouse, a right click on a data row asks for the pop-up
// menu without changing the selection, and while a single cell is selected it stays
// inside the visible rows as the grid scrolls. Columns are as wide as their widest cell
// in the display font (the grid scrolls sideways), and never narrower than a width the
// user made by dragging, which is remembered in the program state. A click on a caption
// asks for the rows sorted by that column (again: descending, a third time: the
// comparison order), and the captions' menu offers the keys no column shows; the caption
// of the sorted column carries an arrow.
//
// Grid columns are numbered as the user sees them: 0 row numbers (the vertical header),
// 1..8 the model's columns 0..7. Grid rows: 0 captions (the horizontal header), 1.. the
// model's rows 0.. (DisplayIndex entry r - 1).
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <string>

#include "model/app_state.h"
#include "model/row_arrangement.h"
#include "reports/cell_colours.h"
#include "reports/grid_cells.h"
#include "ui/feature_hooks.h"

namespace vantorel {

// The colours a cell is drawn in (0xBBGGRR).
struct CellLook {
  uint32_t Fore = 0;
  uint32_t Back = 0;
  uint32_t Blank = 0;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(QObject* parent = nullptr);

  void SetState(AppState* state) { state_ = state; }
  AppState* State() const { return state_; }

  // Shows rows data rows of DisplayIndex (0: none; the model then reads nothing).
  void SetRows(int32_t rows);
  int32_t Rows() const { return rows_; }
  bool ListMode() const { return listMode_; }

  void BuildCellColours();
  void SetFixedPitch(bool fixed) { fixedPitch_ = fixed; }
  void SetCaptions(const std::array<std::string, kGridColumns>& captions);
  const std::array<std::string, kGridColumns>& Captions() const { return captions_; }

  // Model row r (grid row r + 1), grid column 1..8.
  CellContent Content(int row, int column) const;
  CellLook Look(int row, int column, bool selected) const;
  const FileEntry& Entry(int row) const { return *state_->DisplayIndex->ItemAt(row); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  AppState* state_ = nullptr;
  int32_t rows_ = 0;
  bool listMode_ = false;
  bool fixedPitch_ = false;
  CellColours colours_;
  std::array<std::string, kGridColumns> captions_ = InitialColumnCaptions();
};

// Draws the data cells exactly as the grid's drawing rules say.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CellDelegate(const GridFontMetrics* metrics, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), metrics_(metrics) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const GridFontMetrics* metrics_;
};

// The fixed row 0 (captions) or column 0 (row numbers), drawn like the grid's fixed cells.
class FixedHeader : public QHeaderView {
  Q_OBJECT
 public:
  FixedHeader(Qt::Orientation orientation, QWidget* parent);
  // The header's thickness: column 0's width, or row 0's height.
  void SetThickness(int pixels);
  QSize sizeHint() const override;
  // The section (model column, -1 for none) whose caption carries the sort arrow.
  void SetSortArrow(int section, bool descending);
  int SortArrowSection() const;
  bool SortArrowDescending() const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int thickness_ = 20;
};

class ResultGrid : public QTableView {
  Q_OBJECT
 public:
  explicit ResultGrid(QWidget* parent = nullptr);

  GridModel& Model() { return *model_; }
  const GridFontMetrics& Metrics() const { return metrics_; }

  // LayoutGrid: applies the display font of the settings, measures it, and sets the row
  // height, the column widths and captions for the shown rows. A name, directory or size
  // column is widened to its widest cell; a width the user dragged is a minimum.
  void LayoutGrid(const Settings& settings);
  // Shows rows data rows (LayoutGrid first) or, with 0, none.
  void ShowRows(int32_t rows, const Settings& settings);
  // Shows rows data rows after they were sorted or narrowed, keeping the columns as they
  // are, and puts the current cell on model row currentRow (-1: the first row).
  void ShowArrangedRows(int32_t rows, int32_t currentRow);
  // Puts the sort arrow on the caption of the column the state's sort uses.
  void ShowSortArrow();
  FixedHeader* Captions() const { return captions_; }

  // The selection as a rectangle of grid cells (the current cell when nothing is selected).
  GridSelection Selection() const;
  // Makes (row, column) of the grid the current cell and the whole selection.
  void SetCurrentCell(int32_t row, int column);
  int32_t CurrentRow() const;
  int CurrentColumn() const;

  // The colour outside the cells.
  void SetOutsideColour(uint32_t colour);

  // Sets a column's width in grid pixels (without its grid line); 0 hides it.
  void SetColumnWidth(int column, int width);
  int GridColumnWidth(int column) const;
  // The width LayoutGrid gave column from the font and the cells, before the user's
  // widths; the grid line is not included.
  int FittingWidth(int column) const { return fitting_[static_cast<size_t>(column)]; }
  // What a double click on a column's edge gives: the fitting width (model column
  // numbers, grid line included), without a pass over the rows.
  int sizeHintForColumn(int column) const override;

 signals:
  // A right click on a data row: grid-relative position, grid row and column, screen point.
  void PopupRequested(int x, int y, int32_t row, int column, QPoint screen);
  // A click on a caption or a choice in the captions' menu: the rows in this order.
  void SortRequested(SortOrder order);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TopLeftChanged();
  void SnapSeparator();
  void RequestPopup(QPoint gridPos, int32_t row, int column, QPoint screen);
  // The remembered widths of the mode shown (null without a state).
  std::array<int, 8>* UserWidths() const;
  void ColumnResized(int section, int width);
  void CaptionClicked(int section);
  void OpenCaptionMenu(QPoint pos);

  GridFontMetrics metrics_;
  GridModel* model_;
  CellDelegate* delegate_;
  FixedHeader* captions_;
  FixedHeader* numbers_;
  bool keepingCursor_ = false;
  bool userResizing_ = false;  // a mouse button is down on the captions
  std::array<int, kGridColumns> fitting_{};
};

}  // namespace vantorel

/*
 * Shows the rows of DisplayIndex as a table and turns mouse and keyboard input into cell moves or
 * requests to the owner. SetRows fixes the row count and the mode, LayoutGrid then measures the
 * font and the cells, and at paint time the delegate asks the model for each cell's content and
 * colours. Sorting and the pop-up menu are only requested by signals; new rows come back through
 * ShowRows or ShowArrangedRows. The methods of ResultGrid mix two numberings, grid numbers from 1
 * and model numbers from 0, so most index steps add or take away 1.
 */
#include "ui/result_grid.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "engine/row_order.h"
#include "reports/colour_sets.h"
#include "ui/column_widths.h"
#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGray = 0x808080;
// Room around the text of a cell: it is drawn 4 pixels from either edge.
constexpr int kTextMargins = 8;

// The lowest byte is red, the reverse of QRgb: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor FromColourRef(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The style answers with a QRgb stored in an int. -1 is taken as no answer and gives a mid grey;
// read as a colour it would be white.
QColor GridLineColour(const QWidget* widget) {
  const int hint = widget->style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, widget);
  return hint == -1 ? QColor(160, 160, 160) : QColor::fromRgba(static_cast<QRgb>(hint));
}

}  // namespace

// ---- GridModel ----

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The count is cut to what DisplayIndex holds, so that Entry is not asked for a row past its end,
// and it is 0 without a state or an index. ListMode is copied inside the same reset, so rows and
// column meaning change together for the view, even if the state's flag changes earlier.
void GridModel::SetRows(int32_t rows) {
  beginResetModel();
  rows_ = (state_ && state_->DisplayIndex) ? std::min(rows, state_->DisplayIndex->Count()) : 0;
  listMode_ = state_ && state_->ListMode;
  endResetModel();
}

void GridModel::BuildCellColours() {
  if (state_) colours_.Build(state_->Options);
}

void GridModel::SetCaptions(const std::array<std::string, kGridColumns>& captions) {
  captions_ = captions;
  // Sections are model columns, so the last one is kGridColumns - 2; caption 0 belongs to the row
  // number column and has no section here.
  emit headerDataChanged(Qt::Horizontal, 0, kGridColumns - 2);
}

// Reads the state and its Comparison without a check. Callers must keep row below Rows(), which is
// above 0 only if SetRows found a state and an index.
CellContent GridModel::Content(int row, int column) const {
  const FileEntry& entry = Entry(row);
  return GridCellContent(entry, column, listMode_, fixedPitch_, state_->Options.DateFormat,
                         state_->Comparison->OldNameOf(entry));
}

// A selected cell is white on grey whatever its status. In list mode every row takes the plain
// pair of the colour set; otherwise the row's Status and the column pick the colours from the
// table that BuildCellColours filled, so that must run again after the colour options change.
CellLook GridModel::Look(int row, int column, bool selected) const {
  if (selected) return {kWhite, kGray, kGray};
  const int set = state_->Options.ColorSet;
  const ColourPair plain = PlainPair(set);
  if (listMode_) return {plain.Fore, plain.Back, plain.Back};
  const uint16_t status = Entry(row).Status;
  return {colours_.Fore(status, column), colours_.Back(status, column), plain.Back};
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kGridColumns - 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  // An index may be older than the last reset, so the row is checked against the present count
  // before the entry is read.
  if (!index.isValid() || index.row() >= rows_) return {};
  const int column = index.column() + 1;
  const CellContent content = Content(index.row(), column);
  switch (role) {
    case Qt::DisplayRole:
      if (content.Kind == CellKind::Text) return QString::fromStdString(content.Text);
      return {};
    case Qt::ForegroundRole:
      if (content.Kind == CellKind::Text) return FromColourRef(Look(index.row(), column, false).Fore);
      return {};
    case Qt::BackgroundRole:
      if (content.Kind == CellKind::Text) return FromColourRef(Look(index.row(), column, false).Back);
      if (content.Kind == CellKind::Blank) return FromColourRef(Look(index.row(), column, false).Blank);
      return {};
    case Qt::TextAlignmentRole:
      return static_cast<int>((content.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    case Qt::ToolTipRole:
      if (content.Kind != CellKind::Text) return {};
      // The name columns give the entry's own Name rather than the cell's text; column 8 gives its
      // cell text.
      if (column == 1 || column == 5) return QString::fromStdString(std::string(Entry(index.row()).Name));
      if (column == 8) return QString::fromStdString(content.Text);
      return {};
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= kGridColumns - 1) return {};
    return QString::fromStdString(captions_[section + 1]);
  }
  return section + 1;
}

// ---- CellDelegate ----

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  // The cast is unchecked: the view must show a GridModel directly, and a proxy model in between
  // would break it.
  const auto* model = static_cast<const GridModel*>(index.model());
  const int row = index.row();
  const int column = index.column() + 1;
  const QRect r = option.rect;
  const CellContent content = model->Content(row, column);
  // Nothing is drawn for such a cell, so the background already there stays. The return comes
  // before save(), which needs a matching restore() on each later way out.
  if (content.Kind == CellKind::Nothing) return;
  painter->save();
  if (content.Kind == CellKind::Separator) {
    painter->setPen(Qt::black);
    painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter->restore();
    return;
  }
  // The cell with the focus is drawn as selected too, even when it is not part of the selection.
  const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
  const CellLook look = model->Look(row, column, selected);
  if (content.Kind == CellKind::Blank) {
    painter->fillRect(r, FromColourRef(look.Blank));
    painter->restore();
    return;
  }
  painter->fillRect(r, FromColourRef(look.Back));
  painter->setPen(FromColourRef(look.Fore));
  painter->setFont(option.font);
  painter->setClipRect(r);
  const QString text = QString::fromStdString(content.Text);
  // The width of right-aligned text is taken as characters times DigitWidth, not measured.
  // QRect::right() is the last pixel inside, hence the + 1. A cell from 0 to 59 with 5 characters
  // of 7 pixels starts at 60 - 35 - 4 = 21 and ends 4 pixels before the edge.
  const int x = content.RightAligned ? r.right() + 1 - CharacterCount(content.Text) * metrics_->DigitWidth - 4
                                     : r.left() + 4;
  painter->drawText(x, r.top() + QFontMetrics(option.font).ascent(), text);
  painter->restore();
}

// ---- FixedHeader ----

FixedHeader::FixedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
  // Both headers start without clicks; ResultGrid turns them on again for the captions only. The
  // minimum size of 0 lets narrow columns such as the separator exist.
  setSectionsClickable(false);
  setHighlightSections(false);
  setMinimumSectionSize(0);
}

// The value reaches the screen through sizeHint(), which the table reads when it places its
// headers; LayoutGrid calls updateGeometries() after setting it.
void FixedHeader::SetThickness(int pixels) {
  thickness_ = pixels;
  updateGeometry();
}

// A negative section hides the arrow but leaves the stored direction as it was, so
// SortArrowDescending() means something only while SortArrowSection() is not -1.
void FixedHeader::SetSortArrow(int section, bool descending) {
  // Kept as the header's sort indicator, which the sections are painted from.
  setSortIndicatorShown(section >= 0);
  if (section >= 0) setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  viewport()->update();
}

int FixedHeader::SortArrowSection() const { return isSortIndicatorShown() ? sortIndicatorSection() : -1; }

bool FixedHeader::SortArrowDescending() const { return sortIndicatorOrder() == Qt::DescendingOrder; }

QSize FixedHeader::sizeHint() const {
  return orientation() == Qt::Horizontal ? QSize(QHeaderView::sizeHint().width(), thickness_)
                                         : QSize(thickness_, QHeaderView::sizeHint().height());
}

void FixedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  const QRect cell = rect.adjusted(0, 0, -1, -1);  // the last column and row are the grid line
  painter->fillRect(rect, GridLineColour(this));
  painter->fillRect(cell, palette().color(QPalette::Button));
  painter->setFont(font());
  const int baseline = cell.top() + QFontMetrics(font()).ascent();
  // Clipping keeps a caption that is too long for its column out of the next one and off the grid
  // line.
  painter->setClipRect(cell);
  if (orientation() == Qt::Vertical) {
    painter->setPen(QColor(128, 128, 128));
    painter->drawText(cell.left() + 2, baseline, QString::number(logicalIndex + 1));
  } else if (const auto* grid = qobject_cast<const GridModel*>(model())) {
    painter->setPen(Qt::black);
    painter->drawText(cell.left() + 4, baseline, QString::fromStdString(grid->Captions()[logicalIndex + 1]));
    if (logicalIndex == SortArrowSection()) {
      // A small triangle at the right end of the caption: up ascending, down descending.
      const int size = std::max(3, cell.height() / 4);
      const int cx = cell.right() - size - 3;
      const int cy = cell.center().y();
      // y grows downwards, so a positive dy puts the base above the tip and the triangle points
      // down. With a cell height of 16, size is 4 and dy is 2: the base lies at cy - 2 and the tip
      // at cy + 2, with the base ending 3 pixels before the right edge.
      const int dy = SortArrowDescending() ? size / 2 : -size / 2;
      const QPoint points[3] = {{cx - size, cy - dy}, {cx + size, cy - dy}, {cx, cy + dy}};
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(QColor(64, 64, 64));
      painter->drawPolygon(points, 3);
    }
  }
  // The light left and top edges are drawn last, over the fill and any text that reaches them.
  painter->setPen(palette().color(QPalette::Light));
  painter->drawLine(cell.left(), cell.bottom(), cell.left(), cell.top());
  painter->drawLine(cell.left(), cell.top(), cell.right(), cell.top());
  painter->restore();
}

// ---- ResultGrid ----

ResultGrid::ResultGrid(QWidget* parent)
    : QTableView(parent),
      model_(new GridModel(this)),
      delegate_(new CellDelegate(&metrics_, this)),
      captions_(new FixedHeader(Qt::Horizontal, this)),
      numbers_(new FixedHeader(Qt::Vertical, this)) {
  setObjectName("Grid1");
  setHorizontalHeader(captions_);
  setVerticalHeader(numbers_);
  setModel(model_);
  // The delegate holds a pointer to metrics_, so what LayoutGrid measures reaches the painting
  // without another call.
  setItemDelegate(delegate_);
  // One contiguous block suits Selection(), which reports a single rectangle.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setShowGrid(true);
  setWordWrap(false);
  // Tab leaves the grid for the next widget instead of walking through the cells.
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalScrollBar()->setTracking(true);
  // Every row has the same height: the header never measures rows, so a million rows
  // cost nothing until they are drawn.
  numbers_->setSectionResizeMode(QHeaderView::Fixed);
  numbers_->setMinimumSectionSize(1);
  captions_->setSectionResizeMode(QHeaderView::Interactive);
  captions_->setMinimumSectionSize(0);
  captions_->setStretchLastSection(false);
  // Mouse events of a header arrive at its viewport, so the filters sit there and not on the
  // header itself.
  captions_->viewport()->installEventFilter(this);
  numbers_->viewport()->installEventFilter(this);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TopLeftChanged(); });
  connect(captions_, &QHeaderView::sectionResized, this,
          [this](int section, int, int size) { ColumnResized(section, size); });
  // A click on a caption sorts; it never selects the column.
  captions_->setSectionsClickable(true);
  // setHorizontalHeader connected these signals to the view's column selection, so they can be cut
  // only after it. The null slot removes every connection from the signal to this view, so any
  // wanted one must be made later.
  disconnect(captions_, &QHeaderView::sectionPressed, this, nullptr);
  disconnect(captions_, &QHeaderView::sectionEntered, this, nullptr);
  connect(captions_, &QHeaderView::sectionClicked, this, [this](int section) { CaptionClicked(section); });
  captions_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(captions_, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { OpenCaptionMenu(pos); });
  // A double click is its own event type and does not set userResizing_, so ColumnResized does not
  // store the fitted width in place of the 0 written here. In LayoutGrid a 0 is a minimum without
  // effect.
  connect(captions_, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
    // Back to the fitting width: the column no longer keeps what the user made.
    if (std::array<int, 8>* widths = UserWidths()) (*widths)[static_cast<size_t>(section)] = 0;
  });
}

void ResultGrid::LayoutGrid(const Settings& settings) {
  QFont font(QString::fromStdString(settings.DisplayFontName));
  // setPointSize accepts only sizes above 0, so a zero or negative setting becomes 1.
  font.setPointSize(std::max(1, settings.DisplayFontSize));
  setFont(font);
  captions_->setFont(font);
  numbers_->setFont(font);
  const QFontMetrics fm(font);
  // Averages over a sample stand for one letter and one digit: ten digits that measure 70 pixels
  // give a DigitWidth of 7.
  metrics_.LetterWidth = RoundHalfEven(fm.horizontalAdvance(QStringLiteral("ABC")) / 3.0);
  metrics_.DigitWidth = RoundHalfEven(fm.horizontalAdvance(QStringLiteral("0123456789")) / 10.0);
  // A wide and a narrow letter of the same width are taken as the sign of a fixed-pitch font.
  metrics_.FixedPitchFont = fm.horizontalAdvance(QChar('M')) == fm.horizontalAdvance(QChar('i'));
  metrics_.RowHeight = fm.height();
  model_->SetFixedPitch(metrics_.FixedPitchFont);

  // The standard widths (names 13 letters); the cells widen them below, in pixels.
  GridLayout layout = ComputeGridLayout(metrics_, model_->Rows(), model_->ListMode(), 0, model_->Captions());
  model_->SetCaptions(layout.Captions);
  // Widen the columns whose cells hold more than the standard widths.
  const AppState* state = model_->State();
  if (state && state->DisplayIndex && model_->Rows() > 0) {
    const ContentWidths content =
        MeasureContentWidths(*state->DisplayIndex, model_->Rows(), metrics_.FixedPitchFont, fm);
    // Only ever raises a width, so a standard width that is already enough stays.
    auto widen = [&](int column, int needed) {
      int& width = layout.Widths[static_cast<size_t>(column)];
      width = std::max(width, needed);
    };
    widen(1, content.Name + kTextMargins);
    // Sizes are counted in digits, in step with the way the delegate places right-aligned text: 12
    // digits of 7 pixels need 84 + 8 = 92.
    widen(2, content.SizeDigits * metrics_.DigitWidth + kTextMargins);
    widen(8, content.Directory + kTextMargins);
    if (!model_->ListMode()) {
      // Columns 5 and 6 become at least as wide as 1 and 2. This has to follow the widening of
      // those two, or it would copy the narrower widths.
      widen(5, layout.Widths[1]);
      widen(6, layout.Widths[2]);
    }
  }
  // Saved before the user's widths are mixed in, so that a double click on a column edge can go
  // back to the fitting width.
  fitting_ = layout.Widths;
  // The widths the user dragged are minimums; the separator keeps its own.
  if (const std::array<int, 8>* user = UserWidths()) {
    for (int c = 1; c < kGridColumns; ++c) {
      int& width = layout.Widths[static_cast<size_t>(c)];
      // Widths of 0 and 1 are left alone, which keeps hidden columns hidden. With a fitting width
      // of 80, a stored 120 gives 120, while a stored 50 or 0 leaves 80.
      if (width > 1) width = std::max(width, (*user)[static_cast<size_t>(c - 1)]);
    }
  }
  // Section sizes hold the cell and its grid line.
  numbers_->setDefaultSectionSize(metrics_.RowHeight + 1);
  captions_->SetThickness(metrics_.RowHeight + 1);
  numbers_->SetThickness(layout.Widths[0] + 1);
  // Each change also reaches ColumnResized, which ignores it while no mouse button is down on the
  // captions, so widths set here are not taken for the user's.
  for (int c = 1; c < kGridColumns; ++c) SetColumnWidth(c, layout.Widths[c]);
  updateGeometries();
  viewport()->update();
}

// SetRows has to come first, because LayoutGrid measures the rows and the mode that the model then
// holds. With no rows, the old layout stays and no cell becomes current.
void ResultGrid::ShowRows(int32_t rows, const Settings& settings) {
  model_->SetRows(rows);
  ShowSortArrow();
  if (rows > 0) {
    LayoutGrid(settings);
    SetCurrentCell(1, 1);
  }
}

// The model reset drops the current cell and the selection, so both are set anew. Model row 4
// becomes grid row 5; a row outside the range, such as -1, falls back to the first.
void ResultGrid::ShowArrangedRows(int32_t rows, int32_t currentRow) {
  model_->SetRows(rows);
  ShowSortArrow();
  if (rows <= 0) return;
  SetCurrentCell(currentRow >= 0 && currentRow < rows ? currentRow + 1 : 1, 1);
  scrollTo(currentIndex());
}

void ResultGrid::ShowSortArrow() {
  const AppState* state = model_->State();
  const SortOrder order = state ? state->Arrangement.Order : SortOrder{};
  const int column = ColumnOfSortKey(order.Key, model_->ListMode());
  // A column number of 0 becomes section -1, which hides the arrow.
  captions_->SetSortArrow(column - 1, order.Descending);
}

// The arrow is put back before the early return, so it shows the real order even when the click
// leads to nothing. The rows are not reordered here: the signal only asks, and the arrow moves
// when ShowSortArrow runs with the changed state.
void ResultGrid::CaptionClicked(int section) {
  ShowSortArrow();  // the header turns its indicator over by itself on a click
  const AppState* state = model_->State();
  if (!state || model_->Rows() == 0) return;
  const SortOrder next = NextSortOrder(state->Arrangement.Order, section + 1, model_->ListMode());
  if (next != state->Arrangement.Order) emit SortRequested(next);
}

void ResultGrid::OpenCaptionMenu(QPoint pos) {
  const AppState* state = model_->State();
  if (!state || model_->Rows() == 0) return;
  // The keys without a column of their own, and the way back to the comparison order.
  struct Choice {
    const char* Caption;
    SortKey Key;
  };
  std::vector<Choice> choices = {{"Sort by status", SortKey::Status},
                                 {"Sort by New CRC", SortKey::NewCrc},
                                 {"Sort by Old CRC", SortKey::OldCrc}};
  // In list mode only the way back to the comparison order is offered.
  if (model_->ListMode()) choices.clear();
  choices.push_back({"Comparison order", SortKey::None});
  QMenu menu(this);
  for (const Choice& choice : choices) {
    QAction* action = menu.addAction(QString::fromUtf8(choice.Caption));
    action->setCheckable(true);
    // The mark compares the key alone, so it also shows for a descending order, while choosing an
    // entry asks for the ascending one.
    action->setChecked(state->Arrangement.Order.Key == choice.Key);
    const SortKey key = choice.Key;
    connect(action, &QAction::triggered, this, [this, key] { emit SortRequested(SortOrder{key, false}); });
  }
  EventDispatchScope scope;
  // exec() returns only after the menu has closed, so the menu and choices can live on the stack.
  menu.exec(captions_->viewport()->mapToGlobal(pos));
}

// The section gets one pixel more for the grid line: a width of 80 makes a section of 81. Column 0
// is ignored here, since its width is the thickness of the vertical header.
void ResultGrid::SetColumnWidth(int column, int width) {
  if (column < 1 || column >= kGridColumns) return;
  if (width <= 0) {
    setColumnHidden(column - 1, true);
  } else {
    setColumnHidden(column - 1, false);
    setColumnWidth(column - 1, width + 1);
  }
}

// The two modes keep separate widths. The arrays are indexed by model column, so grid column 1 is
// at index 0.
std::array<int, 8>* ResultGrid::UserWidths() const {
  AppState* state = model_->State();
  if (!state) return nullptr;
  return model_->ListMode() ? &state->ListColumnWidths : &state->ColumnWidths;
}

void ResultGrid::ColumnResized(int section, int size) {
  // Only what the user drags is remembered, never the separator.
  if (!userResizing_ || section < 0 || section >= kGridColumns - 1) return;
  std::array<int, 8>* widths = UserWidths();
  const int column = section + 1;
  // Column 4, and in list mode column 7 as well, are the ones SnapSeparator resets, so a width
  // stored for them would be of no use.
  if (!widths || column == 4 || (model_->ListMode() && column == 7)) return;
  (*widths)[static_cast<size_t>(section)] = std::max(0, size - 1);
}

// fitting_ is indexed by grid column, hence the + 1 in the index; the other + 1 is the grid line.
int ResultGrid::sizeHintForColumn(int column) const {
  if (column < 0 || column >= kGridColumns - 1) return QTableView::sizeHintForColumn(column);
  return fitting_[static_cast<size_t>(column + 1)] + 1;
}

// Undoes the + 1 that SetColumnWidth and LayoutGrid add: a section of 81 reads as 80, and a hidden
// column as 0.
int ResultGrid::GridColumnWidth(int column) const {
  if (column == 0) return numbers_->sizeHint().width() - 1;
  if (isColumnHidden(column - 1)) return 0;
  return columnWidth(column - 1) - 1;
}

void ResultGrid::SetOutsideColour(uint32_t colour) {
  // The palette's Base colour fills the part of the viewport that no cell covers.
  QPalette p = palette();
  p.setColor(QPalette::Base, FromColourRef(colour));
  setPalette(p);
}

// Several ranges are joined into the smallest rectangle around them. Model columns 0 to 2 and rows
// 4 to 6 give Left 1, Right 3, Top 5, Bottom 7. Without a selection or a current cell, the default
// GridSelection is returned.
GridSelection ResultGrid::Selection() const {
  GridSelection s;
  const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
  if (!selection.isEmpty()) {
    int left = selection.first().left(), right = selection.first().right();
    int top = selection.first().top(), bottom = selection.first().bottom();
    for (const QItemSelectionRange& range : selection) {
      left = std::min(left, range.left());
      right = std::max(right, range.right());
      top = std::min(top, range.top());
      bottom = std::max(bottom, range.bottom());
    }
    return {left + 1, right + 1, top + 1, bottom + 1};
  }
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    s.Left = s.Right = current.column() + 1;
    s.Top = s.Bottom = current.row() + 1;
  }
  return s;
}

void ResultGrid::SetCurrentCell(int32_t row, int column) {
  const QModelIndex index = model_->index(row - 1, column - 1);
  // The model gives an invalid index for a cell outside its range; the current cell then stays as
  // it is.
  if (!index.isValid()) return;
  // The view's own call: the cell also becomes the anchor of Shift selections.
  setCurrentIndex(index);
}

// 0 means no current cell; data rows start at 1, so the two cannot be confused.
int32_t ResultGrid::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

int ResultGrid::CurrentColumn() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() + 1 : 0;
}

// Right from column 3 goes to 5, past the separator, and left from 5 back to 3. In list mode 6 and
// 8 are neighbours in the same way, past the hidden column 7. A target of 0 means no jump, and the
// base class decides.
QModelIndex ResultGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (current.isValid() && (action == MoveRight || action == MoveLeft)) {
    const int column = current.column() + 1;
    const bool list = model_->ListMode();
    int target = 0;
    if (action == MoveRight) {
      if (column == 3)
        target = 5;
      else if (list && column == 6)
        target = 8;
    } else {
      if (column == 5)
        target = 3;
      else if (list && column == 8)
        target = 6;
    }
    if (target != 0) return model_->index(current.row(), target - 1);
  }
  return QTableView::moveCursor(action, modifiers);
}

void ResultGrid::RequestPopup(QPoint gridPos, int32_t row, int column, QPoint screen) {
  emit PopupRequested(gridPos.x(), gridPos.y(), row, column, screen);
}

// A right press is not passed to the base class, which would move the selection. The position is
// given twice, relative to the whole grid with its headers and in screen coordinates; a press
// outside the cells asks for nothing.
void ResultGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Only the pop-up menu: the selection does not change.
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid())
      RequestPopup(viewport()->mapTo(this, pos), index.row() + 1, index.column() + 1,
                   viewport()->mapToGlobal(pos));
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void ResultGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  SnapSeparator();
}

bool ResultGrid::eventFilter(QObject* watched, QEvent* event) {
  // Only sets the flag; the press goes on to the header, so that its drag can begin.
  if (watched == captions_->viewport() && event->type() == QEvent::MouseButtonPress) userResizing_ = true;
  if (watched == captions_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The resize by mouse ends here; the separator goes back to its width.
    captions_->viewport()->removeEventFilter(this);
    // The header has to handle the release while userResizing_ is still true, so that a last
    // change of width is remembered. The filter is taken off first, or this call would come back
    // here without end. Returning true below stops the event from being delivered a second time.
    QCoreApplication::sendEvent(watched, event);
    captions_->viewport()->installEventFilter(this);
    userResizing_ = false;
    SnapSeparator();
    return true;
  }
  if (watched == numbers_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A right press on a row number asks for the menu with column 0 and is swallowed, even below
    // the last row. Other presses go on to the header.
    if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress) {
      const QPoint pos = mouse->position().toPoint();
      const int row = numbers_->logicalIndexAt(pos.y());
      if (row >= 0 && row < model_->Rows())
        RequestPopup(numbers_->viewport()->mapTo(this, pos), row + 1, 0,
                     numbers_->viewport()->mapToGlobal(pos));
      return true;
    }
    return false;
  }
  return QTableView::eventFilter(watched, event);
}

// Gives column 4 its single pixel again, or in list mode hides columns 4 and 7. Each width is
// compared first, so that nothing is resized when it is already right.
void ResultGrid::SnapSeparator() {
  if (model_->ListMode()) {
    if (GridColumnWidth(7) != 0) SetColumnWidth(7, 0);
    if (GridColumnWidth(4) != 0) SetColumnWidth(4, 0);
  } else if (GridColumnWidth(4) != 1) {
    SetColumnWidth(4, 1);
  }
}

void ResultGrid::TopLeftChanged() {
  // Moving the current cell below can make the view scroll and call this again; keepingCursor_
  // ends that second call at once.
  if (keepingCursor_ || model_->Rows() == 0) return;
  const GridSelection s = Selection();
  if (s.Left != s.Right || s.Top != s.Bottom) return;  // a range stays where it is
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  // The rows shown whole: at the end of the list the top row may be cut.
  const int height = viewport()->height();
  int top = rowAt(0);
  if (top < 0) return;
  // A top row that is partly scrolled out does not count as visible, unless it is the last row
  // there is.
  if (rowViewportPosition(top) < 0 && top + 1 < model_->Rows()) ++top;
  int last = rowAt(height - 1);
  // rowAt gives -1 when the rows end above the bottom of the viewport; the last row is then
  // visible.
  if (last < 0) last = model_->Rows() - 1;
  // With rows of 17 pixels and a height of 100, the sixth row ends at 102 and is left out, so five
  // rows count as visible.
  if (last > top && rowViewportPosition(last) + rowHeight(last) > height) --last;
  // If rows 10 to 14 are visible, a current row 3 moves to 10 and a current row 20 to 14; one in
  // between stays.
  const int row = std::clamp(current.row(), top, last);
  if (row == current.row()) return;
  keepingCursor_ = true;
  // ClearAndSelect moves the selection together with the current cell, so it remains a single cell
  // and the next scroll can move it again.
  selectionModel()->setCurrentIndex(model_->index(row, current.column()),
                                    QItemSelectionModel::ClearAndSelect);
  keepingCursor_ = false;
}

}  // namespace vantorel

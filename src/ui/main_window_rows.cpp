// The main window's sorting and quick filtering of the grid's rows: a click on a column's
// caption or a choice in the captions' menu sorts the shown rows, the quick-filter bar
// narrows them as the user types (Ctrl+L puts the cursor in it). Both rebuild the shown
// rows from the comparison without a filter pass; the current row stays on the same file
// when it is still shown.
#include <QShortcut>

#include "engine/shown_rows.h"
#include "ui/event_dispatch.h"
#include "ui/main_window.h"
#include "ui/quick_filter_bar.h"
#include "ui/result_grid.h"

namespace vantorel {

void TForm1::CreateQuickFilter() {
  filterBar_ = new QuickFilterBar(area_);
  filterBar_->setAutoFillBackground(true);
  QPalette gray = filterBar_->palette();
  gray.setColor(QPalette::Window, QColor(192, 192, 192));
  filterBar_->setPalette(gray);
  filterBar_->setGeometry(kGridLeft, kGridTop, kStartWidth - 4, kFilterBarHeight);
  connect(filterBar_, &QuickFilterBar::TextChosen, this,
          [this](const std::string& text) { RunGuarded([&] { FilterShownRows(text); }); });
  connect(grid_, &ResultGrid::SortRequested, this,
          [this](SortOrder order) { RunGuarded([&] { SortShownRows(order); }); });
  auto* focus = new QShortcut(QKeySequence("Ctrl+L"), this);
  focus->setObjectName("QuickFilterShortcut");
  connect(focus, &QShortcut::activated, filterBar_, &QuickFilterBar::FocusEdit);
}

void TForm1::SortShownRows(const SortOrder& order) {
  if (!state_) return;
  state_->Arrangement.Order = order;
  if (CanRearrange()) ShowRearranged([&] { return RefreshShownRows(*state_); });
}

void TForm1::FilterShownRows(const std::string& text) {
  if (!state_) return;
  if (!CanRearrange()) {
    state_->Arrangement.QuickFilter = text;  // the filter pass at the end of the run applies it
    return;
  }
  ShowRearranged([&] { return SetQuickFilter(*state_, text); });
}

bool TForm1::CanRearrange() const {
  // During a run the rows are not settled; the filter pass at its end arranges them.
  return !Busy() && state_->Comparison && state_->DisplayIndex && state_->Comparison->Count() > 0;
}

void TForm1::ShowRearranged(const std::function<int32_t()>& rearrange) {
  const FileEntry* current = nullptr;
  if (const int32_t row = grid_->CurrentRow(); row > 0 && row <= state_->DisplayIndex->Count())
    current = state_->DisplayIndex->ItemAt(row - 1);
  const int32_t rows = rearrange();
  int32_t currentRow = -1;
  for (int32_t i = 0; current && i < rows; ++i) {
    if (state_->DisplayIndex->ItemAt(i) == current) {
      currentRow = i;
      break;
    }
  }
  grid_->ShowArrangedRows(rows, currentRow);
  grid_->setVisible(rows > 0);
  area_->update();
  SetCommandEnabled(Command::EditMenu, rows > 0);
}

}  // namespace vantorel

#include "engine/shown_rows.h"

#include <vector>

#include "engine/quick_filter.h"
#include "engine/row_order.h"

namespace vantorel {

namespace {

std::vector<FileEntry*> ShownRows(const ChunkList<FileEntry>& shown) {
  std::vector<FileEntry*> rows(static_cast<size_t>(shown.Count()));
  for (int32_t i = 0; i < shown.Count(); ++i) rows[static_cast<size_t>(i)] = shown.ItemAt(i);
  return rows;
}

void Arrange(std::vector<FileEntry*>& rows, const AppState& state) {
  const QuickFilter filter(state.Arrangement.QuickFilter);
  if (!filter.PassesAll())
    std::erase_if(rows, [&](const FileEntry* row) { return !filter.Matches(row->Name); });
  SortRows(rows, state.Arrangement.Order, state.ListMode);
}

}  // namespace

void ArrangeShownRows(AppState& state) {
  const RowArrangement& arrangement = state.Arrangement;
  if (arrangement.QuickFilter.empty() && arrangement.Order.Key == SortKey::None) return;
  std::vector<FileEntry*> rows = ShownRows(*state.DisplayIndex);
  Arrange(rows, state);
  state.DisplayIndex->AssignAll(rows);
}

int32_t RefreshShownRows(AppState& state) {
  const ComparisonList& list = *state.Comparison;
  // The status filter's masks, as the filter pass uses them.
  const uint16_t maskA = state.ListMode ? 0xFFFF : list.CompareMask;
  const uint16_t maskB = state.ListMode ? 0xFFFF : (list.CompareMask & list.ShowMask);
  const QuickFilter filter(state.Arrangement.QuickFilter);
  std::vector<FileEntry*> rows;
  rows.reserve(static_cast<size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) {
    FileEntry* row = list.ItemAt(i);
    if ((row->Status & maskA) == (row->Status & maskB) && filter.Matches(row->Name)) rows.push_back(row);
  }
  SortRows(rows, state.Arrangement.Order, state.ListMode);
  state.DisplayIndex->AssignAll(rows);
  state.Ui.SetMainText(MainText::LMatching, MatchingText(state));
  return state.DisplayIndex->Count();
}

std::string MatchingText(const AppState& state) {
  const std::string shown = std::to_string(state.DisplayIndex->Count());
  if (state.ListMode) return shown + " files in list";
  return shown + " of " + std::to_string(state.Comparison->Count());
}

}  // namespace vantorel

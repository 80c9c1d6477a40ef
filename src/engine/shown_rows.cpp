#include "engine/shown_rows.h"

#include <algorithm>
#include <vector>

#include "engine/quick_filter.h"
#include "engine/row_order.h"
#include "engine/row_parts.h"
#include "platform/memory_info.h"

namespace vantorel {

namespace {

// Calls visit(row, i) for rows 0 .. n - 1, on several threads when there are many:
// matching a text against 2,000,000 paths waits mostly on memory, which threads overlap.
// namesRead: whether visit reads the rows' names (then asked for early too).
template <typename Visit>
void VisitRows(const ChunkList<FileEntry>& rows, const Visit& visit, bool namesRead = true) {
  const size_t n = static_cast<size_t>(rows.Count());
  VisitRowParts(n, RowPartsFor(n), [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // The row 16 ahead and the name 8 ahead asked for early, so that the misses overlap.
      if (i + 16 < end) __builtin_prefetch(rows.ItemAt(static_cast<int32_t>(i + 16)));
      if (namesRead && i + 8 < end) __builtin_prefetch(rows.ItemAt(static_cast<int32_t>(i + 8))->Name.data());
      visit(*rows.ItemAt(static_cast<int32_t>(i)), i);
    }
  });
}

// Which of rows 0 .. n - 1 pass (1) or not (0).
template <typename Pass>
std::vector<uint8_t> MarkPassing(const ChunkList<FileEntry>& rows, const Pass& pass, bool namesRead = true) {
  std::vector<uint8_t> passes(static_cast<size_t>(rows.Count()));
  VisitRows(
      rows, [&](const FileEntry& row, size_t i) { passes[i] = pass(row) ? 1 : 0; }, namesRead);
  return passes;
}

// Which of the shown rows pass filter. Sorted rows are scattered in memory, and matching
// them in their order waits on two cache misses a row (the row, then its name); so when
// they are many, the rows are matched in the comparison list's order (the order they
// were allocated in), the answer kept in each row, and read back in the shown order.
std::vector<uint8_t> MarkShownPassing(const AppState& state, const QuickFilter& filter) {
  const ChunkList<FileEntry>& shown = *state.DisplayIndex;
  auto passes = [&](const FileEntry& row) { return filter.Matches(row.Name); };
  if (state.Arrangement.Order.Key == SortKey::None || shown.Count() < int32_t{kRowsPerThread})
    return MarkPassing(shown, passes);
  VisitRows(*state.Comparison, [&](FileEntry& row, size_t) { row.Passes = passes(row) ? 1 : 0; });
  return MarkPassing(
      shown, [](const FileEntry& row) { return row.Passes != 0; }, /*namesRead=*/false);
}

}  // namespace

namespace {

// DisplayIndex from the comparison list: the rows the status filter (with Identical as
// the last filter pass computed it) and the quick filter pass, in the chosen order.
void BuildShownRows(AppState& state) {
  const ComparisonList& list = *state.Comparison;
  // The status filter's masks, as the filter pass uses them.
  const uint16_t maskA = state.ListMode ? 0xFFFF : list.CompareMask;
  const uint16_t maskB = state.ListMode ? 0xFFFF : (list.CompareMask & list.ShowMask);
  const QuickFilter filter(state.Arrangement.QuickFilter);
  const std::vector<uint8_t> passes = MarkPassing(list, [&](const FileEntry& row) {
    return (row.Status & maskA) == (row.Status & maskB) && filter.Matches(row.Name);
  });
  SortRowsInto(list, passes, *state.DisplayIndex, state.Arrangement.Order, state.ListMode);
  if (state.Arrangement.Order.Key != SortKey::None) ReturnFreeMemory();
}

}  // namespace

void ArrangeShownRows(AppState& state) {
  const RowArrangement& arrangement = state.Arrangement;
  if (arrangement.QuickFilter.empty() && arrangement.Order.Key == SortKey::None) return;
  BuildShownRows(state);
}

int32_t RefreshShownRows(AppState& state) {
  BuildShownRows(state);
  state.Ui.SetMainText(MainText::LMatching, MatchingText(state));
  return state.DisplayIndex->Count();
}

int32_t SetQuickFilter(AppState& state, const std::string& text) {
  const QuickFilter before(state.Arrangement.QuickFilter);
  const QuickFilter after(text);
  state.Arrangement.QuickFilter = text;
  if (!after.Narrows(before)) return RefreshShownRows(state);
  ChunkList<FileEntry>& shown = *state.DisplayIndex;
  if (!after.PassesAll()) {
    const std::vector<uint8_t> passes = MarkShownPassing(state, after);
    const size_t passing = static_cast<size_t>(std::count(passes.begin(), passes.end(), 1));
    if (passing < passes.size()) {  // when every row passes, the rows shown stay as they are
      std::vector<FileEntry*> kept;
      kept.reserve(passing);
      for (size_t i = 0; i < passes.size(); ++i)
        if (passes[i]) kept.push_back(shown.ItemAt(static_cast<int32_t>(i)));
      shown.AssignAll(kept);
    }
  }
  ReturnFreeMemory();
  state.Ui.SetMainText(MainText::LMatching, MatchingText(state));
  return shown.Count();
}

std::string MatchingText(const AppState& state) {
  const std::string shown = std::to_string(state.DisplayIndex->Count());
  if (state.ListMode) return shown + " files in list";
  return shown + " of " + std::to_string(state.Comparison->Count());
}

}  // namespace vantorel

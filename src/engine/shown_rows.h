// The rows DisplayIndex shows beyond the status filter: the quick filter narrows them and
// the chosen sort orders them (state.Arrangement). The filter pass leaves the rows in
// comparison order and arranges them at its end; a new sort or quick-filter text
// rebuilds them from the comparison list without a filter pass, so every reader of
// DisplayIndex (the grid, copying, the file operations, the search) sees the same rows in
// the same order. Reports and lists are not affected: they cover every row the status
// filter passes, in comparison order.
#pragma once

#include <string>

#include "model/app_state.h"

namespace vantorel {

// After the filter pass: DisplayIndex (the rows the status filter passed, in comparison
// order) narrowed by the quick filter and sorted. Nothing to do when neither is set.
void ArrangeShownRows(AppState& state);

// Rebuilds DisplayIndex from the comparison list: the rows the status filter passes (with
// Identical as the last filter pass computed it), arranged. Sets the counter text and
// returns the number of rows shown.
int32_t RefreshShownRows(AppState& state);

// Sets the quick filter's text and shows the rows it keeps; returns their number. A text
// that narrows the last one (typed on) filters the rows shown, in their order, rather
// than the whole comparison.
int32_t SetQuickFilter(AppState& state, const std::string& text);

// The counter text: "N of M" (rows shown of all rows), in list mode "N files in list".
std::string MatchingText(const AppState& state);

}  // namespace vantorel

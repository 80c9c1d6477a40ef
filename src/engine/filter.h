// The filter pass: recomputes Identical under the "ignore" options, counts the rows per
// status, and rebuilds DisplayIndex, the rows shown, in name order, then narrows and sorts
// them as the quick filter and the chosen sort say (engine/shown_rows.h).
#pragma once

#include "model/app_state.h"

namespace vantorel {

// True when either mask is not 0xFFFF.
bool FilterActive(const ComparisonList& list);

void ApplyFilter(AppState& state);

// The pass after the status filter was changed so that it only leaves out more rows,
// with the same comparison options (the ignored differences) and the rows shown as the
// last pass left them: the counts as ApplyFilter makes them, and of the rows shown,
// which keep their order, those the filter now leaves out are taken out. Sorted rows
// are not sorted again (the same order: the sort breaks its ties by the comparison's
// order), a quick filter not matched again. Otherwise, and for rows neither sorted nor
// quick-filtered, ApplyFilter.
void ApplyNarrowerFilter(AppState& state);

// One row of the pass, with its index for the wait box percentage.
void FilterRow(AppState& state, FileEntry& row, int32_t index, uint16_t maskA, uint16_t maskB);

// Adds 1 to counts[i] for every DiffStatus bit i that status carries.
void CountStatusBits(uint16_t status, std::array<int32_t, 8>& counts);

}  // namespace vantorel

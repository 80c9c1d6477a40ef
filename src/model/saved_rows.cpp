/*
 * Decides from status bits whether a side's file holds a row; list mode answers before Comparison
 * is dereferenced.
 */
#include "model/saved_rows.h"

namespace vantorel {

bool RowSavedFor(const AppState& state, const FileEntry& row, Side side) {
  if (state.ListMode) return true;
  const ComparisonList& list = *state.Comparison;
  if ((row.Status & list.CompareMask & ~list.ShowMask) != 0) return false;
  return (row.Status & (side == Side::New ? Deleted : Inserted)) == 0;
}

}  // namespace vantorel

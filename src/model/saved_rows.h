// Which rows a list or batch file of a side holds.
#pragma once

#include "model/app_state.h"

namespace vantorel {

// True when a row goes into a list or batch file of side: every row in list mode;
// otherwise a row the filter lets through whose file exists on that side.
bool RowSavedFor(const AppState& state, const FileEntry& row, Side side);

}  // namespace vantorel

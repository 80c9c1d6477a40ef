// The whole run's totals before the sets are read: a listing of every directory set of
// the run (no file is opened) counting the files the scan will take and their bytes, so
// that the progress dialog can show the run's share done and the time left. Only when
// every set of the run is a directory and file contents are read: an archive or list set
// is listed by its own reader as it is read, and without contents the listing is the
// whole run. The count pumps messages and stops on Abort.
#pragma once

#include "model/app_state.h"

namespace vantorel {

// Fills state.Totals (Known only when the count went through).
void CountRunTotals(AppState& state);

}  // namespace vantorel

// The comparison itself: it happens file by file while the sets are read. A New file
// becomes a row marked Inserted; an Old file completes the row of the same name (whose
// status bits are then computed) or becomes a row marked Deleted.
#pragma once

#include "model/app_state.h"

namespace vantorel {

// A new row from the scratch entry for side: the name, the status and that side's
// fields; the other half zero. Counts 34 + the name's length in MemoryUsed.
FileEntry* CreateEntry(AppState& state, const ScratchEntry& source, Side side);

// Hands the scratch entry to the comparison (see the file comment).
void AddFileToComparison(AppState& state, Side side);

// Merges the rows added in bulk into name order; called when a side has been read.
void SettleComparison(AppState& state);

// Decides the CRC width of a run from the widths the two sides supply; sets Quick and a
// run CrcKind of none when they cannot agree.
void AgreeCrcWidths(AppState& state);

// Empties the comparison list and resets MatchingCount, FilesRead, BytesRead, MemoryUsed.
void ClearComparison(AppState& state);

}  // namespace vantorel

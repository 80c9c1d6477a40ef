// The comparison itself: it happens file by file while the sets are read. A New file
// becomes a row marked Inserted; an Old file completes the row of the same name (whose
// status bits are then computed) or becomes a row marked Deleted.
#pragma once

#include "model/app_state.h"
#include "model/row_sink.h"

namespace vantorel {

// A new row from the scratch entry for side: the name, the status and that side's
// fields; the other half zero. Counts 34 + the name's length in MemoryUsed.
FileEntry* CreateEntry(AppState& state, const ScratchEntry& source, Side side);

// Hands the scratch entry to the comparison (see the file comment).
void AddFileToComparison(AppState& state, Side side);
// The same for entry, which may have its status set.
void AddFileToComparison(AppState& state, ScratchEntry& entry, Side side);

// The sink of a run: every file a reader takes goes into the comparison.
class ComparisonSink : public RowSink {
 public:
  explicit ComparisonSink(AppState& state) : state_(state) {}
  void Add(ScratchEntry& entry, Side side) override { AddFileToComparison(state_, entry, side); }

 private:
  AppState& state_;
};

// Merges the rows added in bulk into name order; called when a side has been read.
void SettleComparison(AppState& state);

// Decides the CRC width of a run from the widths the two sides supply; sets Quick and a
// run CrcKind of none when they cannot agree.
void AgreeCrcWidths(AppState& state);

// Empties the comparison list and resets MatchingCount, FilesRead, BytesRead, MemoryUsed.
void ClearComparison(AppState& state);

}  // namespace vantorel

#include "engine/comparison_engine.h"

#include <new>

#include "model/pump.h"
#include "model/row_time.h"
#include "model/terminate.h"

namespace vantorel {

FileEntry* CreateEntry(AppState& state, const ScratchEntry& source, Side side) {
  if (state.FilesRead > state.Comparison->MaxFiles) {
    Terminate(state, BoxType::Error,
              "Maximum file count reached, " + std::to_string(state.FilesRead) + " files read.");
  }
  FileEntry* entry;
  try {
    entry = state.Comparison->NewEntry(source.Name);
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "No more memory to process files. Program will close.");
  }
  state.MemoryUsed += 34 + static_cast<int64_t>(source.Name.size());
  entry->Status = source.Status;
  StoreHalf(*entry, side, source);
  return entry;
}

namespace {

// Sets the status of a row that has both halves.
void CompareHalves(AppState& state, FileEntry& row) {
  row.Status = Identical;
  // Contents that could not be read on either side are neither the same nor different.
  if (((row.NewFlags | row.OldFlags) & Unreadable) != 0)
    row.Status = 0;
  else if (row.NewCrc != row.OldCrc && !state.Options.Quick)
    row.Status = (row.Status & ~Identical) | CrcDiffers;
  const int time = CompareRowTimes(row.NewTime, row.NewFlags, row.OldTime, row.OldFlags);
  if (time > 0) row.Status |= Newer;
  if (time < 0) row.Status |= Older;
  if (row.NewSize > row.OldSize) row.Status |= Bigger;
  if (row.NewSize < row.OldSize) row.Status |= Smaller;
}

void CompleteRow(AppState& state, FileEntry& row, const ScratchEntry& old) {
  StoreHalf(row, Side::Old, old);
  CompareHalves(state, row);
}

// Gives row the Old half of oldRow, a row made by an Old file alone.
void TakeOldHalf(AppState& state, FileEntry& row, const FileEntry& oldRow) {
  row.OldCrc = oldRow.OldCrc;
  row.OldTime = oldRow.OldTime;
  row.OldSize = oldRow.OldSize;
  row.OldAttr = oldRow.OldAttr;
  row.OldFlags = oldRow.OldFlags;
  CompareHalves(state, row);
}

}  // namespace

void AddFileToComparison(AppState& state, Side side) { AddFileToComparison(state, *state.Scratch, side); }

void AddFileToComparison(AppState& state, ScratchEntry& scratch, Side side) {
  PumpIfDue(state);
  ++state.FilesRead;
  ComparisonList& list = *state.Comparison;
  if (list.FoldNames && !state.ListMode) list.NoteSpelling(side == Side::Old, scratch.Name);

  if (side == Side::Old) {
    // New files are never looked up; the New half must be in order before the first
    // Old file is.
    if (list.HasPending() && list.Count() == 0) list.MergePending();
    if (FileEntry* row = list.FindPartner(scratch.Name)) {
      // A row made by an earlier Old file of this name has no New half to compare
      // against: the first Old file keeps it and this one is counted, not stored.
      if ((row->Status & Deleted) == 0) CompleteRow(state, *row, scratch);
      return;
    }
  }
  if (!state.ListMode) scratch.Status = side == Side::New ? Inserted : Deleted;
  FileEntry* entry = CreateEntry(state, scratch, side);
  try {
    // Rows whose names arrive in any order are merged in bulk (see ComparisonList); an
    // equal name already read keeps its row, as a sorted insertion would.
    list.AddPending(entry);
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "No more memory to process files !");
  }
}

void SettleComparison(AppState& state) {
  ComparisonList& list = *state.Comparison;
  const bool merging = list.HasPending();
  try {
    list.MergePending();
    // Old files whose names fold like a New file's but are spelt otherwise.
    if (merging && list.FoldNames)
      list.PairFoldedHalves(
          [&state](FileEntry& row, const FileEntry& oldRow) { TakeOldHalf(state, row, oldRow); });
  } catch (const std::bad_alloc&) {
    Terminate(state, BoxType::Error, "No more memory to process files !");
  }
}

void AgreeCrcWidths(AppState& state) {
  // The widths are agreed for this run only: a list file lending its CRC-16 column to
  // one run must not leave its side at CRC-16 for the next source chosen there.
  const FileSet& n = state.NewSet;
  const FileSet& o = state.OldSet;
  uint8_t newWidth = n.CrcKind, oldWidth = o.CrcKind;
  if (n.Kind == KindList && o.CrcKind == Crc16) newWidth = Crc16;
  if (o.Kind == KindList && n.CrcKind == Crc16) oldWidth = Crc16;
  if (newWidth != oldWidth) {
    state.Options.Quick = true;
    state.RunCrcKind = CrcNone;
  } else {
    state.RunCrcKind = newWidth;
  }
}

void ClearComparison(AppState& state) {
  state.Comparison->Clear();
  state.Comparison->MatchingCount = 0;
  state.FilesRead = 0;
  state.BytesRead = 0;
  state.MemoryUsed = 0;
}

}  // namespace vantorel

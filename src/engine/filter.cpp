#include "engine/filter.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/row_parts.h"
#include "engine/shown_rows.h"
#include "model/pump.h"

namespace vantorel {

namespace {
constexpr int32_t kWaitBoxRows = 4096;
}

bool FilterActive(const ComparisonList& list) {
  return list.CompareMask != 0xFFFF || list.ShowMask != 0xFFFF;
}

void CountStatusBits(uint16_t status, std::array<int32_t, 8>& counts) {
  for (int i = 0; i < 8; ++i)
    if (status & kStatusBits[i]) ++counts[i];
}

void FilterRow(AppState& state, FileEntry& row, int32_t index, uint16_t maskA, uint16_t maskB) {
  ComparisonList& list = *state.Comparison;
  // The clock is looked at every 256 rows: a row takes well under a microsecond, and the
  // two readings of it took a third of the time of the whole loop.
  if (index % 256 == 0) {
    const uint32_t now = state.Clk.TickMs();
    if (IntervalExpired(now, state.LastProgressTick, state.ProgressInterval)) {
      if (state.Ui.WaitBoxShown()) {
        const long percent = std::lround(static_cast<double>(index) / list.Count() * 100.0);
        state.Ui.SetWaitBoxText("Preparing data... " + std::to_string(percent) + " %");
      }
      state.LastProgressTick = now;
      PumpMessages(state);
    }
    PumpIfDue(state);
  }

  if (state.ListMode) {
    ++list.MatchingCount;
    state.DisplayIndex->Append(&row);
    return;
  }
  row.Status &= ~Identical;
  if ((row.Status & list.CompareMask) == 0 && ((row.NewFlags | row.OldFlags) & Unreadable) == 0)
    row.Status |= Identical;
  if ((row.Status & maskA) == (row.Status & maskB)) {
    ++list.MatchingCount;
    state.DisplayIndex->Append(&row);
    CountStatusBits(row.Status, state.MatchingCounts);
  }
  CountStatusBits(row.Status, state.TotalCounts);
}

namespace {

// What the pass over one part of the rows counted.
struct PartCounts {
  std::array<int32_t, 8> Total{};
  std::array<int32_t, 8> Matching{};
  int32_t Shown = 0;  // rows the status filter passes
};

// The pass of FilterRow over many rows, cut into parts on several threads (each row's
// Identical bit and its mark are its own, the counts are the part's), then the rows
// marked shown appended in order; no wait box: 2,000,000 rows take some tens of
// milliseconds. A byte a row, not a list of the rows shown: the peak memory of the grid
// at 2,000,000 rows stays where it was.
// With gather false the rows shown are left as they are (ApplyNarrowerFilter).
void FilterRowsInParts(AppState& state, size_t parts, uint16_t maskA, uint16_t maskB, bool gather) {
  ComparisonList& list = *state.Comparison;
  const uint16_t compareMask = list.CompareMask;
  const size_t n = static_cast<size_t>(list.Count());
  std::vector<uint8_t> shown(gather ? n : 0);
  std::vector<PartCounts> counts(parts);
  VisitRowParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    // Counted in a local and handed back at the end: the parts' counts lie side by side.
    PartCounts mine;
    for (size_t i = begin; i < end; ++i) {
      // A row is a cache miss unless asked for early (the rows of the list lie in the
      // order they were read, not in name order).
      if (i + 16 < end) __builtin_prefetch(list.ItemAt(static_cast<int32_t>(i + 16)));
      FileEntry& row = *list.ItemAt(static_cast<int32_t>(i));
      uint16_t status = static_cast<uint16_t>(row.Status & ~Identical);
      if ((status & compareMask) == 0 && ((row.NewFlags | row.OldFlags) & Unreadable) == 0)
        status |= Identical;
      // Written only when it changes: a row written is a cache line to write back.
      if (status != row.Status) row.Status = status;
      if ((status & maskA) == (status & maskB)) {
        if (gather) shown[i] = 1;
        ++mine.Shown;
        CountStatusBits(status, mine.Matching);
      }
      CountStatusBits(status, mine.Total);
    }
    counts[part] = mine;
  });
  list.MatchingCount = 0;
  for (const PartCounts& part : counts) {
    for (size_t b = 0; b < 8; ++b) {
      state.TotalCounts[b] += part.Total[b];
      state.MatchingCounts[b] += part.Matching[b];
    }
    list.MatchingCount += part.Shown;
  }
  if (gather)
    for (size_t i = 0; i < n; ++i)
      if (shown[i]) state.DisplayIndex->Append(list.ItemAt(static_cast<int32_t>(i)));
}

// Takes out of the rows shown, keeping their order, those the status filter now leaves
// out; the rows are looked at on several threads when there are many.
void KeepShownRowsThatPass(AppState& state, uint16_t maskA, uint16_t maskB) {
  ChunkList<FileEntry>& shown = *state.DisplayIndex;
  const size_t n = static_cast<size_t>(shown.Count());
  std::vector<uint8_t> keep(n);
  VisitRowParts(n, RowPartsFor(n), [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // Shown sorted, the rows lie anywhere in memory.
      if (i + 16 < end) __builtin_prefetch(shown.ItemAt(static_cast<int32_t>(i + 16)));
      const uint16_t status = shown.ItemAt(static_cast<int32_t>(i))->Status;
      keep[i] = (status & maskA) == (status & maskB) ? 1 : 0;
    }
  });
  shown.KeepMarked(keep);
}

// The start of a filter pass: the wait box for many rows, the colours, counts at zero.
void StartFilterPass(AppState& state) {
  UserInterface& ui = state.Ui;
  SettleComparison(state);
  ui.HideGrid();
  if (state.Comparison->Count() > kWaitBoxRows) {
    ui.ShowWaitBox("Preparing data...");
    PumpMessages(state);
  }
  ui.BuildCellColours();
  state.TotalCounts.fill(0);
  state.MatchingCounts.fill(0);
  state.Comparison->MatchingCount = 0;
}

// The end of a filter pass: the counts of an inactive filter, the texts of the main
// window, the grid shown (or the box saying that nothing is).
void EndFilterPass(AppState& state) {
  UserInterface& ui = state.Ui;
  ComparisonList& list = *state.Comparison;
  if (!FilterActive(list)) {
    list.MatchingCount = list.Count();
    state.MatchingCounts = state.TotalCounts;
  }
  ui.SetMainText(MainText::LMatching, MatchingText(state));
  if (list.CompareMask & CrcDiffers)
    ui.SetMainText(MainText::LCRCActive, "On", TextColour::Black);
  else
    ui.SetMainText(MainText::LCRCActive, "Off", TextColour::Red);
  if (!state.ListMode && FilterActive(list))
    ui.SetMainText(MainText::LFilterActive, "Active", TextColour::Red);
  else
    ui.SetMainText(MainText::LFilterActive, "Inactive", TextColour::Black);
  if (ui.WaitBoxShown()) ui.HideWaitBox();

  const int32_t shown = state.DisplayIndex->Count();
  if (shown > 0) {
    ui.ShowGrid(shown);
    ui.SetEnabled(Command::EditMenu, true);
  } else {
    ui.SetEnabled(Command::EditMenu, false);
    // Rows hidden by the quick filter alone are no surprise: its text is in view.
    if (list.MatchingCount == 0 && state.NewSet.Pending && state.OldSet.Pending)
      ui.MessageBox(BoxType::Information, "No file matching filter", Buttons::Ok);
  }
}

uint16_t MaskA(const AppState& state) { return state.ListMode ? 0xFFFF : state.Comparison->CompareMask; }
uint16_t MaskB(const AppState& state) {
  return state.ListMode ? 0xFFFF
                        : static_cast<uint16_t>(state.Comparison->CompareMask & state.Comparison->ShowMask);
}

}  // namespace

void ApplyFilter(AppState& state) {
  ComparisonList& list = *state.Comparison;
  StartFilterPass(state);
  const int32_t rows = list.Count();
  state.DisplayIndex->SetCapacity(rows);
  state.DisplayIndex->FreeAllItems();  // its FreeItem does nothing: this only empties it

  const uint16_t maskA = MaskA(state), maskB = MaskB(state);
  const size_t parts = RowPartsFor(static_cast<size_t>(rows));
  if (parts > 1 && !state.ListMode)
    FilterRowsInParts(state, parts, maskA, maskB, /*gather=*/true);
  else
    for (int32_t i = 0; i < rows; ++i) FilterRow(state, *list.ItemAt(i), i, maskA, maskB);
  // The quick filter and the sort apply to the rows shown, not to the counts of the
  // status filter that reports and the exit code use.
  ArrangeShownRows(state);
  EndFilterPass(state);
}

void ApplyNarrowerFilter(AppState& state) {
  // Rows in the comparison's order with no quick filter: the whole pass costs no more.
  if (state.ListMode ||
      (state.Arrangement.Order.Key == SortKey::None && state.Arrangement.QuickFilter.empty()))
    return ApplyFilter(state);
  StartFilterPass(state);
  const uint16_t maskA = MaskA(state), maskB = MaskB(state);
  FilterRowsInParts(state, RowPartsFor(static_cast<size_t>(state.Comparison->Count())), maskA, maskB,
                    /*gather=*/false);
  KeepShownRowsThatPass(state, maskA, maskB);
  EndFilterPass(state);
}

}  // namespace vantorel

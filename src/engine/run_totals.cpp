#include "engine/run_totals.h"

#include <vector>

#include "model/pump.h"
#include "sources/directory_scanner.h"

namespace vantorel {

namespace {

// Adds the files of the directory set at root (ends with "/") to totals; false when an
// abort ended the count.
bool CountDirectorySet(AppState& state, const std::string& root, RunTotals& totals) {
  std::vector<std::string> pending{root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1)
                                                                         : ""};
  std::vector<DirEntry> entries;
  while (!pending.empty()) {
    const std::string directory = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    // A directory that cannot be listed is reported by the scan itself.
    if (!state.Fs.ListDirectoryLean(directory.empty() ? "/" : directory, entries)) continue;
    for (const DirEntry& entry : entries) {
      if (entry.Info.Type == EntryType::Directory) {
        if (state.Options.Recurse && ScanEntersDirectory(state, root, directory, entry))
          pending.push_back(directory + "/" + entry.Name);
      } else if (ScanTakesFile(state, root, directory, entry)) {
        ++totals.Files;
        totals.Bytes += entry.Info.Size;
      }
    }
    totals.Listed = totals.Files;
    state.Totals = totals;
    state.Totals.Known = false;
    UpdateProgress(state, false, Side::New, 0);
    if (state.AbortRequested) return false;
  }
  return true;
}

}  // namespace

void CountRunTotals(AppState& state) {
  state.Totals = RunTotals{};
  if (state.Options.Quick) return;
  const bool both = !state.ListMode;
  if (state.NewSet.Kind != KindDirectory) return;
  if (both && state.OldSet.Kind != KindDirectory) return;
  RunTotals totals;
  if (!CountDirectorySet(state, state.NewSet.Source, totals)) return;
  if (both && !CountDirectorySet(state, state.OldSet.Source, totals)) return;
  totals.Known = true;
  state.Totals = totals;
}

}  // namespace vantorel

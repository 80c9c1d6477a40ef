#include "sources/directory_scanner.h"

#include <vector>

#include "core/comparison_engine.h"
#include "core/pump.h"
#include "sources/file_checksum.h"
#include "sources/names.h"
#include "sources/text_forms.h"
#include "sources/wild.h"

namespace vantorel {

namespace {

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The directory path to show in the progress dialog ("/" for the root).
std::string ShownDirectory(const std::string& directory) { return directory.empty() ? "/" : directory; }

// A file the attribute options let through: hidden files only with the hidden bit.
bool ListedAsFile(const AppState& state, const DirEntry& entry) {
  if (entry.Info.Type != EntryType::File) return false;
  return !IsHiddenName(entry.Name) || (state.Options.SpecialAttr & kAttrHidden) != 0;
}

bool EnteredAsDirectory(const AppState& state, const DirEntry& entry) {
  if (entry.Info.Type != EntryType::Directory) return false;  // links to directories are never entered
  return !IsHiddenName(entry.Name) || state.Options.HiddenDirs;
}

}  // namespace

uint8_t DosAttributes(const DirEntry& entry) {
  uint8_t attr = 0;
  if (!entry.Info.OwnerWritable) attr |= kAttrReadOnly;
  if (IsHiddenName(entry.Name)) attr |= kAttrHidden;
  return attr;
}

void AddScannedFile(AppState& state, const std::string& directory, const DirEntry& entry, Side side) {
  const std::string fullPath = directory + "/" + entry.Name;
  ScratchEntry& scratch = *state.Scratch;
  scratch.Name = NormaliseName(state, RelativeName(fullPath, SetOf(state, side).Source), false);

  uint32_t crc32 = 0;
  uint16_t crc16 = 0;
  if (!ReadFileChecksum(state, fullPath, entry.Name, entry.Info.Size, side, crc32, crc16)) {
    // A file cut short by the user's abort did not fail: it is not counted as an error.
    if (!state.AbortRequested) ++state.ErrorFiles;
    return;
  }
  const LocalDateTime t = state.Clk.ToLocal(entry.Info.ModifiedSeconds);
  scratch.Crc = crc32;
  scratch.DateTime = PackClampedDosDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  scratch.Size = entry.Info.Size;
  scratch.Attr = DosAttributes(entry);
  if (state.ListMode) scratch.Status = crc16;
  AddFileToComparison(state, side);
}

void ScanDirectory(AppState& state, const std::string& path, Side side) {
  std::string directory = path;
  if (!directory.empty() && directory.back() == '/') directory.pop_back();

  // One listing serves both passes. A directory that cannot be read adds nothing and
  // counts as one error, so the status report shows that something was left out.
  std::vector<DirEntry> entries;
  if (!state.Fs.ListDirectory(directory.empty() ? "/" : directory, entries)) {
    ++state.ErrorFiles;
    return;
  }

  if (state.Options.Recurse) {
    for (const DirEntry& entry : entries) {
      PumpIfDue(state);
      if (state.AbortRequested) return;
      if (EnteredAsDirectory(state, entry)) ScanDirectory(state, directory + "/" + entry.Name, side);
      if (state.AbortRequested) return;
    }
  }

  state.Ui.SetProgressText(side == Side::New ? ProgressText::NewLabel : ProgressText::OldLabel,
                           state.Fs.NetworkPath(ShownDirectory(directory)));

  for (const DirEntry& entry : entries) {
    if (state.AbortRequested) return;
    if (ListedAsFile(state, entry) && PassesMasks(state, entry.Name))
      AddScannedFile(state, directory, entry, side);
  }
}

}  // namespace vantorel

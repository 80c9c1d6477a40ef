/*
 * Feeds the archive that is a side's source to the sink, one row for each entry that passes the
 * filters. The reader calls back for each entry while it reads; the callback fills the single
 * scratch entry in the state and adds it at once. Warnings and the outcome are dealt with only
 * after the read has ended.
 */
#include "sources/archive_set.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/masks.h"
#include "model/pump.h"
#include "sources/archive_reader_entry.h"
#include "sources/names.h"
#include "sources/zip_reader.h"

namespace vantorel {

namespace {

constexpr uint8_t kAttrHidden = 0x02;
constexpr size_t kWarningsShown = 5;

// The one box that names the entries the archive reader did not take as files.
void ShowWarnings(AppState& state, const std::string& archive, const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  // The count covers all the warnings though the list stops at kWarningsShown: seven warnings give
  // "7 entries", five reasons and "...".
  std::string text = std::to_string(warnings.size()) + (warnings.size() == 1 ? " entry" : " entries") +
                     " of " + archive + " not read:";
  for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) text += "\r" + warnings[i];
  if (warnings.size() > kWarningsShown) text += "\r...";
  state.Ui.MessageBox(BoxType::Warning, text, Buttons::Ok);
}

}  // namespace

ReadStatus ReadArchiveSet(AppState& state, Side side, RowSink& sink) {
  const std::string path = SetOf(state, side).Source;
  // The attribute rules of the ZIP side: read-only always, hidden only when the hidden
  // option also applies to archives.
  const uint8_t allowed = AllowedZipAttributes(state);
  const bool hiddenDirs = state.Options.HiddenDirs;

  ArchiveReadOptions options;
  // A quick read takes no file data, so each Crc stays 0.
  options.Crcs = !state.Options.Quick;
  options.AbortRequested = [&state] {
    PumpIfDue(state);
    return state.AbortRequested;
  };
  std::string why;
  const ArchiveReaderFunction readArchive = FindArchiveReader(state.Fs, why);
  if (!readArchive) return ReadStatus::Failed("Error reading archive " + path + " :\r" + why);
  ScratchEntry& scratch = *state.Scratch;
  const ArchiveReadStatus status = readArchive(state.Fs, path, options, [&](const ArchiveEntry& entry) {
    // Only the hidden bit can drop an entry: Attr 0x03 against allowed 0x01 leaves 0x02 and is
    // skipped, while a read-only entry passes.
    if ((entry.Attr & ~allowed & kAttrHidden) != 0) return;
    if (!hiddenDirs && UnderHiddenDirectory(entry.Name)) return;
    scratch.Name = EntryName(state, entry.Name, false);
    if (scratch.Name.empty() || !PassesMasks(state, scratch.Name)) return;
    state.BytesRead += static_cast<double>(entry.Size);
    if (state.ListMode) scratch.Status = 0;  // archives carry no CRC-16
    scratch.Crc = entry.Crc;
    scratch.Time = entry.Seconds;
    scratch.Flags = entry.Unreadable ? Unreadable : 0;  // exact times: never TimeCoarse
    if (entry.Unreadable) ++state.ErrorFiles;
    scratch.Size = entry.Size;
    scratch.Attr = entry.Attr;
    sink.Add(scratch, side);
  });
  ResetProgressTimer(state);
  UpdateProgress(state, true, side, 100);
  ShowWarnings(state, path, status.Warnings);
  switch (status.Result) {
    case ArchiveReadStatus::Outcome::Failed: return ReadStatus::Failed(status.Message);
    case ArchiveReadStatus::Outcome::Aborted: return ReadStatus::Aborted();
    case ArchiveReadStatus::Outcome::Ok: break;
  }
  // An abort requested after the reader last asked still counts, even though the read itself ended
  // Ok.
  return state.AbortRequested ? ReadStatus::Aborted() : ReadStatus::Complete();
}

}  // namespace vantorel

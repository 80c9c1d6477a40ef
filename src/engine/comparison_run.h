// One complete comparison run: counters reset, CRC width agreed, sources verified, the
// New set and then the Old set read (only the New set in list mode), the filter applied
// and the result left on screen, with the progress dialog showing each phase and
// offering Abort. Also the figures of the status dialog, and "&Generate list...", which
// starts a run of the New set alone.
#pragma once

#include <cstdint>
#include <string>

#include "model/app_state.h"

namespace vantorel {

// Phase texts of the progress dialog's StatusLabel.
inline constexpr const char* kPhaseIdle = "Idle";
inline constexpr const char* kPhaseScanningNew = "Scanning NEW set of files   ";
inline constexpr const char* kPhaseScanningOld = "Scanning OLD set of files   ";
inline constexpr const char* kPhaseFilter = "Applying filter";
inline constexpr const char* kPhaseComplete = "Operation complete";

// The caller sets ListMode first.
void RunComparison(AppState& state);

// "&Generate list...": lists the New set alone (list-generation mode).
void GenerateList(AppState& state);

// The progress dialog's button while it is an Abort button: asks for confirmation and
// sets AbortRequested (the readers stop after the current file). Nothing when an abort is
// already requested. Once the button has become Close, it only closes the dialog (the
// user interface does that).
void AbortButtonClick(AppState& state);

// The progress dialog's caption over a side's label: "<Nothing>", "New archive :",
// "New directory :" or "New list :" (and the same for Old) by the side's kind.
std::string SideKindCaption(uint8_t kind, Side side);

// Every value of the status dialog.
struct StatusFigures {
  int32_t Identical = 0;       // "Identical :"
  int32_t Inserted = 0;        // "Inserted :"
  int32_t Newer = 0;           // "Newer :"
  int32_t Bigger = 0;          // "Bigger :"
  int32_t Differs = 0;         // "Differs :" (CRC differs)
  int32_t Deleted = 0;         // "Deleted :"
  int32_t Older = 0;           // "Older :"
  int32_t Smaller = 0;         // "Smaller :"
  int32_t FilesCompared = 0;   // "Files compared :"
  int32_t FilesMatching = 0;   // "Files matching filter :"
  int32_t FilesWithError = 0;  // "Files with error :"
  int64_t MemoryUsedKb = 0;    // "Memory used :" ... "Kb"
  int64_t MemoryLeftKb = 0;    // "Memory left :" ... "Kb" (memory still available to the program)
  std::string SaveStatus;      // "Saved" or "Not saved"
  TextColour SaveStatusColour = TextColour::Green;
  bool SubdirectoryWarning = false;  // "Warning : subdirectories found in archive"
};

StatusFigures CollectStatusFigures(const AppState& state);

// How many paths a note names before it ends with "...".
inline constexpr size_t kNotedPathLimit = 5;

// After a run: "N files could not be read" with the first paths in row order (each side's
// source and the row's name), and the directories that could not be listed; empty when
// every file and directory was read.
std::string UnreadableFilesNote(const AppState& state);

// After a run without Recurse: "N subdirectories not compared; use -R" for the
// subdirectories (by name, over both sides) of the top-level directories of the
// directory sets that the scan would have entered; empty when there are none.
std::string SkippedSubdirectoriesNote(AppState& state);

// After a run with IgnoreCase: "Names differing only in letter case : a/X, a/x" for the
// pairs of names of one side that fold alike (the first few, then "; ..."); else "".
std::string CaseCollisionsNote(const AppState& state);

// When every file of an archive or list side lies in one top folder and the files of the
// directory on the other side do not, the hint to strip that folder; else "".
std::string SharedTopFolderNote(const AppState& state);

}  // namespace vantorel

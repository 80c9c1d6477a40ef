// The program's global state in one object: the two sides, the rows, the masks, the run
// counters and flags, the options, and the host services they use. A test creates a
// fresh one with a scripted user interface and a real or fake file system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/chunk_list.h"
#include "model/comparison_list.h"
#include "model/file_entry.h"
#include "model/file_set.h"
#include "model/path_excludes.h"
#include "model/row_arrangement.h"
#include "model/run_progress.h"
#include "model/settings.h"
#include "model/user_interface.h"
#include "model/wild.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/io_buffer.h"

namespace vantorel {

inline constexpr size_t kReadBufferSize = 57344;
inline constexpr int32_t kListChunk = 16380;
inline constexpr int kHistoryLimit = 10;

struct AppState {
  AppState(UserInterface& ui, FileSystem& fs, Clock& clock) : Ui(ui), Fs(fs), Clk(clock) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  UserInterface& Ui;
  FileSystem& Fs;
  Clock& Clk;

  Settings Options;

  FileSet NewSet;
  FileSet OldSet;

  // Long-lived objects, created by InitialiseProgram (or CreateLongLivedObjects) and
  // released by Terminate.
  std::unique_ptr<ComparisonList> Comparison;
  std::unique_ptr<ChunkList<FileEntry>> DisplayIndex;
  std::unique_ptr<ScratchEntry> Scratch;
  std::unique_ptr<TWild> IncludeMask;
  std::array<std::unique_ptr<TWild>, kMaxExcludeMasks> ExcludeMasks;
  uint8_t ExcludeCount = 0;
  // Paths and directories left out of every set, beside the masks: the stored patterns
  // of the options and those of the command line (RebuildPathExcludes).
  PathExcludes Excludes;
  // The patterns of the command line (--exclude and kin), added to the stored ones for
  // as long as the program runs and never saved.
  PathExcludes CommandLineExcludes;
  IoBuffer ReadBuffer;

  bool ListMode = false;
  bool ResultSaved = true;
  bool AbortRequested = false;
  bool FilterIncludeView = false;  // options dialog shows "Include" instead of "Exclude"

  // Run counters.
  int32_t FilesRead = 0;
  int32_t ErrorFiles = 0;
  std::vector<std::string> UnlistedDirectories;  // directories whose listing failed, in walk order
  int64_t MemoryUsed = 0;
  double BytesRead = 0;
  std::array<int32_t, 8> TotalCounts{};
  std::array<int32_t, 8> MatchingCounts{};
  uint8_t RunCrcKind = Crc32;
  bool PathsStripped = false;
  // The whole run's totals and its rate, for the progress dialog.
  RunTotals Totals;
  RateMeter Rate;

  // Pumping and progress throttling.
  uint32_t PumpInterval = 250;
  uint32_t ProgressInterval = 333;
  uint32_t LastPumpTick = 0;
  uint32_t LastProgressTick = 0;
  uint32_t StartTick = 0;

  // Command line.
  bool DiagnosticMode = false;
  uint8_t NewKindOverride = KindNone;
  uint8_t OldKindOverride = KindNone;
  std::vector<std::string> FileSpecs;

  // History lists of the directory chooser and the archive/list open dialog, newest first.
  std::vector<std::string> DirHistory;
  std::vector<std::string> FileHistory;
  // The main window's placement read from the settings file, applied by the GUI.
  WindowPlacement SavedPlacement;
  // Widths of grid columns 1 to 8 (index 0 to 7) that the user made by dragging, in
  // pixels, for compare mode and for list mode; 0 where none was made. The grid never
  // makes a column narrower than its width here. Kept in the settings file beside the
  // window position.
  std::array<int, 8> ColumnWidths{};
  std::array<int, 8> ListColumnWidths{};
  // The sort and the quick filter of the shown rows, applied after the status filter each
  // time DisplayIndex is rebuilt.
  RowArrangement Arrangement;

  // Writes the window position and the history lists at a normal end (set by start-up
  // once the settings layer exists; empty in tests that do not need it).
  std::function<void(AppState&)> WriteExitSettings;
};

// Packs one of the side's halves of a row.
inline void StoreHalf(FileEntry& row, Side side, const ScratchEntry& from) {
  if (side == Side::New) {
    row.NewCrc = from.Crc;
    row.NewTime = from.Time;
    row.NewSize = from.Size;
    row.NewAttr = from.Attr;
    row.NewFlags = from.Flags;
  } else {
    row.OldCrc = from.Crc;
    row.OldTime = from.Time;
    row.OldSize = from.Size;
    row.OldAttr = from.Attr;
    row.OldFlags = from.Flags;
  }
}

inline const FileSet& SetOf(const AppState& s, Side side) { return side == Side::New ? s.NewSet : s.OldSet; }
inline FileSet& SetOf(AppState& s, Side side) { return side == Side::New ? s.NewSet : s.OldSet; }
inline const char* SideWord(Side side) { return side == Side::New ? "NEW" : "OLD"; }

}  // namespace vantorel

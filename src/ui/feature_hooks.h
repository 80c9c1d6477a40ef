// The meeting point of the main window and the dialogs its menus open: the grid's
// current selection, and the entry points of the options, file information, search,
// clipboard, file operation and printing features. The main window calls a hook when
// it is set; the feature module fills them in at start-up.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace vantorel {

struct AppState;

// A rectangle of grid cells: columns 0..8, rows 1.. (row r shows DisplayIndex entry r-1).
struct GridSelection {
  int32_t Left = 1, Right = 1, Top = 1, Bottom = 1;
};

struct FeatureHooks {
  std::function<void(int page)> OpenOptions;       // Options menu items, pages 0..6
  std::function<void(int32_t row)> ShowFileInfo;   // "Get &information..." / "&Informations..."
  std::function<void()> Search;                    // "&Search..."
  std::function<void()> SearchNext;                // "Search &next" (F3)
  std::function<void()> CopySelection;             // "C&opy" / "&Copy to Clipboard"
  std::function<void()> FileOperations;            // "&File operations..."
  std::function<void()> PrintDiffReport;           // "&Print Diff report"
};

}  // namespace vantorel

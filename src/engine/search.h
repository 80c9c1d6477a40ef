// Searching the shown rows for a text in their paths: the scan moves the grid's current
// row to the next row whose path holds the text, from NextPos on, and never wraps around.
// Letters a to z are folded to upper case on both sides, so the search ignores their case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/app_state.h"

namespace vantorel {

// What the scan needs of the search dialog (TSearchDlg) and the grid.
class SearchView {
 public:
  virtual ~SearchView() = default;
  virtual std::string SearchText() = 0;                 // Edit1
  virtual void SetSearchText(const std::string&) = 0;   // Edit1, written back upper-cased
  virtual void DrawProgressStrip(int percent) = 0;      // Bar2
  virtual void SetNextEnabled(bool enabled) = 0;        // NextBtn
  virtual void SetCurrentGridRow(int32_t gridRow) = 0;  // the current column does not change
};

// The search state that lasts from program start to exit.
struct SearchPosition {
  int32_t NextPos = 0;  // DisplayIndex entry that the next scan examines first
};

// True when name holds upperText, with the letters a to z of name read as upper case.
bool NameContainsFolded(std::string_view name, std::string_view upperText);

// The red part of a progress strip of width pixels at percent: rounded to the nearest pixel.
int ProgressStripFill(int percent, int width);

// One scan from NextPos on. True when a row matched (it becomes the current grid row);
// else the "Not found" box. An empty search text does nothing.
bool Scan(AppState& state, SearchPosition& position, SearchView& view);

// The Search button and Enter in the text field: from the first row.
bool SearchFromStart(AppState& state, SearchPosition& position, SearchView& view);

// The Next button and "Search next" (F3): scans on when rows are left, else does nothing.
bool SearchNext(AppState& state, SearchPosition& position, SearchView& view);

}  // namespace vantorel

// The text that "Copy" puts on the clipboard: the path of every selected row, one per line
// with an LF line end, each control character of a path shown as "?". The text is held
// to a 32,768-byte budget in which every line counts its length with its line end plus
// one; rows beyond the budget are left out after the user agrees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/app_state.h"

namespace vantorel {

inline constexpr int64_t kClipboardBudget = 32768;

struct ClipboardText {
  std::string Text;     // the lines that fit
  int64_t Counted = 0;  // the budget used by those lines
  bool TooBig = false;  // a line did not fit: it and every later row were left out
  int32_t RowsCopied = 0;
};

// The text of grid rows top..bottom (row r shows DisplayIndex entry r - 1).
ClipboardText BuildClipboardText(const AppState& state, int32_t top, int32_t bottom);

// Builds the text and hands it to putOnClipboard (which returns false when the clipboard
// could not take it). A selection that is too big asks first ("Selection too big..."; OK
// copies the rows that fit, Cancel copies nothing). A failure shows "Not enough memory
// to\rcopy to clipboard". True when text was put on the clipboard.
bool CopySelection(AppState& state, int32_t top, int32_t bottom,
                   const std::function<bool(const std::string&)>& putOnClipboard);

}  // namespace vantorel

/*
 * Turns a range of grid rows into lines of text and offers them to a clipboard callback.
 * BuildClipboardText gathers and measures, stopping at the first row that would break the budget;
 * CopySelection calls it, asks the user if rows were left out, and then hands the text over.
 */
#include "engine/clipboard_text.h"

#include <algorithm>
#include <new>

#include "model/text_forms.h"

namespace vantorel {

ClipboardText BuildClipboardText(const AppState& state, int32_t top, int32_t bottom) {
  ClipboardText out;
  const int32_t first = std::max<int32_t>(top, 1);
  const int32_t last = std::min(bottom, state.DisplayIndex->Count());
  std::string shown;
  for (int32_t r = first; r <= last; ++r) {
    std::string_view name = state.DisplayIndex->ItemAt(r - 1)->Name;
    // A pasted line break would make two paths of one, and a pasted control character
    // reaches whatever the text is pasted into.
    if (HasControlCharacters(name)) {
      // The string is declared outside the loop because name becomes a view into it and is read
      // until the row is appended.
      shown = ControlCharactersShown(name);
      name = shown;
    }
    const int64_t lineLength = static_cast<int64_t>(name.size()) + 1;  // with its LF
    // A 10-byte name adds 11 bytes of text but counts 12. The total stays below the budget, never
    // equal to it.
    if (out.Counted + lineLength + 1 >= kClipboardBudget) {
      out.TooBig = true;
      break;
    }
    out.Counted += lineLength + 1;
    out.Text.append(name);
    out.Text += '\n';
    ++out.RowsCopied;
  }
  return out;
}

bool CopySelection(AppState& state, int32_t top, int32_t bottom,
                   const std::function<bool(const std::string&)>& putOnClipboard) {
  const char* const kNoMemory = "Not enough memory to\rcopy to clipboard";
  try {
    const ClipboardText text = BuildClipboardText(state, top, bottom);
    if (text.TooBig && state.Ui.MessageBox(BoxType::Warning,
                                           "Selection too big. Only " + std::to_string(text.RowsCopied) +
                                               " elements will be copied.\r" + "Copy to clipboard anyway ?",
                                           Buttons::OkCancel) != Answer::Ok)
      return false;
    // A refusal by the callback and a failed allocation both fall through to the same message.
    if (putOnClipboard(text.Text)) return true;
  } catch (const std::bad_alloc&) {
  }
  state.Ui.MessageBox(BoxType::Error, kNoMemory, Buttons::Ok);
  return false;
}

}  // namespace vantorel

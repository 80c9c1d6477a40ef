/*
 * Walks the display index from a position that outlives each scan, comparing the upper-cased text
 * with each row's name, until a row matches or the rows run out. SearchFromStart resets the
 * position and SearchNext keeps it; both then hand over to Scan, which pumps messages as it goes
 * and shows the result through the view.
 */
#include "engine/search.h"

#include <cmath>

#include "model/pump.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool NameContainsFolded(std::string_view name, std::string_view upperText) {
  if (upperText.empty()) return true;
  if (upperText.size() > name.size()) return false;
  // The length check above keeps this unsigned subtraction from wrapping.
  const size_t last = name.size() - upperText.size();
  for (size_t start = 0; start <= last; ++start) {
    size_t i = 0;
    while (i < upperText.size() && UpperAscii(name[start + i]) == upperText[i]) ++i;
    if (i == upperText.size()) return true;
  }
  return false;
}

int ProgressStripFill(int percent, int width) {
  return static_cast<int>(std::lround(static_cast<double>(percent) * width / 100.0));
}

bool Scan(AppState& state, SearchPosition& position, SearchView& view) {
  std::string text = view.SearchText();
  if (text.empty()) return false;
  text = UpperCaseText(text);
  view.SetSearchText(text);

  const int32_t count = state.DisplayIndex->Count();
  bool found = false;
  while (position.NextPos < count) {
    const uint32_t now = state.Clk.TickMs();
    if (IntervalExpired(now, state.LastProgressTick, state.ProgressInterval)) {
      view.DrawProgressStrip(static_cast<int>(std::lround(100.0 * position.NextPos / count)));
      state.LastProgressTick = now;
      PumpMessages(state);
    }
    PumpIfDue(state);
    found = NameContainsFolded(state.DisplayIndex->ItemAt(position.NextPos)->Name, text);
    // Stepping before the break makes the next scan start past the match, and gives the grid row,
    // one more than the entry: a match at entry 4 selects row 5.
    ++position.NextPos;
    if (found) break;
  }
  if (found) {
    view.SetCurrentGridRow(position.NextPos);
    view.SetNextEnabled(true);
    return true;
  }
  // NextPos has reached count here, so SearchNext returns at once unless the index has grown.
  state.Ui.MessageBox(BoxType::Information, text + " :\r" + "Not found", Buttons::Ok);
  view.SetNextEnabled(false);
  return false;
}

bool SearchFromStart(AppState& state, SearchPosition& position, SearchView& view) {
  position.NextPos = 0;
  return Scan(state, position, view);
}

bool SearchNext(AppState& state, SearchPosition& position, SearchView& view) {
  if (position.NextPos >= state.DisplayIndex->Count()) return false;
  return Scan(state, position, view);
}

}  // namespace vantorel

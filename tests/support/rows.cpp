/*
 * Puts rows into the comparison and looks them up again, either in the comparison itself or in the
 * display index. Only FindRow settles the comparison first; the two Shown functions read the index
 * as it stands.
 */
#include "support/rows.h"

#include "engine/comparison_engine.h"
#include "platform/local_time.h"

namespace vantorel::test {

void AddRow(AppState& state, Side side, const std::string& name, uint32_t crc, int64_t time, int64_t size,
            uint8_t attr, uint8_t flags) {
  // The scratch entry is reused, so these fields are set even to their defaults, lest the previous
  // row's values remain.
  ScratchEntry& s = *state.Scratch;
  s.Name = name;
  s.Crc = crc;
  s.Time = time;
  s.Size = size;
  s.Attr = attr;
  s.Flags = flags;
  AddFileToComparison(state, side);
}

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  return SecondsOfLocalTime({year, month, day, hour, minute, second});
}

FileEntry* FindRow(AppState& state, const std::string& name) {
  SettleComparison(state);
  // Filled by FindKey and read only when the name was found.
  int32_t pos;
  if (!state.Comparison->FindKey(name, pos)) return nullptr;
  return state.Comparison->ItemAt(pos);
}

std::vector<std::string> ShownNames(const AppState& state) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < state.DisplayIndex->Count(); ++i)
    names.emplace_back(state.DisplayIndex->ItemAt(i)->Name);
  return names;
}

int32_t ShownIndexOf(const AppState& state, std::string_view name) {
  for (int32_t i = 0; i < state.DisplayIndex->Count(); ++i)
    if (state.DisplayIndex->ItemAt(i)->Name == name) return i;
  return -1;
}

}  // namespace vantorel::test

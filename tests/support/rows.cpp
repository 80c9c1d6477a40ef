#include "support/rows.h"

#include "core/comparison_engine.h"

namespace vantorel::test {

void AddRow(AppState& state, Side side, const std::string& name, uint32_t crc, int32_t dateTime, int64_t size,
            uint8_t attr) {
  ScratchEntry& s = *state.Scratch;
  s.Name = name;
  s.Crc = crc;
  s.DateTime = dateTime;
  s.Size = size;
  s.Attr = attr;
  AddFileToComparison(state, side);
}

FileEntry* FindRow(AppState& state, const std::string& name) {
  SettleComparison(state);
  int32_t pos;
  if (!state.Comparison->FindKey(name, pos)) return nullptr;
  return state.Comparison->ItemAt(pos);
}

}  // namespace vantorel::test

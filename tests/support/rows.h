// Feeding rows to the comparison without a reader: fills the scratch entry and hands it
// over, as every reader does.
#pragma once

#include <cstdint>
#include <string>

#include "core/app_state.h"

namespace vantorel::test {

void AddRow(AppState& state, Side side, const std::string& name, uint32_t crc = 0, int32_t dateTime = 0,
            int64_t size = 0, uint8_t attr = 0);

// The row of that name after the side was settled, or null.
FileEntry* FindRow(AppState& state, const std::string& name);

}  // namespace vantorel::test

// Feeding rows to the comparison without a reader: fills the scratch entry and hands it
// over, as every reader does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"

namespace vantorel::test {

// time is seconds since the Unix epoch; flags the EntryFlag bits of the half.
void AddRow(AppState& state, Side side, const std::string& name, uint32_t crc = 0, int64_t time = 0,
            int64_t size = 0, uint8_t attr = 0, uint8_t flags = 0);

// The time stamp of a local date and time, as a row holds it.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);

// The row of that name after the side was settled, or null.
FileEntry* FindRow(AppState& state, const std::string& name);

// The names of the shown rows (the display index), in the order shown.
std::vector<std::string> ShownNames(const AppState& state);

// The place of the shown row of that name in the display index, or -1 when not shown.
int32_t ShownIndexOf(const AppState& state, std::string_view name);

}  // namespace vantorel::test

// What a row knows about one of its halves without reading the file: size, date and CRC,
// as texts for the file view's side-by-side table of facts.
#pragma once

#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "model/file_entry.h"

namespace vantorel {

struct RowFacts {
  bool Present = false;
  int64_t Size = 0;
  std::string SizeText;  // "1,234 bytes"
  std::string DateText;  // "1997-03-05 14:07:08"
  std::string CrcText;   // "1A2B3C4D" (CRC-32), "1A2B" (CRC-16), "-" when the run read none
};

// The date and time of a row's half. Every date the file view shows comes from here.
std::string RowDateText(const FileEntry& row, Side side);

RowFacts RowFactsOf(const AppState& state, const FileEntry& row, Side side, bool present);

}  // namespace vantorel

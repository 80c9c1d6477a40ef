/*
 * Turns the values a row already holds for one half into display texts: side picks the New or Old
 * fields, and the run's CRC kind picks the CRC's width.
 */
#include "engine/row_facts.h"

#include <cstdio>

#include "model/text_forms.h"
#include "platform/local_time.h"

namespace vantorel {

namespace {

std::string GroupedNumber(int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

std::string RowDateText(const FileEntry& row, Side side) {
  // The row's own time, to the second: a DOS time from a ZIP or list is its even second.
  const LocalDateTime t = LocalTimeOf(side == Side::New ? row.NewTime : row.OldTime);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second);
  return text;
}

RowFacts RowFactsOf(const AppState& state, const FileEntry& row, Side side, bool present) {
  RowFacts facts;
  facts.Present = present;
  if (!present) return facts;
  facts.Size = side == Side::New ? row.NewSize : row.OldSize;
  facts.SizeText = GroupedNumber(facts.Size) + (facts.Size == 1 ? " byte" : " bytes");
  facts.DateText = RowDateText(row, side);
  const uint32_t crc = side == Side::New ? row.NewCrc : row.OldCrc;
  // The dash stays when the run's kind is neither CRC-32 nor CRC-16; a CRC-16 is masked to its low
  // 16 bits, so it prints as four digits.
  char text[16] = "-";
  if (state.RunCrcKind == Crc32)
    std::snprintf(text, sizeof text, "%08X", crc);
  else if (state.RunCrcKind == Crc16)
    std::snprintf(text, sizeof text, "%04X", crc & 0xFFFF);
  facts.CrcText = text;
  return facts;
}

}  // namespace vantorel

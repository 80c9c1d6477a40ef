// How the shown rows are arranged beyond the status filter: the key they are sorted by
// (none keeps the comparison's name order) and the quick filter's text, which keeps only
// the rows whose path holds it.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// What the shown rows can be sorted by. The New and Old halves each have their own name,
// size, time and CRC: a row without that half sorts after every row with it.
enum class SortKey : uint8_t {
  None,
  NewName,  // the file name (after the last "/"), rows with a New half
  NewSize,
  NewTime,
  NewCrc,
  OldName,
  OldSize,
  OldTime,
  OldCrc,
  Status,     // the status word (in list mode the file's CRC-16)
  Directory,  // the directory part of the path
};

struct SortOrder {
  SortKey Key = SortKey::None;
  bool Descending = false;
  bool operator==(const SortOrder&) const = default;
};

struct RowArrangement {
  SortOrder Order;
  std::string QuickFilter;  // empty: every row the status filter passes
};

}  // namespace vantorel

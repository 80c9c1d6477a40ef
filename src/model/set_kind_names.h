// The short names of the set kinds, as lists and reports show them.
#pragma once

#include <cstdint>
#include <iterator>

namespace vantorel {

// Short names of the set kinds by SetKind number ("N/A", "ZIP", ..., "DIR", "LST", "ARCHIVE"); "N/A"
// for a number outside the table.
inline const char* SetKindName(uint8_t kind) {
  static constexpr const char* kNames[] = {"N/A", "ZIP", "ARJ", "LHA", "ZOO", "ARC", "DIR", "LST", "ARCHIVE"};
  return kind < std::size(kNames) ? kNames[kind] : "N/A";
}

}  // namespace vantorel

// Moved and renamed files: after both sets are read, an Inserted row and a Deleted row of
// the same size and CRC are one file that moved, when no other Inserted or Deleted row
// has that size and CRC. Both rows stay (each keeps the side it has, so file operations
// and the grid treat them as before) and both get the Moved bit; the reports show the
// pair once, as "old -> new".
#pragma once

#include <cstdint>
#include <unordered_map>

#include "model/app_state.h"

namespace vantorel {

// Marks the moved pairs of the current comparison and returns how many there are. Does
// nothing in list mode or in a run without CRCs (quick mode), where equal sizes alone
// would pair unrelated files. Rows whose contents could not be read never pair. One pass
// over the rows and a hash on size and CRC: linear in the number of rows.
int32_t PairMovedFiles(AppState& state);

// Each Moved row with its partner, both ways (New row to Old row and Old row to New row).
using MovedPartnerMap = std::unordered_map<const FileEntry*, const FileEntry*>;
MovedPartnerMap MovedPartners(const ComparisonList& list);

}  // namespace vantorel

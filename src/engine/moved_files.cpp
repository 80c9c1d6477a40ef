/*
 * Pairs Inserted and Deleted rows through a hash map keyed on size and CRC and marks both rows of
 * a pair with the Moved bit. The marking stores no link between the two rows, so MovedPartners
 * finds them again from the same key and relies on PairMovedFiles having marked that list first.
 */
#include "engine/moved_files.h"

#include <functional>
#include <vector>

namespace vantorel {

namespace {

struct SizeAndCrc {
  int64_t Size;
  uint32_t Crc;
  bool operator==(const SizeAndCrc&) const = default;
};

// The multiplication spreads the CRC into the high bits, so close sizes and CRCs do not just
// cancel in the XOR.
struct SizeAndCrcHash {
  size_t operator()(const SizeAndCrc& key) const {
    return std::hash<int64_t>()(key.Size) ^ (std::hash<uint32_t>()(key.Crc) * 0x9E3779B97F4A7C15ull);
  }
};

// The candidates of one size and CRC: the first Inserted and Deleted row seen and how
// many of each there are.
struct Candidates {
  FileEntry* Inserted = nullptr;
  FileEntry* Deleted = nullptr;
  int32_t InsertedCount = 0;
  int32_t DeletedCount = 0;
};

bool Readable(const FileEntry& row) { return ((row.NewFlags | row.OldFlags) & Unreadable) == 0; }

}  // namespace

int32_t PairMovedFiles(AppState& state) {
  if (state.ListMode || !state.Comparison || state.RunCrcKind == CrcNone) return 0;
  ComparisonList& list = *state.Comparison;
  std::unordered_map<SizeAndCrc, Candidates, SizeAndCrcHash> bySizeAndCrc;
  bySizeAndCrc.reserve(static_cast<size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) {
    FileEntry& row = *list.ItemAt(i);
    // Cleared ahead of the tests below, so that a pair from an earlier run does not linger on a
    // row now skipped.
    row.Status = static_cast<uint16_t>(row.Status & ~Moved);
    if (!Readable(row)) continue;
    if (row.Status & Inserted) {
      Candidates& c = bySizeAndCrc[{row.NewSize, row.NewCrc}];
      // Only the first row is kept, but the count goes on: two Inserted rows and one Deleted row
      // of one key give 2 and 1, and none of the three is marked.
      if (c.InsertedCount++ == 0) c.Inserted = &row;
    } else if (row.Status & Deleted) {
      Candidates& c = bySizeAndCrc[{row.OldSize, row.OldCrc}];
      if (c.DeletedCount++ == 0) c.Deleted = &row;
    }
  }
  int32_t pairs = 0;
  for (auto& [key, c] : bySizeAndCrc) {
    if (c.InsertedCount != 1 || c.DeletedCount != 1) continue;  // none, or ambiguous
    c.Inserted->Status |= Moved;
    c.Deleted->Status |= Moved;
    ++pairs;
  }
  return pairs;
}

MovedPartnerMap MovedPartners(const ComparisonList& list) {
  // The pairing made each size and CRC unique among the Moved rows of each side.
  std::unordered_map<SizeAndCrc, const FileEntry*, SizeAndCrcHash> newRows;
  // Old rows wait here because their New partner may stand further down the list.
  std::vector<const FileEntry*> oldRows;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const FileEntry& row = *list.ItemAt(i);
    if (!(row.Status & Moved)) continue;
    if (row.Status & Inserted)
      newRows[{row.NewSize, row.NewCrc}] = &row;
    else if (row.Status & Deleted)
      oldRows.push_back(&row);
  }
  MovedPartnerMap partners;
  for (const FileEntry* old : oldRows) {
    const auto found = newRows.find({old->OldSize, old->OldCrc});
    if (found == newRows.end()) continue;
    partners[old] = found->second;
    partners[found->second] = old;
  }
  return partners;
}

}  // namespace vantorel

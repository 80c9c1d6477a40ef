#include "engine/row_order.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vantorel {

namespace {

bool IsNewKey(SortKey key) {
  return key == SortKey::NewName || key == SortKey::NewSize || key == SortKey::NewTime ||
         key == SortKey::NewCrc;
}
bool IsOldKey(SortKey key) {
  return key == SortKey::OldName || key == SortKey::OldSize || key == SortKey::OldTime ||
         key == SortKey::OldCrc;
}

bool LacksHalf(const FileEntry& row, SortKey key, bool listMode) {
  if (listMode) return false;
  if (IsNewKey(key)) return (row.Status & Deleted) != 0;
  if (IsOldKey(key)) return (row.Status & Inserted) != 0;
  return false;
}

std::string_view FilePart(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}
std::string_view DirectoryPart(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

bool IsTextKey(SortKey key) {
  return key == SortKey::NewName || key == SortKey::OldName || key == SortKey::Directory;
}
std::string_view TextKey(const FileEntry& row, SortKey key) {
  return key == SortKey::Directory ? DirectoryPart(row.Name) : FilePart(row.Name);
}
int64_t NumberKey(const FileEntry& row, SortKey key) {
  switch (key) {
    case SortKey::NewSize: return row.NewSize;
    case SortKey::NewTime: return row.NewTime;
    case SortKey::NewCrc: return row.NewCrc;
    case SortKey::OldSize: return row.OldSize;
    case SortKey::OldTime: return row.OldTime;
    case SortKey::OldCrc: return row.OldCrc;
    case SortKey::Status: return row.Status;
    default: return 0;
  }
}

// An unsigned number that orders as the key does in its first eight bytes: the number
// itself (its sign bit turned over), or a text's first eight bytes read big-endian. Equal
// prefixes of texts say nothing; the texts are then compared whole.
uint64_t KeyPrefix(const FileEntry& row, SortKey key) {
  if (!IsTextKey(key)) return static_cast<uint64_t>(NumberKey(row, key)) ^ (uint64_t{1} << 63);
  const std::string_view text = TextKey(row, key);
  uint64_t prefix = 0;
  const size_t n = std::min<size_t>(8, text.size());
  for (size_t i = 0; i < n; ++i) prefix |= uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  return prefix;
}

// One row to sort: its precomputed prefix and its place in the comparison order.
struct KeyedRow {
  uint64_t Prefix;
  uint32_t Index;
  bool Missing;  // the row lacks the half the key reads
};

}  // namespace

SortKey SortKeyOfColumn(int column, bool listMode) {
  switch (column) {
    case 1: return SortKey::NewName;
    case 2: return SortKey::NewSize;
    case 3: return SortKey::NewTime;
    case 5: return listMode ? SortKey::Status : SortKey::OldName;
    case 6: return listMode ? SortKey::NewCrc : SortKey::OldSize;
    case 7: return listMode ? SortKey::None : SortKey::OldTime;
    case 8: return SortKey::Directory;
    default: return SortKey::None;
  }
}

int ColumnOfSortKey(SortKey key, bool listMode) {
  if (key == SortKey::None) return 0;
  for (int column = 1; column <= 8; ++column)
    if (SortKeyOfColumn(column, listMode) == key) return column;
  return 0;
}

SortOrder NextSortOrder(const SortOrder& current, int column, bool listMode) {
  const SortKey key = SortKeyOfColumn(column, listMode);
  if (key == SortKey::None) return current;
  if (current.Key != key) return {key, false};
  if (!current.Descending) return {key, true};
  return {};
}

void SortRows(std::vector<FileEntry*>& rows, const SortOrder& order, bool listMode) {
  const SortKey key = order.Key;
  if (key == SortKey::None || rows.size() < 2) return;
  const bool descending = order.Descending;
  std::vector<KeyedRow> keyed(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const FileEntry& row = *rows[i];
    KeyedRow& k = keyed[i];
    k.Index = static_cast<uint32_t>(i);
    k.Missing = LacksHalf(row, key, listMode);
    // Rows without the half gather at the end in either direction; descending turns the
    // prefix over so that one ascending sort serves both.
    k.Prefix = k.Missing ? UINT64_MAX : (descending ? ~KeyPrefix(row, key) : KeyPrefix(row, key));
  }
  const bool text = IsTextKey(key);
  std::sort(keyed.begin(), keyed.end(), [&](const KeyedRow& a, const KeyedRow& b) {
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
    if (a.Missing != b.Missing) return b.Missing;
    if (text && !a.Missing) {
      const int c = TextKey(*rows[a.Index], key).compare(TextKey(*rows[b.Index], key));
      if (c != 0) return descending ? c > 0 : c < 0;
    }
    return a.Index < b.Index;  // equal keys keep the comparison order
  });
  std::vector<FileEntry*> sorted(rows.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = rows[keyed[i].Index];
  rows.swap(sorted);
}

}  // namespace vantorel

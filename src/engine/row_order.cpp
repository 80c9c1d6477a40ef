#include "engine/row_order.h"

#include <algorithm>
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

// One row to sort: a 64-bit prefix that orders as the key does, and the row's place in
// the comparison order (which breaks ties). 12 bytes, so that 2,000,000 rows sort in
// 24 MB without touching the rows again.
struct KeyedRow {
  uint32_t High;
  uint32_t Low;
  uint32_t Index;
  uint64_t Prefix() const { return uint64_t{High} << 32 | Low; }
  void SetPrefix(uint64_t p) {
    High = static_cast<uint32_t>(p >> 32);
    Low = static_cast<uint32_t>(p);
  }
};

bool PrefixThenIndex(const KeyedRow& a, const KeyedRow& b) {
  const uint64_t pa = a.Prefix(), pb = b.Prefix();
  return pa != pb ? pa < pb : a.Index < b.Index;
}

constexpr size_t kChunkBytes = 7;
constexpr uint64_t kContinues = kChunkBytes + 1;  // the text goes on beyond the chunk

// A number: itself with its sign bit turned over. A text from byte depth on: the next
// seven bytes read big-endian, then in the lowest byte how many of them the text has
// (kContinues when it is longer), so that a text ends before every longer one that
// starts like it. Equal text prefixes with kContinues are told apart at the next depth.
uint64_t KeyPrefix(const FileEntry& row, SortKey key, size_t depth) {
  if (!IsTextKey(key)) return static_cast<uint64_t>(NumberKey(row, key)) ^ (uint64_t{1} << 63);
  const std::string_view text = TextKey(row, key);
  const size_t rest = text.size() > depth ? text.size() - depth : 0;
  const size_t n = std::min(kChunkBytes, rest);
  uint64_t prefix = 0;
  for (size_t i = 0; i < n; ++i)
    prefix |= uint64_t{static_cast<unsigned char>(text[depth + i])} << (56 - 8 * i);
  return prefix | (rest > kChunkBytes ? kContinues : rest);
}

// Sorts the first count of keyed (with their prefixes at depth 0) and, for text keys,
// every run of rows whose texts agree up to the end of the prefix, by the following bytes.
template <typename RowAt>
void SortKeyed(std::vector<KeyedRow>& keyed, size_t count, RowAt rowAt, SortKey key, bool descending) {
  auto prefixOf = [&](uint32_t index, size_t depth) {
    const uint64_t p = KeyPrefix(*rowAt(index), key, depth);
    return descending ? ~p : p;
  };
  std::sort(keyed.begin(), keyed.begin() + static_cast<ptrdiff_t>(count), PrefixThenIndex);
  if (!IsTextKey(key)) return;
  struct Run {
    size_t Begin, End, Depth;
  };
  std::vector<Run> runs{{0, count, 0}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    for (size_t i = run.Begin; i < run.End;) {
      size_t j = i + 1;
      while (j < run.End && keyed[j].Prefix() == keyed[i].Prefix()) ++j;
      const uint64_t rest = (descending ? ~keyed[i].Prefix() : keyed[i].Prefix()) & 0xFF;
      if (j - i > 1 && rest == kContinues) {
        const size_t depth = run.Depth + kChunkBytes;
        for (size_t r = i; r < j; ++r) keyed[r].SetPrefix(prefixOf(keyed[r].Index, depth));
        std::sort(keyed.begin() + static_cast<ptrdiff_t>(i), keyed.begin() + static_cast<ptrdiff_t>(j),
                  PrefixThenIndex);
        runs.push_back({i, j, depth});
      }
      i = j;
    }
  }
}

// Hands emit, in order, the rows rowAt(i) of 0 <= i < n for which take(i) holds.
template <typename Take, typename RowAt, typename Emit>
void SortWith(size_t n, Take take, RowAt rowAt, Emit emit, const SortOrder& order, bool listMode) {
  const SortKey key = order.Key;
  if (key == SortKey::None) {
    for (uint32_t i = 0; i < n; ++i)
      if (take(i)) emit(rowAt(i));
    return;
  }
  // Rows without the half go to the end, in comparison order; the others are sorted. The
  // keys take one block of exactly the rows taken (a vector grown row by row would hold
  // up to twice that, and both blocks while it moves): the keyed rows fill it from the
  // front, the rows without the half from the back.
  size_t taken = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (take(i)) ++taken;
  std::vector<KeyedRow> keyed(taken);
  size_t front = 0, back = taken;
  for (uint32_t i = 0; i < n; ++i) {
    if (!take(i)) continue;
    const FileEntry& row = *rowAt(i);
    if (LacksHalf(row, key, listMode)) {
      keyed[--back].Index = i;
      continue;
    }
    const uint64_t prefix = KeyPrefix(row, key, 0);
    keyed[front].Index = i;
    keyed[front++].SetPrefix(order.Descending ? ~prefix : prefix);
  }
  SortKeyed(keyed, front, rowAt, key, order.Descending);
  // The rows are read from where they were, in any order: the reads are independent, so
  // the processor overlaps their cache misses.
  for (size_t k = 0; k < front; ++k) emit(rowAt(keyed[k].Index));
  for (size_t k = taken; k-- > back;) emit(rowAt(keyed[k].Index));
}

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
  const std::vector<FileEntry*> source = rows;
  rows.clear();
  SortWith(
      source.size(), [](uint32_t) { return true; }, [&](uint32_t i) { return source[i]; },
      [&](FileEntry* row) { rows.push_back(row); }, order, listMode);
}

void SortRowsInto(const ChunkList<FileEntry>& source, const std::vector<uint8_t>& take,
                  ChunkList<FileEntry>& out, const SortOrder& order, bool listMode) {
  out.FreeAllItems();  // a list of references: this only empties it
  SortWith(
      std::min(take.size(), static_cast<size_t>(source.Count())), [&](uint32_t i) { return take[i] != 0; },
      [&](uint32_t i) { return source.ItemAt(static_cast<int32_t>(i)); },
      [&](FileEntry* row) { out.Append(row); }, order, listMode);
}

}  // namespace vantorel

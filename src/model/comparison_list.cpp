#include "model/comparison_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "model/case_folding.h"

namespace vantorel {

void ReportChunkListError(UserInterface* ui, int code, int32_t count) {
  char text[96];
  std::snprintf(text, sizeof text, "Error in collection.\rCode=%d, Count=%d", 212 - code, count);
  if (ui) {
    ui->MessageBox(BoxType::Error, text, Buttons::Ok);
    ui->EndProcess(212 - code);
  }
  throw ProgramExit{212 - code};
}

namespace {

// Groups of at most this many rows are sorted by insertion.
constexpr size_t kInsertionSortLimit = 16;

// Position just after the last "/" (0 when there is none): where the directory part ends.
size_t KeySplit(std::string_view s) {
  const size_t p = s.rfind('/');
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

// The directory parts (up to and including the last "/") are compared first as byte
// strings, then the file names. A directory part that is a prefix of another sorts
// first, so a directory's own files come before everything in its subdirectories, and
// a root file before everything in a subdirectory. For every name without the bytes 0
// and 1 this is the order of the key "directory part, character 1, file name"; unlike
// that key it stays one consistent order for any bytes a host name may hold.
int CompareNames(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const size_t pa = KeySplit(a), pb = KeySplit(b);
  const int dirs = a.substr(0, pa).compare(b.substr(0, pb));
  if (dirs != 0) return dirs < 0 ? -1 : 1;
  return a.substr(pa).compare(b.substr(pb)) < 0 ? -1 : 1;
}

int CompareFoldedNames(std::string_view a, std::string_view b) {
  return CompareNames(FoldCase(a), FoldCase(b));
}

namespace {
constexpr size_t kEntriesPerBlock = 4096;
constexpr size_t kNameBlock = 1 << 20;
}  // namespace

FileEntry* EntryPool::Allocate(std::string_view name) {
  if (entryBlocks_.empty() || entriesUsed_ == kEntriesPerBlock) {
    entryBlocks_.push_back(std::make_unique<FileEntry[]>(kEntriesPerBlock));
    entriesUsed_ = 0;
    held_ += kEntriesPerBlock * sizeof(FileEntry);
  }
  FileEntry* e = &entryBlocks_.back()[entriesUsed_++];
  *e = FileEntry{};
  if (!name.empty()) {
    char* text;
    if (name.size() > kNameBlock / 4) {
      // A very long name gets a block of its own, kept before the current block.
      auto own = std::make_unique_for_overwrite<char[]>(name.size());
      text = own.get();
      held_ += name.size();
      if (nameBlocks_.empty()) {
        nameBlocks_.push_back(std::move(own));
        nameUsed_ = nameBlockSize_ = name.size();
      } else {
        nameBlocks_.insert(nameBlocks_.end() - 1, std::move(own));
      }
    } else {
      if (nameBlocks_.empty() || nameUsed_ + name.size() > nameBlockSize_) {
        nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlock));
        nameUsed_ = 0;
        nameBlockSize_ = kNameBlock;
        held_ += kNameBlock;
      }
      text = nameBlocks_.back().get() + nameUsed_;
      nameUsed_ += name.size();
    }
    std::memcpy(text, name.data(), name.size());
    e->Name = std::string_view(text, name.size());
  }
  return e;
}

void EntryPool::Reset() {
  entryBlocks_.clear();
  nameBlocks_.clear();
  entriesUsed_ = nameUsed_ = nameBlockSize_ = held_ = 0;
}

ComparisonList::ComparisonList(UserInterface* ui, int32_t capacity, int32_t growth)
    : ChunkList<FileEntry>(ui, capacity, growth) {}

ComparisonList::~ComparisonList() { Clear(); }

bool ComparisonList::FindKey(std::string_view key, int32_t& position) const {
  int32_t low = 0, high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int c =
        FoldNames ? CompareFoldedNames(ItemAt(mid)->Name, key) : CompareNames(ItemAt(mid)->Name, key);
    if (c < 0) {
      low = mid + 1;
    } else {
      // On: with FoldNames several rows may be equal, and the first of them is wanted.
      high = mid - 1;
      if (c == 0) found = true;
    }
  }
  position = low;
  return found;
}

bool ComparisonList::InsertSorted(FileEntry* entry) {
  int32_t position;
  if (FindKey(entry->Name, position)) {
    if (!FoldNames) return false;
    // Among the names that fold alike, by the names' own bytes.
    const std::string key = FoldCase(entry->Name);
    for (; position < Count() && FoldCase(ItemAt(position)->Name) == key; ++position) {
      if (ItemAt(position)->Name == entry->Name) return false;
      if (entry->Name < ItemAt(position)->Name) break;
    }
  }
  DropIndex();
  InsertAt(position, entry);
  return true;
}

namespace {

uint32_t NameHash(std::string_view s) {
  // FNV-1a: simple, and names are short.
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

int32_t ComparisonList::IndexOf(const FileEntry* item) const {
  int32_t position;
  if (!FindKey(item->Name, position)) return -1;
  // With FoldNames several rows may share the folded name: the first is found.
  for (; position < Count(); ++position) {
    if (ItemAt(position) == item) return position;
    if (!FoldNames || CompareFoldedNames(ItemAt(position)->Name, item->Name) != 0) break;
  }
  return -1;
}

void ComparisonList::DropIndex() { std::vector<uint64_t>().swap(index_); }

namespace {
// A slot of the hash index: the name's full hash in the high half, the row's position + 1
// in the low half (0 is an empty slot). Positions, unlike addresses, fit in 32 bits on
// every platform.
inline uint64_t Slot(uint32_t h, int32_t position) {
  return static_cast<uint64_t>(h) << 32 | static_cast<uint32_t>(position + 1);
}
inline uint32_t SlotHash(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
inline int32_t SlotPosition(uint64_t slot) { return static_cast<int32_t>(static_cast<uint32_t>(slot) - 1); }
}  // namespace

std::string ComparisonList::KeyOf(std::string_view name) const {
  return FoldNames ? FoldCase(name) : std::string(name);
}

// With FoldNames the index hashes the folded names, so that every spelling of a name
// finds the same slots.
void ComparisonList::BuildIndex() {
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(Count())) size *= 2;
  index_.assign(size, 0);
  int32_t position = 0;
  ForEachItem([&](FileEntry* row) {
    const uint32_t h = FoldNames ? NameHash(FoldCase(row->Name)) : NameHash(row->Name);
    size_t slot = h & (size - 1);
    while (index_[slot] != 0) slot = (slot + 1) & (size - 1);
    index_[slot] = Slot(h, position++);
  });
}

FileEntry* ComparisonList::FindExact(std::string_view name) {
  if (Count() == 0) return nullptr;
  // The Old files of a directory mostly come in the order its rows are kept in (by name,
  // as the scanner walks both sides): the row after the last one found is tried first,
  // which saves the hash and its cache misses. No two rows have the same name, so a row
  // of this name is the one the index would give.
  if (next_ < Count()) {
    FileEntry* row = ItemAt(next_);
    if (row->Name == name) {
      ++next_;
      return row;
    }
  }
  if (index_.empty()) BuildIndex();
  const size_t mask = index_.size() - 1;
  const uint32_t h = FoldNames ? NameHash(FoldCase(name)) : NameHash(name);
  for (size_t slot = h & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    if (SlotHash(index_[slot]) != h) continue;
    FileEntry* row = ItemAt(SlotPosition(index_[slot]));
    if (row->Name == name) {
      next_ = SlotPosition(index_[slot]) + 1;
      return row;
    }
  }
  return nullptr;
}

void ComparisonList::PairFoldedHalves(
    const std::function<void(FileEntry& row, const FileEntry& oldRow)>& complete) {
  if (!FoldNames || Count() < 2) return;
  bool anyOldOnly = false;
  ForEachItem([&](const FileEntry* row) { anyOldOnly = anyOldOnly || (row->Status & Deleted) != 0; });
  if (!anyOldOnly) return;

  const int32_t n = Count();
  std::vector<FileEntry*> kept;
  kept.reserve(static_cast<size_t>(n));
  std::vector<FileEntry*> newOnly, oldOnly;
  bool dropped = false;
  std::string key = FoldCase(ItemAt(0)->Name);
  int32_t start = 0;
  for (int32_t end = 1; end <= n; ++end) {
    std::string next = end < n ? FoldCase(ItemAt(end)->Name) : std::string();
    if (end < n && next == key) continue;
    // Rows start .. end - 1 fold alike, in the order of their names.
    newOnly.clear();
    oldOnly.clear();
    if (end - start > 1) {
      for (int32_t i = start; i < end; ++i) {
        FileEntry* row = ItemAt(i);
        if (row->Status & Inserted) newOnly.push_back(row);
        if (row->Status & Deleted) oldOnly.push_back(row);
      }
    }
    const size_t pairs = std::min(newOnly.size(), oldOnly.size());
    for (size_t k = 0; k < pairs; ++k) {
      complete(*newOnly[k], *oldOnly[k]);
      SetOldName(newOnly[k], oldOnly[k]->Name);
    }
    for (int32_t i = start; i < end; ++i) {
      FileEntry* row = ItemAt(i);
      if (std::find(oldOnly.begin(), oldOnly.begin() + static_cast<std::ptrdiff_t>(pairs), row) !=
          oldOnly.begin() + static_cast<std::ptrdiff_t>(pairs)) {
        dropped = true;
        continue;
      }
      kept.push_back(row);
    }
    start = end;
    key = std::move(next);
  }
  if (!dropped) return;
  DropIndex();
  AssignAll(kept);
}

void ComparisonList::SetOldName(const FileEntry* row, std::string_view name) {
  if (row->Name == name)
    oldNames_.erase(row);
  else
    oldNames_[row] = std::string(name);
}

std::string_view ComparisonList::OldNameOf(const FileEntry& row) const {
  if (oldNames_.empty()) return row.Name;
  const auto it = oldNames_.find(&row);
  return it == oldNames_.end() ? row.Name : std::string_view(it->second);
}

void ComparisonList::NoteSpelling(int side, std::string_view name) {
  std::vector<std::string>& seen = spellings_[side != 0][FoldCase(name)];
  if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
  if (!seen.empty()) {
    // In name order, so that the warning does not depend on the order the files came in.
    std::string first = seen.front(), second(name);
    if (second < first) std::swap(first, second);
    CaseCollisions.emplace_back(std::move(first), std::move(second));
  }
  seen.emplace_back(name);
}

// Sorting by name is done per directory: the name order is the order of the directory
// parts (each ending with "/", compared as plain byte strings, so a directory's own files
// come before its subdirectories), then of the file names within one directory. Grouping
// by directory first keeps almost every comparison between short names of one directory,
// which is much cheaper than comparing whole paths scattered in memory.
void ComparisonList::MergePending() {
  if (pending_.empty()) return;
  DropIndex();
  if (FoldNames) {
    std::vector<FileEntry*> pending;
    pending.swap(pending_);
    MergeFolded(pending);
    return;
  }
  const size_t n = pending_.size();
  auto dirOf = [](const FileEntry* e) { return e->Name.substr(0, KeySplit(e->Name)); };

  // Group the entries by directory, keeping their arrival order within each group.
  std::unordered_map<std::string_view, uint32_t> groupIds;
  std::vector<std::string_view> groupDirs;
  std::vector<uint32_t> groupOf(n);
  // The files of one directory mostly come one after another: the directory is looked up
  // only when it changes.
  std::string_view lastDir;
  uint32_t lastGroup = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view dir = dirOf(pending_[i]);
    if (i == 0 || dir != lastDir) {
      auto [it, added] = groupIds.try_emplace(dir, static_cast<uint32_t>(groupDirs.size()));
      if (added) groupDirs.push_back(dir);
      lastDir = dir;
      lastGroup = it->second;
    }
    groupOf[i] = lastGroup;
  }
  std::unordered_map<std::string_view, uint32_t>().swap(groupIds);
  std::vector<uint32_t> order(groupDirs.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return groupDirs[a] < groupDirs[b]; });
  std::vector<uint32_t> start(groupDirs.size() + 1, 0);
  {
    std::vector<uint32_t> rank(groupDirs.size());
    for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
    for (uint32_t& g : groupOf) g = rank[g];
  }
  for (uint32_t g : groupOf) ++start[g + 1];
  for (size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
  std::vector<FileEntry*> sorted(n);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) sorted[fill[groupOf[i]]++] = pending_[i];
  }
  std::vector<uint32_t>().swap(groupOf);
  std::vector<FileEntry*>().swap(pending_);

  // Sort each group by file name (stable: of equal names the first added is kept).
  struct Keyed {
    std::string_view file;
    FileEntry* entry;
  };
  std::vector<Keyed> group;
  size_t kept = 0;
  for (size_t g = 0; g + 1 < start.size(); ++g) {
    group.clear();
    for (uint32_t i = start[g]; i < start[g + 1]; ++i)
      group.push_back({sorted[i]->Name.substr(KeySplit(sorted[i]->Name)), sorted[i]});
    const auto before = [](const Keyed& a, const Keyed& b) { return a.file < b.file; };
    if (group.size() <= kInsertionSortLimit) {
      // Most directories hold a few files: sorted in place, where std::stable_sort would
      // take and give back a buffer for each of them.
      for (size_t i = 1; i < group.size(); ++i)
        for (size_t j = i; j > 0 && before(group[j], group[j - 1]); --j) std::swap(group[j], group[j - 1]);
    } else {
      std::stable_sort(group.begin(), group.end(), before);
    }
    for (size_t i = 0; i < group.size(); ++i)
      if (i == 0 || group[i].file != group[i - 1].file) sorted[kept++] = group[i].entry;
  }
  std::vector<Keyed>().swap(group);
  sorted.resize(kept);

  // Merge with the stored rows; a stored row wins over a pending one of the same name.
  if (Count() == 0) {
    AssignAll(sorted);
    return;
  }
  std::vector<FileEntry*> merged;
  merged.reserve(static_cast<size_t>(Count()) + sorted.size());
  size_t p = 0;
  ForEachItem([&](FileEntry* stored) {
    while (p < sorted.size() && CompareNames(sorted[p]->Name, stored->Name) < 0)
      merged.push_back(sorted[p++]);
    if (p < sorted.size() && sorted[p]->Name == stored->Name) ++p;
    merged.push_back(stored);
  });
  while (p < sorted.size()) merged.push_back(sorted[p++]);
  std::vector<FileEntry*>().swap(sorted);
  AssignAll(merged);
}

// The merge by folded names: simpler than the grouping above and slower (each name is
// folded once), as befits an option. The order is that of the folded names, and of names
// that fold alike the order of the names themselves, so that it does not depend on the
// order in which the files were read. Entries spelt exactly alike are one: the stored row
// wins, and of pending ones the first added.
void ComparisonList::MergeFolded(std::vector<FileEntry*>& pending) {
  struct Keyed {
    std::string key;
    FileEntry* entry;
  };
  auto before = [](const std::string& keyA, const FileEntry* a, const std::string& keyB, const FileEntry* b) {
    const int c = CompareNames(keyA, keyB);
    return c != 0 ? c < 0 : a->Name < b->Name;
  };
  std::vector<Keyed> sorted;
  sorted.reserve(pending.size());
  for (FileEntry* e : pending) sorted.push_back({FoldCase(e->Name), e});
  std::vector<FileEntry*>().swap(pending);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Keyed& a, const Keyed& b) { return before(a.key, a.entry, b.key, b.entry); });
  size_t kept = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (kept > 0 && sorted[i].entry->Name == sorted[kept - 1].entry->Name) continue;
    if (kept != i) sorted[kept] = std::move(sorted[i]);
    ++kept;
  }
  sorted.resize(kept);

  std::vector<FileEntry*> merged;
  merged.reserve(static_cast<size_t>(Count()) + sorted.size());
  size_t p = 0;
  ForEachItem([&](FileEntry* stored) {
    const std::string key = FoldCase(stored->Name);
    while (p < sorted.size() && before(sorted[p].key, sorted[p].entry, key, stored))
      merged.push_back(sorted[p++].entry);
    if (p < sorted.size() && sorted[p].entry->Name == stored->Name) ++p;
    merged.push_back(stored);
  });
  for (; p < sorted.size(); ++p) merged.push_back(sorted[p].entry);
  AssignAll(merged);
}

void ComparisonList::Clear() {
  oldNames_.clear();
  spellings_[0].clear();
  spellings_[1].clear();
  CaseCollisions.clear();
  pending_.clear();
  DropIndex();
  FreeAllItems();
  pool_.Reset();
}

}  // namespace vantorel

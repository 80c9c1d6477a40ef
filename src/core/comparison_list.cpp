#include "core/comparison_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Position just after the last "/" (0 when there is none): where the sort key puts the
// character 1 that sorts a directory's files before its subdirectories.
size_t KeySplit(std::string_view s) {
  const size_t p = s.rfind('/');
  return p == std::string_view::npos ? 0 : p + 1;
}

// Character i of the sort key of s (its split at p): s[0..p), 1, s[p..).
inline unsigned KeyChar(std::string_view s, size_t p, size_t i) {
  if (i < p) return static_cast<unsigned char>(s[i]);
  if (i == p) return 1;
  return static_cast<unsigned char>(s[i - 1]);
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const size_t pa = KeySplit(a), pb = KeySplit(b);
  const size_t la = a.size() + 1, lb = b.size() + 1;
  // The keys agree with the names up to the first split point.
  size_t i = 0;
  const size_t same = std::min(pa, pb);
  if (same > 0) {
    const int c = std::memcmp(a.data(), b.data(), same);
    if (c != 0) {
      // Find the first differing byte to compare it as unsigned.
      while (a[i] == b[i]) ++i;
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    i = same;
  }
  const size_t n = std::min(la, lb);
  for (; i < n; ++i) {
    const unsigned ca = KeyChar(a, pa, i), cb = KeyChar(b, pb, i);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return la < lb ? -1 : 1;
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
    const int c = CompareNames(ItemAt(mid)->Name, key);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        low = mid;
      }
    }
  }
  position = low;
  return found;
}

bool ComparisonList::InsertSorted(FileEntry* entry) {
  int32_t position;
  if (FindKey(entry->Name, position)) return false;
  InsertAt(position, entry);
  return true;
}

int32_t ComparisonList::IndexOf(const FileEntry* item) const {
  int32_t position;
  if (FindKey(item->Name, position) && position < Count()) return position;
  return -1;
}

void ComparisonList::MergePending() {
  if (pending_.empty()) return;
  auto less = [](const FileEntry* a, const FileEntry* b) { return CompareNames(a->Name, b->Name) < 0; };
  // Stable, so of equal keys the one added first comes first and is the one kept.
  std::stable_sort(pending_.begin(), pending_.end(), less);
  auto last = std::unique(pending_.begin(), pending_.end(),
                          [](const FileEntry* a, const FileEntry* b) { return a->Name == b->Name; });
  pending_.erase(last, pending_.end());

  std::vector<FileEntry*> merged;
  merged.reserve(static_cast<size_t>(Count()) + pending_.size());
  size_t p = 0;
  ForEachItem([&](FileEntry* stored) {
    while (p < pending_.size() && less(pending_[p], stored)) merged.push_back(pending_[p++]);
    if (p < pending_.size() && pending_[p]->Name == stored->Name) ++p;  // stored row wins
    merged.push_back(stored);
  });
  while (p < pending_.size()) merged.push_back(pending_[p++]);
  std::vector<FileEntry*>().swap(pending_);
  AssignAll(merged);
}

void ComparisonList::Clear() {
  pending_.clear();
  FreeAllItems();
  pool_.Reset();
}

}  // namespace vantorel

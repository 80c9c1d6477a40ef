// ComparisonList: every row of both sides, sorted by CompareNames, owning its rows and
// their names; plus the two filter masks and the count of shown rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/chunk_list.h"
#include "model/file_entry.h"

namespace vantorel {

// Name order: within a directory its files come before its subdirectories, and files at
// the root before everything in subdirectories. By byte value, so case-sensitive.
int CompareNames(std::string_view a, std::string_view b);

// Rows and their names live in large blocks owned by the list, so a row costs its fields
// and its name and nothing else; the memory comes back when the list is cleared.
class EntryPool {
 public:
  FileEntry* Allocate(std::string_view name);
  void Reset();
  size_t BytesHeld() const { return held_; }

 private:
  std::vector<std::unique_ptr<FileEntry[]>> entryBlocks_;
  size_t entriesUsed_ = 0;  // in the last entry block
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  size_t nameUsed_ = 0;  // in the last name block
  size_t nameBlockSize_ = 0;
  size_t held_ = 0;
};

class ComparisonList : public ChunkList<FileEntry> {
 public:
  ComparisonList(UserInterface* ui, int32_t capacity, int32_t growth);
  ~ComparisonList() override;

  int32_t MatchingCount = 0;
  int32_t MaxFiles = 268304399;
  uint16_t CompareMask = 0xFFFF;
  uint16_t ShowMask = 0xFFFF;

  // A new row holding a copy of name, all other fields zero; owned by this list.
  FileEntry* NewEntry(std::string_view name) { return pool_.Allocate(name); }
  // The memory the rows and their names hold.
  size_t EntryBytesHeld() const { return pool_.BytesHeld(); }

  // Search by halving: found, and the position of the equal row or where key would go.
  bool FindKey(std::string_view key, int32_t& position) const;
  // Stores entry at its sorted place unless an equal key is present (then not stored).
  bool InsertSorted(FileEntry* entry);  // drops the hash index when it stores
  int32_t IndexOf(const FileEntry* item) const override;

  // Bulk building. Entries added here are merged into the sorted rows by MergePending in
  // one pass instead of one shifting insertion each; the result is exactly that of
  // calling InsertSorted for each in turn: an entry whose key is already stored, or was
  // added earlier, is dropped. Rows read with ItemAt do not include pending ones.
  void AddPending(FileEntry* entry) { pending_.push_back(entry); }
  bool HasPending() const { return !pending_.empty(); }
  void MergePending();

  // The stored row of exactly this name, or null; pending entries are not searched. Uses
  // a hash index over the stored rows, built at the first call after the rows changed.
  FileEntry* FindExact(std::string_view name);

  // Destroys every row (FreeAllItems) and gives their memory back.
  void Clear();

 private:
  void DropIndex();

  EntryPool pool_;
  std::vector<FileEntry*> pending_;
  // Open-addressing hash index of the stored rows: each slot holds the name's hash and
  // the row's position; 0 is an empty slot.
  std::vector<uint64_t> index_;
};

}  // namespace vantorel

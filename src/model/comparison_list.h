// ComparisonList: every row of both sides, sorted by CompareNames, owning its rows and
// their names; plus the two filter masks and the count of shown rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/chunk_list.h"
#include "model/file_entry.h"

namespace vantorel {

// Name order: within a directory its files come before its subdirectories, and files at
// the root before everything in subdirectories. By byte value, so case-sensitive.
int CompareNames(std::string_view a, std::string_view b);
// The same order on the names' case-folded forms (FoldCase).
int CompareFoldedNames(std::string_view a, std::string_view b);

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
  // Names are compared without regard to letter case (--ignore-case): rows are ordered
  // and matched by their case-folded names. Set before the first row is added.
  bool FoldNames = false;
  void SetFoldNames(bool fold) {
    if (fold != FoldNames) DropIndex();
    FoldNames = fold;
  }

  // A new row holding a copy of name, all other fields zero; owned by this list.
  FileEntry* NewEntry(std::string_view name) { return pool_.Allocate(name); }
  // The memory the rows and their names hold.
  size_t EntryBytesHeld() const { return pool_.BytesHeld(); }

  // Search by halving: found, and the position of the first equal row or where key would go.
  bool FindKey(std::string_view key, int32_t& position) const;
  // Stores entry at its sorted place unless a row of the same name is present (then not
  // stored). With FoldNames names that fold alike are each stored, in the order of the
  // names themselves, as MergePending orders them.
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
  // The stored row an Old file of this name completes as it is read: the row spelt
  // alike (FindExact), null when there is none. With FoldNames an Old file spelt
  // otherwise than every New file becomes a row of its own, and PairFoldedHalves then
  // pairs it, so that a spelling alike always wins whatever order the files came in.
  FileEntry* FindPartner(std::string_view name) { return FindExact(name); }

  // With FoldNames, once the Old files are merged in: within each run of rows whose
  // names fold alike, the rows that have only a New file and those that have only an
  // Old file are paired, each in name order, as far as both go. complete(row, oldRow)
  // gives row the Old half of oldRow, whose spelling is kept (SetOldName) and whose row
  // is dropped; the rest stay rows of their own. Does nothing without FoldNames.
  void PairFoldedHalves(const std::function<void(FileEntry& row, const FileEntry& oldRow)>& complete);

  // The spelling of a row's Old file where it differs from the row's name (FoldNames).
  void SetOldName(const FileEntry* row, std::string_view name);
  std::string_view OldNameOf(const FileEntry& row) const;

  // With FoldNames: notes the name of a file read on side (0 New, 1 Old); a name whose
  // folded form an earlier file of that side had in another spelling is a collision,
  // kept in CaseCollisions as the earlier and this spelling.
  void NoteSpelling(int side, std::string_view name);
  std::vector<std::pair<std::string, std::string>> CaseCollisions;

  // Destroys every row (FreeAllItems) and gives their memory back.
  void Clear();

 private:
  void DropIndex();
  void BuildIndex();
  std::string KeyOf(std::string_view name) const;
  void MergeFolded(std::vector<FileEntry*>& pending);

  EntryPool pool_;
  std::vector<FileEntry*> pending_;
  // Open-addressing hash index of the stored rows: each slot holds the name's hash and
  // the row's position; 0 is an empty slot.
  std::vector<uint64_t> index_;
  int32_t next_ = 0;  // the position after the row FindExact found last
  std::unordered_map<const FileEntry*, std::string> oldNames_;
  std::unordered_map<std::string, std::vector<std::string>> spellings_[2];  // folded name -> spellings
};

}  // namespace vantorel

// ChunkList: a growable list of item references kept in chunks of 16,380 slots behind a
// table of at most 16,380 chunks, so it holds up to 268,304,400 items and growing never
// copies existing items. SortedChunkList keeps its items in key order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/user_interface.h"

namespace vantorel {

inline constexpr int32_t kChunkItems = 16380;
inline constexpr int32_t kMaxListItems = kChunkItems * kChunkItems;  // 268,304,400

// Shows "Error in collection." and ends the process with 212 - code (213 for an index
// out of range, 214 for a list that cannot grow).
[[noreturn]] void ReportChunkListError(UserInterface* ui, int code, int32_t count);

template <typename T>
class ChunkList {
 public:
  ChunkList(UserInterface* ui, int32_t capacity, int32_t growth) : ui_(ui), delta_(growth) {
    try {
      chunks_.reserve(16);
    } catch (const std::bad_alloc&) {
      if (ui_) ui_->MessageBox(BoxType::Error, "Not enough memory to create the Chunk list", Buttons::Ok);
      delta_ = 0;
      return;
    }
    SetCapacity(capacity);
  }
  virtual ~ChunkList() = default;  // the owner frees the items before (FreeAllItems)
  ChunkList(const ChunkList&) = delete;
  ChunkList& operator=(const ChunkList&) = delete;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t ChunkCount() const { return static_cast<int32_t>(chunks_.size()); }
  int32_t Delta() const { return delta_; }

  T* ItemAt(int32_t i) const {
    if (i < 0 || i >= count_) ReportError(-1);
    return chunks_[i / kChunkItems][i % kChunkItems];
  }
  T*& SlotAt(int32_t i) {
    if (i < 0 || i >= count_) ReportError(-1);
    return chunks_[i / kChunkItems][i % kChunkItems];
  }
  // The slot of chunk c at position s, for tests of the chunk layout.
  T* RawSlot(int32_t chunk, int32_t slot) const { return chunks_[chunk][slot]; }

  void InsertAt(int32_t i, T* item) {
    if (i < 0 || i > count_) ReportError(-1);
    if (count_ == capacity_) {
      SetCapacity(count_ + delta_);
      if (count_ == capacity_) ReportError(-2);
    }
    if (i < count_) ShiftUpFrom(i);
    chunks_[i / kChunkItems][i % kChunkItems] = item;
    ++count_;
  }
  void Append(T* item) { InsertAt(count_, item); }

  // Plain list: scans for the same reference.
  virtual int32_t IndexOf(const T* item) const {
    for (int32_t i = 0; i < count_; ++i)
      if (ItemAt(i) == item) return i;
    return -1;
  }

  void SetCapacity(int32_t n) {
    if (n < count_) n = count_;
    if (n > kMaxListItems) n = kMaxListItems;
    if (n == capacity_) return;
    if (n == 0) {
      if (count_ > 0) FreeAllItems();
      chunks_.clear();
      chunks_.shrink_to_fit();
    } else {
      const size_t needed = static_cast<size_t>((n - 1) / kChunkItems + 1);
      while (chunks_.size() < needed) chunks_.push_back(std::make_unique_for_overwrite<T*[]>(kChunkItems));
    }
    capacity_ = n;
  }

  void FreeAllItems() {
    for (int32_t i = count_ - 1; i >= 0; --i) FreeItem(ItemAt(i));
    count_ = 0;
  }

  // Keeps the items i whose keep[i] is not 0, in their order (a list of references:
  // nothing is freed).
  void KeepMarked(const std::vector<uint8_t>& keep) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count_ && static_cast<size_t>(i) < keep.size(); ++i) {
      if (!keep[static_cast<size_t>(i)]) continue;
      chunks_[kept / kChunkItems][kept % kChunkItems] = ItemAt(i);
      ++kept;
    }
    count_ = kept;
  }

  // Replaces the whole contents with items (already in the wanted order), growing the
  // capacity as needed. Used by the bulk merge of the comparison list and by the sort
  // and quick filter of the shown rows.
  void AssignAll(const std::vector<T*>& items) {
    if (items.size() > static_cast<size_t>(kMaxListItems)) ReportError(-2);
    const int32_t n = static_cast<int32_t>(items.size());
    if (n > capacity_) {
      int32_t grown = capacity_;
      while (grown < n && delta_ > 0) grown = std::min<int64_t>(int64_t{grown} + delta_, kMaxListItems);
      SetCapacity(grown);
      if (capacity_ < n) ReportError(-2);
    }
    for (int32_t i = 0; i < n; i += kChunkItems) {
      const int32_t len = std::min(kChunkItems, n - i);
      std::memcpy(chunks_[i / kChunkItems].get(), items.data() + i, sizeof(T*) * len);
    }
    count_ = n;
  }

 protected:
  virtual void FreeItem(T* /*item*/) {}
  [[noreturn]] void ReportError(int code) const { ReportChunkListError(ui_, code, count_); }

  template <typename F>
  void ForEachItem(F&& f) const {
    for (int32_t i = 0; i < count_; ++i) f(chunks_[i / kChunkItems][i % kChunkItems]);
  }

 private:
  // Moves items i .. count_-1 up by one slot, one chunk at a time from the last one.
  void ShiftUpFrom(int32_t i) {
    const int32_t firstChunk = i / kChunkItems;
    const int32_t lastChunk = count_ / kChunkItems;  // holds or will hold item count_
    for (int32_t c = lastChunk; c > firstChunk; --c) {
      const int32_t used = (c == lastChunk) ? count_ % kChunkItems : kChunkItems - 1;
      T** chunk = chunks_[c].get();
      std::memmove(chunk + 1, chunk, sizeof(T*) * used);
      chunk[0] = chunks_[c - 1][kChunkItems - 1];
    }
    T** chunk = chunks_[firstChunk].get();
    const int32_t from = i % kChunkItems;
    const int32_t end = (lastChunk == firstChunk) ? count_ % kChunkItems : kChunkItems - 1;
    std::memmove(chunk + from + 1, chunk + from, sizeof(T*) * (end - from));
  }

  UserInterface* ui_;
  std::vector<std::unique_ptr<T*[]>> chunks_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t delta_ = 0;
};

}  // namespace vantorel

/*
 * Passes block indices round a circle between two threads: TakeFree pops one from free_,
 * Decompress fills it, Hand queues it on full_, and Read lends it out as given_ until its next
 * call. A block still pinned then stays out of the circle until its last Unpin. mutex_ guards the
 * queues, pins and flags; the atomics readable_ and freeCount_ mirror them so that a waiting
 * thread can spin without the lock.
 */
#include "sources/decompression_thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "sources/spinning_mutex.h"

namespace vantorel {

DecompressionThread::DecompressionThread(StreamDecompressor& decompressor)
    : decompressor_(decompressor), blocks_(kBlocks) {
  // Counting down leaves block 0 at the back of free_, where TakeFree pops, so the first blocks
  // filled are 0, 1, 2.
  for (int i = kBlocks - 1; i >= 0; --i) {
    blocks_[static_cast<size_t>(i)].Data = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    AddFree(i);
  }
  // Started last, because Decompress takes from free_ at once and without waiting for this
  // constructor.
  thread_ = std::thread([this] { Decompress(); });
}

DecompressionThread::~DecompressionThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
  // The thread looks at stopping_ only between blocks and pieces of side work, so this can wait
  // for a block being filled.
  thread_.join();
}

la_ssize_t DecompressionThread::Read(struct archive* inner, void* self, const void** block) {
  auto& me = *static_cast<DecompressionThread*>(self);
  std::unique_lock<std::mutex> lock(me.mutex_);
  if (me.given_ >= 0) {
    me.Release(me.given_);
    me.given_ = -1;
  }
  me.WaitReadable(lock);
  if (me.full_.empty()) {
    // An empty full_ after the wait means the stream has ended, so an error is reported only after
    // every block filled before it.
    if (!me.failed_) return 0;
    archive_set_error(inner, EIO, "%s", me.error_.c_str());
    return -1;
  }
  me.given_ = me.full_.front();
  me.full_.pop_front();
  me.NoteReadable();
  const Block& taken = me.blocks_[static_cast<size_t>(me.given_)];
  *block = taken.Data.get();
  return static_cast<la_ssize_t>(taken.Used);
}

bool DecompressionThread::DrainToEnd(std::string& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (given_ >= 0) Release(given_);
    given_ = -1;
    for (int block : full_) AddFree(block);
    full_.clear();
    NoteReadable();
    // One wake-up is enough for several blocks: only the decompressing thread waits on freed_, and
    // it sleeps only while free_ is empty.
    freed_.notify_one();
    if (ended_) break;
    WaitReadable(lock);
  }
  error = error_;
  return !failed_;
}

int DecompressionThread::BlockHolding(const void* data, size_t size) const {
  if (given_ < 0) return -1;
  const Block& block = blocks_[static_cast<size_t>(given_)];
  const auto start = reinterpret_cast<uintptr_t>(block.Data.get());
  const auto at = reinterpret_cast<uintptr_t>(data);
  // Subtracting instead of adding keeps a huge size from wrapping round: with Used 1000 and data
  // at offset 900, a size of 200 exceeds the 100 left and gives -1.
  if (at < start || at - start > block.Used || size > block.Used - (at - start)) return -1;
  return given_;
}

void DecompressionThread::Pin(int block) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++blocks_[static_cast<size_t>(block)].Pins;
}

void DecompressionThread::Unpin(int block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Block& b = blocks_[static_cast<size_t>(block)];
    // If the last pin goes before Release has run, the block is still queued or lent out, and
    // Release frees it later.
    if (--b.Pins > 0 || !b.Released) return;
    b.Released = false;
    AddFree(block);
  }
  freed_.notify_one();
}

void DecompressionThread::AddFree(int block) {
  free_.push_back(block);
  freeCount_.store(free_.size(), std::memory_order_release);
}

void DecompressionThread::Release(int block) {
  Block& b = blocks_[static_cast<size_t>(block)];
  if (b.Pins > 0) {
    b.Released = true;
  } else {
    AddFree(block);
    freed_.notify_one();
  }
}

void DecompressionThread::WaitReadable(std::unique_lock<std::mutex>& lock) {
  if (!full_.empty() || ended_) return;
  // The thread fills a block every few tens of microseconds: waiting awake for it spares
  // the decompressing thread a wake-up (a system call) each time, on its own critical path.
  lock.unlock();
  SpinUntil([&] { return readable_.load(std::memory_order_acquire) > 0; });
  lock.lock();
  // Tested again under the lock, as the spin may have ended without a block.
  filled_.wait(lock, [&] { return !full_.empty() || ended_; });
}

void DecompressionThread::ServeSideWork(SideWork* work) {
  std::unique_lock<std::mutex> lock(mutex_);
  sideWork_ = work;
  // DoSideWork copies the pointer and sets inSideWork_ under one lock, so after this wait the
  // former work is no longer used. Calling this from inside DoOne would wait for itself.
  sideDone_.wait(lock, [&] { return !inSideWork_; });
  lock.unlock();
  freed_.notify_all();
}

void DecompressionThread::NoteSideWork() {
  // Under the lock, so that the thread cannot miss it between its look and its sleep.
  { std::lock_guard<std::mutex> lock(mutex_); }
  freed_.notify_all();
}

bool DecompressionThread::DoSideWork() {
  bool did = false;
  for (;;) {
    SideWork* work = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!sideWork_ || stopping_ || !sideWork_->Waiting()) break;
      work = sideWork_;
      inSideWork_ = true;
    }
    // Run without mutex_, which a piece needs for itself when it calls Unpin.
    const bool done = work->DoOne();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      inSideWork_ = false;
    }
    sideDone_.notify_all();
    // Waiting may stay true while another thread does the piece; looping on would only spin.
    if (!done) break;
    did = true;
  }
  return did;
}

int DecompressionThread::TakeFree() {
  // The reading thread gives a block back every few tens of microseconds: waiting awake
  // for it spares that thread a wake-up (a system call) each time.
  if (freeCount_.load(std::memory_order_acquire) == 0)
    SpinUntil([&] { return freeCount_.load(std::memory_order_acquire) > 0; });
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_ || !free_.empty()) break;
    if (sideWork_ && sideWork_->Waiting()) {
      lock.unlock();
      const bool did = DoSideWork();
      lock.lock();
      // Another thread was at the piece: it gives blocks back as it finishes.
      if (!did) freed_.wait_for(lock, std::chrono::microseconds(50));
      continue;
    }
    freed_.wait(lock);
  }
  if (stopping_) return -1;
  const int block = free_.back();
  free_.pop_back();
  freeCount_.store(free_.size(), std::memory_order_release);
  blocks_[static_cast<size_t>(block)].Used = 0;
  return block;
}

void DecompressionThread::Hand(int block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    full_.push_back(block);
    NoteReadable();
  }
  filled_.notify_one();
}

void DecompressionThread::Decompress() {
  int current = TakeFree();
  bool failed = false;
  std::string error;
  while (current >= 0) {
    Block& block = blocks_[static_cast<size_t>(current)];
    // A short read continues in the same block: after 100 and 60 KiB, 96 KiB are still asked for.
    // Only the last block can be handed over part full.
    const int64_t got = decompressor_.Fill(block.Data.get() + block.Used, kBlockBytes - block.Used, error);
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    block.Used += static_cast<size_t>(got);
    if (block.Used == kBlockBytes) {
      Hand(current);
      // Done before TakeFree, which turns to side work only when no block is free.
      DoSideWork();
      current = TakeFree();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A part-filled block is queued even after a failure, so the data before the error still reaches
  // Read.
  if (current >= 0 && blocks_[static_cast<size_t>(current)].Used > 0) {
    full_.push_back(current);
  } else if (current >= 0) {
    AddFree(current);
  }
  failed_ = failed;
  error_ = std::move(error);
  // Set under the same lock as the last push, so the reader cannot see the end and miss that
  // block.
  ended_ = true;
  NoteReadable();
  filled_.notify_all();
}

}  // namespace vantorel

// Decompresses a compressed archive file (gzip, bzip2, xz, zstd, ...) on a thread of its
// own, so that the archive inside is parsed and its files hashed while the next blocks
// decompress: decompression is one stream that only one processor can work on, and with
// this nothing else waits on it. The thread fills a few fixed buffers in turn from a
// stream decompressor (libzstd for zstd, libarchive's raw format for the others); a
// libarchive handle reads the archive inside through Read.
//
// Between blocks the thread also does side work handed to it (the CRCs of the files whose
// data lies in its blocks), on data still in its own processor's cache: a thread of its own
// for that work reads every byte the decompressing processor wrote, and the traffic between
// the two costs the decompression more than the hashing does.
#pragma once

#include <archive.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sources/stream_decompressor.h"

namespace vantorel {

// Work that the decompression thread does between blocks, in pieces.
class SideWork {
 public:
  virtual ~SideWork() = default;
  // True when a piece waits to be done (from any thread, without locks).
  virtual bool Waiting() const = 0;
  // Does the next piece, unless none waits or another thread is doing one; true when a
  // piece was done.
  virtual bool DoOne() = 0;
};

class DecompressionThread {
 public:
  // The blocks the thread fills in turn.
  static constexpr int kBlocks = 6;

  // decompressor: used by the thread until the end of its stream or the destruction of
  // this object; it stays owned by the caller.
  explicit DecompressionThread(StreamDecompressor& decompressor);
  ~DecompressionThread();
  DecompressionThread(const DecompressionThread&) = delete;
  DecompressionThread& operator=(const DecompressionThread&) = delete;

  // libarchive's read callback for the handle that reads the archive inside: the next
  // block of the decompressed stream, 0 at its end, -1 (with raw's error text set on
  // inner) when decompression failed. A block stays valid until the next call.
  static la_ssize_t Read(struct archive* inner, void* self, const void** block);

  // Decompresses what the archive inside left unread (the padding after its end, the
  // compressed stream's own checksum) and drops it; false, with the reason, when the
  // file could not be read or decompressed to its end.
  bool DrainToEnd(std::string& error);

  // For the thread that reads through Read: the block that holds the size bytes at data,
  // when they lie in the block it was last handed; else -1.
  int BlockHolding(const void* data, size_t size) const;
  // A pinned block is not filled again, even once the reading handle has moved past it,
  // until every pin is taken off again (from any thread): data in it can be hashed where
  // it lies instead of being copied out.
  void Pin(int block);
  void Unpin(int block);
  // The side work done between blocks and while waiting for a free one; null stops it,
  // once a piece under way is done. work must stay until then.
  void ServeSideWork(SideWork* work);
  // Tells the thread that a piece of side work was added.
  void NoteSideWork();

 private:
  struct Block {
    // Left uninitialised: the decompressing thread's first write faults its pages in,
    // rather than a pass of zeros on the reading thread before anything is read.
    std::unique_ptr<char[]> Data;
    size_t Used = 0;
    int Pins = 0;
    bool Released = false;  // the reading handle is done with it; free once unpinned
  };

  // Gives a block the reading handle is done with back to the thread, or marks it to be
  // given back by its last Unpin (with mutex_ held).
  void Release(int block);
  // Makes block free to fill (with mutex_ held).
  void AddFree(int block);
  // Waits for a filled block or the end of the stream (with lock held on mutex_).
  void WaitReadable(std::unique_lock<std::mutex>& lock);
  // Keeps readable_ in step with full_ and ended_ (with mutex_ held).
  void NoteReadable() { readable_.store(full_.size() + (ended_ ? 1 : 0), std::memory_order_release); }

  void Decompress();
  // The next free block, or -1 when the thread is asked to stop; does side work while
  // it waits, as what the side work has pinned may be all that keeps a block from it.
  int TakeFree();
  // Does the pieces of side work waiting; false when there was none.
  bool DoSideWork();
  void Hand(int block);

  static constexpr size_t kBlockBytes = 256 * 1024;

  StreamDecompressor& decompressor_;
  SideWork* sideWork_ = nullptr;  // with mutex_ held
  bool inSideWork_ = false;       // the thread is doing a piece (with mutex_ held)
  std::vector<Block> blocks_;
  std::mutex mutex_;
  // Two conditions, so that a block given back wakes only the decompressing thread and
  // a block filled only the reading one.
  std::condition_variable filled_;    // a block was filled, or the stream ended
  std::condition_variable freed_;     // a block may be filled again, side work, or stopping_
  std::condition_variable sideDone_;  // a piece of side work ended
  std::deque<int> full_;              // filled blocks in stream order
  std::vector<int> free_;             // blocks the thread may fill
  std::atomic<size_t> freeCount_{0};  // free_.size(), for the decompressing thread's spin
  // full_.size() plus one once the thread has ended, for the reading thread's spin.
  std::atomic<size_t> readable_{0};
  int given_ = -1;      // the block the reading handle holds
  bool ended_ = false;  // the thread has handed its last block
  bool failed_ = false;
  std::string error_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vantorel

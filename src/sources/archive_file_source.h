// An archive file read block by block, for libarchive's read callbacks and for a
// decompressor that takes the compressed bytes itself. With read-ahead, a second thread
// reads the next block from the file while the one handed out is worked on (a block stays
// valid until the next read), so the copy out of the page cache leaves the decompressing
// thread. A seek or skip waits for the read in flight and drops it.
#pragma once

#include <archive.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {

class InputFile;

class ArchiveFileSource {
 public:
  ArchiveFileSource(InputFile& file, size_t blockSize, bool readAhead);
  ~ArchiveFileSource();
  ArchiveFileSource(const ArchiveFileSource&) = delete;
  ArchiveFileSource& operator=(const ArchiveFileSource&) = delete;

  // The next block of the file: its length (0 at the end, -1 on failure, with error).
  int64_t NextBlock(const void*& block, std::string& error);

  // Makes this source the input of a libarchive handle (read, seek and skip callbacks).
  void FeedHandle(struct archive* a);

 private:
  static la_ssize_t Read(struct archive* a, void* self, const void** block);
  static la_int64_t Seek(struct archive* a, void* self, la_int64_t offset, int whence);
  static la_int64_t Skip(struct archive* a, void* self, la_int64_t request);

  void StartRead(int buffer);
  void DropReadAhead();
  void ReadAhead();

  InputFile& file_;
  const bool readAhead_;
  // Left uninitialised: zeroing them cost the reading thread a pass over every page
  // before the first read; the thread that first writes a page now pays its fault.
  const size_t blockSize_;
  std::unique_ptr<char[]> buffers_[2];
  int64_t position_ = 0;   // the end of the blocks handed out
  int given_ = 0;          // the buffer handed out
  bool inFlight_ = false;  // a read was asked for and not yet taken (reading thread's view)
  std::mutex mutex_;
  std::condition_variable changed_;
  int reading_ = 0;  // the buffer being read into
  bool wanted_ = false;
  bool done_ = false;
  bool stopping_ = false;
  int64_t got_ = 0;
  std::string error_;
  std::thread thread_;
};

}  // namespace vantorel

/*
 * Hands an archive file out in blocks through NextBlock, either straight to a decompressor or
 * through the static callbacks that FeedHandle registers with libarchive. With read-ahead, two
 * buffers take turns: the caller works on one while ReadAhead fills the other, and mutex_ and
 * changed_ carry request and result between the threads. Seek and Skip call DropReadAhead first,
 * since the file must not be moved while the other thread reads it.
 */
#include "sources/archive_file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_system.h"

namespace vantorel {

ArchiveFileSource::ArchiveFileSource(InputFile& file, size_t blockSize, bool readAhead)
    : file_(file),
      readAhead_(readAhead),
      blockSize_(blockSize),
      buffers_{std::make_unique_for_overwrite<char[]>(blockSize)} {
  if (readAhead_) buffers_[1] = std::make_unique_for_overwrite<char[]>(blockSize);
}

ArchiveFileSource::~ArchiveFileSource() {
  // A read in flight is finished before the join returns, so file_ must still exist when this
  // runs.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ArchiveFileSource::FeedHandle(struct archive* a) {
  archive_read_set_callback_data(a, this);
  archive_read_set_read_callback(a, Read);
  archive_read_set_seek_callback(a, Seek);
  archive_read_set_skip_callback(a, Skip);
}

la_ssize_t ArchiveFileSource::Read(struct archive* a, void* self, const void** block) {
  auto& source = *static_cast<ArchiveFileSource*>(self);
  std::string error;
  const int64_t n = source.NextBlock(*block, error);
  if (n < 0) {
    archive_set_error(a, EIO, "%s", error.c_str());
    return -1;
  }
  return static_cast<la_ssize_t>(n);
}

la_int64_t ArchiveFileSource::Seek(struct archive* a, void* self, la_int64_t offset, int whence) {
  auto& source = *static_cast<ArchiveFileSource*>(self);
  source.DropReadAhead();
  int64_t target = offset;
  // Counted from position_, not from the file's own offset, which a dropped read-ahead may have
  // left a block further on.
  if (whence == SEEK_CUR) target = source.position_ + offset;
  if (whence == SEEK_END) target = source.file_.Size() + offset;
  if (target < 0 || !source.file_.Seek(target)) {
    archive_set_error(a, EIO, "%s", source.file_.LastError().c_str());
    return ARCHIVE_FATAL;
  }
  source.position_ = target;
  return target;
}

la_int64_t ArchiveFileSource::Skip(struct archive* a, void* self, la_int64_t request) {
  auto& source = *static_cast<ArchiveFileSource*>(self);
  source.DropReadAhead();
  const int64_t size = source.file_.Size();
  // The target stops at the file's end: with size 1000, position 900 and request 300 it is 1000,
  // and 100 is returned. The inner max keeps a position already past the end from moving back.
  const int64_t target = std::min<int64_t>(source.position_ + request, std::max(size, source.position_));
  if (!source.file_.Seek(target)) {
    archive_set_error(a, EIO, "%s", source.file_.LastError().c_str());
    return ARCHIVE_FATAL;
  }
  const int64_t skipped = target - source.position_;
  source.position_ = target;
  return skipped;
}

int64_t ArchiveFileSource::NextBlock(const void*& block, std::string& error) {
  int64_t n = 0;
  if (!readAhead_) {
    n = file_.Read(buffers_[0].get(), blockSize_);
    if (n < 0) error = file_.LastError();
    block = buffers_[0].get();
  } else {
    // On the first call given_ is 0, so buffer 1 is filled and handed out, and the read-ahead
    // below goes to buffer 0.
    if (!inFlight_) StartRead(1 - given_);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    inFlight_ = false;
    n = got_;
    error = error_;
    lock.unlock();
    given_ = reading_;
    block = buffers_[given_].get();
    if (n > 0) StartRead(1 - given_);
  }
  if (n > 0) position_ += n;
  return n;
}

void ArchiveFileSource::StartRead(int buffer) {
  if (!thread_.joinable()) thread_ = std::thread([this] { ReadAhead(); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = buffer;
    done_ = false;
    wanted_ = true;
  }
  inFlight_ = true;
  changed_.notify_all();
}

// The file's offset stays behind the dropped block, so the caller has to seek before the next
// read.
void ArchiveFileSource::DropReadAhead() {
  if (!inFlight_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_; });
  inFlight_ = false;
}

void ArchiveFileSource::ReadAhead() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || wanted_; });
    if (stopping_) return;
    wanted_ = false;
    char* buffer = buffers_[reading_].get();
    // The file is read unlocked: until done_ is set, the other thread leaves file_ and this buffer
    // alone.
    lock.unlock();
    const int64_t n = file_.Read(buffer, blockSize_);
    std::string error = n < 0 ? file_.LastError() : std::string();
    lock.lock();
    got_ = n;
    error_ = std::move(error);
    done_ = true;
    changed_.notify_all();
  }
}

}  // namespace vantorel

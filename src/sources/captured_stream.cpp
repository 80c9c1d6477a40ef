/*
 * Copies what a wrapped stream delivers into a size-limited buffer, under a mutex so that another
 * thread can read the kept bytes meanwhile.
 */
#include "sources/captured_stream.h"

#include <algorithm>

namespace vantorel {

void CapturedBytes::Append(const void* data, size_t count) {
  std::lock_guard lock(mutex_);
  const size_t room = limit_ - bytes_.size();
  // Set only when bytes are dropped: a stream of exactly limit_ bytes can still be marked ended.
  if (count > room) full_ = true;
  bytes_.append(static_cast<const char*>(data), std::min(count, room));
}

void CapturedBytes::MarkEnded() {
  std::lock_guard lock(mutex_);
  ended_ = !full_;
}

bool CapturedBytes::Read(int64_t start, size_t count, std::string& out) const {
  out.clear();
  std::lock_guard lock(mutex_);
  const size_t size = bytes_.size();
  if (start < 0) start = 0;
  const auto from = static_cast<size_t>(start);
  if (from >= size) return ended_;
  // With 100 bytes kept and more dropped, start 90 with count 20 is refused, not cut to 10.
  if (full_ && count > size - from) return false;
  out.assign(bytes_, from, std::min(count, size - from));
  return true;
}

int64_t CapturingStream::Read(void* buffer, size_t count) {
  const int64_t got = inner_.Read(buffer, count);
  // A negative result matches neither branch, so a failed read never counts as the end.
  if (got > 0) {
    captured_.Append(buffer, static_cast<size_t>(got));
  } else if (got == 0) {
    captured_.MarkEnded();
  }
  return got;
}

}  // namespace vantorel

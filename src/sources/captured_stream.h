// The first bytes of a stream kept as it is read, for the file view's hex panes: a side in
// an archive other than a tree can only be read from its start (a tarball, a deflated ZIP
// entry), so each pane the user steps to would read the archive up to there again, on the
// window's thread. The binary compare reads every side from the start anyway; what it
// reads is kept, up to a limit, and the panes are shown from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sources/content_stream.h"

namespace vantorel {

// Bytes from the start of a stream, filled by one thread and read by another.
class CapturedBytes {
 public:
  explicit CapturedBytes(size_t limit) : limit_(limit) {}

  // Keeps what fits under the limit.
  void Append(const void* data, size_t count);
  // The stream ended: every byte of it is here (unless the limit was reached).
  void MarkEnded();

  // The bytes [start, start + count) as far as they are known: true, with out filled, when
  // they were captured (or the stream ended before them), or when the capture is still
  // under way and holds start (out then holds what it has so far); false when they lie past
  // the limit, where only the stream itself can give them.
  bool Read(int64_t start, size_t count, std::string& out) const;

 private:
  const size_t limit_;
  mutable std::mutex mutex_;
  std::string bytes_;
  bool ended_ = false;
  bool full_ = false;
};

// A stream that hands what it reads to a capture as well.
class CapturingStream : public ContentStream {
 public:
  CapturingStream(ContentStream& inner, CapturedBytes& captured) : inner_(inner), captured_(captured) {}
  int64_t Read(void* buffer, size_t count) override;
  std::string Error() const override { return inner_.Error(); }

 private:
  ContentStream& inner_;
  CapturedBytes& captured_;
};

}  // namespace vantorel

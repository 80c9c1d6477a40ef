// Decompression through libarchive: a handle in the raw format, whose one entry is the
// decompressed stream, with whatever filters the file needs (gzip, bzip2, xz, lzma, lz4,
// compress, ...). libarchive decompresses into buffers of its own; Fill copies out of them.
#pragma once

#include <archive.h>

#include <memory>
#include <string>

#include "sources/stream_decompressor.h"

namespace vantorel {

class ArchiveFileSource;

class RawArchiveDecompressor : public StreamDecompressor {
 public:
  // Null when the file source reads is not compressed, or, with error set, when it cannot
  // be read.
  static std::unique_ptr<RawArchiveDecompressor> Open(ArchiveFileSource& source, std::string& error);
  ~RawArchiveDecompressor() override;

  int64_t Fill(char* out, size_t capacity, std::string& error) override;

 private:
  explicit RawArchiveDecompressor(struct archive* raw) : raw_(raw) {}

  struct archive* raw_;
  const char* left_ = nullptr;  // what libarchive handed and Fill has not yet copied out
  size_t leftSize_ = 0;
  bool failed_ = false;  // libarchive failed; nothing more is asked of the handle
  std::string failure_;
};

}  // namespace vantorel

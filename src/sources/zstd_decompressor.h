// A zstd stream decompressed by libzstd straight into the caller's memory: one frame or
// several in a row, skippable frames among them, as zstd -dc reads them. libarchive's own
// zstd filter decompresses into a buffer of its own that would then be copied once more;
// on a large archive of poorly compressible files that copy costs about a tenth of the
// decompression (measured: 59-60 ms against 54 ms for a 320 MB tarball).
#pragma once

#include <zstd.h>

#include <cstddef>
#include <string>

#include "sources/stream_decompressor.h"

namespace vantorel {

class ArchiveFileSource;

// True when bytes (the first ones of a file, at least 4 of them) begin a zstd frame or a
// skippable frame.
bool StartsZstdStream(const char* bytes, size_t size);

class ZstdDecompressor : public StreamDecompressor {
 public:
  // Reads the compressed bytes from source, from the block it hands next.
  explicit ZstdDecompressor(ArchiveFileSource& source);
  ~ZstdDecompressor() override;
  ZstdDecompressor(const ZstdDecompressor&) = delete;
  ZstdDecompressor& operator=(const ZstdDecompressor&) = delete;

  int64_t Fill(char* out, size_t capacity, std::string& error) override;

 private:
  ArchiveFileSource& source_;
  ZSTD_DStream* stream_;
  ZSTD_inBuffer in_{nullptr, 0, 0};  // the source's block being decompressed
  bool inputEnded_ = false;
  bool frameOpen_ = false;  // a frame has begun and is not yet wholly decompressed
  std::string failure_;     // once set, every later call fails with it
};

}  // namespace vantorel

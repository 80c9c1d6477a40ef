// The decompressed bytes of a compressed file, written where the caller wants them: the
// decompression thread fills its blocks from one of these. Two kinds: libarchive's filters
// (gzip, bzip2, xz, lz4, ...) read in the raw format, and zstd decompressed by libzstd
// straight into the caller's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorel {

class StreamDecompressor {
 public:
  virtual ~StreamDecompressor() = default;
  // Writes the next bytes of the decompressed stream at out, at most capacity (> 0) of
  // them: their count, 0 at the end of the stream, -1 when the file could not be read or
  // decompressed (error says why, in words for the user).
  virtual int64_t Fill(char* out, size_t capacity, std::string& error) = 0;
};

}  // namespace vantorel

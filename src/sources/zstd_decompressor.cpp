/*
 * Hands out decompressed bytes by pulling compressed blocks from the archive source and running
 * them through one libzstd stream. Fill keeps its place between calls in the current block, the
 * end-of-input flag and the frame flag, so a call may stop anywhere in a block or frame and the
 * next one carries on there. A failure is stored and repeated by later calls.
 */
#include "sources/zstd_decompressor.h"

#include <zstd_errors.h>

#include <cstdint>

#include "sources/archive_file_source.h"

namespace vantorel {

namespace {

// The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into the higher
// bits. 28 B5 2F FD gives 0xFD2FB528.
uint32_t LittleEndian32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// libzstd's failure in words for the user.
std::string FailureText(size_t result) {
  switch (ZSTD_getErrorCode(result)) {
    case ZSTD_error_prefix_unknown: return "the data after a zstd frame is not a zstd frame";
    case ZSTD_error_checksum_wrong: return "zstd checksum mismatch: the data is damaged";
    case ZSTD_error_corruption_detected: return "the zstd data is damaged";
    // libzstd's default limit, as zstd -dc and libarchive keep it: the archive does not
    // choose how much memory is taken.
    case ZSTD_error_frameParameter_windowTooLarge:
      return "a zstd frame needs more than 128 MiB of memory to decompress (made with --long)";
    case ZSTD_error_memory_allocation: return "not enough memory to decompress the zstd data";
    default: return std::string("zstd decompression failed: ") + ZSTD_getErrorName(result);
  }
}

}  // namespace

bool StartsZstdStream(const char* bytes, size_t size) {
  if (size < 4) return false;
  const uint32_t magic = LittleEndian32(bytes);
  // The mask drops the low four bits, because skippable frames may use any magic from 0x184D2A50
  // to 0x184D2A5F.
  return magic == ZSTD_MAGICNUMBER || (magic & 0xFFFFFFF0u) == 0x184D2A50u;
}

ZstdDecompressor::ZstdDecompressor(ArchiveFileSource& source)
    : source_(source), stream_(ZSTD_createDStream()) {}

ZstdDecompressor::~ZstdDecompressor() { ZSTD_freeDStream(stream_); }

// Returns the number of bytes written, 0 at the end of the data and -1 on failure. capacity must
// be above 0, or the result looks like the end.
int64_t ZstdDecompressor::Fill(char* out, size_t capacity, std::string& error) {
  // The constructor cannot report a failed stream allocation, so the first call does.
  if (!stream_ && failure_.empty()) failure_ = "not enough memory to decompress the zstd data";
  if (!failure_.empty()) {
    error = failure_;
    return -1;
  }
  ZSTD_outBuffer output{out, capacity, 0};
  while (output.pos < output.size) {
    if (in_.pos == in_.size && !inputEnded_) {
      const void* block = nullptr;
      const int64_t got = source_.NextBlock(block, failure_);
      if (got < 0) {
        if (failure_.empty()) failure_ = "the archive file could not be read";
        break;
      }
      in_ = {block, static_cast<size_t>(got), 0};
      inputEnded_ = got == 0;
    }
    // Without the frameOpen_ test, output still held inside libzstd would be lost once the input
    // is used up.
    if (in_.pos == in_.size && inputEnded_ && !frameOpen_) break;  // the end of the last frame
    const size_t before = output.pos;
    const size_t result = ZSTD_decompressStream(stream_, &output, &in_);
    if (ZSTD_isError(result)) {
      failure_ = FailureText(result);
      break;
    }
    // libzstd returns 0 only when a frame is fully decoded and flushed.
    frameOpen_ = result != 0;
    // With no input left, an open frame may still yield buffered output, so only a call that adds
    // nothing proves the data is cut short.
    if (inputEnded_ && in_.pos == in_.size && frameOpen_ && output.pos == before) {
      failure_ = "the zstd data ends inside a frame: the file is cut short";
      break;
    }
  }
  // What was decompressed before a failure is handed on first; the failure comes with the
  // next call.
  if (output.pos > 0) return static_cast<int64_t>(output.pos);
  if (!failure_.empty()) {
    error = failure_;
    return -1;
  }
  return 0;
}

}  // namespace vantorel

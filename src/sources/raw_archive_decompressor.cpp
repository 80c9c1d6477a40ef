/*
 * Opens a source as a raw libarchive stream and copies its decompressed blocks into the caller's
 * buffers. Open hands a handle over only once a filter is found and the entry's header is read, so
 * Fill can ask for data at once. Block remainders and a failure are kept between Fill calls.
 */
#include "sources/raw_archive_decompressor.h"

#include <archive_entry.h>

#include <algorithm>
#include <cstring>

#include "sources/archive_file_source.h"

namespace vantorel {

namespace {

std::string ErrorText(struct archive* a, const char* otherwise) {
  const char* text = archive_error_string(a);
  return text ? text : otherwise;
}

}  // namespace

std::unique_ptr<RawArchiveDecompressor> RawArchiveDecompressor::Open(ArchiveFileSource& source,
                                                                     std::string& error) {
  struct archive* raw = archive_read_new();
  archive_read_support_filter_all(raw);
  archive_read_support_format_raw(raw);
  source.FeedHandle(raw);
  struct archive_entry* entry = nullptr;
  // libarchive's filter count includes the plain pass-through at the end, so uncompressed input
  // gives 1. The header is then not read, and error stays untouched.
  if (archive_read_open1(raw) != ARCHIVE_OK ||
      (archive_filter_count(raw) > 1 && archive_read_next_header(raw, &entry) != ARCHIVE_OK)) {
    // Copied before the free, since the text belongs to the handle.
    error = ErrorText(raw, "unknown error");
    archive_read_free(raw);
    return nullptr;
  }
  if (archive_filter_count(raw) < 2) {
    archive_read_free(raw);
    return nullptr;
  }
  return std::unique_ptr<RawArchiveDecompressor>(new RawArchiveDecompressor(raw));
}

RawArchiveDecompressor::~RawArchiveDecompressor() { archive_read_free(raw_); }

int64_t RawArchiveDecompressor::Fill(char* out, size_t capacity, std::string& error) {
  if (failed_) {
    error = failure_;
    return -1;
  }
  size_t filled = 0;
  while (filled < capacity) {
    // The next block is requested only when the last is used up, as that call may reuse the memory
    // left_ points to.
    if (leftSize_ == 0) {
      const void* data = nullptr;
      la_int64_t offset = 0;
      const int got = archive_read_data_block(raw_, &data, &leftSize_, &offset);
      if (got == ARCHIVE_EOF) {
        leftSize_ = 0;
        break;
      }
      // ARCHIVE_WARN itself passes, and its block is used; only the lower codes, ARCHIVE_FAILED
      // and ARCHIVE_FATAL, end the stream.
      if (got < ARCHIVE_WARN) {
        leftSize_ = 0;
        // What was decompressed before the failure is handed on first; the failure comes
        // with the next call.
        failed_ = true;
        failure_ = ErrorText(raw_, "decompression failed");
        if (filled > 0) break;
        error = failure_;
        return -1;
      }
      left_ = static_cast<const char*>(data);
    }
    // A 10-byte block read with capacity 4 gives 4, 4, then 2 bytes, and that third call goes on
    // into the next block.
    const size_t take = std::min(leftSize_, capacity - filled);
    std::memcpy(out + filled, left_, take);
    filled += take;
    left_ += take;
    leftSize_ -= take;
  }
  return static_cast<int64_t>(filled);
}

}  // namespace vantorel

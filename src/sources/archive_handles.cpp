/*
 * Sets up libarchive read handles and the inputs that feed them. OpenDebianData moves an outer
 * handle to its data member and opens an inner one, whose bytes ReadOuterMember pulls from the
 * outer; InlineDecompression feeds a handle from a StreamDecompressor in the same way. In both,
 * the inner reader's calls drive the source beneath it on the same thread, and a failure there is
 * copied onto the inner handle, where ErrorText finds it.
 */
#include "sources/archive_handles.h"

#include <cerrno>

#include "sources/raw_archive_decompressor.h"
#include "sources/zstd_decompressor.h"

namespace vantorel {

la_ssize_t ReadOuterMember(struct archive* inner, void* outer, const void** block) {
  size_t size = 0;
  la_int64_t offset = 0;
  const int status = archive_read_data_block(static_cast<struct archive*>(outer), block, &size, &offset);
  if (status == ARCHIVE_EOF) return 0;
  // libarchive's codes fall with severity: ARCHIVE_WARN is -20, so ARCHIVE_FAILED (-25) and
  // ARCHIVE_FATAL (-30) end the read, while a block that came with a warning is still passed on.
  if (status < ARCHIVE_WARN) {
    archive_set_error(inner, EIO, "%s", archive_error_string(static_cast<struct archive*>(outer)));
    return -1;
  }
  return static_cast<la_ssize_t>(size);
}

// mtree is left out: an mtree file is a text manifest that names files and their
// attributes but holds no data, and its reader takes almost any text for one (a
// gzip-compressed note was listed as files of zeros).
ArchiveHandle NewReader() {
  ArchiveHandle a(archive_read_new());
  archive_read_support_filter_all(a.get());
  for (auto support :
       {archive_read_support_format_7zip, archive_read_support_format_ar, archive_read_support_format_cab,
        archive_read_support_format_cpio, archive_read_support_format_empty,
        archive_read_support_format_iso9660, archive_read_support_format_lha, archive_read_support_format_rar,
        archive_read_support_format_rar5, archive_read_support_format_tar, archive_read_support_format_warc,
        archive_read_support_format_xar, archive_read_support_format_zip})
    support(a.get());
  return a;
}

// The mask drops the ar variant (GNU or BSD). The format is settled only once the first header has
// been read.
bool IsDebianPackage(struct archive* a, struct archive_entry* entry) {
  return (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_AR &&
         StoredName(entry) == "debian-binary";
}

// outer remains the input of inner, so it must outlive inner and not be advanced elsewhere while
// inner is read. The member is matched by prefix: data.tar and data.tar.xz both count.
bool OpenDebianData(struct archive* outer, ArchiveHandle& inner, std::string& member, std::string& error) {
  member.clear();
  struct archive_entry* entry = nullptr;
  for (;;) {
    const int got = archive_read_next_header(outer, &entry);
    if (got == ARCHIVE_EOF) {
      error = "no data member (data.tar) in the Debian package";
      return false;
    }
    if (got < ARCHIVE_WARN) {
      error = ErrorText(outer);
      return false;
    }
    if (StoredName(entry).rfind("data.tar", 0) == 0) break;
  }
  member = StoredName(entry);
  inner = NewReader();
  if (archive_read_open(inner.get(), outer, nullptr, ReadOuterMember, nullptr) != ARCHIVE_OK) {
    error = ErrorText(inner.get());
    return false;
  }
  return true;
}

InlineDecompression::InlineDecompression(StreamDecompressor& decompressor, size_t blockSize)
    : decompressor_(decompressor),
      block_(std::make_unique_for_overwrite<char[]>(blockSize)),
      size_(blockSize) {}

// Each call refills the same block, so the bytes handed out by the call before are overwritten.
la_ssize_t InlineDecompression::Read(struct archive* inner, void* self, const void** block) {
  auto& me = *static_cast<InlineDecompression*>(self);
  std::string error;
  const int64_t got = me.decompressor_.Fill(me.block_.get(), me.size_, error);
  if (got < 0) {
    archive_set_error(inner, EIO, "%s", error.c_str());
    return -1;
  }
  *block = me.block_.get();
  return static_cast<la_ssize_t>(got);
}

void InlineDecompression::FeedHandle(struct archive* a) {
  archive_read_set_callback_data(a, this);
  archive_read_set_read_callback(a, &InlineDecompression::Read);
}

// Overwrites block_ too, so the handle fed from here must be done reading.
bool InlineDecompression::DrainToEnd(std::string& error) {
  for (;;) {
    const int64_t got = decompressor_.Fill(block_.get(), size_, error);
    if (got == 0) return true;
    if (got < 0) return false;
  }
}

std::string ErrorText(struct archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown error";
}

std::string OpenFailureText(struct archive* a, ContentKind outer) {
  const bool compressed = outer == ContentKind::Gzip || outer == ContentKind::Bzip2 ||
                          outer == ContentKind::Xz || outer == ContentKind::Lzma ||
                          outer == ContentKind::Zstd || outer == ContentKind::Lz4;
  // libarchive's code for an unrecognised format is EILSEQ on Linux (its
  // ARCHIVE_ERRNO_FILE_FORMAT, which it does not export).
  if (compressed && archive_errno(a) == EILSEQ)
    return std::string("the ") + ContentKindName(outer) +
           " data holds no archive (tar, cpio, ...) : a single compressed file is not a set of files";
  return ErrorText(a);
}

// start serves the zstd check only; the decompressor takes its bytes from source, which must
// therefore still stand at the file's start.
std::unique_ptr<StreamDecompressor> OpenDecompressor(ArchiveFileSource& source, const char* start,
                                                     size_t startSize, std::string& error) {
  if (StartsZstdStream(start, startSize)) return std::make_unique<ZstdDecompressor>(source);
  return RawArchiveDecompressor::Open(source, error);
}

namespace {

bool IsAscii(const char* text) {
  for (; *text; ++text) {
    // Where char is signed, the byte 0xC3 reads as -61 and would pass for ASCII without the cast.
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// A null raw still goes to utf8, as the text may be held in another form. When both give null the
// result is empty, which is how the archive walk tells an entry that is no hard link.
std::string StoredText(const char* raw, const char* (*utf8)(struct archive_entry*),
                       struct archive_entry* entry) {
  if (raw && IsAscii(raw)) return raw;
  if (const char* converted = utf8(entry)) return converted;
  return raw ? raw : "";
}

std::string StoredName(struct archive_entry* entry) {
  return StoredText(archive_entry_pathname(entry), archive_entry_pathname_utf8, entry);
}

}  // namespace vantorel

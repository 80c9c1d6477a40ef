// What the archive reader and the archive entry stream share about libarchive: a handle
// that reads every format but mtree, the data of a Debian package's member as an inner
// archive's input, a zstd or other compressed stream fed to a handle on the calling
// thread, and names and errors as the user reads them.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sources/content_kind.h"
#include "sources/stream_decompressor.h"

namespace vantorel {

class ArchiveFileSource;

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveCloser>;

// A read handle for every archive format libarchive reads except mtree, with every filter.
ArchiveHandle NewReader();

// libarchive's read callback for an inner archive whose bytes are the data of the current
// member of the outer archive (the data.tar of a Debian package); outer is that handle.
la_ssize_t ReadOuterMember(struct archive* inner, void* outer, const void** block);

// True when entry, the first of a, is the "debian-binary" member of a Debian package.
bool IsDebianPackage(struct archive* a, struct archive_entry* entry);

// Moves outer, a Debian package past its first member, on to its data member (data.tar.*)
// and opens inner on that member's data, which is the set. False with the reason in error;
// member names the data member once it was found (empty before).
bool OpenDebianData(struct archive* outer, ArchiveHandle& inner, std::string& member, std::string& error);

// libarchive's words for the last error of a.
std::string ErrorText(struct archive* a);

// Why an archive could not be opened. A compressed file whose decompressed data is of no
// archive format is most often a single compressed file (a log.gz, a Packages.xz): said
// so, rather than libarchive's bare "Unrecognized archive format".
std::string OpenFailureText(struct archive* a, ContentKind outer);

// The decompressor for the file source reads from its start, whose first bytes are start:
// libzstd for zstd, libarchive for any other compression. Null when the file is not
// compressed, or, with error set, when it cannot be read.
std::unique_ptr<StreamDecompressor> OpenDecompressor(ArchiveFileSource& source, const char* start,
                                                     size_t startSize, std::string& error);

// A decompressed stream fed to the handle that reads the archive inside, on the reading
// thread itself (when there are no helper threads), one block at a time.
class InlineDecompression {
 public:
  InlineDecompression(StreamDecompressor& decompressor, size_t blockSize);

  // libarchive's read callback: the next block, 0 at the end, -1 with the reason set.
  static la_ssize_t Read(struct archive* inner, void* self, const void** block);

  // Makes this the input of a (callback data and read callback).
  void FeedHandle(struct archive* a);

  // Decompresses what the archive inside left unread, so that damage after its end is
  // found; false, with the reason, when the stream does not end whole.
  bool DrainToEnd(std::string& error);

 private:
  StreamDecompressor& decompressor_;
  std::unique_ptr<char[]> block_;
  const size_t size_;
};

// A name or link target as UTF-8: an ASCII one as it is stored (asking libarchive to
// convert it costs a locale conversion per character), any other converted when
// libarchive knows how, else the stored bytes.
std::string StoredText(const char* raw, const char* (*utf8)(struct archive_entry*),
                       struct archive_entry* entry);
std::string StoredName(struct archive_entry* entry);

}  // namespace vantorel

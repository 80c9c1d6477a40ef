// The archive reader linked in: for the tests, the tools and the fuzz targets, which carry
// the reader and libarchive themselves.
#include "sources/archive_reader_entry.h"

namespace vantorel {

ArchiveReaderFunction FindArchiveReader(FileSystem& /*fs*/, std::string& /*why*/) { return &ReadArchive; }

ArchiveEntryOpener FindArchiveEntryOpener(FileSystem& /*fs*/, std::string& /*why*/) {
  return &OpenArchiveEntry;
}

}  // namespace vantorel

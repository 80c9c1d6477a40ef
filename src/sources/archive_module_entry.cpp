// The entry points of vantorel-archive.so: the archive reader and the entry opener behind C
// names.
#include "sources/archive_reader_entry.h"

extern "C" __attribute__((visibility("default"))) void VANTOREL_ARCHIVE_READ(
    vantorel::FileSystem* fs, const std::string* path, const vantorel::ArchiveReadOptions* options,
    const vantorel::ArchiveFileHandler* onFile, vantorel::ArchiveReadStatus* status) {
  *status = vantorel::ReadArchive(*fs, *path, *options, *onFile);
}

extern "C" __attribute__((visibility("default"))) void VANTOREL_ARCHIVE_OPEN_ENTRY(
    vantorel::FileSystem* fs, const std::string* path, const vantorel::ArchiveEntryWanted* wanted,
    std::unique_ptr<vantorel::ContentStream>* stream, std::string* error) {
  *stream = vantorel::OpenArchiveEntry(*fs, *path, *wanted, *error);
}

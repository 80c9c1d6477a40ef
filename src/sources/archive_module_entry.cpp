// The entry point of vantorel-archive.so: the archive reader behind a C name.
#include "sources/archive_reader_entry.h"

extern "C" __attribute__((visibility("default"))) void VANTOREL_ARCHIVE_READ(
    vantorel::FileSystem* fs, const std::string* path, const vantorel::ArchiveReadOptions* options,
    const vantorel::ArchiveFileHandler* onFile, vantorel::ArchiveReadStatus* status) {
  *status = vantorel::ReadArchive(*fs, *path, *options, *onFile);
}

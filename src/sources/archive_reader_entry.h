// How the rest of the program reaches the archive reader. The reader, libarchive and the
// eight libraries libarchive brings are a module of their own (vantorel-archive.so), which
// the program loads the first time it reads an archive other than ZIP, so that every other
// run starts without loading them. The tests, the tools and the fuzz targets have the
// reader linked in instead; the same call reaches it either way.
#pragma once

#include <functional>
#include <string>

#include "sources/archive_reader.h"

// The interface version in the module's entry name, set by the build ("1_1_0" for version
// 1.1.0), so that the program refuses a module of another build.
#ifndef VANTOREL_MODULE_ABI
#define VANTOREL_MODULE_ABI unversioned
#endif
#define VANTOREL_ARCHIVE_JOIN_(a, b) a##b
#define VANTOREL_ARCHIVE_JOIN(a, b) VANTOREL_ARCHIVE_JOIN_(a, b)
#define VANTOREL_ARCHIVE_TEXT_(a) #a
#define VANTOREL_ARCHIVE_TEXT(a) VANTOREL_ARCHIVE_TEXT_(a)
#define VANTOREL_ARCHIVE_READ VANTOREL_ARCHIVE_JOIN(vantorel_archive_read_v, VANTOREL_MODULE_ABI)

namespace vantorel {

class FileSystem;

using ArchiveFileHandler = std::function<void(const ArchiveEntry&)>;
using ArchiveReaderFunction = ArchiveReadStatus (*)(FileSystem& fs, const std::string& path,
                                                    const ArchiveReadOptions& options,
                                                    const ArchiveFileHandler& onFile);

// The archive reader (ReadArchive); null, with why set to the loader's words, when the
// module cannot be loaded.
ArchiveReaderFunction FindArchiveReader(FileSystem& fs, std::string& why);

// The module's one entry point, as the program looks it up: ReadArchive with its result
// written to status.
using ArchiveModuleEntry = void (*)(FileSystem* fs, const std::string* path,
                                    const ArchiveReadOptions* options, const ArchiveFileHandler* onFile,
                                    ArchiveReadStatus* status);
inline constexpr const char* kArchiveModuleEntryName = VANTOREL_ARCHIVE_TEXT(VANTOREL_ARCHIVE_READ);

}  // namespace vantorel

extern "C" void VANTOREL_ARCHIVE_READ(vantorel::FileSystem* fs, const std::string* path,
                                      const vantorel::ArchiveReadOptions* options,
                                      const vantorel::ArchiveFileHandler* onFile,
                                      vantorel::ArchiveReadStatus* status);

// How the rest of the program reaches the archive reader (and the stream of one entry's
// data for the file view). The reader, libarchive and the
// eight libraries libarchive brings are a module of their own (vantorel-archive.so), which
// the program loads the first time it reads an archive other than ZIP, so that every other
// run starts without loading them. The tests, the tools and the fuzz targets have the
// reader linked in instead; the same call reaches it either way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sources/archive_entry_stream.h"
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
#define VANTOREL_ARCHIVE_OPEN_ENTRY VANTOREL_ARCHIVE_JOIN(vantorel_archive_open_entry_v, VANTOREL_MODULE_ABI)

namespace vantorel {

class FileSystem;

using ArchiveFileHandler = std::function<void(const ArchiveEntry&)>;
using ArchiveReaderFunction = ArchiveReadStatus (*)(FileSystem& fs, const std::string& path,
                                                    const ArchiveReadOptions& options,
                                                    const ArchiveFileHandler& onFile);

// The archive reader (ReadArchive); null, with why set to the loader's words, when the
// module cannot be loaded.
ArchiveReaderFunction FindArchiveReader(FileSystem& fs, std::string& why);

using ArchiveEntryOpener = std::unique_ptr<ContentStream> (*)(FileSystem& fs, const std::string& path,
                                                              const ArchiveEntryWanted& wanted,
                                                              std::string& error);

// The opener of an entry's data (OpenArchiveEntry); null, with why set, when the module
// cannot be loaded.
ArchiveEntryOpener FindArchiveEntryOpener(FileSystem& fs, std::string& why);

// The module's entry points, as the program looks them up: ReadArchive with its result
// written to status, and OpenArchiveEntry with its result written to stream.
using ArchiveModuleEntry = void (*)(FileSystem* fs, const std::string* path,
                                    const ArchiveReadOptions* options, const ArchiveFileHandler* onFile,
                                    ArchiveReadStatus* status);
using ArchiveModuleOpenEntry = void (*)(FileSystem* fs, const std::string* path,
                                        const ArchiveEntryWanted* wanted,
                                        std::unique_ptr<ContentStream>* stream, std::string* error);
inline constexpr const char* kArchiveModuleEntryName = VANTOREL_ARCHIVE_TEXT(VANTOREL_ARCHIVE_READ);
inline constexpr const char* kArchiveModuleOpenEntryName = VANTOREL_ARCHIVE_TEXT(VANTOREL_ARCHIVE_OPEN_ENTRY);

}  // namespace vantorel

extern "C" void VANTOREL_ARCHIVE_READ(vantorel::FileSystem* fs, const std::string* path,
                                      const vantorel::ArchiveReadOptions* options,
                                      const vantorel::ArchiveFileHandler* onFile,
                                      vantorel::ArchiveReadStatus* status);
extern "C" void VANTOREL_ARCHIVE_OPEN_ENTRY(vantorel::FileSystem* fs, const std::string* path,
                                            const vantorel::ArchiveEntryWanted* wanted,
                                            std::unique_ptr<vantorel::ContentStream>* stream,
                                            std::string* error);

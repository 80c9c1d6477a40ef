// Reading one file of a directory set for its checksum: the whole file in blocks of the
// shared read buffer, with per-file progress for large files and the file error prompt
// (Retry, Skip, Skip all, Abort) when it cannot be opened or read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/app_state.h"
#include "sources/checksum_pipeline.h"

namespace vantorel {

// Files above this size show their name and a progress bar while they are read.
inline constexpr int64_t kLargeFileSize = 172032;

// Reads fullPath (name is the entry's name without its directory, size its listed size)
// and gives its CRC-32, or its CRC-16 in the low half when the run's CRC kind is CRC-16,
// or 0 with Quick on; in list mode crc32 is the CRC-32 and crc16 the CRC-16. False when
// the file was skipped or the run aborted. With listedPlain (the listing has just shown
// a regular file, not through a link) a small file is first opened as listed
// (FileSystem::OpenListedFile), through directory when given (a handle of the directory
// holding it); anything unexpected there and it is read as any other.
bool ReadFileChecksum(AppState& state, const std::string& fullPath, const std::string& name, int64_t size,
                      Side side, uint32_t& crc32, uint16_t& crc16, bool listedPlain = false,
                      DirectoryHandle* directory = nullptr);

// What ReadFileChecksum gives for a file listed with size 0, without opening it: the
// checksums of no bytes are known (CRC-32 and CRC-16 both 0).
bool EmptyFileChecksum(AppState& state, Side side, uint32_t& crc32, uint16_t& crc16);

// The GUI thread's side of a file that a worker reads (see checksum_pipeline.h).
struct WorkerRead {
  std::shared_ptr<FileReading> Reading;
  int64_t CountedBytes = 0;  // bytes of it already added to BytesRead
  bool LabelShown = false;   // the large-file label is showing its name
};

// While the GUI thread waits for the file: for a large file, its name in FileLabel, the
// bytes read so far in BytesRead and its percentage on the bar.
void ShowWorkerReadProgress(AppState& state, WorkerRead& read, const std::string& name, int64_t size,
                            Side side);

// For a file the worker read completely: the progress, byte count and result that
// ReadFileChecksum gives, without reading again. A file whose reading failed goes to
// ReadFileChecksum instead, after UndoWorkerRead.
bool TakeWorkerChecksum(AppState& state, WorkerRead& read, const std::string& name, int64_t size, Side side,
                        uint32_t& crc32, uint16_t& crc16);
void UndoWorkerRead(AppState& state, WorkerRead& read);

// What the run computes from file contents (list mode: both checksums).
ChecksumKinds RunChecksumKinds(const AppState& state);

}  // namespace vantorel

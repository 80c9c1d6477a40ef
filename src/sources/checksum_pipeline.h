// Reading files for their checksums on worker threads. The scanner submits each file it
// takes, in its order, and gets a ticket; a worker opens the file, reads it with large
// blocks and computes the checksums the run needs. Small files travel in groups (one
// task reads several, which saves handing each to a worker); a very large file is split
// into chunks that several workers hash at once, and their checksums are combined.
// Nothing here talks to the user: a file that cannot be opened or read (or changes its
// size while it is read) is only reported as not read, and the GUI thread then reads it
// again itself, with the file error prompt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sources/worker_pool.h"

namespace vantorel {

// The checksums a run computes from file contents: CRC-32, CRC-16, both (list mode), or
// none (the files are still read, so that unreadable ones are found).
struct ChecksumKinds {
  bool Crc32 = true;
  bool Crc16 = false;
};

// How the files are cut into work for the workers.
struct ReadPolicy {
  // Files above this size are read in chunks of ChunkSize by several workers.
  int64_t ChunkedFileSize = int64_t{32} << 20;
  int64_t ChunkSize = int64_t{16} << 20;
  // The block each worker reads at a time. Small enough that the block just copied
  // from the page cache is still in the core's own cache when its checksum is
  // computed (measured: 128 KiB blocks read large files almost twice as fast as 1 MiB).
  size_t BlockSize = size_t{128} << 10;
  // A group of small files read by one task: at most GroupFiles files, closed once it
  // holds GroupBytes bytes.
  size_t GroupFiles = 16;
  int64_t GroupBytes = int64_t{1} << 20;
};

// A file that keeps growing while it is read (a log being written, a download) is read
// no further than the first block that ends past this position: one block beyond the
// larger of its listed size and its size when it was opened. Without it an unattended
// run would read such a file for as long as it grows.
int64_t ReadLimit(InputFile& file, int64_t listedSize, int64_t block);

// One file being read. The GUI thread polls it; the workers fill it.
class FileReading {
 public:
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Bytes read so far (for the progress of a large file).
  int64_t BytesDone() const { return bytesDone_.load(std::memory_order_relaxed); }

  // Valid once Done: whether the whole file was read, its checksums (a complete CRC-32,
  // with its final complement; a CRC-16) and the number of bytes read.
  bool Succeeded() const { return !failed_.load(std::memory_order_relaxed); }
  uint32_t Crc32() const { return crc32_; }
  uint16_t Crc16() const { return crc16_; }
  int64_t BytesRead() const { return bytesRead_; }

 private:
  friend class ChecksumPipeline;
  struct Chunk {
    int64_t Offset = 0;
    int64_t Length = -1;  // -1: to the end of the file
    uint32_t Crc32 = 0;
    uint16_t Crc16 = 0;
    int64_t BytesRead = 0;
  };

  std::string path_;  // while it is read
  int64_t size_ = 0;  // as listed
  bool listedPlain_ = false;
  // The first chunk (the whole file unless it is read in chunks) and the others.
  Chunk first_;
  std::vector<Chunk> more_;
  size_t ChunkCount() const { return 1 + more_.size(); }
  Chunk& ChunkAt(size_t i) { return i == 0 ? first_ : more_[i - 1]; }
  std::atomic<int> chunksLeft_{0};  // the worker that ends the last one combines them
  std::atomic<bool> done_{false};
  std::atomic<int64_t> bytesDone_{0};
  std::atomic<bool> failed_{false};
  uint32_t crc32_ = 0;
  uint16_t crc16_ = 0;
  int64_t bytesRead_ = 0;
};

class ChecksumPipeline {
 public:
  ChecksumPipeline(FileSystem& fs, WorkerPool& pool, ChecksumKinds kinds, ReadPolicy policy = {});
  // Cancels what is still being read. The pool must still exist when this runs, and
  // must be destroyed (joined) before the file system is.
  ~ChecksumPipeline();
  ChecksumPipeline(const ChecksumPipeline&) = delete;
  ChecksumPipeline& operator=(const ChecksumPipeline&) = delete;

  // Queues path, listed with size bytes, for reading; Flush hands the queued files to
  // the workers (call it before waiting for any of them). With listedPlain, the listing
  // showed the path as a regular file not reached through a link, and it is opened as
  // such (FileSystem::OpenListedFile).
  std::shared_ptr<FileReading> Submit(std::string path, int64_t size, bool listedPlain = false);
  void Flush();

  // Makes every file not yet done end as not read, as soon as possible.
  void Cancel();

  // The files of one directory whose entries are flagged in wanted, to be read as listed
  // plain files, through one handle of the directory when there are two or more: a
  // reading for each flagged entry and null for the others (they live in one block,
  // which their tickets share), and the work that reads them in order, on the calling
  // worker (worker is its index); each is done once read. For a worker that has just
  // listed the directory: it hands the tickets over with the listing, so that the walk
  // goes on while it reads them.
  struct DirectoryFiles {
    std::vector<std::shared_ptr<FileReading>> Tickets;
    std::function<void(unsigned worker)> Read;  // empty when no entry is flagged
  };
  // held: the directory, kept open from its listing (FileSystem::ListDirectoryHeld), for
  // opening the files through; they are read through one of their own otherwise.
  DirectoryFiles PrepareDirectoryFiles(const std::string& directory, const std::vector<DirEntry>& entries,
                                       const std::vector<bool>& wanted,
                                       std::unique_ptr<DirectoryHandle> held = nullptr);

 private:
  struct Shared;  // what the workers use, kept alive by their tasks
  struct Group;
  // The files of a group that follow the one being read, in its directory: hinted to
  // the system when that one is found not to be in memory.
  struct FollowingFiles;

  // Reads one chunk of the file (the whole file when it has one chunk) and, after its
  // last chunk, completes the file. A chunk with a length must get all of its bytes;
  // the last one reads to the end of the file and, like the reading on the GUI thread,
  // stops at a short block once the listed size is reached.
  // A file opened as listed is opened through directory when one is given (a handle of
  // the directory holding it), else by its path.
  // With onDisk, the file is asked once open whether it is in memory, and the files of
  // onDisk are hinted before it is read when it is not.
  static void RunChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker,
                       DirectoryHandle* directory = nullptr, const FollowingFiles* onDisk = nullptr);
  static bool ReadChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker,
                        DirectoryHandle* directory, const FollowingFiles* onDisk);
  // Reads a group of whole files; the files of one directory that follow each other are
  // opened through one handle of it. When the first of them is not in memory (the
  // directory was not read lately), the others are hinted to the system before it is
  // read, so that they come from the disk together rather than one after another.
  static void RunGroup(Shared& shared, Group& group, unsigned worker);
  // Hands the open group, if any, to tasks_.
  void CloseGroup();

  std::shared_ptr<Shared> shared_;
  WorkerPool& pool_;
  // The group that small files join as they are submitted; closed when it is full and
  // by Flush. Its readings live in it, so a group of files costs one allocation, made
  // and freed on the submitting thread (the tickets share the group's ownership).
  std::shared_ptr<Group> open_;
  std::vector<WorkerPool::Task> tasks_;  // made by Submit, posted by Flush
};

}  // namespace vantorel

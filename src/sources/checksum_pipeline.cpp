#include "sources/checksum_pipeline.h"

#include <algorithm>
#include <string_view>

#include "platform/io_buffer.h"
#include "sources/crc.h"
#include "sources/crc_kernels.h"
#include "sources/names.h"

namespace vantorel {

struct ChecksumPipeline::Shared {
  Shared(FileSystem& f, WorkerPool& p, ChecksumKinds k, ReadPolicy r)
      : fs(f), pool(p), kinds(k), policy(Sane(r)), buffers(p.Size()) {}

  static ReadPolicy Sane(ReadPolicy r) {
    if (r.BlockSize == 0) r.BlockSize = 1;
    if (r.GroupFiles == 0) r.GroupFiles = 1;
    return r;
  }

  FileSystem& fs;
  WorkerPool& pool;
  const ChecksumKinds kinds;
  const ReadPolicy policy;
  std::atomic<bool> cancelled{false};
  // One read buffer per worker, made when the worker first needs it; only that worker
  // touches its slot.
  std::vector<IoBuffer> buffers;

  uint8_t* BufferOf(unsigned worker) {
    IoBuffer& b = buffers[worker];
    if (!b) b = MakeIoBuffer(policy.BlockSize);
    return b.get();
  }

  bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

namespace {

// Files from this size on are worth the call that asks the system to read ahead.
constexpr int64_t kHintedFileSize = int64_t{4} << 20;

// The directory part of a file's path ("/" for a file at the top) and where its name starts.
std::string_view DirectoryOf(const std::string& path, size_t& nameAt) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    nameAt = 0;
    return {};
  }
  nameAt = slash + 1;
  return std::string_view(path).substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

int64_t ReadLimit(InputFile& file, int64_t listedSize, int64_t block) {
  return std::max(listedSize, file.SizeAtOpen()) + block;
}

ChecksumPipeline::ChecksumPipeline(FileSystem& fs, WorkerPool& pool, ChecksumKinds kinds, ReadPolicy policy)
    : shared_(std::make_shared<Shared>(fs, pool, kinds, policy)), pool_(pool) {}

ChecksumPipeline::~ChecksumPipeline() { Cancel(); }

void ChecksumPipeline::Cancel() { shared_->cancelled.store(true, std::memory_order_relaxed); }

// Up to GroupFiles small files read by one task, in the order they were submitted.
struct ChecksumPipeline::Group {
  explicit Group(size_t capacity) : files(capacity) {}
  std::vector<FileReading> files;  // the first count are in use
  size_t count = 0;
  int64_t bytes = 0;
  std::unique_ptr<DirectoryHandle> held;  // of the files' directory, kept from its listing
};

std::shared_ptr<FileReading> ChecksumPipeline::Submit(std::string path, int64_t size, bool listedPlain) {
  const ReadPolicy& policy = shared_->policy;
  if (size > policy.ChunkedFileSize && policy.ChunkSize > 0) {
    // A large file in chunks, read by several workers at once: a task for each.
    CloseGroup();
    auto reading = std::make_shared<FileReading>();
    reading->path_ = std::move(path);
    reading->size_ = size;
    reading->listedPlain_ = listedPlain;
    for (int64_t offset = 0; offset < size; offset += policy.ChunkSize) {
      FileReading::Chunk chunk;
      chunk.Offset = offset;
      chunk.Length = offset + policy.ChunkSize >= size ? -1 : policy.ChunkSize;
      if (offset == 0) {
        reading->first_ = chunk;
      } else {
        reading->more_.push_back(chunk);
      }
    }
    reading->chunksLeft_.store(static_cast<int>(reading->ChunkCount()), std::memory_order_relaxed);
    for (size_t i = 0; i < reading->ChunkCount(); ++i) {
      tasks_.push_back([shared = shared_, reading, i](unsigned worker) {
        RunChunk(*shared, *reading, i, worker);
        shared->pool.Announce();
      });
    }
    return reading;
  }
  if (!open_) open_ = std::make_shared<Group>(policy.GroupFiles);
  Group& group = *open_;
  FileReading& reading = group.files[group.count++];
  reading.path_ = std::move(path);
  reading.size_ = size;
  reading.listedPlain_ = listedPlain;
  reading.chunksLeft_.store(1, std::memory_order_relaxed);
  group.bytes += std::max<int64_t>(size, 0);
  // The ticket shares the ownership of the whole group.
  std::shared_ptr<FileReading> ticket(open_, &reading);
  if (group.count >= policy.GroupFiles || group.bytes >= policy.GroupBytes) CloseGroup();
  return ticket;
}

void ChecksumPipeline::CloseGroup() {
  if (!open_) return;
  tasks_.push_back([shared = shared_, group = std::move(open_)](unsigned worker) {
    RunGroup(*shared, *group, worker);
    shared->pool.Announce();
  });
  open_.reset();
}

void ChecksumPipeline::Flush() {
  CloseGroup();
  if (!tasks_.empty()) pool_.PostMany(tasks_);
}

ChecksumPipeline::DirectoryFiles ChecksumPipeline::PrepareDirectoryFiles(
    const std::string& directory, const std::vector<DirEntry>& entries, const std::vector<bool>& wanted,
    std::unique_ptr<DirectoryHandle> held) {
  DirectoryFiles files;
  std::vector<std::shared_ptr<FileReading>>& tickets = files.Tickets;
  tickets.resize(entries.size());
  size_t count = 0;
  for (size_t i = 0; i < entries.size(); ++i) count += wanted[i] ? 1 : 0;
  if (count == 0) return files;
  auto group = std::make_shared<Group>(count);
  group->held = std::move(held);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!wanted[i]) continue;
    FileReading& reading = group->files[group->count++];
    reading.path_ = JoinPath(directory, entries[i].Name);
    reading.size_ = entries[i].Info.Size;
    reading.listedPlain_ = true;
    reading.chunksLeft_.store(1, std::memory_order_relaxed);
    group->bytes += std::max<int64_t>(reading.size_, 0);
    tickets[i] = std::shared_ptr<FileReading>(group, &reading);
  }
  files.Read = [shared = shared_, group](unsigned worker) { RunGroup(*shared, *group, worker); };
  return files;
}

struct ChecksumPipeline::FollowingFiles {
  Shared& shared;
  Group& group;
  size_t from;  // the first of them
  DirectoryHandle* handle;
  const std::string& directory;  // as DirectoryOf gives it

  void Hint() const {
    for (size_t j = from; j < group.count && !shared.Cancelled(); ++j) {
      const FileReading& file = group.files[j];
      size_t nameAt = 0;
      if (!file.listedPlain_ || DirectoryOf(file.path_, nameAt) != directory) break;
      if (std::unique_ptr<InputFile> opened = handle->OpenListedFile(file.path_.substr(nameAt)))
        opened->HintWillNeed();
    }
  }
};

void ChecksumPipeline::RunGroup(Shared& shared, Group& group, unsigned worker) {
  std::vector<FileReading>& files = group.files;
  // Opening a handle costs an open and a close of its own: it pays from the second file
  // of a directory on. One kept from the directory's listing costs nothing.
  std::unique_ptr<DirectoryHandle> handle = std::move(group.held);
  std::string handleDirectory;
  bool handleUsed = false;
  if (handle && group.count > 0) {
    size_t nameAt = 0;
    handleDirectory.assign(DirectoryOf(files[0].path_, nameAt));
  }
  for (size_t i = 0; i < group.count; ++i) {
    FileReading& reading = files[i];
    DirectoryHandle* directory = nullptr;
    if (reading.listedPlain_) {
      size_t nameAt = 0;
      const std::string_view dir = DirectoryOf(reading.path_, nameAt);
      if (handle && dir == handleDirectory) {
        directory = handle.get();
      } else {
        handle.reset();
        size_t nextAt = 0;
        const bool sharedWithNext = i + 1 < group.count && files[i + 1].listedPlain_ &&
                                    DirectoryOf(files[i + 1].path_, nextAt) == dir;
        if (sharedWithNext && !dir.empty() && !shared.Cancelled()) {
          handleDirectory.assign(dir);
          handleUsed = false;
          try {
            handle = shared.fs.OpenDirectoryHandle(handleDirectory);
          } catch (...) {
            handle.reset();  // out of memory: opened by path
          }
          directory = handle.get();
        }
      }
    }
    const bool firstOfDirectory = directory && !handleUsed;
    if (directory) handleUsed = true;
    const FollowingFiles following{shared, group, i + 1, directory, handleDirectory};
    RunChunk(shared, reading, 0, worker, directory, firstOfDirectory ? &following : nullptr);
  }
}

void ChecksumPipeline::RunChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker,
                                DirectoryHandle* directory, const FollowingFiles* onDisk) {
  bool ok = false;
  if (!shared.Cancelled() && !reading.failed_.load(std::memory_order_relaxed)) {
    try {
      ok = ReadChunk(shared, reading, index, worker, directory, onDisk);
    } catch (...) {
      ok = false;  // out of memory: the GUI thread reads the file itself and reports it
    }
  }
  if (!ok) reading.failed_.store(true, std::memory_order_relaxed);
  if (reading.chunksLeft_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The last chunk to end: combine them in file order.
  if (!reading.failed_.load(std::memory_order_relaxed)) {
    const FileReading::Chunk& first = reading.first_;
    uint32_t crc32 = first.Crc32;
    uint16_t crc16 = first.Crc16;
    int64_t total = first.BytesRead;
    for (const FileReading::Chunk& c : reading.more_) {
      const uint64_t length = static_cast<uint64_t>(c.BytesRead);
      crc32 = Crc32Combine(crc32, c.Crc32, length);
      crc16 = Crc16Combine(crc16, c.Crc16, length);
      total += c.BytesRead;
    }
    reading.crc32_ = crc32;
    reading.crc16_ = crc16;
    reading.bytesRead_ = total;
  }
  // The path was made on a worker; it is freed here rather than by the scanning thread,
  // where freeing memory of another thread's arena costs a lock and a cache miss for
  // every file.
  std::string().swap(reading.path_);
  reading.done_.store(true, std::memory_order_release);
}

bool ChecksumPipeline::ReadChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker,
                                 DirectoryHandle* directory, const FollowingFiles* onDisk) {
  FileReading::Chunk& chunk = reading.ChunkAt(index);
  std::unique_ptr<InputFile> file;
  if (reading.listedPlain_ && directory) {
    size_t nameAt = 0;
    DirectoryOf(reading.path_, nameAt);
    file = directory->OpenListedFile(reading.path_.substr(nameAt));
  } else {
    file = reading.listedPlain_ ? shared.fs.OpenListedFile(reading.path_) : shared.fs.OpenRead(reading.path_);
  }
  if (!file) return false;
  if (onDisk && !file->StartsInMemory()) onDisk->Hint();
  if (reading.size_ >= kHintedFileSize) file->HintSequential();
  if (chunk.Offset > 0 && !file->Seek(chunk.Offset)) return false;

  uint8_t* buffer = shared.BufferOf(worker);
  // The limit for a file that grows while it is read. A file whose size at the open is
  // unknown (opened as listed) is asked for it once it passes the limit.
  const int64_t block = static_cast<int64_t>(shared.policy.BlockSize);
  int64_t readLimit = chunk.Length < 0 ? ReadLimit(*file, reading.size_, block) : 0;
  bool limitChecked = chunk.Length >= 0 || file->SizeAtOpen() >= 0;
  const bool want32 = shared.kinds.Crc32;
  const bool want16 = shared.kinds.Crc16;
  uint32_t running32 = 0xFFFFFFFFu;
  uint16_t running16 = 0;
  int64_t done = 0;
  const size_t blockSize = shared.policy.BlockSize;
  for (;;) {
    size_t request = blockSize;
    if (chunk.Length >= 0) {
      const int64_t left = chunk.Length - done;
      if (left == 0) break;
      request = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(blockSize)));
    }
    const int64_t count = file->Read(buffer, request);
    if (count < 0) return false;
    if (count == 0) {
      if (chunk.Length >= 0) return false;  // the file became shorter while it was read
      break;
    }
    const size_t n = static_cast<size_t>(count);
    if (want32) running32 = Crc32Update(running32, buffer, n);
    if (want16) running16 = Crc16Update(running16, buffer, n);
    done += count;
    reading.bytesDone_.fetch_add(count, std::memory_order_relaxed);
    if (shared.Cancelled() || reading.failed_.load(std::memory_order_relaxed)) return false;
    // The last chunk: a short block at or past the listed size ends the file, as a block
    // of 0 bytes does (a short block before it may come from a network file system).
    if (chunk.Length < 0 && n < request && chunk.Offset + done >= reading.size_) break;
    if (chunk.Length < 0 && chunk.Offset + done > readLimit) {
      if (limitChecked) break;
      readLimit = std::max(reading.size_, file->Size()) + block;
      limitChecked = true;
      if (chunk.Offset + done > readLimit) break;
    }
  }
  // A file opened as listed, listed with bytes, that gives none may be something else
  // put in its place (a FIFO reads so): the GUI thread examines it and reads it again.
  if (reading.listedPlain_ && chunk.Offset == 0 && done == 0 && reading.size_ > 0) return false;
  if (!file->Close()) return false;  // the GUI thread reads it again and shows the warning
  chunk.BytesRead = done;
  chunk.Crc32 = ~running32;
  chunk.Crc16 = running16;
  return true;
}

}  // namespace vantorel

#include "sources/checksum_pipeline.h"

#include <algorithm>

#include "platform/io_buffer.h"
#include "sources/crc.h"
#include "sources/crc_kernels.h"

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

}  // namespace

int64_t ReadLimit(InputFile& file, int64_t listedSize, int64_t block) {
  return std::max(listedSize, file.SizeAtOpen()) + block;
}

ChecksumPipeline::ChecksumPipeline(FileSystem& fs, WorkerPool& pool, ChecksumKinds kinds, ReadPolicy policy)
    : shared_(std::make_shared<Shared>(fs, pool, kinds, policy)), pool_(pool) {}

ChecksumPipeline::~ChecksumPipeline() { Cancel(); }

void ChecksumPipeline::Cancel() { shared_->cancelled.store(true, std::memory_order_relaxed); }

std::shared_ptr<FileReading> ChecksumPipeline::Submit(std::string path, int64_t size, bool listedPlain) {
  auto reading = std::make_shared<FileReading>();
  reading->path_ = std::move(path);
  reading->size_ = size;
  reading->listedPlain_ = listedPlain;
  const ReadPolicy& policy = shared_->policy;
  if (size > policy.ChunkedFileSize && policy.ChunkSize > 0) {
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
  }
  reading->chunksLeft_.store(static_cast<int>(reading->ChunkCount()), std::memory_order_relaxed);
  queued_.push_back(reading);
  return reading;
}

void ChecksumPipeline::Flush() {
  if (queued_.empty()) return;
  std::vector<std::shared_ptr<FileReading>> group;
  int64_t groupBytes = 0;
  auto closeGroup = [&] {
    if (group.empty()) return;
    tasks_.push_back([shared = shared_, files = std::move(group)](unsigned worker) {
      for (const std::shared_ptr<FileReading>& reading : files) RunChunk(*shared, *reading, 0, worker);
      shared->pool.Announce();
    });
    group.clear();
    groupBytes = 0;
  };
  for (std::shared_ptr<FileReading>& reading : queued_) {
    if (reading->ChunkCount() > 1) {
      closeGroup();
      for (size_t i = 0; i < reading->ChunkCount(); ++i) {
        tasks_.push_back([shared = shared_, reading, i](unsigned worker) {
          RunChunk(*shared, *reading, i, worker);
          shared->pool.Announce();
        });
      }
      continue;
    }
    groupBytes += std::max<int64_t>(reading->size_, 0);
    group.push_back(std::move(reading));
    if (group.size() >= shared_->policy.GroupFiles || groupBytes >= shared_->policy.GroupBytes) closeGroup();
  }
  closeGroup();
  queued_.clear();
  pool_.PostMany(tasks_);
}

void ChecksumPipeline::RunChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker) {
  bool ok = false;
  if (!shared.Cancelled() && !reading.failed_.load(std::memory_order_relaxed)) {
    try {
      ok = ReadChunk(shared, reading, index, worker);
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
  reading.done_.store(true, std::memory_order_release);
}

bool ChecksumPipeline::ReadChunk(Shared& shared, FileReading& reading, size_t index, unsigned worker) {
  FileReading::Chunk& chunk = reading.ChunkAt(index);
  std::unique_ptr<InputFile> file =
      reading.listedPlain_ ? shared.fs.OpenListedFile(reading.path_) : shared.fs.OpenRead(reading.path_);
  if (!file) return false;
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

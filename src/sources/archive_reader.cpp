#include "sources/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"
#include "platform/usable_cpus.h"
#include "platform/utf8_locale.h"
#include "sources/archive_file_source.h"
#include "sources/archive_handles.h"
#include "sources/content_kind.h"
#include "sources/crc.h"
#include "sources/decompression_thread.h"
#include "sources/link_walk.h"
#include "sources/spinning_mutex.h"
#include "sources/stream_decompressor.h"
#include "sources/zstd_decompressor.h"

namespace vantorel {

namespace {

std::string ParentOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

uint8_t AttributesOf(const std::string& name, mode_t mode) {
  uint8_t attr = (mode & 0200) == 0 ? 0x01 : 0;
  const size_t slash = name.rfind('/');
  if (name[slash == std::string::npos ? 0 : slash + 1] == '.') attr |= 0x02;
  return attr;
}

uint32_t HashZeros(uint32_t crc, int64_t count) {
  static const std::vector<char> zeros(64 * 1024, 0);
  while (count > 0) {
    const size_t step = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(zeros.size())));
    crc = Crc32Update(crc, zeros.data(), step);
    count -= static_cast<int64_t>(step);
  }
  return crc;
}

// Hashes the files' data beside the reading thread: on a thread of its own, or, for a
// compressed archive, on the decompression thread between its blocks (where the data it
// has just decompressed is still in its processor's cache). Data that lies in a block of
// the decompression thread is hashed where it lies: the block is pinned, so that it is not
// filled again before it is hashed. Any other data (a plain archive file, a block
// libarchive put together from two) is copied into one of a few buffers. Full buffers are
// handed over, with the segments of data they stand for; the data of many small files
// shares one, so the threads meet once a buffer, not once a file. A buffer pins at most
// one block, and is handed over before data from another block is added: with the
// reading thread's own block and the few buffers, fewer blocks are ever held than the
// decompression thread has, so it always gets one back. Buffers are hashed one at a
// time, in the order they were handed over, by whichever thread comes to them (the
// reading thread too, when it waits for a CRC or a buffer). Each file is a ticket,
// numbered from 1 in archive order.
class BackgroundCrc : public SideWork {
 public:
  explicit BackgroundCrc(size_t bufferBytes) : bufferBytes_(bufferBytes) {}
  ~BackgroundCrc() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  BackgroundCrc(const BackgroundCrc&) = delete;
  BackgroundCrc& operator=(const BackgroundCrc&) = delete;

  // The decompression thread whose blocks are hashed in place, by that thread itself; it
  // must outlive this, and stop serving it first.
  void HashOnDecompressionThread(DecompressionThread* blocks) {
    blocks_ = blocks;
    served_ = true;
  }

  // Data of file ticket, after zerosBefore zero bytes (a hole of a sparse file).
  void Add(uint64_t ticket, const void* data, size_t size, int64_t zerosBefore) {
    const char* bytes = static_cast<const char*>(data);
    const int block = blocks_ ? blocks_->BlockHolding(data, size) : -1;
    if (block >= 0) {
      if (!current_ || (current_->Pinned >= 0 && current_->Pinned != block)) Submit();
      if (current_->Pinned < 0) {
        blocks_->Pin(block);
        current_->Pinned = block;
      }
      current_->Segments.push_back({ticket, bytes, size, zerosBefore, false});
      return;
    }
    do {
      if (!current_ || current_->Used == bufferBytes_) Submit();
      // Allocated at the first copy: with a compressed archive most buffers never need it.
      if (current_->Data.empty()) current_->Data.resize(bufferBytes_);
      const size_t take = std::min(size, bufferBytes_ - current_->Used);
      char* copy = current_->Data.data() + current_->Used;
      std::memcpy(copy, bytes, take);
      current_->Segments.push_back({ticket, copy, take, zerosBefore, false});
      current_->Used += take;
      bytes += take;
      size -= take;
      zerosBefore = 0;
    } while (size > 0);
  }

  // The end of file ticket's data, after zerosAfter zero bytes.
  void End(uint64_t ticket, int64_t zerosAfter) {
    if (!current_) Submit();
    current_->Segments.push_back({ticket, nullptr, 0, zerosAfter, true});
  }

  // The CRC of a file whose data has ended. Without wait, false when it is not yet known;
  // with wait, the buffers before it are hashed here when no other thread is at them.
  bool Result(uint64_t ticket, bool wait, uint32_t& crc) {
    if (wait && current_ && !current_->Segments.empty()) Submit();
    std::unique_lock<std::mutex> lock(mutex_);
    while (wait && results_.count(ticket) == 0) {
      if (!HashNext(lock))
        changed_.wait(lock, [&] { return results_.count(ticket) != 0 || (!hashing_ && !full_.empty()); });
    }
    auto result = results_.find(ticket);
    if (result == results_.end()) return false;
    crc = result->second;
    results_.erase(result);
    return true;
  }

  bool Waiting() const override {
    return fullCount_.load(std::memory_order_acquire) > 0 && !hashing_.load(std::memory_order_acquire);
  }

  bool DoOne() override {
    std::unique_lock<std::mutex> lock(mutex_);
    return HashNext(lock);
  }

 private:
  struct Segment {
    uint64_t Ticket;
    const char* Bytes;  // in Data, or in the pinned block
    size_t Length;
    int64_t Zeros;
    bool Last;
  };
  struct Buffer {
    std::vector<char> Data;
    size_t Used = 0;
    std::vector<Segment> Segments;
    int Pinned = -1;  // the decompression thread's block the segments may lie in
  };

  // Hands the current buffer over (when it holds anything) and takes a free one.
  void Submit() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_ && !current_->Segments.empty()) {
      full_.push_back(std::move(current_));
      fullCount_.store(full_.size(), std::memory_order_release);
      changed_.notify_all();
      if (served_) {
        lock.unlock();
        blocks_->NoteSideWork();
        lock.lock();
      }
    }
    if (!served_ && !thread_.joinable()) thread_ = std::thread([this] { Hash(); });
    while (!current_) {
      if (!free_.empty()) {
        current_ = std::move(free_.back());
        free_.pop_back();
      } else if (buffers_ < kBuffers) {
        current_ = std::make_unique<Buffer>();
        ++buffers_;
      } else if (!HashNext(lock)) {
        changed_.wait(lock, [&] { return !free_.empty() || (!hashing_ && !full_.empty()); });
      }
    }
    current_->Used = 0;
    current_->Segments.clear();
    current_->Pinned = -1;
  }

  // Hashes the next buffer handed over, unless there is none or another thread is
  // hashing one (lock held on mutex_, released meanwhile); true when one was hashed.
  bool HashNext(std::unique_lock<std::mutex>& lock) {
    if (hashing_ || full_.empty()) return false;
    hashing_ = true;
    std::unique_ptr<Buffer> buffer = std::move(full_.front());
    full_.pop_front();
    fullCount_.store(full_.size(), std::memory_order_release);
    lock.unlock();
    std::vector<std::pair<uint64_t, uint32_t>> done;
    for (const Segment& s : buffer->Segments) {
      if (s.Ticket != ticket_) {
        ticket_ = s.Ticket;
        crc_ = 0xFFFFFFFF;
      }
      crc_ = HashZeros(crc_, s.Zeros);
      crc_ = Crc32Update(crc_, s.Bytes, s.Length);
      if (s.Last) done.emplace_back(s.Ticket, ~crc_);
    }
    if (buffer->Pinned >= 0) blocks_->Unpin(buffer->Pinned);
    lock.lock();
    for (const auto& [ticket, crc] : done) results_[ticket] = crc;
    free_.push_back(std::move(buffer));
    hashing_ = false;
    changed_.notify_all();
    return true;
  }

  // The hashing thread, when the data is not hashed on the decompression thread.
  void Hash() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (full_.empty() && !stopping_) {
        // The reading thread hands a buffer over every few tens of microseconds: waiting
        // awake for the next one spares it a wake-up (a system call) each time.
        lock.unlock();
        SpinUntil([&] { return fullCount_.load(std::memory_order_acquire) > 0; });
        lock.lock();
      }
      changed_.wait(lock, [&] { return stopping_ || (!hashing_ && !full_.empty()); });
      if (stopping_ && full_.empty()) return;
      HashNext(lock);
    }
  }

  static constexpr unsigned kBuffers = 3;
  // Each buffer pins at most one block and the reading thread holds one more: the
  // decompression thread always has one left to get back.
  static_assert(kBuffers + 1 < DecompressionThread::kBlocks,
                "the decompression thread must get a block back");
  const size_t bufferBytes_;
  DecompressionThread* blocks_ = nullptr;
  bool served_ = false;              // hashed on the decompression thread, no thread here
  std::unique_ptr<Buffer> current_;  // filled by the reading thread
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Buffer>> full_;
  std::atomic<size_t> fullCount_{0};  // full_.size(), for the hashing threads' looks
  std::atomic<bool> hashing_{false};  // a thread is hashing a buffer (set with mutex_ held)
  std::vector<std::unique_ptr<Buffer>> free_;
  unsigned buffers_ = 0;
  std::unordered_map<uint64_t, uint32_t> results_;
  bool stopping_ = false;
  uint64_t ticket_ = 0;  // the current file of the hashing and its running CRC
  uint32_t crc_ = 0;
  std::thread thread_;
};

// What a link points at once resolved.
enum class LinkEnd : uint8_t { File, Directory, Nothing, Outside };

class ArchiveWalk {
 public:
  ArchiveWalk(const std::string& path, const ArchiveReadOptions& options,
              const std::function<void(const ArchiveEntry&)>& onFile)
      : path_(path), options_(options), onFile_(onFile) {
    if (options.Crcs && options.OverlapCrc && UsableCpus() > 1) {
      background_ = std::make_unique<BackgroundCrc>(std::max<size_t>(options.BlockSize, 64 * 1024));
    }
  }

  // Reads every entry of a; false when the read ended early (status_ says why).
  bool Walk(struct archive* a, bool outermost) {
    struct archive_entry* entry = nullptr;
    for (bool first = true;; first = false) {
      if (options_.AbortRequested && options_.AbortRequested()) {
        status_.Result = ArchiveReadStatus::Outcome::Aborted;
        return false;
      }
      const int got = archive_read_next_header(a, &entry);
      if (got == ARCHIVE_EOF) return true;
      if (got < ARCHIVE_WARN) {
        Fail(lastName_.empty() ? "" : " after entry " + lastName_, ErrorText(a));
        return false;
      }
      if (got == ARCHIVE_WARN) status_.Warnings.push_back("Entry " + StoredName(entry) + ": " + ErrorText(a));
      if (outermost && first && IsDebianPackage(a, entry)) return WalkDebianData(a);
      if (!TakeEntry(a, entry)) return false;
    }
  }

  // Hands on the links and the entries that share their data, once every target is known.
  void Finish() {
    if (pending_.empty()) return;
    for (auto& [name, data] : plainFiles_) files_.insert_or_assign(std::move(name), std::move(data));
    plainFiles_.clear();
    for (Pending& p : pending_) {
      if (p.Kind == PendingKind::SharedData) {
        auto group = groups_.find(p.Inode);
        if (group != groups_.end()) TakeDataOf(p.Entry, group->second);
        files_[p.Entry.Name] = DataOf(p.Entry);
      }
    }
    for (Pending& p : pending_) {
      if (p.Kind == PendingKind::HardLink) {
        ResolveHardLink(p);
        files_[p.Entry.Name] = DataOf(p.Entry);
      }
    }
    for (Pending& p : pending_) {
      if (p.Kind == PendingKind::SymbolicLink && !ResolveSymbolicLink(p)) continue;
      onFile_(p.Entry);
    }
  }

  ArchiveReadStatus& Status() { return status_; }

  // Data that lies in the blocks of decompression is hashed there, not copied, and by
  // the decompression thread.
  void HashInPlaceFrom(DecompressionThread* decompression) {
    if (!background_) return;
    decompression_ = decompression;
    BackgroundCrc* crc = background_.get();
    crc->HashOnDecompressionThread(decompression);
    decompression->ServeSideWork(crc);
  }

  // Ends the hashing; to be called once every CRC was taken, before the blocks it may
  // hash in place go.
  void StopBackgroundCrc() {
    if (decompression_) decompression_->ServeSideWork(nullptr);
    background_.reset();
  }

 private:
  enum class PendingKind : uint8_t { SharedData, HardLink, SymbolicLink };
  // What a link takes from the file it names.
  struct FileData {
    int64_t Size = 0;
    int64_t Seconds = 0;
    int32_t Nanoseconds = 0;
    uint32_t Crc = 0;
    bool Unreadable = false;
    std::string Problem;
  };
  struct Pending {
    PendingKind Kind;
    ArchiveEntry Entry;
    std::string Target;  // a link's target as stored
    std::pair<int64_t, int64_t> Inode;
  };

  void Fail(const std::string& where, const std::string& why) {
    status_.Result = ArchiveReadStatus::Outcome::Failed;
    status_.Message = "Error reading archive " + path_ + where + " :\r" + why;
  }

  // The members of a Debian package after debian-binary: the one named data.tar.* is read
  // as the set, the others are passed over.
  bool WalkDebianData(struct archive* outer) {
    ArchiveHandle inner;
    std::string member, error;
    if (!OpenDebianData(outer, inner, member, error)) {
      Fail(member.empty() ? "" : " at entry " + member, error);
      return false;
    }
    return Walk(inner.get(), false);
  }

  bool TakeEntry(struct archive* a, struct archive_entry* stored) {
    const std::string storedName = StoredName(stored);
    ArchiveEntry entry;
    if (!NormaliseArchiveName(storedName, entry.Name)) {
      status_.Warnings.push_back("Entry " + storedName + " names a parent directory (..): not read");
      return true;
    }
    lastName_ = storedName;
    if (entry.Name.empty()) return true;  // the archive's root directory itself
    NoteDirectories(ParentOf(entry.Name));

    const mode_t type = archive_entry_filetype(stored);
    const std::string linkTarget =
        StoredText(archive_entry_hardlink(stored), archive_entry_hardlink_utf8, stored);
    const bool hardlink = !linkTarget.empty();
    if (type == AE_IFDIR) {
      NoteDirectories(entry.Name);
      return true;
    }
    const bool sizeKnown = archive_entry_size_is_set(stored) != 0;
    entry.Size = sizeKnown ? archive_entry_size(stored) : 0;
    if (archive_entry_mtime_is_set(stored)) {
      entry.Seconds = archive_entry_mtime(stored);
      entry.Nanoseconds = static_cast<int32_t>(archive_entry_mtime_nsec(stored));
    }
    entry.Attr = AttributesOf(entry.Name, archive_entry_perm(stored));

    if (type == AE_IFLNK && !hardlink) {
      pending_.push_back({PendingKind::SymbolicLink,
                          std::move(entry),
                          StoredText(archive_entry_symlink(stored), archive_entry_symlink_utf8, stored),
                          {}});
      return true;
    }
    // Devices, FIFOs and sockets are no files; ar members carry no type and are files.
    if (type != AE_IFREG && type != 0 && !hardlink) return true;

    const bool shared = archive_entry_nlink(stored) > 1 && archive_entry_ino_is_set(stored);
    // The data of a plain file may be hashed in the background; the data of a link or of
    // a file sharing its data is needed at once, for the entries that take it.
    const bool background = background_ && !hardlink && !shared;
    uint64_t ticket = 0;
    if (options_.Crcs && (entry.Size > 0 || !sizeKnown)) {
      if (background) ticket = ++tickets_;
      if (!ReadData(a, stored, storedName, entry, sizeKnown, ticket)) return false;
      if (entry.Unreadable) ticket = 0;
    }
    const std::pair<int64_t, int64_t> inode{static_cast<int64_t>(archive_entry_dev(stored)),
                                            archive_entry_ino64(stored)};
    if (shared && entry.Size > 0) groups_[inode] = DataOf(entry);
    if (hardlink) {
      pending_.push_back({PendingKind::HardLink, std::move(entry), linkTarget,
                          shared ? inode : std::pair<int64_t, int64_t>{-1, -1}});
      return true;
    }
    if (shared && entry.Size == 0) {
      // cpio stores the data of linked files with one of the names only.
      pending_.push_back({PendingKind::SharedData, std::move(entry), {}, inode});
      return true;
    }
    ready_.emplace_back(std::move(entry), ticket);
    HandOnReady(false);
    return true;
  }

 public:
  // Hands on the plain files read so far whose CRC is known, in archive order; with all,
  // waits for the CRCs of every one.
  void HandOnReady(bool all) {
    while (!ready_.empty()) {
      auto& [entry, ticket] = ready_.front();
      if (ticket != 0) {
        uint32_t crc = 0;
        if (!background_->Result(ticket, all, crc)) return;
        entry.Crc = crc;
      }
      onFile_(entry);
      plainFiles_.emplace_back(std::move(entry.Name), DataOf(entry));
      ready_.pop_front();
    }
  }

 private:
  // Streams the entry's data through the CRC. A failure of the entry alone (encrypted,
  // a method libarchive cannot unpack) marks it unreadable; a failure of the archive ends
  // the read.
  bool ReadData(struct archive* a, struct archive_entry* stored, const std::string& storedName,
                ArchiveEntry& entry, bool sizeKnown, uint64_t ticket) {
    if (archive_entry_is_data_encrypted(stored)) {
      MarkUnreadable(entry, "encrypted; no password is asked for");
      return true;
    }
    uint32_t crc = 0xFFFFFFFF;
    int64_t expected = 0;
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int got = archive_read_data_block(a, &block, &size, &offset);
      if (got == ARCHIVE_EOF) break;
      if (got == ARCHIVE_FATAL) {
        Fail(" at entry " + storedName, ErrorText(a));
        return false;
      }
      if (got < ARCHIVE_WARN) {
        MarkUnreadable(entry, ErrorText(a));
        return true;
      }
      const int64_t hole = offset - expected;  // a hole of a sparse file reads as zeros
      if (ticket != 0) {
        background_->Add(ticket, block, size, hole);
      } else {
        crc = Crc32Update(HashZeros(crc, hole), block, size);
      }
      expected = offset + static_cast<int64_t>(size);
    }
    if (!sizeKnown) entry.Size = expected;  // a format that gives the size only with the data
    if (ticket != 0) {
      background_->End(ticket, entry.Size - expected);
    } else {
      entry.Crc = ~HashZeros(crc, entry.Size - expected);
    }
    return true;
  }

  void MarkUnreadable(ArchiveEntry& entry, const std::string& why) {
    entry.Unreadable = true;
    entry.Crc = 0;
    entry.Problem = why;
  }

  static FileData DataOf(const ArchiveEntry& entry) {
    return {entry.Size, entry.Seconds, entry.Nanoseconds, entry.Crc, entry.Unreadable, entry.Problem};
  }

  static void TakeDataOf(ArchiveEntry& entry, const FileData& data) {
    entry.Size = data.Size;
    entry.Crc = data.Crc;
    entry.Unreadable = data.Unreadable;
    entry.Problem = data.Problem;
  }

  void NoteDirectories(std::string directory) {
    while (!directory.empty() && directories_.insert(directory).second) directory = ParentOf(directory);
  }

  void ResolveHardLink(Pending& p) {
    std::string target;
    if (!NormaliseArchiveName(p.Target, target)) {
      MarkUnreadable(p.Entry, "hard link to " + p.Target + " outside the archive");
      return;
    }
    auto file = files_.find(target);
    if (file != files_.end()) {
      if (p.Entry.Size == 0 || !options_.Crcs) TakeDataOf(p.Entry, file->second);
      return;
    }
    auto group = groups_.find(p.Inode);
    if (group != groups_.end()) {
      TakeDataOf(p.Entry, group->second);
      return;
    }
    if (p.Entry.Size == 0)
      MarkUnreadable(p.Entry, "hard link to " + p.Target + ", which is not in the archive");
  }

  // False when the link is no entry (it names a directory).
  bool ResolveSymbolicLink(Pending& p) {
    std::string end;
    switch (FollowLink(p.Entry.Name, p.Target, end)) {
      // A link out of the archive may lead to a file or a directory on the host that made
      // it; which, the archive cannot tell, so it is no row (a link to a directory is
      // none in the tree either).
      case LinkEnd::Outside:
      case LinkEnd::Directory: return false;
      case LinkEnd::File: {
        const FileData& target = files_.at(end);
        TakeDataOf(p.Entry, target);
        p.Entry.Seconds = target.Seconds;
        p.Entry.Nanoseconds = target.Nanoseconds;
        return true;
      }
      case LinkEnd::Nothing:
        p.Entry.Size = 0;
        MarkUnreadable(p.Entry, "symbolic link to " + p.Target + ", which is not in the archive");
        return true;
    }
    return true;
  }

  // Walks the target of the link named link as the kernel would, following the archive's
  // own symbolic links; end is the name reached.
  LinkEnd FollowLink(const std::string& link, const std::string& target, std::string& end) {
    switch (WalkStoredLink(
        link, target, [this](const std::string& name) { return SymbolicLinkTarget(name); }, end)) {
      case LinkWalk::Outside: return LinkEnd::Outside;
      case LinkWalk::Broken: return LinkEnd::Nothing;
      case LinkWalk::Reached: break;
    }
    if (files_.count(end)) return LinkEnd::File;
    if (end.empty() || directories_.count(end)) return LinkEnd::Directory;
    return LinkEnd::Nothing;
  }

  const std::string* SymbolicLinkTarget(const std::string& name) {
    if (symbolicLinks_.empty()) {
      for (const Pending& p : pending_) {
        if (p.Kind == PendingKind::SymbolicLink) symbolicLinks_.emplace(p.Entry.Name, p.Target);
      }
      symbolicLinks_.emplace(std::string(), std::string());  // marks the map as built
    }
    auto link = symbolicLinks_.find(name);
    return link == symbolicLinks_.end() || name.empty() ? nullptr : &link->second;
  }

  const std::string& path_;
  const ArchiveReadOptions& options_;
  const std::function<void(const ArchiveEntry&)>& onFile_;
  ArchiveReadStatus status_;
  std::string lastName_;
  // The plain files handed on, in archive order; made into files_ only when there are
  // links to resolve, since most archives have none and a map of every name costs more
  // than the rest of the work on a small file. A deque, as a vector that grows copies
  // every entry into new memory at each step, and each new page costs a fault (about
  // 1,000 of them, 4 ms, for 20,000 entries).
  std::deque<std::pair<std::string, FileData>> plainFiles_;
  std::unordered_map<std::string, FileData> files_;         // the data of every file entry by name
  std::map<std::pair<int64_t, int64_t>, FileData> groups_;  // data of linked entries by inode
  std::unordered_set<std::string> directories_;
  std::vector<Pending> pending_;
  std::map<std::string, std::string> symbolicLinks_;
  std::unique_ptr<BackgroundCrc> background_;     // null: CRCs on the reading thread
  DecompressionThread* decompression_ = nullptr;  // that hashes background_'s buffers
  uint64_t tickets_ = 0;
  std::deque<std::pair<ArchiveEntry, uint64_t>> ready_;  // plain files read, with their CRC's ticket
};

}  // namespace

bool NormaliseArchiveName(const std::string& stored, std::string& name) {
  name.clear();
  for (size_t start = 0, slash = 0; start <= stored.size(); start = slash + 1) {
    slash = stored.find('/', start);
    if (slash == std::string::npos) slash = stored.size();
    const std::string_view part(stored.data() + start, slash - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      name.clear();
      return false;
    }
    if (!name.empty()) name += '/';
    name.append(part);
  }
  return true;
}

ArchiveReadStatus ReadArchive(FileSystem& fs, const std::string& path, const ArchiveReadOptions& options,
                              const std::function<void(const ArchiveEntry&)>& onFile) {
  const Utf8ThreadLocale utf8;  // names stored as UTF-16 convert to UTF-8
  ArchiveWalk walk(path, options, onFile);
  auto fail = [&](const std::string& why) {
    walk.Status().Result = ArchiveReadStatus::Outcome::Failed;
    walk.Status().Message = "Error reading archive " + path + " :\r" + why;
    return walk.Status();
  };
  std::unique_ptr<InputFile> file = fs.OpenRead(path);
  if (!file) return fail(fs.LastError());
  file->HintSequential();
  const size_t blockSize = std::max<size_t>(options.BlockSize, 512);
  // Helper threads only where they can run beside the reading thread: not under
  // taskset to one processor or a cgroup quota of one.
  const bool ahead = options.ReadAhead && UsableCpus() > 1;
  // Back to the start of the file once its first bytes have been looked at.
  auto rewind = [&]() {
    if (file->Seek(0)) return true;
    file = fs.OpenRead(path);
    return file != nullptr;
  };

  // A compressed file is decompressed on a thread of its own and the archive inside read
  // from its buffers; any other is read as it is, from its start again. zstd is always
  // decompressed by libzstd (on the reading thread itself when there are no helper
  // threads), which reads every stream zstd -dc reads: libarchive's own filter refuses
  // one that begins with a skippable frame, as pzstd writes them.
  std::string error;
  std::unique_ptr<ArchiveFileSource> source;
  std::unique_ptr<StreamDecompressor> decompressor;
  char start[16];  // enough for every compression's signature
  const int64_t got = file->Read(start, sizeof start);
  if (got < 0) return fail(file->LastError());
  if (!rewind()) return fail(fs.LastError());
  if (ahead || StartsZstdStream(start, static_cast<size_t>(got))) {
    source = std::make_unique<ArchiveFileSource>(*file, blockSize, ahead);
    decompressor = OpenDecompressor(*source, start, static_cast<size_t>(got), error);
    if (!error.empty()) return fail(error);
    if (!decompressor) {
      source.reset();
      if (!rewind()) return fail(fs.LastError());
    }
  }
  if (!source) source = std::make_unique<ArchiveFileSource>(*file, blockSize, ahead);
  std::unique_ptr<DecompressionThread> decompression;
  std::unique_ptr<InlineDecompression> inlineDecompression;
  ArchiveHandle a = NewReader();
  if (decompressor && ahead) {
    decompression = std::make_unique<DecompressionThread>(*decompressor);
    walk.HashInPlaceFrom(decompression.get());
    archive_read_set_callback_data(a.get(), decompression.get());
    archive_read_set_read_callback(a.get(), DecompressionThread::Read);
  } else if (decompressor) {
    inlineDecompression = std::make_unique<InlineDecompression>(*decompressor, blockSize);
    inlineDecompression->FeedHandle(a.get());
  } else {
    source->FeedHandle(a.get());
  }
  bool read = false;
  if (archive_read_open1(a.get()) != ARCHIVE_OK) {
    fail(OpenFailureText(a.get(), DetectContentKind(std::string_view(start, static_cast<size_t>(got)))));
  } else {
    read = walk.Walk(a.get(), true);
    const bool drained = !read || (decompression         ? decompression->DrainToEnd(error)
                                   : inlineDecompression ? inlineDecompression->DrainToEnd(error)
                                                         : true);
    if (!drained) {
      fail(error);
      read = false;
    }
  }
  // The links are handed on when the read got through, and also after a failure, so that
  // the rows of the entries read so far are complete.
  walk.HandOnReady(true);
  if (read || walk.Status().Result == ArchiveReadStatus::Outcome::Failed) walk.Finish();
  walk.StopBackgroundCrc();
  a.reset();
  decompression.reset();
  inlineDecompression.reset();
  decompressor.reset();
  source.reset();
  file->Close();
  return walk.Status();
}

}  // namespace vantorel

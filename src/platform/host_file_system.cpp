// The host's file system through POSIX calls. Links to files are read through, links to
// directories are reported and never entered, FIFOs, sockets and devices are never opened.
#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/file_system.h"
#include "platform/mount_table.h"
#include "platform/usable_cpus.h"

namespace vantorel {

namespace {

// The error of the last failed call on this thread (the file system may be used by
// checksum workers as well as the GUI thread).
thread_local std::string lastError;

std::string ErrorText(int error) { return std::strerror(error); }

void SetLastError(int error) { lastError = ErrorText(error); }

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.Type = EntryType::File;
  } else if (S_ISDIR(st.st_mode)) {
    info.Type = EntryType::Directory;
  } else {
    info.Type = EntryType::Special;
  }
  info.Size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
  info.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  info.OwnerWritable = (st.st_mode & S_IWUSR) != 0;
  return info;
}

FileInfo InfoFromStatx(const struct statx& st) {
  FileInfo info;
  const mode_t mode = st.stx_mode;
  if (S_ISREG(mode)) {
    info.Type = EntryType::File;
  } else if (S_ISDIR(mode)) {
    info.Type = EntryType::Directory;
  } else {
    info.Type = EntryType::Special;
  }
  info.Size = S_ISREG(mode) ? static_cast<int64_t>(st.stx_size) : 0;
  info.ModifiedSeconds = static_cast<int64_t>(st.stx_mtime.tv_sec);
  info.OwnerWritable = (mode & S_IWUSR) != 0;
  return info;
}

FileFacts FactsFromStat(const struct stat& st) {
  FileFacts facts;
  facts.IsLink = S_ISLNK(st.st_mode);
  if (S_ISREG(st.st_mode) || facts.IsLink) {
    facts.Type = EntryType::File;
  } else if (S_ISDIR(st.st_mode)) {
    facts.Type = EntryType::Directory;
  } else {
    facts.Type = EntryType::Special;
  }
  facts.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  facts.Mode = static_cast<uint32_t>(st.st_mode & 07777);
  facts.Size = static_cast<int64_t>(st.st_size);
  facts.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  facts.ModifiedNanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
  return facts;
}

class HostInputFile : public InputFile {
 public:
  HostInputFile(int fd, int64_t sizeAtOpen) : fd_(fd), sizeAtOpen_(sizeAtOpen) {}
  ~HostInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int64_t Read(void* buffer, size_t count) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, count);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
  }

  bool Seek(int64_t position) override {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
      error_ = errno;
      return false;
    }
    return true;
  }

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
      return -1;
    }
    return static_cast<int64_t>(st.st_size);
  }

  bool Close() override {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR) {
      error_ = errno;
      return false;
    }
    return true;
  }

  std::string LastError() const override { return ErrorText(error_); }

  void HintSequential() override { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

  bool StartsInMemory() override {
    char first;
    struct iovec part = {&first, 1};
    for (;;) {
      // RWF_NOWAIT: fails with EAGAIN rather than wait for the disk; at offset 0, so the
      // position stays.
      if (::preadv2(fd_, &part, 1, 0, RWF_NOWAIT) >= 0) return true;
      if (errno != EINTR) return errno != EAGAIN;
    }
  }

  void HintWillNeed() override { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED); }

  bool Describe(FileFacts& facts) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
      return false;
    }
    facts = FactsFromStat(st);
    return true;
  }

  // -1 for a file opened as listed, which was not examined at the open.
  int64_t SizeAtOpen() override { return sizeAtOpen_; }

  static constexpr int64_t kUnknownSize = -1;

 private:
  int fd_;
  int64_t sizeAtOpen_;
  int error_ = 0;
};

bool WriteAll(int fd, const char* data, size_t count, int& error) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Buffers writes to fd; the first failure sticks and is reported by Write and Close.
// A file that is to be flushed to disk when it is closed (syncsOnClose) has its data
// sent to the disk as it is written, a few megabytes at a time, so that the flush at the
// end waits for the last of it only: a 60 MB report's fsync took 85-107 ms.
class BufferedOutputFile : public OutputFile {
 public:
  BufferedOutputFile(int fd, bool syncsOnClose) : fd_(fd), syncsOnClose_(syncsOnClose) {
    buffer_.reserve(kBufferSize);
  }

  bool Write(const void* data, size_t count) override {
    if (error_ != 0 || fd_ < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    if (buffer_.size() + count > kBufferSize) {
      if (!Flush()) return false;
      if (count >= kBufferSize) return WriteThrough(bytes, count);
    }
    buffer_.append(bytes, count);
    return true;
  }

  std::string LastError() const override { return ErrorText(error_); }

 protected:
  bool Flush() {
    if (error_ != 0) return false;
    const bool ok = WriteThrough(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

  bool WriteThrough(const char* data, size_t count) {
    if (!WriteAll(fd_, data, count, error_)) return false;
    written_ += static_cast<int64_t>(count);
    if (syncsOnClose_ && written_ - sentToDisk_ >= kWritebackStep) {
      // Starts the writing of what is not on its way yet and returns without waiting for
      // it; a failure shows in the fsync at the end.
      ::sync_file_range(fd_, sentToDisk_, written_ - sentToDisk_, SYNC_FILE_RANGE_WRITE);
      sentToDisk_ = written_;
    }
    return true;
  }

  // Flushes the file to disk; a file system that cannot sync (EINVAL, ENOSYS, ENOTSUP)
  // is not a failed write.
  bool Sync() {
    if (::fsync(fd_) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return true;
    error_ = errno;
    return false;
  }

  // Closes the descriptor; false (with the error kept) when the close reports a failure.
  bool CloseDescriptor(bool ok) {
    if (::close(fd_) != 0 && ok && errno != EINTR) {
      error_ = errno;
      ok = false;
    }
    fd_ = -1;
    buffer_.clear();
    return ok;
  }

  static constexpr size_t kBufferSize = 64 * 1024;
  static constexpr int64_t kWritebackStep = 8 << 20;

  int fd_;
  const bool syncsOnClose_;
  std::string buffer_;
  int error_ = 0;
  int64_t written_ = 0;     // bytes written to fd
  int64_t sentToDisk_ = 0;  // of those, the ones whose writing to the disk was started
};

// In atomic mode the data goes to a temporary file beside the target that Close flushes
// to disk and renames over the target; otherwise it is written in place.
class HostOutputFile : public BufferedOutputFile {
 public:
  HostOutputFile(int fd, std::string target, std::string temporary)
      : BufferedOutputFile(fd, !temporary.empty()),
        target_(std::move(target)),
        temporary_(std::move(temporary)) {}
  ~HostOutputFile() override {
    if (fd_ >= 0) Discard();
  }

  bool Close() override {
    if (fd_ < 0) return error_ == 0;
    bool ok = Flush();
    if (ok && Atomic()) ok = Sync();
    ok = CloseDescriptor(ok);
    discarded_ = true;  // nothing left for Discard to remove
    if (!Atomic()) return ok;
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error_ = errno;
      ok = false;
    }
    if (!ok) {
      ::unlink(temporary_.c_str());
      return false;
    }
    SyncParentDirectory();
    return true;
  }

  // In atomic mode the target stays as it was; a file written in place keeps what was
  // written so far.
  void Discard() override {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    if (Atomic() && !discarded_) ::unlink(temporary_.c_str());
    discarded_ = true;
    buffer_.clear();
  }

 private:
  bool Atomic() const { return !temporary_.empty(); }

  void SyncParentDirectory() {
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }

  std::string target_;
  std::string temporary_;  // empty when writing in place
  bool discarded_ = false;
};

// The copy of a file operation: a temporary file made exclusively in the directory dirFd
// (which this object owns), given the kept mode and time and renamed over leaf in the
// same directory on Close. The directory is the one walked to when the copy began, so a
// path swapped meanwhile cannot redirect the rename.
class TreeOutputFile : public BufferedOutputFile {
 public:
  TreeOutputFile(int fd, int dirFd, std::string temporary, std::string leaf, const FileFacts& keep)
      : BufferedOutputFile(fd, /*syncsOnClose=*/true),
        dirFd_(dirFd),
        temporary_(std::move(temporary)),
        leaf_(std::move(leaf)),
        keep_(keep) {}
  ~TreeOutputFile() override {
    Discard();
    ::close(dirFd_);
  }

  bool Close() override {
    if (fd_ < 0) return error_ == 0 && done_;
    bool ok = Flush();
    if (ok) KeepModeAndTime();
    if (ok) ok = Sync();
    ok = CloseDescriptor(ok);
    if (ok && ::renameat(dirFd_, temporary_.c_str(), dirFd_, leaf_.c_str()) != 0) {
      error_ = errno;
      ok = false;
    }
    if (!ok) {
      ::unlinkat(dirFd_, temporary_.c_str(), 0);
      return false;
    }
    done_ = true;
    ::fsync(dirFd_);
    return true;
  }

  void Discard() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    ::unlinkat(dirFd_, temporary_.c_str(), 0);
  }

 private:
  // What cp -p keeps: the permission bits, without setuid and setgid (the copy belongs
  // to whoever runs the program), and the modification time to the nanosecond. Where
  // the file system cannot take them the copy stays private to the user (0600).
  void KeepModeAndTime() {
    ::fchmod(fd_, static_cast<mode_t>(keep_.Mode & 0777));
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(keep_.ModifiedSeconds);
    times[1].tv_nsec = keep_.ModifiedNanoseconds;
    ::futimens(fd_, times);
  }

  int dirFd_;
  std::string temporary_;
  std::string leaf_;
  FileFacts keep_;
  bool done_ = false;
};

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mount table, read again at most once a second: the scanner asks for the network
// form of every directory it lists, and mounts rarely change during a scan.
class MountTableCache {
 public:
  std::shared_ptr<const std::vector<MountEntry>> Current() {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (!loaded_ || now - loadedAt_ > std::chrono::seconds(1)) {
      mounts_ = std::make_shared<const std::vector<MountEntry>>(
          ParseMountInfo(ReadWholeFile("/proc/self/mountinfo")));
      loadedAt_ = now;
      loaded_ = true;
    }
    return mounts_;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const std::vector<MountEntry>> mounts_;
  std::chrono::steady_clock::time_point loadedAt_;
  bool loaded_ = false;
};

// A hidden name for the temporary file beside target that no other writer picks; the
// target's own name is shortened when the whole would exceed the system's name limit.
std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream suffix;
  suffix << ".vtmp-" << ::getpid() << '-' << counter.fetch_add(1) << '-' << (now & 0xFFFFFF);
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const size_t room = NAME_MAX - 1 - suffix.str().size();
  if (base.size() > room) base.resize(room);
  return directory + "." + base + suffix.str();
}

// A descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// openat(2) for a path of any length. The kernel refuses a path of PATH_MAX (4096) bytes
// or more, which a deep tree reaches (a backup of a backup, a long chain of folders); such
// a path is opened in steps, each part shorter than the limit looked up from the directory
// the part before it reached, with the same meaning as the whole path (links followed on
// the way as the kernel follows them). Errors are left in errno, as by openat.
int OpenAnyLength(int dirfd, const char* path, int flags, mode_t mode = 0) {
  const int fd = ::openat(dirfd, path, flags, mode);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  const std::string_view whole(path);
  UniqueFd reached;
  int from = dirfd;
  size_t start = 0;
  while (whole.size() - start >= PATH_MAX) {
    const size_t cut = whole.rfind('/', start + PATH_MAX - 1);
    if (cut == std::string_view::npos || cut < start) {
      errno = ENAMETOOLONG;  // a single name longer than any file system allows
      return -1;
    }
    // The root of an absolute path is the first part; an empty part ("//") is no step.
    const std::string part = cut == 0 ? std::string(1, '/') : std::string(whole.substr(start, cut - start));
    if (!part.empty()) {
      const int next = ::openat(from, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) return -1;
      reached.Reset(next);
      from = next;
    }
    start = cut + 1;
  }
  return ::openat(from, path + start, flags, mode);
}

// stat(2) for a path of any length (see OpenAnyLength); false with errno set.
bool StatAnyLength(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  UniqueFd fd(OpenAnyLength(AT_FDCWD, path.c_str(), O_PATH | O_CLOEXEC));
  return fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0;
}

// Opens a file that a listing has just shown as a regular file, relative to dirfd (or by
// its full path with AT_FDCWD), without examining it: see HostFileSystem::OpenListedFile.
std::unique_ptr<InputFile> OpenListedAt(int dirfd, const char* path) {
  const int fd = OpenAnyLength(dirfd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) {
    SetLastError(errno);
    return nullptr;
  }
  return std::make_unique<HostInputFile>(fd, HostInputFile::kUnknownSize);
}

// A directory held by a descriptor that only names it (O_PATH): nothing is read through
// it, and it serves as the start of the lookup of each of its files.
class HostDirectoryHandle : public DirectoryHandle {
 public:
  explicit HostDirectoryHandle(int fd) : fd_(fd) {}
  std::unique_ptr<InputFile> OpenListedFile(const std::string& name) override {
    if (name.empty() || name.find('/') != std::string::npos) {
      SetLastError(EINVAL);  // one entry of this directory, never a path through it
      return nullptr;
    }
    return OpenListedAt(fd_.Get(), name.c_str());
  }

 private:
  UniqueFd fd_;
};

// The components of a relative path, without empty ones and ".".
std::vector<std::string> ComponentsOf(const std::string& relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    std::string part = relative.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

int OpenDirectoryByOpenat2(int rootFd, const std::string& relative) {
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const std::string path = relative.empty() ? "." : relative;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

int OpenDirectoryBySteps(int rootFd, const std::string& relative) {
  UniqueFd current(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  if (current.Get() < 0) return -1;
  for (const std::string& part : ComponentsOf(relative)) {
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    const int next = ::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // O_NOFOLLOW with O_DIRECTORY reports a link as "not a directory": name it a link.
      const int error = errno;
      struct stat st;
      const bool link =
          ::fstatat(current.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      errno = link ? ELOOP : error;
      return -1;
    }
    current.Reset(next);
  }
  return current.Release();
}

// An unpredictable hidden name for the temporary file of a copy of leaf, within the
// system's name limit.
std::string RandomTemporaryName(const std::string& leaf) {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    std::random_device device;
    bits = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".vtmp-%016llx", static_cast<unsigned long long>(bits));
  std::string base = leaf;
  const size_t room = NAME_MAX - 1 - std::strlen(suffix);
  if (base.size() > room) base.resize(room);
  return "." + base + suffix;
}

TreeStatus StatusOf(int error) {
  SetLastError(error);
  switch (error) {
    case ELOOP:
    case EXDEV: return TreeStatus::LinkOnPath;
    case ENOENT: return TreeStatus::Missing;
    default: return TreeStatus::Failed;
  }
}

// The directory that holds the entry relative beneath root, opened without following
// links, and the entry's name in it.
TreeStatus Locate(const std::string& root, const std::string& relative, UniqueFd& dir, std::string& leaf) {
  std::vector<std::string> parts = ComponentsOf(relative);
  if (parts.empty()) return StatusOf(EINVAL);
  if (parts.back() == "..") return StatusOf(EXDEV);
  leaf = parts.back();
  parts.pop_back();
  std::string parent;
  for (const std::string& part : parts) parent += (parent.empty() ? "" : "/") + part;
  UniqueFd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.Get() < 0) return StatusOf(errno);
  dir.Reset(OpenDirectoryBeneath(rootFd.Get(), parent));
  if (dir.Get() < 0) return StatusOf(errno);
  return TreeStatus::Ok;
}

class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    // Check the kind first so that a FIFO or device is never opened at all, then open
    // without blocking and check again in case the entry was replaced meanwhile.
    struct stat st;
    if (!StatAnyLength(path, st)) {
      SetLastError(errno);
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      SetLastError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
      return nullptr;
    }
    return OpenRegularFile(path, 0);
  }

  // Without examining the entry, before or after the open: the listing has just given
  // its type, size and time. O_NOFOLLOW means that only what the listing saw (an entry
  // that is itself a file) is opened, never the target of a link, and O_NONBLOCK that a
  // FIFO put in its place meanwhile does not block the open; a directory put there
  // fails at the first read, and a FIFO reads short of the listed size, which a reader
  // of a listed file takes as a failure. That saves a lookup of the whole path and an
  // fstat for each file of a scan.
  std::unique_ptr<InputFile> OpenListedFile(const std::string& path) override {
    return OpenListedAt(AT_FDCWD, path.c_str());
  }

  std::unique_ptr<DirectoryHandle> OpenDirectoryHandle(const std::string& path) override {
    const int fd = OpenAnyLength(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      SetLastError(errno);
      return nullptr;
    }
    return std::make_unique<HostDirectoryHandle>(fd);
  }

  std::unique_ptr<OutputFile> Create(const std::string& path, CreateMode mode) override {
    if (mode == CreateMode::Truncate) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) {
        SetLastError(errno);
        return nullptr;
      }
      return std::make_unique<HostOutputFile>(fd, path, std::string());
    }

    // A link to a file is replaced through: the file it points to gets the new content.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && ::realpath(path.c_str(), resolved)) target = resolved;
    if (exists && S_ISDIR(existing.st_mode)) {
      SetLastError(EISDIR);
      return nullptr;
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = TemporaryNameFor(target);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        SetLastError(errno);
        return nullptr;
      }
      if (exists) ::fchmod(fd, existing.st_mode & 07777);  // the new file keeps the old one's permissions
      return std::make_unique<HostOutputFile>(fd, target, temporary);
    }
    SetLastError(EEXIST);
    return nullptr;
  }

  std::string LastError() const override { return lastError; }

  std::unique_ptr<InputFile> OpenStandardInput() override {
    if (standardInputTaken_.exchange(true)) {
      lastError = "it has been read already";
      return nullptr;
    }
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      SetLastError(errno);
      return nullptr;
    }
    return std::make_unique<HostInputFile>(fd, HostInputFile::kUnknownSize);
  }

  bool Stat(const std::string& path, FileInfo& info) override {
    struct stat st;
    if (!StatAnyLength(path, st)) {
      SetLastError(errno);
      return false;
    }
    info = InfoFromStat(st);
    return true;
  }

  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override {
    return List(path, entries, false);
  }

  bool ListDirectoryLean(const std::string& path, std::vector<DirEntry>& entries) override {
    return List(path, entries, true);
  }

  bool ListDirectoryHeld(const std::string& path, std::vector<DirEntry>& entries,
                         std::unique_ptr<DirectoryHandle>& held) override {
    held.reset();
    UniqueFd listed;
    if (!List(path, entries, true, &listed)) return false;
    held = std::make_unique<HostDirectoryHandle>(listed.Release());
    return true;
  }

  bool Remove(const std::string& path) override {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno == EISDIR && ::rmdir(path.c_str()) == 0) return true;
    SetLastError(errno);
    return false;
  }

  bool MakeDirectory(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    SetLastError(errno);
    return false;
  }

  bool SetModifiedTime(const std::string& path, int64_t seconds) override {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0) return true;
    SetLastError(errno);
    return false;
  }

  std::string CurrentDirectory() override {
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) {
      SetLastError(errno);
      return "/";
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
  }

  std::string VolumeLabel(const std::string& path) override {
    return FindVolumeLabel("/dev/disk/by-label", *mounts_.Current(), path);
  }

  bool TimesInTwoSecondSteps(const std::string& path) override {
    if (path.empty() || path[0] != '/') return false;
    return HoldsTwoSecondTimes(*mounts_.Current(), path);
  }

  std::string NetworkPath(const std::string& path) override {
    if (path.empty() || path[0] != '/') return path;
    return NetworkFormOfPath(*mounts_.Current(), path);
  }

  // One reader per processor this process may use (affinity mask and cgroup quota).
  // (The kernel's "rotational" flag would tell spinning disks, which lose to seeking
  // what they gain from reading several files at once, but virtual disks report it as
  // well, and files in the page cache do not seek at all.)
  unsigned ConcurrentReaders(const std::string& /*path*/) override {
    return std::clamp(UsableCpus(), 1u, kMaxReaders);
  }

  TreeStatus StatBeneath(const std::string& root, const std::string& relative, FileFacts& facts) override {
    struct stat st;
    if (ComponentsOf(relative).empty()) {
      if (::stat(root.c_str(), &st) != 0) return StatusOf(errno);
    } else {
      UniqueFd dir;
      std::string leaf;
      const TreeStatus located = Locate(root, relative, dir, leaf);
      if (located != TreeStatus::Ok) return located;
      if (::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return StatusOf(errno);
    }
    facts = FactsFromStat(st);
    return TreeStatus::Ok;
  }

  // The last component may be a link to a file, read as that file: reading changes
  // nothing, and the scan showed the file so.
  TreeStatus OpenReadBeneath(const std::string& root, const std::string& relative,
                             std::unique_ptr<InputFile>& file) override {
    UniqueFd dir;
    std::string leaf;
    const TreeStatus located = Locate(root, relative, dir, leaf);
    if (located != TreeStatus::Ok) return located;
    UniqueFd fd(::openat(dir.Get(), leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return StatusOf(errno);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) return StatusOf(errno);
    if (!S_ISREG(st.st_mode)) return StatusOf(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    file = std::make_unique<HostInputFile>(fd.Release(), static_cast<int64_t>(st.st_size));
    return TreeStatus::Ok;
  }

  TreeStatus CreateBeneath(const std::string& root, const std::string& relative, const FileFacts& keep,
                           std::unique_ptr<OutputFile>& file) override {
    UniqueFd dir;
    std::string leaf;
    const TreeStatus located = Locate(root, relative, dir, leaf);
    if (located != TreeStatus::Ok) return located;
    struct stat st;
    if (::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      return StatusOf(EISDIR);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = RandomTemporaryName(leaf);
      const int fd =
          ::openat(dir.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return StatusOf(errno);
      }
      file = std::make_unique<TreeOutputFile>(fd, dir.Release(), temporary, leaf, keep);
      return TreeStatus::Ok;
    }
    return StatusOf(EEXIST);
  }

  TreeStatus RenameBeneath(const std::string& fromRoot, const std::string& fromRelative,
                           const std::string& toRoot, const std::string& toRelative) override {
    UniqueFd fromDir, toDir;
    std::string fromLeaf, toLeaf;
    TreeStatus located = Locate(fromRoot, fromRelative, fromDir, fromLeaf);
    if (located != TreeStatus::Ok) return located;
    located = Locate(toRoot, toRelative, toDir, toLeaf);
    if (located != TreeStatus::Ok) return located;
    if (::renameat(fromDir.Get(), fromLeaf.c_str(), toDir.Get(), toLeaf.c_str()) == 0) {
      ::fsync(toDir.Get());
      return TreeStatus::Ok;
    }
    if (errno == EXDEV) {
      SetLastError(errno);
      return TreeStatus::CrossDevice;
    }
    return StatusOf(errno);
  }

  TreeStatus RemoveBeneath(const std::string& root, const std::string& relative) override {
    UniqueFd dir;
    std::string leaf;
    const TreeStatus located = Locate(root, relative, dir, leaf);
    if (located != TreeStatus::Ok) return located;
    if (::unlinkat(dir.Get(), leaf.c_str(), 0) != 0) return StatusOf(errno);
    return TreeStatus::Ok;
  }

  TreeStatus MakeDirectoryBeneath(const std::string& root, const std::string& relative) override {
    UniqueFd dir;
    std::string leaf;
    const TreeStatus located = Locate(root, relative, dir, leaf);
    if (located != TreeStatus::Ok) return located;
    if (::mkdirat(dir.Get(), leaf.c_str(), 0777) == 0) return TreeStatus::Ok;
    const int error = errno;
    struct stat st;
    if (error == EEXIST && ::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) return TreeStatus::Ok;
      if (S_ISLNK(st.st_mode)) return StatusOf(ELOOP);
    }
    return StatusOf(error);
  }

 private:
  static constexpr unsigned kMaxReaders = 64;

  MountTableCache mounts_;
  std::atomic<bool> standardInputTaken_{false};

  // Opens path without blocking and keeps it only if it is a regular file.
  static std::unique_ptr<InputFile> OpenRegularFile(const std::string& path, int extraFlags) {
    const int fd = OpenAnyLength(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    if (fd < 0) {
      SetLastError(errno);
      return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      SetLastError(EINVAL);
      ::close(fd);
      return nullptr;
    }
    // O_NONBLOCK has no effect on reads of a regular file, so it is left set.
    return std::make_unique<HostInputFile>(fd, static_cast<int64_t>(st.st_size));
  }

  // The entries of the directory at path except "." and ".."; with lean, directories
  // known as such from the listing itself are not examined further. The directory is
  // read with getdents64 straight into a buffer (no directory stream, whose set-up
  // costs an fcntl per directory) and each entry examined relative to it.
  // With keep, the directory listed is given there, still open, once it is listed.
  static bool List(const std::string& path, std::vector<DirEntry>& entries, bool lean,
                   UniqueFd* keep = nullptr) {
    entries.clear();
    UniqueFd dfd(OpenAnyLength(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.Get() < 0) {
      SetLastError(errno);
      return false;
    }
    alignas(8) static thread_local char buffer[32768];
    for (;;) {
      const long got = ::syscall(SYS_getdents64, dfd.Get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno);
        return false;
      }
      if (got == 0) {
        if (keep) keep->Reset(dfd.Release());
        return true;
      }
      // Room for the whole batch at once (one allocation for most directories, instead
      // of the vector doubling from one entry).
      size_t inBatch = 0;
      for (long at = 0; at < got; ++inBatch)
        at += reinterpret_cast<const LinuxDirent64*>(buffer + at)->d_reclen;
      entries.reserve(entries.size() + inBatch);
      for (long at = 0; at < got;) {
        const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += d->d_reclen;
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        DirEntry entry;
        if (lean && d->d_type == DT_DIR) {
          entry.Info.Type = EntryType::Directory;
        } else if (!DescribeEntry(dfd.Get(), name, d->d_type, entry.Info)) {
          continue;  // vanished meanwhile
        }
        entry.Name = name;
        entries.push_back(std::move(entry));
      }
    }
  }

  // The record getdents64 fills (the kernel's struct linux_dirent64).
  struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
  };

  // Fills info for the entry name of the open directory dfd; false when it cannot be
  // examined at all (removed since it was listed).
  static bool DescribeEntry(int dfd, const char* name, unsigned char type, FileInfo& info) {
    constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
    struct statx st;
    bool isLink = type == DT_LNK;
    if (type != DT_LNK) {
      if (::statx(dfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWanted, &st) != 0) return false;
      isLink = S_ISLNK(st.stx_mode);
    }
    if (!isLink) {
      info = InfoFromStatx(st);
      return true;
    }
    if (::statx(dfd, name, AT_NO_AUTOMOUNT, kWanted, &st) == 0) {
      info = InfoFromStatx(st);
      info.ThroughLink = true;
      if (info.Type == EntryType::Directory) info.Type = EntryType::DirectoryLink;
      return true;
    }
    // A dangling link (or a loop of links): a file that cannot be opened.
    if (::statx(dfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWanted, &st) != 0) return false;
    info = FileInfo();
    info.Type = EntryType::File;
    info.Size = 0;
    info.ModifiedSeconds = static_cast<int64_t>(st.stx_mtime.tv_sec);
    info.BrokenLink = true;
    info.ThroughLink = true;
    return true;
  }
};

}  // namespace

std::string FindVolumeLabel(const std::string& labelsDirectory, const std::vector<MountEntry>& mounts,
                            const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "";

  // The source device of the mount holding path, for file systems (btrfs) whose st_dev
  // is not the device's number.
  std::string source;
  for (const MountEntry& m : mounts) {
    if (m.Major == major(st.st_dev) && m.Minor == minor(st.st_dev)) source = m.Source;
  }
  char resolvedSource[PATH_MAX];
  const bool haveSource = !source.empty() && source[0] == '/' && ::realpath(source.c_str(), resolvedSource);

  DIR* dir = ::opendir(labelsDirectory.c_str());
  if (!dir) return "";
  std::string label;
  while (const struct dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    const std::string link = labelsDirectory + "/" + d->d_name;
    struct stat device;
    if (::stat(link.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) continue;
    bool match = device.st_rdev == st.st_dev;
    char resolvedLink[PATH_MAX];
    if (!match && haveSource && ::realpath(link.c_str(), resolvedLink)) {
      match = std::strcmp(resolvedLink, resolvedSource) == 0;
    }
    if (match) {
      label = DecodeLabelName(d->d_name);
      break;
    }
  }
  ::closedir(dir);
  return label;
}

int OpenDirectoryBeneath(int rootFd, const std::string& relative, BeneathWalk walk) {
  // Once the kernel has said it lacks openat2, the steps are taken at once.
  static std::atomic<bool> noOpenat2{false};
  if (walk == BeneathWalk::Steps || (walk == BeneathWalk::Automatic && noOpenat2.load()))
    return OpenDirectoryBySteps(rootFd, relative);
  const int fd = OpenDirectoryByOpenat2(rootFd, relative);
  // A sandbox may refuse a system call it does not know with EPERM rather than ENOSYS.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM) || walk == BeneathWalk::Openat2) return fd;
  if (errno == ENOSYS) noOpenat2.store(true);
  return OpenDirectoryBySteps(rootFd, relative);
}

std::unique_ptr<FileSystem> CreateHostFileSystem() { return std::make_unique<HostFileSystem>(); }

}  // namespace vantorel

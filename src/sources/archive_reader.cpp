#include "sources/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"
#include "sources/crc.h"

namespace vantorel {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's limit on nested symbolic links

// libarchive's callbacks over an InputFile.
class ArchiveFileSource {
 public:
  ArchiveFileSource(InputFile& file, size_t blockSize) : file_(file), buffer_(blockSize) {}

  static la_ssize_t Read(struct archive* a, void* self, const void** block) {
    auto& source = *static_cast<ArchiveFileSource*>(self);
    const int64_t n = source.file_.Read(source.buffer_.data(), source.buffer_.size());
    if (n < 0) {
      archive_set_error(a, EIO, "%s", source.file_.LastError().c_str());
      return -1;
    }
    source.position_ += n;
    *block = source.buffer_.data();
    return static_cast<la_ssize_t>(n);
  }

  static la_int64_t Seek(struct archive* a, void* self, la_int64_t offset, int whence) {
    auto& source = *static_cast<ArchiveFileSource*>(self);
    int64_t target = offset;
    if (whence == SEEK_CUR) target = source.position_ + offset;
    if (whence == SEEK_END) target = source.file_.Size() + offset;
    if (target < 0 || !source.file_.Seek(target)) {
      archive_set_error(a, EIO, "%s", source.file_.LastError().c_str());
      return ARCHIVE_FATAL;
    }
    source.position_ = target;
    return target;
  }

  static la_int64_t Skip(struct archive* a, void* self, la_int64_t request) {
    auto& source = *static_cast<ArchiveFileSource*>(self);
    const int64_t size = source.file_.Size();
    const int64_t target = std::min<int64_t>(source.position_ + request, std::max(size, source.position_));
    if (!source.file_.Seek(target)) {
      archive_set_error(a, EIO, "%s", source.file_.LastError().c_str());
      return ARCHIVE_FATAL;
    }
    const int64_t skipped = target - source.position_;
    source.position_ = target;
    return skipped;
  }

 private:
  InputFile& file_;
  std::vector<char> buffer_;
  int64_t position_ = 0;
};

// The data of a member of an outer archive (the data.tar of a Debian package) as the
// input of an inner one.
la_ssize_t ReadOuterMember(struct archive* inner, void* outer, const void** block) {
  size_t size = 0;
  la_int64_t offset = 0;
  const int status = archive_read_data_block(static_cast<struct archive*>(outer), block, &size, &offset);
  if (status == ARCHIVE_EOF) return 0;
  if (status < ARCHIVE_WARN) {
    archive_set_error(inner, EIO, "%s", archive_error_string(static_cast<struct archive*>(outer)));
    return -1;
  }
  return static_cast<la_ssize_t>(size);
}

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveCloser>;

ArchiveHandle NewReader() {
  ArchiveHandle a(archive_read_new());
  archive_read_support_filter_all(a.get());
  archive_read_support_format_all(a.get());
  return a;
}

std::string ErrorText(struct archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown error";
}

bool IsAscii(const char* text) {
  for (; *text; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

// A name as UTF-8: an ASCII name as it is stored (asking libarchive to convert it costs a
// locale conversion per character), any other converted when libarchive knows how, else
// the stored bytes.
std::string StoredText(const char* raw, const char* (*utf8)(struct archive_entry*),
                       struct archive_entry* entry) {
  if (raw && IsAscii(raw)) return raw;
  if (const char* converted = utf8(entry)) return converted;
  return raw ? raw : "";
}

std::string StoredName(struct archive_entry* entry) {
  return StoredText(archive_entry_pathname(entry), archive_entry_pathname_utf8, entry);
}

std::string ParentOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string JoinName(const std::string& directory, std::string_view name) {
  return directory.empty() ? std::string(name) : directory + "/" + std::string(name);
}

uint8_t AttributesOf(const std::string& name, mode_t mode) {
  uint8_t attr = (mode & 0200) == 0 ? 0x01 : 0;
  const size_t slash = name.rfind('/');
  if (name[slash == std::string::npos ? 0 : slash + 1] == '.') attr |= 0x02;
  return attr;
}

// What a link points at once resolved.
enum class LinkEnd : uint8_t { File, Directory, Nothing };

class ArchiveWalk {
 public:
  ArchiveWalk(const std::string& path, const ArchiveReadOptions& options,
              const std::function<void(const ArchiveEntry&)>& onFile)
      : path_(path), options_(options), onFile_(onFile) {}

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

  static bool IsDebianPackage(struct archive* a, struct archive_entry* entry) {
    return (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_AR &&
           StoredName(entry) == "debian-binary";
  }

  // The members of a Debian package after debian-binary: the one named data.tar.* is read
  // as the set, the others are passed over.
  bool WalkDebianData(struct archive* outer) {
    struct archive_entry* entry = nullptr;
    for (;;) {
      const int got = archive_read_next_header(outer, &entry);
      if (got == ARCHIVE_EOF) {
        Fail("", "no data member (data.tar) in the Debian package");
        return false;
      }
      if (got < ARCHIVE_WARN) {
        Fail("", ErrorText(outer));
        return false;
      }
      const std::string member = StoredName(entry);
      if (member.rfind("data.tar", 0) != 0) continue;
      ArchiveHandle inner = NewReader();
      if (archive_read_open(inner.get(), outer, nullptr, ReadOuterMember, nullptr) != ARCHIVE_OK) {
        Fail(" at entry " + member, ErrorText(inner.get()));
        return false;
      }
      return Walk(inner.get(), false);
    }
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

    if (options_.Crcs && (entry.Size > 0 || !sizeKnown) &&
        !ReadData(a, stored, storedName, entry, sizeKnown)) {
      return false;
    }
    const bool shared = archive_entry_nlink(stored) > 1 && archive_entry_ino_is_set(stored);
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
    files_[entry.Name] = DataOf(entry);
    onFile_(entry);
    return true;
  }

  // Streams the entry's data through the CRC. A failure of the entry alone (encrypted,
  // a method libarchive cannot unpack) marks it unreadable; a failure of the archive ends
  // the read.
  bool ReadData(struct archive* a, struct archive_entry* stored, const std::string& storedName,
                ArchiveEntry& entry, bool sizeKnown) {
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
      crc = HashZeros(crc, offset - expected);  // a hole of a sparse file
      crc = Crc32Update(crc, block, size);
      expected = offset + static_cast<int64_t>(size);
    }
    if (!sizeKnown) entry.Size = expected;  // a format that gives the size only with the data
    crc = HashZeros(crc, entry.Size - expected);
    entry.Crc = ~crc;
    return true;
  }

  static uint32_t HashZeros(uint32_t crc, int64_t count) {
    static const std::vector<char> zeros(64 * 1024, 0);
    while (count > 0) {
      const size_t step = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(zeros.size())));
      crc = Crc32Update(crc, zeros.data(), step);
      count -= static_cast<int64_t>(step);
    }
    return crc;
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
    switch (FollowLink(ParentOf(p.Entry.Name), p.Target, end)) {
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

  // Walks target from directory as the kernel would, following the archive's own
  // symbolic links; end is the name reached.
  LinkEnd FollowLink(const std::string& directory, const std::string& target, std::string& end) {
    if (target.empty() || target.front() == '/') return LinkEnd::Nothing;
    std::vector<std::string> reached;
    for (size_t start = 0, slash = 0; start <= directory.size() && !directory.empty(); start = slash + 1) {
      slash = directory.find('/', start);
      if (slash == std::string::npos) slash = directory.size();
      reached.push_back(directory.substr(start, slash - start));
    }
    std::vector<std::string> remaining;  // components still to walk, the next one last
    auto pushComponents = [&remaining](const std::string& path) {
      std::vector<std::string> parts;
      for (size_t start = 0, slash = 0; start <= path.size(); start = slash + 1) {
        slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
      }
      remaining.insert(remaining.end(), parts.rbegin(), parts.rend());
    };
    pushComponents(target);
    int hops = 0;
    while (!remaining.empty()) {
      const std::string part = std::move(remaining.back());
      remaining.pop_back();
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (reached.empty()) return LinkEnd::Nothing;
        reached.pop_back();
        continue;
      }
      std::string name;
      for (const std::string& r : reached) name = JoinName(name, r);
      name = JoinName(name, part);
      const std::string* linkTarget = SymbolicLinkTarget(name);
      if (linkTarget) {
        if (++hops > kMaxLinkHops || linkTarget->empty() || linkTarget->front() == '/')
          return LinkEnd::Nothing;
        pushComponents(*linkTarget);
        continue;
      }
      reached.push_back(part);
    }
    end.clear();
    for (const std::string& r : reached) end = JoinName(end, r);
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
  std::unordered_map<std::string, FileData> files_;         // the data of every file entry by name
  std::map<std::pair<int64_t, int64_t>, FileData> groups_;  // data of linked entries by inode
  std::unordered_set<std::string> directories_;
  std::vector<Pending> pending_;
  std::map<std::string, std::string> symbolicLinks_;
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
  ArchiveWalk walk(path, options, onFile);
  std::unique_ptr<InputFile> file = fs.OpenRead(path);
  if (!file) {
    walk.Status().Result = ArchiveReadStatus::Outcome::Failed;
    walk.Status().Message = "Error reading archive " + path + " :\r" + fs.LastError();
    return walk.Status();
  }
  file->HintSequential();
  ArchiveFileSource source(*file, std::max<size_t>(options.BlockSize, 512));
  ArchiveHandle a = NewReader();
  archive_read_set_callback_data(a.get(), &source);
  archive_read_set_read_callback(a.get(), ArchiveFileSource::Read);
  archive_read_set_seek_callback(a.get(), ArchiveFileSource::Seek);
  archive_read_set_skip_callback(a.get(), ArchiveFileSource::Skip);
  bool read = false;
  if (archive_read_open1(a.get()) != ARCHIVE_OK) {
    walk.Status().Result = ArchiveReadStatus::Outcome::Failed;
    walk.Status().Message = "Error reading archive " + path + " :\r" + ErrorText(a.get());
  } else {
    read = walk.Walk(a.get(), true);
  }
  // The links are handed on when the read got through, and also after a failure, so that
  // the rows of the entries read so far are complete.
  if (read || walk.Status().Result == ArchiveReadStatus::Outcome::Failed) walk.Finish();
  a.reset();
  file->Close();
  return walk.Status();
}

}  // namespace vantorel

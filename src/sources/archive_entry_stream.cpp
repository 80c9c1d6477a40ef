#include "sources/archive_entry_stream.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/utf8_locale.h"
#include "sources/archive_file_source.h"
#include "sources/archive_handles.h"
#include "sources/archive_reader.h"
#include "sources/link_walk.h"
#include "sources/names.h"
#include "sources/zstd_decompressor.h"

namespace vantorel {

namespace {

constexpr size_t kBlockSize = 256 * 1024;
// Links followed from the row's entry to the file whose data it shows (the kernel's limit).
constexpr int kMaxLinks = 40;

// An archive read from its start on the calling thread, entry by entry: through its data
// member when it is a Debian package, as the set was read.
class ArchiveInOrder {
 public:
  bool Open(FileSystem& fs, const std::string& path, std::string& error) {
    file_ = fs.OpenRead(path);
    if (!file_) {
      error = fs.LastError();
      return false;
    }
    file_->HintSequential();
    char start[16];  // enough for every compression's signature
    const int64_t got = file_->Read(start, sizeof start);
    if (got < 0) {
      error = file_->LastError();
      return false;
    }
    if (!file_->Seek(0) && !(file_ = fs.OpenRead(path))) {
      error = fs.LastError();
      return false;
    }
    const std::string_view first(start, static_cast<size_t>(got));
    source_ = std::make_unique<ArchiveFileSource>(*file_, kBlockSize, /*readAhead=*/false);
    outer_ = NewReader();
    // zstd through libzstd, as the set was read: libarchive's filter refuses a stream that
    // begins with a skippable frame (pzstd writes them).
    if (StartsZstdStream(first.data(), first.size())) {
      decompressor_ = std::make_unique<ZstdDecompressor>(*source_);
      decompression_ = std::make_unique<InlineDecompression>(*decompressor_, kBlockSize);
      decompression_->FeedHandle(outer_.get());
    } else {
      source_->FeedHandle(outer_.get());
    }
    if (archive_read_open1(outer_.get()) != ARCHIVE_OK) {
      error = OpenFailureText(outer_.get(), DetectContentKind(first));
      return false;
    }
    return true;
  }

  // The next entry: false at the end (error left empty) or when the archive fails (error
  // says why).
  bool Next(struct archive_entry*& entry, std::string& error) {
    const int got = archive_read_next_header(Current(), &entry);
    if (got == ARCHIVE_EOF) return false;
    if (got < ARCHIVE_WARN) {
      error = ErrorText(Current());
      return false;
    }
    if (first_ && !inner_ && IsDebianPackage(outer_.get(), entry)) {
      first_ = false;
      return EnterDebianData(error) && Next(entry, error);
    }
    first_ = false;
    return true;
  }

  struct archive* Current() {
    return inner_ ? inner_.get() : outer_.get();
  }

 private:
  bool EnterDebianData(std::string& error) {
    std::string member;
    return OpenDebianData(outer_.get(), inner_, member, error);
  }

  // Freed in the reverse order: each handle before what it reads from.
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<ArchiveFileSource> source_;
  std::unique_ptr<StreamDecompressor> decompressor_;
  std::unique_ptr<InlineDecompression> decompression_;
  ArchiveHandle outer_;
  ArchiveHandle inner_;
  bool first_ = true;
};

// The data of the entry the archive stands at.
class ArchiveEntryData : public ContentStream {
 public:
  explicit ArchiveEntryData(std::unique_ptr<ArchiveInOrder> archive) : archive_(std::move(archive)) {}

  int64_t Read(void* buffer, size_t count) override {
    if (!error_.empty()) return -1;
    const la_ssize_t got = archive_read_data(archive_->Current(), buffer, count);
    if (got < 0) {
      error_ = ErrorText(archive_->Current());
      return -1;
    }
    return static_cast<int64_t>(got);
  }

  std::string Error() const override { return error_; }

 private:
  std::unique_ptr<ArchiveInOrder> archive_;
  std::string error_;
};

// What the search keeps of each entry, to follow links to the file that holds the data.
struct SeenEntry {
  enum class Kind : uint8_t { File, HardLink, SymbolicLink, Other };
  Kind What = Kind::Other;
  std::string Name;    // normalised
  std::string Target;  // a link's target as stored
  int64_t Size = 0;
  bool SharesData = false;  // one of several names of one file (cpio keeps the data with one)
  std::pair<int64_t, int64_t> Inode{-1, -1};
};

SeenEntry Describe(struct archive_entry* stored) {
  SeenEntry seen;
  if (!NormaliseArchiveName(StoredName(stored), seen.Name) || seen.Name.empty()) return seen;
  const std::string hardlink =
      StoredText(archive_entry_hardlink(stored), archive_entry_hardlink_utf8, stored);
  const mode_t type = archive_entry_filetype(stored);
  seen.Size = archive_entry_size_is_set(stored) ? archive_entry_size(stored) : 0;
  if (!hardlink.empty()) {
    seen.What = SeenEntry::Kind::HardLink;
    seen.Target = hardlink;
  } else if (type == AE_IFLNK) {
    seen.What = SeenEntry::Kind::SymbolicLink;
    seen.Target = StoredText(archive_entry_symlink(stored), archive_entry_symlink_utf8, stored);
  } else if (type == AE_IFREG || type == 0) {  // ar members carry no type and are files
    seen.What = SeenEntry::Kind::File;
  }
  if (archive_entry_nlink(stored) > 1 && archive_entry_ino_is_set(stored)) {
    seen.SharesData = true;
    seen.Inode = {static_cast<int64_t>(archive_entry_dev(stored)), archive_entry_ino64(stored)};
  }
  return seen;
}

// The entry itself holds the data its row shows.
bool HoldsOwnData(const SeenEntry& e) {
  if (e.What == SeenEntry::Kind::File) return !e.SharesData || e.Size > 0;
  return e.What == SeenEntry::Kind::HardLink && e.Size > 0;
}

std::string_view LastPart(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The index of the last file entry named name (a later entry of a name replaces an earlier
// one, as when the archive is unpacked); -1 when there is none.
long FileNamed(const std::vector<SeenEntry>& entries, const std::string& name) {
  for (size_t i = entries.size(); i-- > 0;) {
    const SeenEntry& e = entries[i];
    if (e.Name == name && (e.What == SeenEntry::Kind::File || e.What == SeenEntry::Kind::HardLink))
      return static_cast<long>(i);
  }
  return -1;
}

// Follows links from the entry at index to the one that holds its data: its index, or -1
// with error set.
long DataHolder(const std::vector<SeenEntry>& entries, long index, std::string& error) {
  std::map<std::string, std::string> symbolicLinks;
  for (const SeenEntry& e : entries)
    if (e.What == SeenEntry::Kind::SymbolicLink) symbolicLinks.emplace(e.Name, e.Target);
  auto targetOf = [&](const std::string& name) -> const std::string* {
    auto link = symbolicLinks.find(name);
    return link == symbolicLinks.end() ? nullptr : &link->second;
  };
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    const SeenEntry& e = entries[static_cast<size_t>(index)];
    if (HoldsOwnData(e)) return index;
    std::string next;
    switch (e.What) {
      case SeenEntry::Kind::File: {
        // One of several names of a file whose data came with another name.
        for (size_t i = 0; i < entries.size(); ++i)
          if (entries[i].SharesData && entries[i].Inode == e.Inode && HoldsOwnData(entries[i]))
            return static_cast<long>(i);
        return index;  // an empty file
      }
      case SeenEntry::Kind::HardLink:
        if (!NormaliseArchiveName(e.Target, next)) {
          error = "\"" + e.Name + "\" is a hard link to " + e.Target + ", outside the archive";
          return -1;
        }
        break;
      case SeenEntry::Kind::SymbolicLink:
        if (const LinkWalk walk = WalkStoredLink(e.Name, e.Target, targetOf, next);
            walk != LinkWalk::Reached) {
          error = LinkWalkFailure(walk, e.Name, e.Target);
          return -1;
        }
        break;
      case SeenEntry::Kind::Other: return -1;
    }
    const long target = FileNamed(entries, next);
    if (target < 0) {
      error = LinkToNoFile(e.Name, e.Target);
      return -1;
    }
    index = target;
  }
  error = "\"" + entries[static_cast<size_t>(index)].Name + "\" is one of a loop of links";
  return -1;
}

std::unique_ptr<ContentStream> DataAt(std::unique_ptr<ArchiveInOrder> archive, struct archive_entry* entry,
                                      std::string& error) {
  if (archive_entry_is_data_encrypted(entry)) {
    error = "the entry \"" + StoredName(entry) + "\" is encrypted; no password is asked for";
    return nullptr;
  }
  return std::make_unique<ArchiveEntryData>(std::move(archive));
}

}  // namespace

std::unique_ptr<ContentStream> OpenArchiveEntry(FileSystem& fs, const std::string& path,
                                                const ArchiveEntryWanted& wanted, std::string& error) {
  const Utf8ThreadLocale utf8;  // names stored as UTF-16 convert to UTF-8
  error.clear();
  auto archive = std::make_unique<ArchiveInOrder>();
  if (!archive->Open(fs, path, error)) return nullptr;
  // One pass to the entry when the row's name is a file that holds its data; to the end
  // when it is a link (its target may come later) or a name without its folders.
  std::vector<SeenEntry> entries;
  long exact = -1, byLastPart = -1;
  const bool bare = wanted.Name.find('/') == std::string::npos;
  struct archive_entry* stored = nullptr;
  auto stopped = [&] {
    if (!wanted.Stopped || !wanted.Stopped()) return false;
    error = "cancelled";
    return true;
  };
  while (!stopped() && archive->Next(stored, error)) {
    SeenEntry seen = Describe(stored);
    std::string row = seen.Name;
    const bool hasRow = seen.What != SeenEntry::Kind::Other &&
                        (wanted.StripFolders <= 0 || StripLeadingComponents(row, wanted.StripFolders));
    if (hasRow && exact < 0 && row == wanted.Name) {
      if (HoldsOwnData(seen)) return DataAt(std::move(archive), stored, error);
      exact = static_cast<long>(entries.size());
    }
    if (hasRow && bare && byLastPart < 0 && LastPart(row) == wanted.Name)
      byLastPart = static_cast<long>(entries.size());
    entries.push_back(std::move(seen));
  }
  if (!error.empty()) return nullptr;
  const long chosen = exact >= 0 ? exact : byLastPart;
  if (chosen < 0) {
    error = "the archive holds no entry \"" + wanted.Name + "\"";
    return nullptr;
  }
  const long holder = DataHolder(entries, chosen, error);
  if (holder < 0) return nullptr;
  // Again from the start, to the entry that holds the data.
  archive = std::make_unique<ArchiveInOrder>();
  if (!archive->Open(fs, path, error)) return nullptr;
  for (long i = 0; i <= holder; ++i) {
    if (stopped()) return nullptr;
    if (!archive->Next(stored, error)) {
      if (error.empty()) error = "the archive changed while it was read";
      return nullptr;
    }
  }
  return DataAt(std::move(archive), stored, error);
}

}  // namespace vantorel

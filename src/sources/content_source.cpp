/*
 * Opens the bytes of one half of a row as a ContentStream and reads, skips, replays or copies
 * them. SideOfRow turns a row into a ContentSide; OpenContent picks the route from its kind: a
 * plain file, a ZIP entry located and then decoded by ZipEntryStream, or an entry handed out by
 * the archive opener. ContentReader, ExtractContent and, for archives, ReadContentRange go through
 * OpenContent. A file or ZIP stream owns its handle and moves only forward, so going back means
 * opening again or replaying the bytes ContentReader has kept.
 */
#include "sources/content_source.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "sources/archive_reader_entry.h"
#include "sources/link_walk.h"
#include "sources/zip_entry_lookup.h"

namespace vantorel {

namespace {

constexpr size_t kInputChunk = 256 * 1024;

// Owns the opened file, which must not be null: the constructor already calls it. It reads from
// wherever the file stands, so a caller may seek first, as ReadContentRange does.
class FileStream : public ContentStream {
 public:
  explicit FileStream(std::unique_ptr<InputFile> file) : file_(std::move(file)) { file_->HintSequential(); }
  int64_t Read(void* buffer, size_t count) override { return file_->Read(buffer, count); }
  std::string Error() const override { return file_->LastError(); }
  InputFile& File() { return *file_; }

 private:
  std::unique_ptr<InputFile> file_;
};

// The data of one ZIP entry: stored bytes copied, deflated bytes inflated with zlib's raw
// inflate, reading the archive a chunk at a time.
class ZipEntryStream : public ContentStream {
 public:
  ZipEntryStream(std::unique_ptr<InputFile> archive, const ZipEntryLocation& entry)
      : archive_(std::move(archive)), entry_(entry), remaining_(entry.CompressedSize), input_(kInputChunk) {}

  ~ZipEntryStream() override {
    if (inflating_) inflateEnd(&z_);
  }

  // Must succeed before the first Read. It turns away encrypted entries (bit 0 of the flags) and
  // methods other than stored (0) and deflated (8), then places the archive at the entry's data.
  bool Start(std::string& error) {
    if (entry_.Flags & 1) {
      error = "the entry \"" + entry_.StoredName + "\" is encrypted";
      return false;
    }
    if (entry_.Method != 0 && entry_.Method != 8) {
      error = "the entry \"" + entry_.StoredName + "\" uses compression method " +
              std::to_string(entry_.Method) + ", which cannot be read";
      return false;
    }
    if (!archive_->Seek(static_cast<int64_t>(entry_.DataOffset))) {
      error = archive_->LastError();
      return false;
    }
    if (entry_.Method == 8) {
      // Null allocator fields make zlib use its own allocator, and empty input makes the first
      // Read fetch some. Negative window bits select raw deflate, as ZIP entries carry no zlib
      // header.
      z_ = z_stream{};
      if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) {
        error = "the inflater cannot start";
        return false;
      }
      inflating_ = true;
    }
    return true;
  }

  int64_t Read(void* buffer, size_t count) override {
    if (!error_.empty()) return -1;
    return entry_.Method == 0 ? ReadStored(buffer, count) : ReadDeflated(buffer, count);
  }

  std::string Error() const override { return error_; }

 private:
  int64_t ReadStored(void* buffer, size_t count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, remaining_));
    if (want == 0) return 0;
    const int64_t got = archive_->Read(buffer, want);
    // Bytes are still due here, so a Read of 0 means a cut-off archive and is an error, not the
    // end of the entry.
    if (got <= 0) return Fail(got < 0 ? archive_->LastError() : "the archive ends inside the entry");
    remaining_ -= static_cast<uint64_t>(got);
    return got;
  }

  int64_t ReadDeflated(void* buffer, size_t count) {
    // With no room for output the loop below could never see any, so a count of 0 returns at once.
    if (ended_ || count == 0) return 0;
    z_.next_out = static_cast<Bytef*>(buffer);
    // avail_out is narrower than size_t on 64-bit systems, hence the cap; the caller gets a
    // shorter read and asks again.
    z_.avail_out = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
    // Inflate until some output comes (a Read of 0 means the end).
    while (z_.next_out == static_cast<Bytef*>(buffer)) {
      // Refills only once zlib has used up the chunk, as a refill overwrites input_, and stays
      // within the entry: 600000 compressed bytes come as 262144, 262144 and 75712.
      if (z_.avail_in == 0 && remaining_ > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(input_.size(), remaining_));
        const int64_t got = archive_->Read(input_.data(), want);
        if (got <= 0) return Fail(got < 0 ? archive_->LastError() : "the archive ends inside the entry");
        remaining_ -= static_cast<uint64_t>(got);
        z_.next_in = input_.data();
        z_.avail_in = static_cast<uInt>(got);
      }
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      // Z_BUF_ERROR alone only means that no progress was possible; it is final when neither zlib
      // nor the entry has input left.
      if (rc == Z_BUF_ERROR && z_.avail_in == 0 && remaining_ == 0)
        return Fail("the compressed data ends early");
      if (rc != Z_OK && rc != Z_BUF_ERROR) return Fail("the compressed data is damaged");
    }
    return static_cast<int64_t>(reinterpret_cast<uint8_t*>(z_.next_out) - static_cast<uint8_t*>(buffer));
  }

  int64_t Fail(const std::string& message) {
    error_ = message;
    return -1;
  }

  std::unique_ptr<InputFile> archive_;
  ZipEntryLocation entry_;
  uint64_t remaining_;
  std::vector<uint8_t> input_;
  z_stream z_{};
  bool inflating_ = false;
  bool ended_ = false;
  std::string error_;
};

// Reads until count bytes or the end: the bytes read, -1 on failure.
int64_t ReadFull(ContentStream& stream, char* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const int64_t got = stream.Read(buffer + done, count - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// The longest target a link may name (the kernel's limit on a path).
constexpr uint64_t kMaxLinkTarget = 4096;

// The entry exactly named name (a full name in the archive); false when there is none.
bool ZipEntryNamed(FileSystem& fs, const std::string& archive, const std::string& name,
                   ZipEntryLocation& entry, std::string& error) {
  std::unique_ptr<InputFile> file = fs.OpenRead(archive);
  if (!file) {
    error = fs.LastError();
    return false;
  }
  std::unordered_map<std::string, ZipEntryLocation> found;
  if (!FindZipEntries(*file, {name}, found, error)) return false;
  auto it = found.find(name);
  if (it == found.end()) return false;
  entry = it->second;
  return true;
}

// A link stored as a link shows the file it names inside the archive, as its row took that
// file's size and CRC (the ZIP reader walks links as the kernel does): entry becomes that
// file's. False with a message when the link leads out of the archive or to no file.
bool FollowZipLink(FileSystem& fs, const std::string& archive, ZipEntryLocation& entry, std::string& error) {
  const std::string linkName = ZipRowName(entry.StoredName);
  std::unique_ptr<InputFile> file = fs.OpenRead(archive);
  if (!file) {
    error = fs.LastError();
    return false;
  }
  std::unordered_map<std::string, ZipEntryLocation> links;
  // All stored links are gathered, not just this one, because a target may pass through further
  // links.
  if (!FindZipStoredLinks(*file, links, error)) return false;
  file.reset();
  const std::unordered_map<std::string, std::string> targets = ReadZipLinkTargets(fs, archive, links);
  const auto own = targets.find(linkName);
  if (own == targets.end()) {
    error = "the target of the link \"" + linkName + "\" cannot be read";
    return false;
  }
  const std::string& target = own->second;
  // Null tells the walk that the name is no link with a known target. The pointer leads into
  // targets, which must stay unchanged during the walk.
  auto targetOf = [&targets](const std::string& name) -> const std::string* {
    const auto link = targets.find(name);
    return link == targets.end() ? nullptr : &link->second;
  };
  std::string end;
  const LinkWalk walk = WalkStoredLink(linkName, target, targetOf, end);
  if (walk != LinkWalk::Reached) {
    error = LinkWalkFailure(walk, linkName, target);
    return false;
  }
  std::string findError;
  // The walk yields only a name; the entry is looked up here, and one that is still a link counts
  // as no file. The caller's entry may already be overwritten when this fails.
  if (!ZipEntryNamed(fs, archive, end, entry, findError) || entry.StoredLink) {
    error = LinkToNoFile(linkName, target);
    return false;
  }
  return true;
}

}  // namespace

// Gathers what is needed to open one half later, copying the names so that the result does not
// depend on the row. state.Comparison must be set when side is Old.
ContentSide SideOfRow(const AppState& state, const FileEntry& row, Side side) {
  const FileSet& set = side == Side::New ? state.NewSet : state.OldSet;
  ContentSide result;
  result.Kind = set.Kind;
  result.Source = set.Source;
  // The Old file may be spelt otherwise when names were matched regardless of case.
  result.Name = std::string(side == Side::Old ? state.Comparison->OldNameOf(row) : row.Name);
  // A half the row does not have is all zero; an inserted row has no Old half, a deleted no New.
  result.Present = side == Side::New ? !(row.Status & Deleted) : !(row.Status & Inserted);
  if (state.ListMode) result.Present = side == Side::New;
  if (set.Kind == KindZip || set.Kind == KindArchive) result.StripFolders = set.StripFolders;
  return result;
}

bool HasContents(const ContentSide& side) {
  return side.Present && (side.Kind == KindDirectory || side.Kind == KindZip || side.Kind == KindArchive);
}

std::string ContentPath(const ContentSide& side) {
  if (side.Kind == KindDirectory) return side.Source + side.Name;
  return side.Source + " : " + side.Name;
}

std::unique_ptr<ContentStream> OpenContent(FileSystem& fs, const ContentSide& side, std::string& error) {
  if (!HasContents(side)) {
    error =
        side.Present ? "only the size, date and CRC of this file are known" : "the file is not on this side";
    return nullptr;
  }
  if (side.Kind == KindArchive) {
    const ArchiveEntryOpener open = FindArchiveEntryOpener(fs, error);
    return open ? open(fs, side.Source, {side.Name, side.StripFolders, side.Stopped}, error) : nullptr;
  }
  std::unique_ptr<InputFile> file =
      fs.OpenRead(side.Kind == KindDirectory ? side.Source + side.Name : side.Source);
  if (!file) {
    error = fs.LastError();
    return nullptr;
  }
  if (side.Kind == KindDirectory) return std::make_unique<FileStream>(std::move(file));
  ZipEntryLocation entry;
  // The search and the data stream share this one handle; Start seeks to DataOffset, so where the
  // search leaves it does not matter. A link only swaps entry for another in the same archive.
  if (!FindZipEntry(*file, side.Name, side.StripFolders, entry, error)) return nullptr;
  if (entry.StoredLink) {
    if (!FollowZipLink(fs, side.Source, entry, error)) return nullptr;
  }
  return OpenZipEntry(std::move(file), entry, error);
}

std::unique_ptr<ContentStream> OpenZipEntry(std::unique_ptr<InputFile> archive, const ZipEntryLocation& entry,
                                            std::string& error) {
  // Start runs here, so a stream that is returned is ready to read; when it fails, archive is
  // released with the stream.
  auto stream = std::make_unique<ZipEntryStream>(std::move(archive), entry);
  if (!stream->Start(error)) return nullptr;
  return stream;
}

std::unordered_map<std::string, std::string> ReadZipLinkTargets(
    FileSystem& fs, const std::string& archive,
    const std::unordered_map<std::string, ZipEntryLocation>& links) {
  std::unordered_map<std::string, std::string> targets;
  for (const auto& [name, location] : links) {
    if (location.Size > kMaxLinkTarget) continue;  // no link target is that long
    std::unique_ptr<InputFile> file = fs.OpenRead(archive);
    std::string error;
    std::unique_ptr<ContentStream> data = file ? OpenZipEntry(std::move(file), location, error) : nullptr;
    if (!data) continue;
    std::string target(static_cast<size_t>(location.Size), '\0');
    // A target counts only when all Size bytes came; a shortened one would lead the walk
    // elsewhere.
    if (ReadFull(*data, target.data(), target.size()) == static_cast<int64_t>(target.size()))
      targets[name] = std::move(target);
  }
  return targets;
}

namespace {

// A reader's side from its start: the bytes it holds, then the rest of its stream.
class ReplayedStream : public ContentStream {
 public:
  // Holds references, not copies: the ContentReader must outlive it and must not be reopened or
  // read further meanwhile.
  ReplayedStream(const std::string& bytes, bool ended, ContentStream& rest)
      : bytes_(bytes), ended_(ended), rest_(rest) {}
  int64_t Read(void* buffer, size_t count) override {
    // A read does not span both sources: with 100 bytes held, a request for 4096 gives 100 and the
    // next one goes on in rest_.
    if (at_ < bytes_.size()) {
      const size_t take = std::min(count, bytes_.size() - at_);
      bytes_.copy(static_cast<char*>(buffer), take, at_);
      at_ += take;
      return static_cast<int64_t>(take);
    }
    return ended_ ? 0 : rest_.Read(buffer, count);
  }
  std::string Error() const override { return rest_.Error(); }

 private:
  const std::string& bytes_;
  const bool ended_;
  ContentStream& rest_;
  size_t at_ = 0;
};

}  // namespace

bool ContentReader::Open(FileSystem& fs, const ContentSide& side, std::string& error) {
  bytes_.clear();
  ended_ = false;
  stream_ = OpenContent(fs, side, error);
  return stream_ != nullptr;
}

bool ContentReader::ReadPast(size_t limit, std::string& error) {
  constexpr size_t kStep = 1 << 20;
  while (!ended_ && bytes_.size() <= limit) {
    const size_t before = bytes_.size();
    // Aims at limit + 1 bytes, the extra one telling Prefix that more follows: a limit of 4096
    // reads up to 4097. The loop condition keeps want at 1 or more, so a read of 0 means the end.
    // Steps of 1 MiB keep a large limit from reserving memory for a small file.
    const size_t want = std::min(kStep, limit + 1 - before);
    bytes_.resize(before + want);
    const int64_t got = stream_->Read(bytes_.data() + before, want);
    if (got < 0) {
      bytes_.resize(before);
      error = stream_->Error();
      return false;
    }
    bytes_.resize(before + static_cast<size_t>(got));
    ended_ = got == 0;
  }
  return true;
}

// cut is right only after ReadPast with at least this limit.
std::string ContentReader::Prefix(size_t limit, bool& cut) const {
  cut = bytes_.size() > limit;
  return bytes_.substr(0, limit);
}

// What the replay reads beyond bytes_ is not kept, so after it has gone that far a later ReadPast
// or Replay would leave a gap.
std::unique_ptr<ContentStream> ContentReader::Replay() {
  return std::make_unique<ReplayedStream>(bytes_, ended_, *stream_);
}

bool ReadContentRange(FileSystem& fs, const ContentSide& side, int64_t offset, size_t count, std::string& out,
                      std::string& error) {
  out.clear();
  if (offset < 0) offset = 0;
  // A plain file can seek, so it bypasses OpenContent and the reading of everything before offset.
  if (HasContents(side) && side.Kind == KindDirectory) {
    std::unique_ptr<InputFile> file = fs.OpenRead(side.Source + side.Name);
    if (!file) {
      error = fs.LastError();
      return false;
    }
    if (!file->Seek(offset)) {
      error = file->LastError();
      return false;
    }
    FileStream stream(std::move(file));
    out.resize(count);
    const int64_t got = ReadFull(stream, out.data(), count);
    if (got < 0) {
      error = stream.Error();
      return false;
    }
    out.resize(static_cast<size_t>(got));
    return true;
  }
  std::unique_ptr<ContentStream> stream = OpenContent(fs, side, error);
  if (!stream) return false;
  std::vector<char> skip(kInputChunk);
  int64_t toSkip = offset;
  // A ContentStream cannot seek, so the bytes before offset are read and dropped a chunk at a
  // time.
  while (toSkip > 0) {
    const int64_t got =
        ReadFull(*stream, skip.data(), static_cast<size_t>(std::min<int64_t>(toSkip, kInputChunk)));
    if (got < 0) {
      error = stream->Error();
      return false;
    }
    if (got == 0) return true;  // the offset lies past the end
    toSkip -= got;
  }
  out.resize(count);
  const int64_t got = ReadFull(*stream, out.data(), count);
  if (got < 0) {
    error = stream->Error();
    return false;
  }
  out.resize(static_cast<size_t>(got));
  return true;
}

bool ExtractContent(FileSystem& fs, const ContentSide& side, const std::string& target, std::string& error) {
  // The source is opened before the target is created, so a side that cannot be opened leaves an
  // existing target as it was.
  std::unique_ptr<ContentStream> stream = OpenContent(fs, side, error);
  if (!stream) return false;
  std::unique_ptr<OutputFile> out = fs.Create(target, CreateMode::Truncate);
  if (!out) {
    error = fs.LastError();
    return false;
  }
  std::vector<char> block(kInputChunk);
  for (;;) {
    const int64_t got = stream->Read(block.data(), block.size());
    if (got < 0) {
      error = stream->Error();
      out->Discard();
      return false;
    }
    if (got == 0) break;
    if (!out->Write(block.data(), static_cast<size_t>(got))) {
      error = out->LastError();
      out->Discard();
      return false;
    }
  }
  // Close can still report a failure, so success is claimed only after it.
  if (!out->Close()) {
    error = out->LastError();
    return false;
  }
  return true;
}

}  // namespace vantorel

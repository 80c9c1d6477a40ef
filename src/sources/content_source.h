// The contents of one half of a row, for the file view: a file below a directory side,
// read through the file system; an entry of a ZIP side, found in the archive's central
// directory and read (stored) or inflated (deflated) as it streams, never extracted; an
// entry of any other archive read (tar, 7z, cpio, ...), streamed from the archive's start
// through the archive module; a list side, and archive kinds that are not read, only have
// the metadata the row holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "model/app_state.h"
#include "model/file_entry.h"
#include "sources/content_stream.h"
#include "sources/zip_entry_lookup.h"

namespace vantorel {

struct ContentSide {
  uint8_t Kind = KindNone;  // the set's SetKind
  std::string Source;       // the directory (ending in "/"), archive or list of the set
  std::string Name;         // the row's name
  bool Present = false;     // the row has this half
  int StripFolders = 0;     // of an archive side: leading folders its names were read without
  // Asked while an archive is read up to the entry: true gives up ("cancelled").
  std::function<bool()> Stopped = nullptr;
};

ContentSide SideOfRow(const AppState& state, const FileEntry& row, Side side);

// True when the side's bytes can be read (a file of a directory side, an archive entry).
bool HasContents(const ContentSide& side);

// The path of the side as the view shows it: the file's path, or "archive : entry".
std::string ContentPath(const ContentSide& side);

// Opens the side's bytes from the start; null with a message on failure.
std::unique_ptr<ContentStream> OpenContent(FileSystem& fs, const ContentSide& side, std::string& error);

// Opens the data of a located ZIP entry in archive (stored or deflated); null with a
// message when it cannot be read.
std::unique_ptr<ContentStream> OpenZipEntry(std::unique_ptr<InputFile> archive, const ZipEntryLocation& entry,
                                            std::string& error);

// A side read from its start as far as each step needs (the first block to tell text from
// binary, then the whole text), opened once: for an archive entry every opening reads the
// archive up to the entry. Replay hands the side on from its start again (the bytes read so
// far, then the rest), for a step that reads it to its end.
class ContentReader {
 public:
  // Opens the side; false with a message when it cannot be read.
  bool Open(FileSystem& fs, const ContentSide& side, std::string& error);
  bool IsOpen() const { return stream_ != nullptr; }
  // Reads until more than limit bytes are held or the side ends; false on failure.
  bool ReadPast(size_t limit, std::string& error);
  // The first limit bytes of what was read; cut tells whether more followed.
  std::string Prefix(size_t limit, bool& cut) const;
  // The side from its start; valid while this reader is, and read by one reader at a time.
  std::unique_ptr<ContentStream> Replay();

 private:
  std::unique_ptr<ContentStream> stream_;
  std::string bytes_;  // read so far
  bool ended_ = false;
};

// The targets that links stored as links hold in their data, by row name, each read from
// the archive at archive; a link whose data cannot be read has none.
std::unordered_map<std::string, std::string> ReadZipLinkTargets(
    FileSystem& fs, const std::string& archive,
    const std::unordered_map<std::string, ZipEntryLocation>& links);

// Reads up to count bytes from offset into out (fewer at the end). A file is read from
// the offset; an archive entry is inflated from its start and the bytes before skipped.
bool ReadContentRange(FileSystem& fs, const ContentSide& side, int64_t offset, size_t count, std::string& out,
                      std::string& error);

// Writes the side's bytes to a new file at target (for an outside compare program).
bool ExtractContent(FileSystem& fs, const ContentSide& side, const std::string& target, std::string& error);

}  // namespace vantorel

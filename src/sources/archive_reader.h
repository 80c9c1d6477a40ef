// Reading an archive other than ZIP as a set, through libarchive: the tar family (plain or
// compressed with gzip, bzip2, xz, lzma, zstd, lz4), cpio, ISO 9660, 7z, rar, cab, lha, ar
// and Debian packages (whose data member, itself a tarball, is the set). The archive is
// read in one pass through the FileSystem, so the in-memory fake serves tests.
//
// Every regular file becomes one entry with its normalised name, size, exact time and,
// when asked for, the CRC-32 of its streamed contents. Directories, devices, FIFOs and
// sockets are no entries. Links are read like the tree reader reads them: a hard link or
// a symbolic link to a file is an entry with the data of the file it names inside the
// archive, a link to a directory is no entry, nor is a link out of the archive (an absolute
// target, or one above its top: what it leads to is not in the archive to tell); a link to
// nothing the archive holds, or a loop of links, is an entry marked unreadable, as a broken
// link is in a tree. Entries handed on before the archive fails stay handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantorel {

class FileSystem;

struct ArchiveReadOptions {
  bool Crcs = true;            // compute each file's CRC-32; false reads no file data at all
  size_t BlockSize = 1 << 20;  // bytes read from the archive file at a time
  // Hash on a second thread while the next blocks decompress (when the machine has more
  // than one processor); false hashes on the reading thread.
  bool OverlapCrc = true;
  // Read the next block of the archive file on a thread of its own, and decompress a
  // compressed archive on another while the archive inside is parsed (when the machine
  // has more than one processor); false does both on the reading thread.
  bool ReadAhead = true;
  // Asked between entries; true ends the read with Outcome::Aborted.
  std::function<bool()> AbortRequested;
};

// One file of the archive.
struct ArchiveEntry {
  std::string Name;  // relative path, "/" between directories, no "." or ".." components
  int64_t Size = 0;
  int64_t Seconds = 0;      // modification time, seconds since the Unix epoch
  int32_t Nanoseconds = 0;  // the part of a second, where the archive stores it
  uint32_t Crc = 0;         // CRC-32 of the contents (complemented, as ZIP stores it); 0 without
  uint8_t Attr = 0;         // DOS attribute byte: 0x01 owner cannot write, 0x02 name begins with "."
  bool Unreadable = false;  // the contents could not be read (Problem says why); Crc is 0
  std::string Problem;
};

struct ArchiveReadStatus {
  enum class Outcome : uint8_t { Ok, Failed, Aborted };
  Outcome Result = Outcome::Ok;
  std::string Message;  // for Failed: names the archive and the entry where reading stopped
  // Entries not read as files, each with the reason ("..", an absolute link, ...).
  std::vector<std::string> Warnings;
  bool ok() const { return Result == Outcome::Ok; }
};

// Reads the archive at path and calls onFile for every file entry. Files come in archive
// order; links and entries sharing their data with another come after the plain files,
// once their targets are known.
ArchiveReadStatus ReadArchive(FileSystem& fs, const std::string& path, const ArchiveReadOptions& options,
                              const std::function<void(const ArchiveEntry&)>& onFile);

// A name as stored in an archive made relative: leading "/" and "./" and inner "." and
// empty components dropped. False when a component is ".." (the name is not used).
bool NormaliseArchiveName(const std::string& stored, std::string& name);

}  // namespace vantorel

// The host's file system as the program sees it: listing directories, reading and writing
// files, and the few facts about mounts that the labels show. Everything that touches
// files goes through this interface so that tests can put a fake in its place (a file
// that fails to open, fails mid-read, a disk that fills up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

// What a directory entry is, after following a link to a file. Links to directories are
// reported as DirectoryLink and never entered; FIFOs, sockets and devices are Special and
// never opened.
enum class EntryType : uint8_t { File, Directory, DirectoryLink, Special };

struct FileInfo {
  EntryType Type = EntryType::File;
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;  // seconds since the Unix epoch
  bool OwnerWritable = true;
  bool BrokenLink = false;   // a link whose target is missing: listed as a file that cannot be opened
  bool ThroughLink = false;  // listed through a symbolic link (the fields are the target's)
};

// Who a file is: the numbers of its device and inode. Two names with one identity are
// one file (a hard link, or one entry reached by two paths).
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The facts about one entry that file operations need: what it is, who it is, and what a
// copy keeps (permission bits and modification time).
struct FileFacts {
  EntryType Type = EntryType::File;
  bool IsLink = false;  // a symbolic link itself (the other fields are the link's)
  FileIdentity Identity;
  uint32_t Mode = 0644;  // permission bits, with setuid, setgid and sticky
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int32_t ModifiedNanoseconds = 0;
};

// The outcome of an operation on an entry beneath a root.
enum class TreeStatus : uint8_t {
  Ok,
  Missing,      // the entry (or a directory on its way) does not exist
  LinkOnPath,   // a directory on the way is a symbolic link (or ".." leads out): not followed
  CrossDevice,  // a rename between two file systems
  Failed,       // any other failure; LastError says why
};

struct DirEntry {
  std::string Name;
  FileInfo Info;
};

// A file open for reading. Read returns the bytes read, 0 at the end, -1 on failure.
class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual int64_t Read(void* buffer, size_t count) = 0;
  virtual bool Seek(int64_t position) = 0;
  virtual int64_t Size() = 0;
  // The size the file had when it was opened (-1 when unknown). Call it before reading.
  virtual int64_t SizeAtOpen() { return Size(); }
  virtual bool Close() = 0;
  virtual std::string LastError() const = 0;  // the system's text for the last failure
  // The facts of the open file (a link followed: the file that is read). False when unknown.
  virtual bool Describe(FileFacts& /*facts*/) { return false; }
  // Tells the system that the file will be read once from start to end, so that it may
  // read ahead generously; a hint only.
  virtual void HintSequential() {}
  // Whether the first bytes of the file are in memory already, so that reading them
  // will not wait for the disk (true where the system cannot tell). The position stays.
  virtual bool StartsInMemory() { return true; }
  // Tells the system that the whole file will be read soon, so that it may start reading
  // it from the disk now; a hint only.
  virtual void HintWillNeed() {}
};

// A file open for writing. Writes may be buffered; a failure is sticky and reported by
// Write or Close. For a file created atomically, Close flushes it and renames it over the
// target; Discard removes the temporary file and leaves the target untouched.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const void* data, size_t count) = 0;
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  virtual bool Close() = 0;
  virtual void Discard() = 0;
  virtual std::string LastError() const = 0;
};

// A directory held open so that the files its listing showed can be opened by their
// names relative to it: the system looks up one name for each file instead of walking
// the whole path again. Used from one thread at a time.
class DirectoryHandle {
 public:
  virtual ~DirectoryHandle() = default;
  // FileSystem::OpenListedFile for the entry name (no "/" in it) of this directory.
  virtual std::unique_ptr<InputFile> OpenListedFile(const std::string& name) = 0;
};

enum class CreateMode : uint8_t {
  Truncate,  // create or empty the file and write in place
  Atomic,    // write a temporary file beside the target, rename it over the target on Close
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;  // null on failure
  // Opens, like OpenRead, a file that a listing has just shown as a regular file not
  // reached through a link. The host does not examine it, before or after the open, and
  // opens it without following links or blocking: an entry replaced meanwhile by a link
  // is refused, a directory fails at the first read, and a FIFO reads nothing; so a
  // caller takes a file that reads nothing where the listing saw bytes for something
  // else and opens it again with OpenRead. SizeAtOpen is then -1 (not examined).
  virtual std::unique_ptr<InputFile> OpenListedFile(const std::string& path) { return OpenRead(path); }
  // Holds the directory at path open for opening its listed files by name; null when it
  // cannot be opened (the caller then opens the files by their paths). The host pins the
  // directory itself: a file is opened in the directory that was listed even when that
  // has been renamed or replaced since. The default joins the directory and the name and
  // calls OpenListedFile.
  virtual std::unique_ptr<DirectoryHandle> OpenDirectoryHandle(const std::string& path);
  virtual std::unique_ptr<OutputFile> Create(const std::string& path, CreateMode mode) = 0;
  virtual std::string LastError() const = 0;  // why the last OpenRead / Create / other call failed

  // The program's standard input, once: it is read from where it stands and cannot be read
  // again, so a second call gives null (as does a file system without one). Seek fails.
  virtual std::unique_ptr<InputFile> OpenStandardInput() { return nullptr; }

  // Stat follows links. False when the path does not exist.
  virtual bool Stat(const std::string& path, FileInfo& info) = 0;
  // Lists the entries of a directory except "." and "..", in the order the system returns
  // them. False when the directory cannot be read.
  virtual bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) = 0;
  // Lists like ListDirectory, except that an entry that is a directory may carry only its
  // type (its other fields left at their defaults), which saves examining each one.
  virtual bool ListDirectoryLean(const std::string& path, std::vector<DirEntry>& entries) {
    return ListDirectory(path, entries);
  }
  // Lists like ListDirectoryLean and gives in held the directory that was listed, still
  // open, as a handle (OpenDirectoryHandle without opening it again; null where it cannot
  // be kept: the caller then opens its files by path). The default keeps none.
  virtual bool ListDirectoryHeld(const std::string& path, std::vector<DirEntry>& entries,
                                 std::unique_ptr<DirectoryHandle>& held) {
    held.reset();
    return ListDirectoryLean(path, entries);
  }

  virtual bool Remove(const std::string& path) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual bool SetModifiedTime(const std::string& path, int64_t seconds) = 0;
  virtual std::string CurrentDirectory() = 0;

  // The label of the file system holding path, or "" when it has none.
  virtual std::string VolumeLabel(const std::string& path) = 0;
  // A path on a network mount shown with the mount's source in place of its mount
  // point; any other path unchanged.
  virtual std::string NetworkPath(const std::string& path) = 0;

  // True when the files under path keep their modification times in 2-second steps (a
  // FAT file system): a copy there of a file from elsewhere has its time rounded to an
  // even second, so the tree's times compare as DOS times do.
  virtual bool TimesInTwoSecondSteps(const std::string& /*path*/) { return false; }

  // How many files under path this file system reads well at the same time. Above 1 the
  // directory scanner reads file contents and listings on that many threads, calling
  // OpenRead, the InputFile it gives and ListDirectoryLean from them (so those must be
  // safe to use from several threads); 1 keeps everything on the calling thread.
  virtual unsigned ConcurrentReaders(const std::string& /*path*/) { return 1; }

  // Operations on the files of a tree, for copy, move and delete. Each names an entry by
  // a root directory (reached as the path says) and a path relative to it ("sub/a.txt").
  // Every directory below the root is entered without following links: a link on the
  // way, or a ".." component, gives LinkOnPath and nothing is touched. The last
  // component is never followed either, except by OpenReadBeneath, which reads a link to
  // a file as that file (the scan showed it so). Nothing outside the root is written or
  // deleted. The defaults act on root + relative by path, for file systems without links.

  // The facts of the entry itself (a link is described, not followed); relative "" is
  // the root.
  virtual TreeStatus StatBeneath(const std::string& root, const std::string& relative, FileFacts& facts);
  // Opens a regular file for reading.
  virtual TreeStatus OpenReadBeneath(const std::string& root, const std::string& relative,
                                     std::unique_ptr<InputFile>& file);
  // Opens an exclusive temporary file with an unpredictable name in the entry's
  // directory, private to the user until Close flushes it, gives it keep's permission
  // bits (without setuid and setgid) and modification time and renames it over the
  // entry. An entry that is a link is replaced, never written through.
  virtual TreeStatus CreateBeneath(const std::string& root, const std::string& relative,
                                   const FileFacts& keep, std::unique_ptr<OutputFile>& file);
  // Renames the entry (whatever it is, a link as the link) over another entry.
  virtual TreeStatus RenameBeneath(const std::string& fromRoot, const std::string& fromRelative,
                                   const std::string& toRoot, const std::string& toRelative);
  // Removes the entry; a link is removed, never what it points to. Not a directory.
  virtual TreeStatus RemoveBeneath(const std::string& root, const std::string& relative);
  // Makes the directory; Ok when it is made or is already a directory (not a link).
  virtual TreeStatus MakeDirectoryBeneath(const std::string& root, const std::string& relative);
};

// root and relative joined by one "/".
std::string JoinBeneath(const std::string& root, const std::string& relative);

// The real file system of the host (POSIX).
std::unique_ptr<FileSystem> CreateHostFileSystem();

}  // namespace vantorel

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
  // Tells the system that the file will be read once from start to end, so that it may
  // read ahead generously; a hint only.
  virtual void HintSequential() {}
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

enum class CreateMode : uint8_t {
  Truncate,  // create or empty the file and write in place
  Atomic,    // write a temporary file beside the target, rename it over the target on Close
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;  // null on failure
  // Opens, like OpenRead, a file that a listing has just shown as a regular file not
  // reached through a link. The host skips examining it before the open and opens it
  // without following links: an entry replaced meanwhile by a link, a FIFO or anything
  // else that is not a regular file is refused (the caller may then try OpenRead).
  virtual std::unique_ptr<InputFile> OpenListedFile(const std::string& path) { return OpenRead(path); }
  virtual std::unique_ptr<OutputFile> Create(const std::string& path, CreateMode mode) = 0;
  virtual std::string LastError() const = 0;  // why the last OpenRead / Create / other call failed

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

  virtual bool Remove(const std::string& path) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual bool SetModifiedTime(const std::string& path, int64_t seconds) = 0;
  virtual std::string CurrentDirectory() = 0;

  // The label of the file system holding path, or "" when it has none.
  virtual std::string VolumeLabel(const std::string& path) = 0;
  // A path on a network mount shown with the mount's source in place of its mount
  // point; any other path unchanged.
  virtual std::string NetworkPath(const std::string& path) = 0;

  // How many files under path this file system reads well at the same time. Above 1 the
  // directory scanner reads file contents and listings on that many threads, calling
  // OpenRead, the InputFile it gives and ListDirectoryLean from them (so those must be
  // safe to use from several threads); 1 keeps everything on the calling thread.
  virtual unsigned ConcurrentReaders(const std::string& /*path*/) { return 1; }
};

// The real file system of the host (POSIX).
std::unique_ptr<FileSystem> CreateHostFileSystem();

}  // namespace vantorel

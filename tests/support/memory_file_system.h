// A file system held in memory, for tests: a tree of directories and files built by the
// test, with faults it can inject (a file that fails to open a number of times, a read
// that fails at a given byte, a close that fails, a disk that fills up, a directory that
// cannot be listed) and counters of what the code under test did.
//
// Paths are absolute ("/a/b.txt"); a trailing "/" is ignored. Parent directories are
// created as needed by the Add... calls. A directory lists its entries in the order
// they were added, so a test can reproduce any listing order. An atomic Create writes
// the hidden temporary file "<dir>/.<name>.vtmp-<n>" until Close renames it over the
// target, as the host does. Safe to use from several threads.
//
// For file operations it models what the host's tree operations guard against: links to
// files (followed when read, never by the tree operations on the way to an entry), hard
// links (one inode under two names), permission bits, and devices (a rename between two
// devices is refused, as the system does). Every entry has a device and an inode number.
//
//   MemoryFileSystem fs;
//   fs.AddFile("/set/a.txt", "hello", 1700000000);
//   fs.FailOpen("/set/a.txt", 2);          // the first two opens fail
//   fs.FailReadAt("/set/a.txt", 3);        // the first read that covers byte 3 fails
//   fs.SetDiskSpace(100);                  // writes beyond 100 more bytes fail
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/mount_table.h"

namespace vantorel {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  // Building the tree. Each replaces whatever was at path.
  void AddFile(const std::string& path, const std::string& contents, int64_t modifiedSeconds = 0,
               bool ownerWritable = true);
  void AddDirectory(const std::string& path, int64_t modifiedSeconds = 0);
  // Entries that only show in listings: a link to a directory (Stat sees a directory,
  // it cannot be listed), a FIFO / socket / device (cannot be opened), and a link
  // whose target is missing (listed as a file, cannot be opened or stat'ed).
  void AddDirectoryLink(const std::string& path);
  void AddSpecial(const std::string& path);
  void AddBrokenLink(const std::string& path, int64_t modifiedSeconds = 0);
  // A symbolic link to the file at target (an absolute path): read, stat'ed and listed
  // as that file, removed and replaced as the link itself.
  void AddFileLink(const std::string& path, const std::string& target);
  // Another name of the file at existing: the same inode. (The contents are shared as
  // they are now; nothing here writes a file in place through one of its names.)
  void AddHardLink(const std::string& path, const std::string& existing);
  void SetMode(const std::string& path, uint32_t mode);
  // Puts path and everything below it (and whatever is made there later) on device.
  void SetDevice(const std::string& path, uint64_t device);

  // Faults. Each counts down and then the operation works again.
  void FailOpen(const std::string& path, int times = 1);
  // A read whose range covers byte offset fails: it returns -1 and leaves the position
  // where it was, or with movesPosition, as a failing device may, where the read would
  // have ended (so a retry must seek back).
  void FailReadAt(const std::string& path, int64_t offset, int times = 1, bool movesPosition = false);
  void FailClose(const std::string& path, int times = 1);
  void FailList(const std::string& path, int times = 1);
  // OpenDirectoryHandle of the directory fails (gives null).
  void FailDirectoryHandle(const std::string& path, int times = 1);
  // Bytes that may still be written to all files together; -1 (the default) for no limit.
  void SetDiskSpace(int64_t bytes);
  // The file is not in memory (as after the cache was dropped): its open files say so
  // (StartsInMemory) until it has been read or hinted (HintWillNeed).
  void PutOnDisk(const std::string& path);

  // Mount facts for VolumeLabel, NetworkPath and TimesInTwoSecondSteps.
  void SetVolumeLabel(const std::string& label) { label_ = label; }
  void AddMount(const std::string& mountPoint, const std::string& fsType, const std::string& source);
  void SetCurrentDirectory(const std::string& path) { cwd_ = path; }
  // What standard input holds; it can be opened once, and is read as a pipe is (no seek,
  // no size).
  void SetStandardInput(std::string contents) {
    standardInput_ = std::move(contents);
    standardInputTaken_ = false;
  }
  int StandardInputOpens() const { return standardInputOpens_; }

  // Inspection.
  bool Exists(const std::string& path) const;
  std::string Contents(const std::string& path) const;      // "" when not a file
  int64_t ModifiedTime(const std::string& path) const;      // -1 when absent
  uint32_t Mode(const std::string& path) const;             // permission bits; 0 when absent
  bool IsLink(const std::string& path) const;               // a link of any kind
  int OpenCount(const std::string& path) const;             // successful and failed opens
  int ReadCount(const std::string& path) const;             // Read calls on the opened files
  std::vector<std::string> OpenLog() const;                 // every OpenRead path, in call order
  int DirectoryHandleCount(const std::string& path) const;  // handles given for the directory
  int ListedHandleCount(const std::string& path) const;     // of those, kept from its listing
  int OpenByNameCount(const std::string& path) const;       // opens of the file through a handle
  int WillNeedCount(const std::string& path) const;         // HintWillNeed calls on its open files
  // Every path present (files, directories and the other entries), sorted.
  std::vector<std::string> AllPaths() const;

  // FileSystem.
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
  // A handle knows its directory by its path; each file opened through it goes through
  // OpenListedFile (and so OpenRead), with their faults and counts, and is counted by name.
  std::unique_ptr<DirectoryHandle> OpenDirectoryHandle(const std::string& path) override;
  // A handle kept from a listing is counted among the directory's handles once a file is
  // opened through it; FailDirectoryHandle makes the listing keep none.
  bool ListDirectoryHeld(const std::string& path, std::vector<DirEntry>& entries,
                         std::unique_ptr<DirectoryHandle>& held) override;
  std::unique_ptr<OutputFile> Create(const std::string& path, CreateMode mode) override;
  std::string LastError() const override;
  std::unique_ptr<InputFile> OpenStandardInput() override;
  bool Stat(const std::string& path, FileInfo& info) override;
  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
  bool Remove(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  bool SetModifiedTime(const std::string& path, int64_t seconds) override;
  std::string CurrentDirectory() override { return cwd_; }
  std::string VolumeLabel(const std::string& path) override;
  std::string NetworkPath(const std::string& path) override;
  bool TimesInTwoSecondSteps(const std::string& path) override;
  TreeStatus StatBeneath(const std::string& root, const std::string& relative, FileFacts& facts) override;
  TreeStatus OpenReadBeneath(const std::string& root, const std::string& relative,
                             std::unique_ptr<InputFile>& file) override;
  TreeStatus CreateBeneath(const std::string& root, const std::string& relative, const FileFacts& keep,
                           std::unique_ptr<OutputFile>& file) override;
  TreeStatus RenameBeneath(const std::string& fromRoot, const std::string& fromRelative,
                           const std::string& toRoot, const std::string& toRelative) override;
  TreeStatus RemoveBeneath(const std::string& root, const std::string& relative) override;
  TreeStatus MakeDirectoryBeneath(const std::string& root, const std::string& relative) override;

 private:
  enum class NodeKind : uint8_t { File, Directory, DirectoryLink, Special, BrokenLink, FileLink };
  struct Node {
    NodeKind Kind = NodeKind::File;
    std::string Data;
    int64_t Modified = 0;
    uint32_t Mode = 0644;
    uint64_t Device = 0;                // 0: the parent's, given when placed
    uint64_t Inode = 0;                 // 0: a new one, given when placed
    std::string LinkTarget;             // of a FileLink
    std::vector<std::string> Children;  // names, in the order added
  };
  struct ReadFault {
    int64_t Offset;
    int Times;
    bool MovesPosition;
  };
  friend class MemoryInputFile;
  friend class MemoryOutputFile;
  friend class MemoryDirectoryHandle;

  static std::string Clean(const std::string& path);
  static std::string ParentOf(const std::string& path);
  static std::string NameOf(const std::string& path);
  void Place(const std::string& path, Node node);  // with the lock held
  void Unlink(const std::string& path);            // with the lock held
  static bool Fail(const char* error);             // sets the error; false
  // With the lock held: the node at path, links to files followed; null when none.
  const Node* Follow(const std::string& path) const;
  // The full path of relative beneath root, walked without following links.
  TreeStatus Walk(const std::string& root, const std::string& relative, std::string& full) const;

  // Called by the open files.
  // 0: no fault; 1: a fault that leaves the position; 2: one that moves it.
  int TakeReadFault(const std::string& path, int64_t from, int64_t to);
  bool TakeCloseFault(const std::string& path);
  void CountRead(const std::string& path);
  void CountOpenByName(const std::string& path);
  void CountHandle(const std::string& path);
  std::unique_ptr<DirectoryHandle> GiveHandle(const std::string& path, bool countOnUse);
  bool InMemory(const std::string& path) const;
  void BringIntoMemory(const std::string& path);
  void CountWillNeed(const std::string& path);
  int64_t Reserve(int64_t bytes);  // how many of bytes fit on the disk
  void Store(const std::string& path, const std::string& data);
  void Rename(const std::string& from, const std::string& to);
  void Keep(const std::string& path, const FileFacts& facts);  // mode and time of a finished copy
  void Drop(const std::string& path);
  // How often path was counted in counts (0 when never).
  int CountOf(const std::map<std::string, int>& counts, const std::string& path) const;

  mutable std::mutex mutex_;
  std::map<std::string, Node> nodes_;
  std::map<std::string, int> openFaults_;
  std::map<std::string, std::vector<ReadFault>> readFaults_;
  std::map<std::string, int> closeFaults_;
  std::map<std::string, int> listFaults_;
  std::map<std::string, int> handleFaults_;
  std::map<std::string, int> handles_;
  std::map<std::string, int> listedHandles_;
  std::map<std::string, int> opensByName_;
  std::map<std::string, int> willNeeds_;
  std::set<std::string> onDisk_;
  std::map<std::string, int> opens_;
  std::map<std::string, int> reads_;
  std::vector<std::string> openLog_;
  int64_t diskSpace_ = -1;
  std::vector<MountEntry> mounts_;
  std::string label_;
  std::string cwd_ = "/";
  std::string standardInput_;
  bool standardInputTaken_ = false;
  int standardInputOpens_ = 0;
  int temporaryCounter_ = 0;
  uint64_t inodeCounter_ = 1;
};

}  // namespace vantorel

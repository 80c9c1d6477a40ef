/*
 * Keeps a whole file tree in one table of nodes keyed by full path, with faults and counters that
 * tests set and read. Place and Unlink keep the table and the child lists of the directories in
 * step. Opened input files work on a snapshot, while output files write back into the table,
 * either in place or to a temporary node renamed on Close. The file objects call back into the
 * file system, whose methods lock the shared mutex. The calls beneath a root first check the path
 * with Walk.
 */
#include "support/memory_file_system.h"

#include <limits.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vantorel {

namespace {

// One text per thread, shared by all file systems the thread uses, so that a worker's failure does
// not overwrite another's. A successful call does not clear it.
thread_local std::string lastError;

// These are the texts Linux gives for the matching errno values, so messages built from them read
// as on a real disk.
constexpr const char* kNoEntry = "No such file or directory";
constexpr const char* kIoError = "Input/output error";
constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kNotDirectory = "Not a directory";
constexpr const char* kIsDirectory = "Is a directory";
constexpr const char* kExists = "File exists";
constexpr const char* kNameTooLong = "File name too long";

// True when the last component of a cleaned path is longer than the host allows a name.
bool NameTooLong(const std::string& path) { return path.size() - path.rfind('/') - 1 > NAME_MAX; }
constexpr const char* kNotEmpty = "Directory not empty";
constexpr const char* kInvalid = "Invalid argument";
constexpr const char* kLoop = "Too many levels of symbolic links";
constexpr const char* kCrossDevice = "Invalid cross-device link";

}  // namespace

// A snapshot of the file's contents taken at open; faults and counts go to the file system.
class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(MemoryFileSystem& fs, std::string path, std::string data, const FileFacts& facts)
      : fs_(fs), path_(std::move(path)), data_(std::move(data)), facts_(facts) {}

  // The read is counted and the path leaves the on-disk set before any fault is looked for, so a
  // failing read has both effects too.
  int64_t Read(void* buffer, size_t count) override {
    fs_.CountRead(path_);
    fs_.BringIntoMemory(path_);
    const int64_t size = static_cast<int64_t>(data_.size());
    // Cut to what is left, and to 0 after a seek past the end. With 10 bytes and position 8, a
    // read of 4 gives 2; at position 15 it gives 0.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(count), std::max<int64_t>(0, size - position_));
    // The range looked up is the one asked for, not the part that exists, so a fault placed past
    // the end can still fire. A read of 0 bytes uses up no fault.
    const int fault =
        count > 0 ? fs_.TakeReadFault(path_, position_, position_ + static_cast<int64_t>(count)) : 0;
    if (fault != 0) {
      error_ = kIoError;
      // This kind of fault moves the position although no data was delivered, so a caller that
      // retries without seeking back would skip n bytes.
      if (fault == 2) position_ += n;
      return -1;
    }
    if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  // A position past the end is accepted; reads from there return 0.
  bool Seek(int64_t position) override {
    if (position < 0) {
      error_ = kInvalid;
      return false;
    }
    position_ = position;
    return true;
  }
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  bool StartsInMemory() override { return fs_.InMemory(path_); }
  void HintWillNeed() override { fs_.CountWillNeed(path_); }
  // The first call may report a fault; a repeated one returns true and takes no further fault.
  bool Close() override {
    if (closed_) return true;
    closed_ = true;
    if (fs_.TakeCloseFault(path_)) {
      error_ = kIoError;
      return false;
    }
    return true;
  }
  std::string LastError() const override { return error_; }
  // Gives the facts gathered at opening, so later changes to the node do not show.
  bool Describe(FileFacts& facts) override {
    facts = facts_;
    return true;
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::string data_;
  FileFacts facts_;
  int64_t position_ = 0;
  bool closed_ = false;
  std::string error_;
};

// Writes go straight to the node (the target, or in atomic mode a temporary file beside
// it), so a test sees what a crash would leave.
class MemoryOutputFile : public OutputFile {
 public:
  // When written equals target the file is written in place; otherwise written is the temporary
  // that Close renames. keep holds the mode and time to give the target after that rename.
  MemoryOutputFile(MemoryFileSystem& fs, std::string target, std::string written,
                   std::optional<FileFacts> keep = std::nullopt)
      : fs_(fs), target_(std::move(target)), written_(std::move(written)), keep_(keep) {}
  // A file that was neither closed nor discarded counts as given up: its temporary goes away and
  // the target stays as it was. Contents written in place remain.
  ~MemoryOutputFile() override {
    if (!done_) Discard();
  }

  // After a failure all further writes are refused, so nothing is appended behind a gap.
  bool Write(const void* data, size_t count) override {
    if (done_ || !error_.empty()) return false;
    // With room for 5 bytes a write of 8 stores 5 and then fails, leaving the short file that a
    // full disk would.
    const int64_t fit = fs_.Reserve(static_cast<int64_t>(count));
    data_.append(static_cast<const char*>(data), static_cast<size_t>(fit));
    // data_ holds everything written so far, and the node gets the whole of it each time.
    fs_.Store(written_, data_);
    if (fit < static_cast<int64_t>(count)) {
      error_ = kNoSpace;
      return false;
    }
    return true;
  }
  // A second call repeats the outcome of the first. done_ is set before anything else, which also
  // keeps the destructor from discarding the result.
  bool Close() override {
    if (done_) return error_.empty();
    done_ = true;
    // A close fault is taken only when no write failed before, so an earlier error keeps its text
    // and the fault stays for a later close.
    if (error_.empty() && fs_.TakeCloseFault(target_)) error_ = kIoError;
    if (written_ == target_) return error_.empty();
    if (!error_.empty()) {
      fs_.Drop(written_);
      return false;
    }
    // The rename must come first: Keep changes the node found under the target's name, which until
    // now is the old file or nothing.
    fs_.Rename(written_, target_);
    if (keep_) fs_.Keep(target_, *keep_);
    return true;
  }
  void Discard() override {
    if (done_) return;
    done_ = true;
    if (written_ != target_) fs_.Drop(written_);
  }
  std::string LastError() const override { return error_; }

 private:
  MemoryFileSystem& fs_;
  std::string target_;
  std::string written_;
  std::optional<FileFacts> keep_;
  std::string data_;
  std::string error_;
  bool done_ = false;
};

// The root is put in directly because Place ignores "/". It is also where Place's climb to missing
// parents ends.
MemoryFileSystem::MemoryFileSystem() {
  Node root;
  root.Kind = NodeKind::Directory;
  root.Mode = 0755;
  root.Device = 1;
  root.Inode = 1;
  nodes_["/"] = root;
}

// Only slashes at the end go: "/a//" becomes "/a" and "/" stays. Doubled slashes inside a path,
// "." and ".." are left alone, so such spellings are different keys in the table.
std::string MemoryFileSystem::Clean(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// "/a/b" gives "/a"; both "/a" and a name without a slash give "/".
std::string MemoryFileSystem::ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string MemoryFileSystem::NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts a node at a cleaned path, with the mutex held by the caller. For each path but the root,
// the name must stand once in its parent's Children, and this method and Unlink keep it so.
void MemoryFileSystem::Place(const std::string& path, Node node) {
  if (path == "/") return;
  const std::string parent = ParentOf(path);
  auto it = nodes_.find(parent);
  // Missing parents are made from the top down by recursion: "/a/b/c" in an empty tree first
  // places "/a/b", which places "/a". A parent that is not a directory is replaced by one.
  if (it == nodes_.end() || it->second.Kind != NodeKind::Directory) {
    Node dir;
    dir.Kind = NodeKind::Directory;
    dir.Mode = 0755;
    Place(parent, dir);
    it = nodes_.find(parent);
  }
  // A new node belongs to its parent's device unless it brings its own, as a renamed node or a
  // hard link does; the same goes for the inode.
  if (node.Device == 0) node.Device = it->second.Device;
  if (node.Inode == 0) node.Inode = ++inodeCounter_;
  auto existing = nodes_.find(path);
  if (existing != nodes_.end()) {
    // A directory placed over a directory changes only the time, so adding it again does not lose
    // what is in it.
    if (node.Kind == NodeKind::Directory && existing->second.Kind == NodeKind::Directory) {
      existing->second.Modified = node.Modified;
      return;
    }
    if (existing->second.Kind != NodeKind::Directory && node.Kind != NodeKind::Directory) {
      existing->second = std::move(node);  // keeps its place in the listing
      return;
    }
    // A file replacing a directory, or the reverse, takes the old node away with all beneath it,
    // and the new one is listed last.
    Unlink(path);
  }
  std::vector<std::string>& children = nodes_[parent].Children;
  children.push_back(NameOf(path));
  nodes_[path] = std::move(node);
}

// Removes a node with its whole subtree and its name from the parent's list; a path not in the
// table is left at that. The caller holds the mutex.
void MemoryFileSystem::Unlink(const std::string& path) {
  auto it = nodes_.find(path);
  if (it == nodes_.end()) return;
  // A copy, because each recursive call erases its name from the original list while this loop
  // runs.
  const std::vector<std::string> children = it->second.Children;
  for (const std::string& child : children) Unlink(path == "/" ? "/" + child : path + "/" + child);
  nodes_.erase(path);
  auto parent = nodes_.find(ParentOf(path));
  if (parent != nodes_.end()) {
    std::vector<std::string>& siblings = parent->second.Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), NameOf(path)), siblings.end());
  }
}

// Returns false so that methods with a bool result can set the error and leave in one statement.
bool MemoryFileSystem::Fail(const char* error) {
  lastError = error;
  return false;
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& contents, int64_t modifiedSeconds,
                               bool ownerWritable) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::File;
  node.Data = contents;
  node.Modified = modifiedSeconds;
  // The modes differ in the owner's write bit, which OwnerWritable reports and Create tests before
  // truncating.
  node.Mode = ownerWritable ? 0644 : 0444;
  Place(Clean(path), std::move(node));
}

void MemoryFileSystem::AddDirectory(const std::string& path, int64_t modifiedSeconds) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::Directory;
  node.Modified = modifiedSeconds;
  node.Mode = 0755;
  Place(Clean(path), std::move(node));
}

// No target is kept. Listing shows a link to a directory, Stat calls it a directory, and Walk
// refuses to pass through it.
void MemoryFileSystem::AddDirectoryLink(const std::string& path) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::DirectoryLink;
  Place(Clean(path), std::move(node));
}

void MemoryFileSystem::AddSpecial(const std::string& path) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::Special;
  Place(Clean(path), std::move(node));
}

void MemoryFileSystem::AddBrokenLink(const std::string& path, int64_t modifiedSeconds) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::BrokenLink;
  node.Modified = modifiedSeconds;
  Place(Clean(path), std::move(node));
}

// The target is stored as a full path and looked up as it stands, not relative to the link's
// folder. It need not exist yet.
void MemoryFileSystem::AddFileLink(const std::string& path, const std::string& target) {
  std::lock_guard lock(mutex_);
  Node node;
  node.Kind = NodeKind::FileLink;
  node.Mode = 0777;
  node.LinkTarget = Clean(target);
  Place(Clean(path), std::move(node));
}

void MemoryFileSystem::AddHardLink(const std::string& path, const std::string& existing) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(existing));
  if (it == nodes_.end() || it->second.Kind != NodeKind::File) return;
  // The copy brings device and inode along, so both names report the same identity. When existing
  // is missing or not a plain file, nothing is added.
  Node node = it->second;
  Place(Clean(path), std::move(node));
}

void MemoryFileSystem::SetMode(const std::string& path, uint32_t mode) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  if (it != nodes_.end()) it->second.Mode = mode;
}

void MemoryFileSystem::SetDevice(const std::string& path, uint64_t device) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  // The slash in the prefix keeps neighbours out: for "/a" the path "/a/b" matches and "/ab" does
  // not. Nodes placed there later inherit the device from their parent.
  for (auto& [name, node] : nodes_)
    if (name == p || name.compare(0, p.size() + 1, p + "/") == 0) node.Device = device;
}

// The next times opens of this path fail, and a new call replaces the number still left. For a
// link the fault belongs to the name opened, not to the target.
void MemoryFileSystem::FailOpen(const std::string& path, int times) {
  std::lock_guard lock(mutex_);
  openFaults_[Clean(path)] = times;
}

void MemoryFileSystem::FailReadAt(const std::string& path, int64_t offset, int times, bool movesPosition) {
  std::lock_guard lock(mutex_);
  // Faults on one path add up, each with its own offset and number of times.
  readFaults_[Clean(path)].push_back({offset, times, movesPosition});
}

void MemoryFileSystem::FailClose(const std::string& path, int times) {
  std::lock_guard lock(mutex_);
  closeFaults_[Clean(path)] = times;
}

void MemoryFileSystem::FailList(const std::string& path, int times) {
  std::lock_guard lock(mutex_);
  listFaults_[Clean(path)] = times;
}

void MemoryFileSystem::FailDirectoryHandle(const std::string& path, int times) {
  std::lock_guard lock(mutex_);
  handleFaults_[Clean(path)] = times;
}

// A negative number means no limit. Written bytes are taken off; removing a file gives none back,
// and files added by the test take none.
void MemoryFileSystem::SetDiskSpace(int64_t bytes) {
  std::lock_guard lock(mutex_);
  diskSpace_ = bytes;
}

void MemoryFileSystem::AddMount(const std::string& mountPoint, const std::string& fsType,
                                const std::string& source) {
  std::lock_guard lock(mutex_);
  MountEntry m;
  m.Root = "/";
  m.MountPoint = Clean(mountPoint);
  m.FsType = fsType;
  m.Source = source;
  mounts_.push_back(std::move(m));
}

bool MemoryFileSystem::Exists(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return nodes_.count(Clean(path)) != 0;
}

// 0 stands for a path that is not there; a link gives its own mode.
uint32_t MemoryFileSystem::Mode(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  return it == nodes_.end() ? 0 : it->second.Mode;
}

bool MemoryFileSystem::IsLink(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  if (it == nodes_.end()) return false;
  const NodeKind kind = it->second.Kind;
  return kind == NodeKind::FileLink || kind == NodeKind::DirectoryLink || kind == NodeKind::BrokenLink;
}

// Resolves file links and returns null for a missing target. At most 8 nodes are looked at, so up
// to 7 links in a row work and a loop ends as missing. The pointer leads into the table and holds
// only while the caller keeps the mutex.
const MemoryFileSystem::Node* MemoryFileSystem::Follow(const std::string& path) const {
  std::string p = path;
  for (int hops = 0; hops < 8; ++hops) {
    auto it = nodes_.find(p);
    if (it == nodes_.end()) return nullptr;
    if (it->second.Kind != NodeKind::FileLink) return &it->second;
    p = it->second.LinkTarget;
  }
  return nullptr;
}

// A link is not followed here and gives "", as does a path that is not there.
std::string MemoryFileSystem::Contents(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  return it != nodes_.end() && it->second.Kind == NodeKind::File ? it->second.Data : std::string();
}

int64_t MemoryFileSystem::ModifiedTime(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  return it == nodes_.end() ? -1 : it->second.Modified;
}

// The counter map comes in by reference and is first looked into under the lock, so the getters
// need no locking of their own.
int MemoryFileSystem::CountOf(const std::map<std::string, int>& counts, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts.find(Clean(path));
  return it == counts.end() ? 0 : it->second;
}

int MemoryFileSystem::OpenCount(const std::string& path) const { return CountOf(opens_, path); }

int MemoryFileSystem::ReadCount(const std::string& path) const { return CountOf(reads_, path); }

int MemoryFileSystem::DirectoryHandleCount(const std::string& path) const { return CountOf(handles_, path); }

int MemoryFileSystem::OpenByNameCount(const std::string& path) const { return CountOf(opensByName_, path); }

int MemoryFileSystem::WillNeedCount(const std::string& path) const { return CountOf(willNeeds_, path); }

// Marks the file as not yet in memory; the first read or will-need hint on an open file with this
// path ends that.
void MemoryFileSystem::PutOnDisk(const std::string& path) {
  std::lock_guard lock(mutex_);
  onDisk_.insert(Clean(path));
}

// Expects a cleaned path, as the file objects hold it from OpenRead.
bool MemoryFileSystem::InMemory(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return onDisk_.count(path) == 0;
}

void MemoryFileSystem::BringIntoMemory(const std::string& path) {
  std::lock_guard lock(mutex_);
  onDisk_.erase(path);
}

void MemoryFileSystem::CountWillNeed(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++willNeeds_[path];
  onDisk_.erase(path);
}

void MemoryFileSystem::CountOpenByName(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++opensByName_[Clean(path)];
}

std::vector<std::string> MemoryFileSystem::OpenLog() const {
  std::lock_guard lock(mutex_);
  return openLog_;
}

// Lists the temporaries of atomic writes too, so a test can see whether one was left behind.
std::vector<std::string> MemoryFileSystem::AllPaths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& [path, node] : nodes_) paths.push_back(path);
  return paths;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenRead(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  // Counted and logged before anything can fail, so refused opens and opens of missing files show
  // up as well.
  ++opens_[p];
  openLog_.push_back(p);
  auto fault = openFaults_.find(p);
  // The fault comes before the lookup, so it fires even for a path that does not exist.
  if (fault != openFaults_.end() && fault->second > 0) {
    --fault->second;
    Fail(kIoError);
    return nullptr;
  }
  const Node* node = Follow(p);
  if (!node || node->Kind == NodeKind::BrokenLink) {
    Fail(kNoEntry);
    return nullptr;
  }
  if (node->Kind != NodeKind::File) {
    Fail(node->Kind == NodeKind::Special ? kInvalid : kIsDirectory);
    return nullptr;
  }
  FileFacts facts;
  // The facts are those of the file a link leads to, while the object keeps the name it was opened
  // by; read faults and counts therefore go by that name.
  facts.Identity = {node->Device, node->Inode};
  facts.Mode = node->Mode;
  facts.Size = static_cast<int64_t>(node->Data.size());
  facts.ModifiedSeconds = node->Modified;
  return std::make_unique<MemoryInputFile>(*this, p, node->Data, facts);
}

// Opens files by name in one directory. It keeps the directory's path, not its node, so each open
// looks the file up afresh.
class MemoryDirectoryHandle : public DirectoryHandle {
 public:
  // countOnUse: a handle kept from a listing, counted as given only once a file is
  // opened through it (the host's costs nothing until then).
  MemoryDirectoryHandle(MemoryFileSystem& fs, std::string path, bool countOnUse = false)
      : fs_(fs), path_(std::move(path)), countOnUse_(countOnUse) {}
  std::unique_ptr<InputFile> OpenListedFile(const std::string& name) override {
    // Only a single name is taken; a slash would reach into another directory.
    if (name.empty() || name.find('/') != std::string::npos) {
      MemoryFileSystem::Fail(kInvalid);
      return nullptr;
    }
    if (countOnUse_) {
      // Cleared first, so a handle kept from a listing is counted once however many files are
      // opened through it.
      countOnUse_ = false;
      fs_.CountHandle(path_);
    }
    const std::string path = path_ == "/" ? "/" + name : path_ + "/" + name;
    fs_.CountOpenByName(path);
    return fs_.OpenListedFile(path);
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  bool countOnUse_;
};

std::unique_ptr<DirectoryHandle> MemoryFileSystem::OpenDirectoryHandle(const std::string& path) {
  return GiveHandle(path, false);
}

bool MemoryFileSystem::ListDirectoryHeld(const std::string& path, std::vector<DirEntry>& entries,
                                         std::unique_ptr<DirectoryHandle>& held) {
  // Emptied at the start so that a failed listing leaves no old handle with the caller.
  held.reset();
  if (!ListDirectoryLean(path, entries)) return false;
  // The listing stands even when no handle can be given: the result is still true and held is
  // null, so callers must test held.
  held = GiveHandle(path, true);
  return true;
}

void MemoryFileSystem::CountHandle(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++handles_[path];
  ++listedHandles_[path];
}

int MemoryFileSystem::ListedHandleCount(const std::string& path) const {
  return CountOf(listedHandles_, path);
}

// Gives a handle for a real directory only; a link to one is refused as not a directory. Handle
// faults are used up here, whichever way the handle was asked for.
std::unique_ptr<DirectoryHandle> MemoryFileSystem::GiveHandle(const std::string& path, bool countOnUse) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  auto fault = handleFaults_.find(p);
  if (fault != handleFaults_.end() && fault->second > 0) {
    --fault->second;
    Fail(kIoError);
    return nullptr;
  }
  auto it = nodes_.find(p);
  if (it == nodes_.end() || it->second.Kind != NodeKind::Directory) {
    Fail(it == nodes_.end() ? kNoEntry : kNotDirectory);
    return nullptr;
  }
  // A handle asked for directly counts now; one from a listing is counted by its first open.
  if (!countOnUse) ++handles_[p];
  return std::make_unique<MemoryDirectoryHandle>(*this, p, countOnUse);
}

// Checks everything before changing the table, so a refused call leaves the old file whole. Unlike
// AddFile it does not make missing parents.
std::unique_ptr<OutputFile> MemoryFileSystem::Create(const std::string& path, CreateMode mode) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  auto parent = nodes_.find(ParentOf(p));
  if (parent == nodes_.end()) {
    Fail(kNoEntry);
    return nullptr;
  }
  if (parent->second.Kind != NodeKind::Directory) {
    Fail(kNotDirectory);
    return nullptr;
  }
  if (NameTooLong(p)) {
    Fail(kNameTooLong);
    return nullptr;
  }
  auto existing = nodes_.find(p);
  if (existing != nodes_.end() && existing->second.Kind == NodeKind::Directory) {
    Fail(kIsDirectory);
    return nullptr;
  }
  // A file without the owner's write bit stops only truncation; atomic mode puts a new node in its
  // place and never writes to the old one.
  if (mode == CreateMode::Truncate && existing != nodes_.end() && (existing->second.Mode & 0200) == 0) {
    Fail("Permission denied");
    return nullptr;
  }
  std::string written = p;
  if (mode == CreateMode::Atomic) {
    const std::string parentPath = ParentOf(p);
    // With the counter at 3, "/d/a.txt" is written as "/d/.a.txt.vtmp-3". For a file in the root
    // the parent is left out, which avoids a doubled slash.
    written = (parentPath == "/" ? "" : parentPath) + "/." + NameOf(p) + ".vtmp-" +
              std::to_string(++temporaryCounter_);
  }
  Node node;
  node.Kind = NodeKind::File;
  // In truncate mode this replaces the target's node, so the old contents are gone before the
  // first write.
  Place(written, std::move(node));
  return std::make_unique<MemoryOutputFile>(*this, p, written);
}

std::string MemoryFileSystem::LastError() const { return lastError; }

namespace {

// Standard input as a pipe gives it: read once from the start, no seek, no size.
class StandardInputFile : public InputFile {
 public:
  explicit StandardInputFile(std::string data) : data_(std::move(data)) {}
  int64_t Read(void* buffer, size_t count) override {
    // position_ never passes the size, so the unsigned subtraction cannot wrap; at the end n is 0.
    const size_t n = std::min(count, data_.size() - position_);
    if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  bool Seek(int64_t) override { return false; }
  int64_t Size() override { return -1; }
  bool Close() override { return true; }
  // Seek is the only call here that fails, so one fixed text is enough.
  std::string LastError() const override { return "Illegal seek"; }

 private:
  std::string data_;
  size_t position_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::OpenStandardInput() {
  // Counts refused attempts too, so a test can tell that a second open was tried.
  ++standardInputOpens_;
  if (standardInputTaken_) {
    Fail("it has been read already");
    return nullptr;
  }
  standardInputTaken_ = true;
  return std::make_unique<StandardInputFile>(standardInput_);
}

bool MemoryFileSystem::Stat(const std::string& path, FileInfo& info) {
  std::lock_guard lock(mutex_);
  // File links are followed, so the size and time are the target's. On failure info keeps its old
  // value.
  const Node* found = Follow(Clean(path));
  if (!found || found->Kind == NodeKind::BrokenLink) return Fail(kNoEntry);
  const Node& node = *found;
  info = FileInfo();
  switch (node.Kind) {
    case NodeKind::File: info.Type = EntryType::File; break;
    case NodeKind::Special: info.Type = EntryType::Special; break;
    // Follow does not return a file link and broken links were turned away above, so only
    // directories and links to them get here.
    default: info.Type = EntryType::Directory; break;  // Stat follows a link to a directory
  }
  info.Size = node.Kind == NodeKind::File ? static_cast<int64_t>(node.Data.size()) : 0;
  info.ModifiedSeconds = node.Modified;
  info.OwnerWritable = (node.Mode & 0200) != 0;
  return true;
}

bool MemoryFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  std::lock_guard lock(mutex_);
  // Cleared before the checks, so a failed listing gives an empty list and not the one from
  // before.
  entries.clear();
  const std::string p = Clean(path);
  auto fault = listFaults_.find(p);
  if (fault != listFaults_.end() && fault->second > 0) {
    --fault->second;
    return Fail("Permission denied");
  }
  auto it = nodes_.find(p);
  if (it == nodes_.end()) return Fail(kNoEntry);
  if (it->second.Kind != NodeKind::Directory) return Fail(kNotDirectory);
  // The order is that in which the names were added, not an alphabetical one.
  for (const std::string& name : it->second.Children) {
    // Relies on each listed name having its node; at() would throw if Place and Unlink let the two
    // drift apart.
    const Node& listed = nodes_.at(p == "/" ? "/" + name : p + "/" + name);
    const Node* followed = listed.Kind == NodeKind::FileLink ? Follow(listed.LinkTarget) : &listed;
    Node broken;
    broken.Kind = NodeKind::BrokenLink;
    broken.Modified = listed.Modified;
    // A link to a file shows the target's size and time. A link that leads nowhere shows as broken
    // with the link's own time. A link to anything else is shown as itself and becomes Special
    // below.
    const Node& child = followed && followed->Kind == NodeKind::File ? *followed : followed ? listed : broken;
    DirEntry entry;
    entry.Name = name;
    entry.Info.ModifiedSeconds = child.Modified;
    entry.Info.OwnerWritable = (child.Mode & 0200) != 0;
    entry.Info.ThroughLink = listed.Kind == NodeKind::FileLink;
    switch (child.Kind) {
      case NodeKind::File:
        entry.Info.Type = EntryType::File;
        entry.Info.Size = static_cast<int64_t>(child.Data.size());
        break;
      case NodeKind::Directory: entry.Info.Type = EntryType::Directory; break;
      case NodeKind::DirectoryLink: entry.Info.Type = EntryType::DirectoryLink; break;
      case NodeKind::Special: entry.Info.Type = EntryType::Special; break;
      case NodeKind::BrokenLink:
        entry.Info.Type = EntryType::File;
        entry.Info.BrokenLink = true;
        break;
      case NodeKind::FileLink: entry.Info.Type = EntryType::Special; break;  // a link to a link: never opened
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  auto it = nodes_.find(p);
  if (it == nodes_.end()) return Fail(kNoEntry);
  // A directory must be empty, unlike in Unlink, which takes the subtree along. For a link the
  // link itself goes and the target stays.
  if (it->second.Kind == NodeKind::Directory && !it->second.Children.empty()) return Fail(kNotEmpty);
  if (p == "/") return Fail(kInvalid);
  Unlink(p);
  return true;
}

bool MemoryFileSystem::MakeDirectory(const std::string& path) {
  std::lock_guard lock(mutex_);
  const std::string p = Clean(path);
  // Anything already at the path is refused, a directory included; MakeDirectoryBeneath handles
  // that case itself before calling.
  if (nodes_.count(p)) return Fail(kExists);
  if (NameTooLong(p)) return Fail(kNameTooLong);
  auto parent = nodes_.find(ParentOf(p));
  if (parent == nodes_.end()) return Fail(kNoEntry);
  if (parent->second.Kind != NodeKind::Directory) return Fail(kNotDirectory);
  Node node;
  node.Kind = NodeKind::Directory;
  node.Mode = 0755;
  Place(p, std::move(node));
  return true;
}

bool MemoryFileSystem::SetModifiedTime(const std::string& path, int64_t seconds) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(Clean(path));
  if (it == nodes_.end() || it->second.Kind == NodeKind::BrokenLink) return Fail(kNoEntry);
  it->second.Modified = seconds;
  return true;
}

std::string MemoryFileSystem::VolumeLabel(const std::string& /*path*/) {
  std::lock_guard lock(mutex_);
  return label_;
}

std::string MemoryFileSystem::NetworkPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Worked out from the mounts a test has added with AddMount.
  return NetworkFormOfPath(mounts_, path);
}

bool MemoryFileSystem::TimesInTwoSecondSteps(const std::string& path) {
  std::lock_guard lock(mutex_);
  return HoldsTwoSecondTimes(mounts_, path);
}

// Returns 0 for no fault, 1 for a plain one and 2 for one that also moves the position. The range
// includes from but not to: a fault at 100 hits a read of 64 to 128, and not one that ends at 100.
// One read uses up at most one fault.
int MemoryFileSystem::TakeReadFault(const std::string& path, int64_t from, int64_t to) {
  std::lock_guard lock(mutex_);
  auto it = readFaults_.find(path);
  if (it == readFaults_.end()) return 0;
  for (ReadFault& fault : it->second) {
    if (fault.Times > 0 && fault.Offset >= from && fault.Offset < to) {
      --fault.Times;
      return fault.MovesPosition ? 2 : 1;
    }
  }
  return 0;
}

bool MemoryFileSystem::TakeCloseFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = closeFaults_.find(path);
  if (it == closeFaults_.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

void MemoryFileSystem::CountRead(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++reads_[path];
}

// Grants what still fits and takes it off. With 10 bytes left, two requests for 8 get 8 and then
// 2.
int64_t MemoryFileSystem::Reserve(int64_t bytes) {
  std::lock_guard lock(mutex_);
  if (diskSpace_ < 0) return bytes;
  const int64_t fit = std::min(bytes, diskSpace_);
  diskSpace_ -= fit;
  return fit;
}

void MemoryFileSystem::Store(const std::string& path, const std::string& data) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(path);
  // If the node was removed while the file was open, the data is dropped and no new node appears.
  if (it != nodes_.end() && it->second.Kind == NodeKind::File) it->second.Data = data;
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(from);
  if (it == nodes_.end()) return;
  // Taken out before Unlink erases the entry; the node keeps its inode and device in the new
  // place.
  Node node = std::move(it->second);
  Unlink(from);
  Place(to, std::move(node));
}

void MemoryFileSystem::Keep(const std::string& path, const FileFacts& facts) {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(path);
  if (it == nodes_.end()) return;
  // Only the permission bits are carried over: 04755 becomes 0755. The target keeps the identity
  // of the new node.
  it->second.Mode = facts.Mode & 0777;
  it->second.Modified = facts.ModifiedSeconds;
}

void MemoryFileSystem::Drop(const std::string& path) {
  std::lock_guard lock(mutex_);
  Unlink(path);
}

// Joins root and relative into full and checks each directory on the way, with the mutex held by
// the caller. "a//./b" under "/r" gives "/r/a/b" after checking "/r" and "/r/a". An empty relative
// path gives the root itself.
TreeStatus MemoryFileSystem::Walk(const std::string& root, const std::string& relative,
                                  std::string& full) const {
  full = Clean(root);
  auto it = nodes_.find(full);
  if (it == nodes_.end()) {
    Fail(kNoEntry);
    return TreeStatus::Missing;
  }
  if (it->second.Kind != NodeKind::Directory) {
    Fail(kNotDirectory);
    return TreeStatus::Failed;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs up to and including the size, so the part after the last slash is handled; start then
  // passes the size and ends the loop.
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    // Refused wherever it stands, even where the path would stay beneath the root, because the
    // parts are joined without resolving them.
    if (parts[i] == "..") {
      Fail(kCrossDevice);
      return TreeStatus::LinkOnPath;
    }
    full = (full == "/" ? "" : full) + "/" + parts[i];
    // The last part is not looked up, since it may be missing or about to be created; judging it
    // is up to the caller.
    if (i + 1 == parts.size()) break;
    it = nodes_.find(full);
    if (it == nodes_.end()) {
      Fail(kNoEntry);
      return TreeStatus::Missing;
    }
    switch (it->second.Kind) {
      case NodeKind::Directory: break;
      case NodeKind::DirectoryLink:
      case NodeKind::FileLink:
      // A link among the directories is refused wherever it points, as following it could lead out
      // of the root.
      case NodeKind::BrokenLink: Fail(kLoop); return TreeStatus::LinkOnPath;
      default: Fail(kNotDirectory); return TreeStatus::Failed;
    }
  }
  return TreeStatus::Ok;
}

TreeStatus MemoryFileSystem::StatBeneath(const std::string& root, const std::string& relative,
                                         FileFacts& facts) {
  std::lock_guard lock(mutex_);
  std::string full;
  const TreeStatus walked = Walk(root, relative, full);
  if (walked != TreeStatus::Ok) return walked;
  auto it = nodes_.find(full);
  if (it == nodes_.end()) {
    Fail(kNoEntry);
    return TreeStatus::Missing;
  }
  const Node& node = it->second;
  facts = FileFacts();
  switch (node.Kind) {
    case NodeKind::Directory: facts.Type = EntryType::Directory; break;
    case NodeKind::Special: facts.Type = EntryType::Special; break;
    // Links of all three kinds come here and report File, so a caller has to look at IsLink before
    // trusting the type.
    default: facts.Type = EntryType::File; break;
  }
  facts.IsLink = node.Kind == NodeKind::FileLink || node.Kind == NodeKind::DirectoryLink ||
                 node.Kind == NodeKind::BrokenLink;
  facts.Identity = {node.Device, node.Inode};
  facts.Mode = node.Mode;
  facts.Size = node.Kind == NodeKind::File ? static_cast<int64_t>(node.Data.size()) : 0;
  facts.ModifiedSeconds = node.Modified;
  return TreeStatus::Ok;
}

TreeStatus MemoryFileSystem::OpenReadBeneath(const std::string& root, const std::string& relative,
                                             std::unique_ptr<InputFile>& file) {
  std::string full;
  {
    // The lock ends with this block because OpenRead takes the same mutex itself.
    std::lock_guard lock(mutex_);
    const TreeStatus walked = Walk(root, relative, full);
    if (walked != TreeStatus::Ok) return walked;
  }
  file = OpenRead(full);  // through OpenRead, so that its faults and counts apply
  // Walk does not look at the last part, so a file that is not there comes back as Failed, with
  // the text set by OpenRead.
  return file ? TreeStatus::Ok : TreeStatus::Failed;
}

TreeStatus MemoryFileSystem::CreateBeneath(const std::string& root, const std::string& relative,
                                           const FileFacts& keep, std::unique_ptr<OutputFile>& file) {
  std::lock_guard lock(mutex_);
  std::string full;
  const TreeStatus walked = Walk(root, relative, full);
  if (walked != TreeStatus::Ok) return walked;
  auto parent = nodes_.find(ParentOf(full));
  if (parent == nodes_.end()) {
    Fail(kNoEntry);
    return TreeStatus::Missing;
  }
  if (parent->second.Kind != NodeKind::Directory) {
    Fail(kNotDirectory);
    return TreeStatus::Failed;
  }
  // Only a directory is refused; any other node stays untouched until Close renames the new file
  // over it.
  auto existing = nodes_.find(full);
  if (existing != nodes_.end() && existing->second.Kind == NodeKind::Directory) {
    Fail(kIsDirectory);
    return TreeStatus::Failed;
  }
  // An exclusive name: one that is not there yet, whatever a test put beside the target.
  const std::string prefix = (ParentOf(full) == "/" ? "" : ParentOf(full)) + "/." + NameOf(full) + ".vtmp-";
  std::string written;
  do {
    written = prefix + std::to_string(++temporaryCounter_);
  } while (nodes_.count(written) != 0);
  Node node;
  node.Kind = NodeKind::File;
  // Readable by the owner alone while it is being written; Close gives the target the mode from
  // keep.
  node.Mode = 0600;
  Place(written, std::move(node));
  file = std::make_unique<MemoryOutputFile>(*this, full, written, keep);
  return TreeStatus::Ok;
}

// Makes all its checks under one lock, then releases it for Rename, which locks again. The source
// may be missing only in its last part; earlier parts are reported by Walk.
TreeStatus MemoryFileSystem::RenameBeneath(const std::string& fromRoot, const std::string& fromRelative,
                                           const std::string& toRoot, const std::string& toRelative) {
  std::string from, to;
  {
    std::lock_guard lock(mutex_);
    TreeStatus walked = Walk(fromRoot, fromRelative, from);
    if (walked != TreeStatus::Ok) return walked;
    walked = Walk(toRoot, toRelative, to);
    if (walked != TreeStatus::Ok) return walked;
    auto source = nodes_.find(from);
    auto parent = nodes_.find(ParentOf(to));
    if (source == nodes_.end() || parent == nodes_.end()) {
      Fail(kNoEntry);
      return TreeStatus::Missing;
    }
    // The source is compared with the folder it would move into, since the target itself may not
    // exist; a test sets up the difference with SetDevice.
    if (source->second.Device != parent->second.Device) {
      Fail(kCrossDevice);
      return TreeStatus::CrossDevice;
    }
    auto existing = nodes_.find(to);
    if (existing != nodes_.end() && existing->second.Kind == NodeKind::Directory) {
      Fail(kIsDirectory);
      return TreeStatus::Failed;
    }
    // Going on to Rename would take the node out and put it back at the end of its folder's
    // listing.
    if (from == to) return TreeStatus::Ok;
  }
  Rename(from, to);
  return TreeStatus::Ok;
}

TreeStatus MemoryFileSystem::RemoveBeneath(const std::string& root, const std::string& relative) {
  std::lock_guard lock(mutex_);
  std::string full;
  const TreeStatus walked = Walk(root, relative, full);
  if (walked != TreeStatus::Ok) return walked;
  auto it = nodes_.find(full);
  if (it == nodes_.end()) {
    Fail(kNoEntry);
    return TreeStatus::Missing;
  }
  // Directories are refused even when empty. A link is removed itself, without touching its
  // target.
  if (it->second.Kind == NodeKind::Directory) {
    Fail(kIsDirectory);
    return TreeStatus::Failed;
  }
  Unlink(full);
  return TreeStatus::Ok;
}

TreeStatus MemoryFileSystem::MakeDirectoryBeneath(const std::string& root, const std::string& relative) {
  std::string full;
  {
    std::lock_guard lock(mutex_);
    const TreeStatus walked = Walk(root, relative, full);
    if (walked != TreeStatus::Ok) return walked;
    auto it = nodes_.find(full);
    if (it != nodes_.end()) {
      switch (it->second.Kind) {
        // A directory that is already there counts as success, so making the same folder twice is
        // no error; a link in its place is refused.
        case NodeKind::Directory: return TreeStatus::Ok;
        case NodeKind::DirectoryLink:
        case NodeKind::FileLink:
        case NodeKind::BrokenLink: Fail(kLoop); return TreeStatus::LinkOnPath;
        default: Fail(kExists); return TreeStatus::Failed;
      }
    }
  }
  // The lock has been released by now, so MakeDirectory checks again; a folder made by another
  // thread in between gives Failed.
  return MakeDirectory(full) ? TreeStatus::Ok : TreeStatus::Failed;
}

}  // namespace vantorel

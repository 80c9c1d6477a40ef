// The tree operations of FileSystem for file systems that know no links: each acts on
// the joined path with the plain operations.
#include "platform/file_system.h"

namespace vantorel {

namespace {

// True when a component of relative is "..", which would lead out of the root.
bool LeavesRoot(const std::string& relative) {
  // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
  // would end inside the root.
  size_t start = 0;
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    if (relative.compare(start, slash - start, "..") == 0) return true;
    start = slash + 1;
  }
  return false;
}

// A copy whose modification time is set once it is in place.
class TimedOutputFile : public OutputFile {
 public:
  TimedOutputFile(FileSystem& fs, std::unique_ptr<OutputFile> inner, std::string path, int64_t seconds)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)), seconds_(seconds) {}
  bool Write(const void* data, size_t count) override { return inner_->Write(data, count); }
  bool Close() override {
    if (!inner_->Close()) return false;
    // The time is set only after the inner Close has put the file at its path; until then an
    // atomic write leaves the old file there, or none. The outcome is not passed on, so Close
    // reports just the write.
    fs_.SetModifiedTime(path_, seconds_);
    return true;
  }
  void Discard() override { inner_->Discard(); }
  std::string LastError() const override { return inner_->LastError(); }

 private:
  FileSystem& fs_;
  std::unique_ptr<OutputFile> inner_;
  std::string path_;
  int64_t seconds_;
};

// A directory known by its path only: each file is opened by the joined path.
class PathDirectoryHandle : public DirectoryHandle {
 public:
  PathDirectoryHandle(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  std::unique_ptr<InputFile> OpenListedFile(const std::string& name) override {
    // A virtual call, so a file system that overrides OpenListedFile has its own version used here
    // too.
    return fs_.OpenListedFile(JoinBeneath(path_, name));
  }

 private:
  FileSystem& fs_;
  std::string path_;
};

}  // namespace

// Nothing is opened yet: a directory that does not exist shows only when a file in it is opened.
// The handle keeps a reference to this file system, which must outlive it.
std::unique_ptr<DirectoryHandle> FileSystem::OpenDirectoryHandle(const std::string& path) {
  return std::make_unique<PathDirectoryHandle>(*this, path);
}

std::string JoinBeneath(const std::string& root, const std::string& relative) {
  // Lets the tree operations name the root itself by an empty relative path. Otherwise "/t" and
  // "a" give "/t/a", "/" and "a" give "/a".
  if (relative.empty()) return root;
  if (!root.empty() && root.back() == '/') return root + relative;
  return root + "/" + relative;
}

// facts is written only on Ok. FileInfo has no device, inode or nanoseconds, so those stay 0 and
// Identity cannot tell two entries apart here.
TreeStatus FileSystem::StatBeneath(const std::string& root, const std::string& relative, FileFacts& facts) {
  if (LeavesRoot(relative)) return TreeStatus::LinkOnPath;
  FileInfo info;
  if (!Stat(JoinBeneath(root, relative), info)) return TreeStatus::Missing;
  facts = FileFacts();
  facts.Type = info.Type;
  facts.Size = info.Size;
  facts.ModifiedSeconds = info.ModifiedSeconds;
  // FileInfo knows only whether the owner may write, so the mode is one of these two.
  facts.Mode = info.OwnerWritable ? 0644 : 0444;
  return TreeStatus::Ok;
}

TreeStatus FileSystem::OpenReadBeneath(const std::string& root, const std::string& relative,
                                       std::unique_ptr<InputFile>& file) {
  if (LeavesRoot(relative)) return TreeStatus::LinkOnPath;
  // On failure file becomes null, but a path refused above leaves it as it was.
  file = OpenRead(JoinBeneath(root, relative));
  return file ? TreeStatus::Ok : TreeStatus::Failed;
}

TreeStatus FileSystem::CreateBeneath(const std::string& root, const std::string& relative,
                                     const FileFacts& keep, std::unique_ptr<OutputFile>& file) {
  if (LeavesRoot(relative)) return TreeStatus::LinkOnPath;
  const std::string path = JoinBeneath(root, relative);
  std::unique_ptr<OutputFile> inner = Create(path, CreateMode::Atomic);
  if (!inner) return TreeStatus::Failed;
  // Create takes no modification time, so the wrapper carries it until Close; like the handle
  // above, it needs this file system to outlive it.
  file = std::make_unique<TimedOutputFile>(*this, std::move(inner), path, keep.ModifiedSeconds);
  return TreeStatus::Ok;
}

TreeStatus FileSystem::RenameBeneath(const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
  return TreeStatus::CrossDevice;  // no rename here: the caller copies and deletes
}

TreeStatus FileSystem::RemoveBeneath(const std::string& root, const std::string& relative) {
  if (LeavesRoot(relative)) return TreeStatus::LinkOnPath;
  // A missing entry gives Failed too, not Missing, since Remove tells only success or failure.
  return Remove(JoinBeneath(root, relative)) ? TreeStatus::Ok : TreeStatus::Failed;
}

TreeStatus FileSystem::MakeDirectoryBeneath(const std::string& root, const std::string& relative) {
  if (LeavesRoot(relative)) return TreeStatus::LinkOnPath;
  const std::string path = JoinBeneath(root, relative);
  FileInfo info;
  // An existing directory counts as success, so asking twice for the same path does no harm; a
  // file of that name gives Failed.
  if (Stat(path, info)) return info.Type == EntryType::Directory ? TreeStatus::Ok : TreeStatus::Failed;
  return MakeDirectory(path) ? TreeStatus::Ok : TreeStatus::Failed;
}

}  // namespace vantorel

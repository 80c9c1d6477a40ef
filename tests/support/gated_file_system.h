// File systems for tests of the work done on worker threads: one that forwards to
// another and says how many readers it takes, and an in-memory one whose reads wait at
// a gate until the test opens it (or 30 seconds pass, so that a test cannot hang).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace vantorel::test {

// Forwards every call to inner; ConcurrentReaders gives readers.
class ThreadedFileSystem : public FileSystem {
 public:
  // Keeps a reference to inner, which must outlive this object.
  ThreadedFileSystem(FileSystem& inner, unsigned readers) : inner_(inner), readers_(readers) {}
  std::unique_ptr<InputFile> OpenRead(const std::string& p) override { return inner_.OpenRead(p); }
  // Passed on as the same call rather than turned into OpenRead, so that an inner system which
  // tells the two apart still can.
  std::unique_ptr<InputFile> OpenListedFile(const std::string& p) override {
    return inner_.OpenListedFile(p);
  }
  std::unique_ptr<OutputFile> Create(const std::string& p, CreateMode m) override {
    return inner_.Create(p, m);
  }
  std::string LastError() const override { return inner_.LastError(); }
  bool Stat(const std::string& p, FileInfo& i) override { return inner_.Stat(p, i); }
  bool ListDirectory(const std::string& p, std::vector<DirEntry>& e) override {
    return inner_.ListDirectory(p, e);
  }
  bool ListDirectoryLean(const std::string& p, std::vector<DirEntry>& e) override {
    return inner_.ListDirectoryLean(p, e);
  }
  bool Remove(const std::string& p) override { return inner_.Remove(p); }
  bool MakeDirectory(const std::string& p) override { return inner_.MakeDirectory(p); }
  bool SetModifiedTime(const std::string& p, int64_t s) override { return inner_.SetModifiedTime(p, s); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::string VolumeLabel(const std::string& p) override { return inner_.VolumeLabel(p); }
  std::string NetworkPath(const std::string& p) override { return inner_.NetworkPath(p); }
  // The path is ignored: the number given to the constructor is the answer for any place.
  unsigned ConcurrentReaders(const std::string&) override { return readers_; }
  // The calls beneath a root hand on root and relative path separately, so the checks made on the
  // way down stay with inner.
  TreeStatus StatBeneath(const std::string& r, const std::string& p, FileFacts& f) override {
    return inner_.StatBeneath(r, p, f);
  }
  TreeStatus OpenReadBeneath(const std::string& r, const std::string& p,
                             std::unique_ptr<InputFile>& f) override {
    return inner_.OpenReadBeneath(r, p, f);
  }
  TreeStatus CreateBeneath(const std::string& r, const std::string& p, const FileFacts& k,
                           std::unique_ptr<OutputFile>& f) override {
    return inner_.CreateBeneath(r, p, k, f);
  }
  TreeStatus RenameBeneath(const std::string& fr, const std::string& fp, const std::string& tr,
                           const std::string& tp) override {
    return inner_.RenameBeneath(fr, fp, tr, tp);
  }
  TreeStatus RemoveBeneath(const std::string& r, const std::string& p) override {
    return inner_.RemoveBeneath(r, p);
  }
  TreeStatus MakeDirectoryBeneath(const std::string& r, const std::string& p) override {
    return inner_.MakeDirectoryBeneath(r, p);
  }

 private:
  FileSystem& inner_;
  unsigned readers_;
};

// Only reading waits; opening, listing and writing go on as in the base class. One gate serves all
// files, and once opened it stays open.
class GatedFileSystem : public MemoryFileSystem {
 public:
  void Open();
  // A test can poll this to know that its workers have reached the gate before it opens it.
  int ReadsWaiting();
  // MemoryFileSystem::OpenReadBeneath opens through this virtual call, so files opened beneath a
  // root wait too.
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override;

 private:
  // Nested so that it may call the private Pass.
  class GatedFile;
  void Pass();

  // Guards open_ and waiting_, and is what changed_ waits with.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  // A read that finds the gate open raises and lowers this under one hold of the mutex, so it is
  // not seen as waiting.
  int waiting_ = 0;
};

}  // namespace vantorel::test

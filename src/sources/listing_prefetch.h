// Listing directories ahead of the directory walk, on worker threads. Every directory
// has its place in the walk (the path of entry indices from the root, so that comparing
// places gives the walk's depth-first order). The walk requests the directories it will
// enter; a worker that lists one requests in turn the subdirectories the walk will enter
// there, so the listings run ahead of the walk on their own. Workers list the requested
// directories earliest place first and hold at most a fixed number of listings (and of
// entries) that the walk has not taken yet, always those it needs soonest. The walk
// takes each listing when it gets there, which keeps the visible order unchanged.
// Optionally the worker that lists a directory also reads its files for their checksums
// (after requesting its subdirectories, so that other workers list those meanwhile),
// and the walk takes the finished readings with the listing. The walk's thread may run
// a listing itself while it waits (as a helper of the pool's, WorkerPool::RunUrgentTask):
// then it lists that one directory only, reads its files and goes back to the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sources/worker_pool.h"

namespace vantorel {

class FileReading;

// Puts a listing in the order of its names' bytes: the order the comparison keeps the
// rows of a directory in, so that the files of the second set read pair with rows that
// follow each other, whatever order the file system lists them in.
void SortByName(std::vector<DirEntry>& entries);

class ListingPrefetch {
 public:
  using Place = std::vector<uint32_t>;
  // Whether the walk will enter this entry of a listing (called on worker threads).
  // Whether the walk enters the entry of the directory at the given path.
  using Enters = std::function<bool(const std::string& directory, const DirEntry&)>;
  // The files of a listed directory that the walk will take, read by the worker that
  // listed it: a reading for each entry to read (null for the others), handed to the
  // walk with the listing before they are read, and the work that reads them, which the
  // same worker does next (worker is its index; empty: nothing to read).
  using Readings = std::vector<std::shared_ptr<FileReading>>;
  struct FileReads {
    Readings Tickets;
    std::function<void(unsigned worker)> Read;
  };
  // held: the directory, kept open from its listing (null when it could not be kept).
  using ReadFiles = std::function<FileReads(const std::string& directory, const std::vector<DirEntry>&,
                                            std::unique_ptr<DirectoryHandle> held)>;

  ListingPrefetch(FileSystem& fs, WorkerPool& pool, size_t maxListings, size_t maxEntries, Enters enters,
                  ReadFiles readFiles = nullptr);
  ~ListingPrefetch();
  ListingPrefetch(const ListingPrefetch&) = delete;
  ListingPrefetch& operator=(const ListingPrefetch&) = delete;

  void Request(const Place& place, const std::string& path);

  enum class Outcome {
    Taken,        // entries and listed are filled
    NotYet,       // a worker is on it or will be soon: wait and ask again
    NotRequested  // list it yourself
  };
  // The listing of the directory at place and path; listed tells whether it could be
  // read. A place that is waited for is listed next even when the limits are reached.
  // With takeOver, a listing that no worker has started yet is given back to the
  // caller to list (NotRequested) rather than waited for. A place known under another
  // path (its parent changed between two listings) is dropped: NotRequested.
  Outcome Take(const Place& place, const std::string& path, std::vector<DirEntry>& entries, bool& listed,
               bool takeOver = false);
  // The same, with the readings of its files (empty when none were read).
  Outcome Take(const Place& place, const std::string& path, std::vector<DirEntry>& entries, bool& listed,
               Readings& readings, bool takeOver = false);

  // Lists nothing more; listings in progress end and are thrown away.
  void Cancel();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vantorel

// Listing directories ahead of the directory walk, on worker threads. The walk requests
// the subdirectories it will enter, each with its place in the walk (the path of entry
// indices from the root, so that comparing places gives the walk's depth-first order);
// workers list the requested directories earliest place first, holding at most a fixed
// number of listings (and of entries) that the walk has not taken yet. The walk takes
// each listing when it gets there, which keeps the visible order unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sources/worker_pool.h"

namespace vantorel {

class ListingPrefetch {
 public:
  using Place = std::vector<uint32_t>;

  ListingPrefetch(FileSystem& fs, WorkerPool& pool, size_t maxListings, size_t maxEntries);
  ~ListingPrefetch();
  ListingPrefetch(const ListingPrefetch&) = delete;
  ListingPrefetch& operator=(const ListingPrefetch&) = delete;

  void Request(const Place& place, const std::string& path);

  enum class Outcome {
    Taken,        // entries and listed are filled
    NotYet,       // a worker is on it or will be soon: wait and ask again
    NotRequested  // list it yourself
  };
  // The listing of a requested directory; listed tells whether the directory could be
  // read. A place that is waited for is listed next even when the limits are reached.
  Outcome Take(const Place& place, std::vector<DirEntry>& entries, bool& listed);

  // Lists nothing more; listings in progress end and are thrown away.
  void Cancel();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vantorel

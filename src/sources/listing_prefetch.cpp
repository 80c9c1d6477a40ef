#include "sources/listing_prefetch.h"

#include <mutex>

namespace vantorel {

struct ListingPrefetch::Shared {
  enum class State : uint8_t { Pending, Running, Ready };
  struct Listing {
    std::string Path;
    State Now = State::Pending;
    bool Listed = false;
    std::vector<DirEntry> Entries;
  };

  Shared(FileSystem& f, WorkerPool& p, size_t listings, size_t entries)
      : fs(f), pool(p), maxListings(listings), maxEntries(entries) {}

  FileSystem& fs;
  WorkerPool& pool;
  const size_t maxListings;
  const size_t maxEntries;

  std::mutex mutex;
  std::map<Place, Listing> listings;  // by place: the first pending one is the walk's next
  size_t pending = 0;
  size_t held = 0;         // running or ready
  size_t heldEntries = 0;  // in ready listings
  size_t posted = 0;       // tasks posted that have not started
  bool cancelled = false;

  bool WithinLimits() const { return held + posted < maxListings && heldEntries < maxEntries; }

  // Posts tasks for pending listings while the limits allow (lock held).
  void Refill(const std::shared_ptr<Shared>& self) {
    while (!cancelled && posted < pending && WithinLimits()) Post(self);
  }

  // Makes room for a listing at place by dropping finished listings that the walk needs
  // later than it (the latest first); they are listed again when their turn comes. So
  // the listings held are always those the walk needs soonest, whatever the order in
  // which the requests came (lock held).
  void MakeRoomFor(const Place& place) {
    for (auto it = listings.end(); !WithinLimits() && it != listings.begin();) {
      --it;
      if (!(place < it->first)) break;
      if (it->second.Now != State::Ready) continue;
      heldEntries -= it->second.Entries.size();
      --held;
      it->second.Entries = std::vector<DirEntry>();
      it->second.Now = State::Pending;
      ++pending;
    }
  }

  void Post(const std::shared_ptr<Shared>& self) {
    ++posted;
    pool.Post([self](unsigned) { self->RunOne(); }, true);
  }

  // A worker's task: lists the pending directory with the earliest place.
  void RunOne() {
    std::string path;
    Place place;
    {
      std::lock_guard lock(mutex);
      --posted;
      if (cancelled) return;
      auto it = listings.begin();
      while (it != listings.end() && it->second.Now != State::Pending) ++it;
      if (it == listings.end()) return;  // taken over meanwhile
      it->second.Now = State::Running;
      --pending;
      ++held;
      place = it->first;
      path = it->second.Path;
    }
    std::vector<DirEntry> entries;
    bool listed = false;
    try {
      listed = fs.ListDirectoryLean(path, entries);
    } catch (...) {
      // Out of memory: the walk lists the directory itself and reports it.
      std::lock_guard lock(mutex);
      auto it = listings.find(place);
      if (it != listings.end()) {
        listings.erase(it);
        --held;
      }
      pool.Announce();
      return;
    }
    {
      std::lock_guard lock(mutex);
      auto it = listings.find(place);
      if (it == listings.end()) return;  // cancelled
      it->second.Now = State::Ready;
      it->second.Listed = listed;
      heldEntries += entries.size();
      it->second.Entries = std::move(entries);
    }
    pool.Announce();
  }
};

ListingPrefetch::ListingPrefetch(FileSystem& fs, WorkerPool& pool, size_t maxListings, size_t maxEntries)
    : shared_(std::make_shared<Shared>(fs, pool, maxListings, maxEntries)) {}

ListingPrefetch::~ListingPrefetch() { Cancel(); }

void ListingPrefetch::Request(const Place& place, const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->cancelled) return;
  auto [it, added] = shared_->listings.try_emplace(place);
  if (!added) return;
  it->second.Path = path;
  ++shared_->pending;
  shared_->MakeRoomFor(place);
  shared_->Refill(shared_);
}

ListingPrefetch::Outcome ListingPrefetch::Take(const Place& place, std::vector<DirEntry>& entries,
                                               bool& listed) {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  auto it = s.listings.find(place);
  if (it == s.listings.end()) return Outcome::NotRequested;
  switch (it->second.Now) {
    case Shared::State::Pending:
      // The walk's next listing is the earliest pending one, so the next task to start
      // takes it; make sure there is one even when the limits are reached.
      if (s.posted == 0) s.Post(shared_);
      return Outcome::NotYet;
    case Shared::State::Running: return Outcome::NotYet;
    case Shared::State::Ready: break;
  }
  entries = std::move(it->second.Entries);
  listed = it->second.Listed;
  s.heldEntries -= entries.size();
  --s.held;
  s.listings.erase(it);
  s.Refill(shared_);
  return Outcome::Taken;
}

void ListingPrefetch::Cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->cancelled = true;
  shared_->listings.clear();
  shared_->pending = 0;
  shared_->held = 0;
  shared_->heldEntries = 0;
}

}  // namespace vantorel

#include "sources/listing_prefetch.h"

#include <mutex>
#include <set>

#include "sources/spinning_mutex.h"

namespace vantorel {

struct ListingPrefetch::Shared {
  enum class State : uint8_t { Pending, Running, Ready };
  struct Listing {
    std::string Path;
    State Now = State::Pending;
    bool Listed = false;
    std::vector<DirEntry> Entries;
    Readings Read;  // with ReadFiles: the readings of its files
  };

  Shared(FileSystem& f, WorkerPool& p, size_t listings, size_t entries, Enters e, ReadFiles r)
      : fs(f),
        pool(p),
        maxListings(listings),
        maxEntries(entries),
        enters(std::move(e)),
        readFiles(std::move(r)) {}

  FileSystem& fs;
  WorkerPool& pool;
  const size_t maxListings;
  const size_t maxEntries;
  const Enters enters;
  const ReadFiles readFiles;

  SpinningMutex mutex;
  std::map<Place, Listing> listings;
  std::set<Place> pending;  // the first one is the walk's next
  std::set<Place> ready;
  size_t running = 0;
  size_t heldEntries = 0;  // in ready listings
  size_t posted = 0;       // tasks posted that have not started
  bool cancelled = false;
  std::vector<WorkerPool::Task> batch;  // reused by Refill

  size_t Held() const { return running + ready.size(); }
  bool WithinLimits() const { return Held() + posted < maxListings && heldEntries < maxEntries; }

  // Adds a pending listing unless the place is known already (lock held).
  void Add(const Place& place, std::string path) {
    auto [it, added] = listings.try_emplace(place);
    if (!added) return;
    it->second.Path = std::move(path);
    pending.insert(place);
    MakeRoomFor(place);
  }

  // Forgets the listing at it (lock held).
  void Drop(std::map<Place, Listing>::iterator it) {
    switch (it->second.Now) {
      case State::Pending: pending.erase(it->first); break;
      case State::Running: --running; break;
      case State::Ready:
        heldEntries -= it->second.Entries.size();
        ready.erase(it->first);
        break;
    }
    listings.erase(it);
  }

  // Posts tasks for pending listings while the limits allow, all at once: one visit to
  // the pool's queue and at most one worker woken (lock held).
  void Refill(const std::shared_ptr<Shared>& self) {
    while (!cancelled && posted < pending.size() && WithinLimits()) {
      ++posted;
      batch.push_back(TaskFor(self));
    }
    pool.PostMany(batch, true);
  }

  // Makes room for a listing at place by dropping finished listings that the walk needs
  // later than it (the latest first); they are listed again when their turn comes. So
  // the listings held are always those the walk needs soonest, whatever the order in
  // which the requests came (lock held).
  void MakeRoomFor(const Place& place) {
    while (!WithinLimits() && !ready.empty() && place < *ready.rbegin()) {
      const Place latest = *ready.rbegin();
      Listing& listing = listings.at(latest);
      heldEntries -= listing.Entries.size();
      listing.Entries = std::vector<DirEntry>();
      listing.Read = Readings();
      listing.Now = State::Pending;
      ready.erase(latest);
      pending.insert(latest);
    }
  }

  static WorkerPool::Task TaskFor(const std::shared_ptr<Shared>& self) {
    return [self](unsigned worker) { self->RunOne(self, worker); };
  }

  void Post(const std::shared_ptr<Shared>& self) {
    ++posted;
    pool.Post(TaskFor(self), true);
  }

  // A worker's task: lists the pending directory with the earliest place, requests the
  // subdirectories the walk will enter there and, with readFiles, reads its files.
  void RunOne(const std::shared_ptr<Shared>& self, unsigned worker) {
    std::string path;
    Place place;
    {
      std::lock_guard lock(mutex);
      --posted;
      if (cancelled || pending.empty()) return;  // taken over meanwhile
      place = *pending.begin();
      pending.erase(pending.begin());
      Listing& listing = listings.at(place);
      listing.Now = State::Running;
      ++running;
      path = listing.Path;
    }
    std::vector<DirEntry> entries;
    bool listed = false;
    std::vector<std::pair<uint32_t, std::string>> subdirectories;
    Readings read;
    try {
      listed = fs.ListDirectoryLean(path, entries);
      if (listed && enters) {
        for (size_t i = 0; i < entries.size(); ++i)
          if (enters(path, entries[i]))
            subdirectories.emplace_back(static_cast<uint32_t>(i), path + "/" + entries[i].Name);
      }
      if (listed && readFiles) {
        // The subdirectories first, so that other workers list them while this one reads.
        {
          std::lock_guard lock(mutex);
          if (listings.find(place) == listings.end()) return;  // cancelled
          AddChildren(self, place, subdirectories);
        }
        read = readFiles(path, entries, worker);
      }
    } catch (...) {
      // Out of memory: the walk lists the directory itself and reports it.
      std::lock_guard lock(mutex);
      auto it = listings.find(place);
      if (it != listings.end()) Drop(it);
      pool.Announce();
      return;
    }
    {
      std::lock_guard lock(mutex);
      auto it = listings.find(place);
      if (it == listings.end()) return;  // cancelled
      --running;
      it->second.Now = State::Ready;
      it->second.Listed = listed;
      heldEntries += entries.size();
      it->second.Entries = std::move(entries);
      it->second.Read = std::move(read);
      ready.insert(place);
      AddChildren(self, place, subdirectories);
    }
    pool.Announce();
  }

  // Requests the subdirectories of the listing at place (emptying subdirectories) and
  // posts tasks for them (lock held).
  void AddChildren(const std::shared_ptr<Shared>& self, const Place& place,
                   std::vector<std::pair<uint32_t, std::string>>& subdirectories) {
    Place child = place;
    child.push_back(0);
    for (auto& [index, childPath] : subdirectories) {
      child.back() = index;
      Add(child, std::move(childPath));
    }
    subdirectories.clear();
    Refill(self);
  }
};

ListingPrefetch::ListingPrefetch(FileSystem& fs, WorkerPool& pool, size_t maxListings, size_t maxEntries,
                                 Enters enters, ReadFiles readFiles)
    : shared_(std::make_shared<Shared>(fs, pool, maxListings, maxEntries, std::move(enters),
                                       std::move(readFiles))) {}

ListingPrefetch::~ListingPrefetch() { Cancel(); }

void ListingPrefetch::Request(const Place& place, const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->cancelled) return;
  shared_->Add(place, path);
  shared_->Refill(shared_);
}

ListingPrefetch::Outcome ListingPrefetch::Take(const Place& place, const std::string& path,
                                               std::vector<DirEntry>& entries, bool& listed, bool takeOver) {
  Readings readings;
  return Take(place, path, entries, listed, readings, takeOver);
}

ListingPrefetch::Outcome ListingPrefetch::Take(const Place& place, const std::string& path,
                                               std::vector<DirEntry>& entries, bool& listed,
                                               Readings& readings, bool takeOver) {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  auto it = s.listings.find(place);
  if (it == s.listings.end()) return Outcome::NotRequested;
  const bool stale = it->second.Path != path;
  switch (it->second.Now) {
    case Shared::State::Pending:
      if (takeOver || stale) {
        s.Drop(it);
        return Outcome::NotRequested;
      }
      // The walk's next listing is the earliest pending one, so the next task to start
      // takes it; make sure there is one even when the limits are reached.
      if (s.posted == 0) s.Post(shared_);
      return Outcome::NotYet;
    case Shared::State::Running: return Outcome::NotYet;
    case Shared::State::Ready: break;
  }
  if (!stale) {
    s.heldEntries -= it->second.Entries.size();
    entries = std::move(it->second.Entries);
    it->second.Entries.clear();
    readings = std::move(it->second.Read);
    listed = it->second.Listed;
  }
  s.Drop(it);
  s.Refill(shared_);
  return stale ? Outcome::NotRequested : Outcome::Taken;
}

void ListingPrefetch::Cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->cancelled = true;
  shared_->listings.clear();
  shared_->pending.clear();
  shared_->ready.clear();
  shared_->running = 0;
  shared_->heldEntries = 0;
}

}  // namespace vantorel

#include "sources/listing_prefetch.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "sources/spinning_mutex.h"

namespace vantorel {

// Listings the walk's thread lets free before it posts tasks for more.
constexpr size_t kTakerRefill = 8;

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
  using Tasks = std::vector<WorkerPool::Task>;

  size_t Held() const { return running + ready.size(); }
  // Listings that could be started within the limit of their number.
  size_t Slack() const { return maxListings > Held() + posted ? maxListings - Held() - posted : 0; }
  bool WithinLimits() const { return Held() + posted < maxListings && heldEntries < maxEntries; }

  // Adds a pending listing unless the place is known already (lock held).
  void Add(const Place& place, std::string path) {
    auto [it, added] = listings.try_emplace(place);
    if (!added) return;
    it->second.Path = std::move(path);
    pending.insert(place);
    MakeRoomFor(place);
  }

  // What Drop took out, for the caller to free once it has unlocked.
  struct Dropped {
    std::map<Place, Listing>::node_type Held;
    std::set<Place>::node_type Queued;
  };

  // Forgets the listing at it (lock held).
  Dropped Drop(std::map<Place, Listing>::iterator it) {
    Dropped dropped;
    switch (it->second.Now) {
      case State::Pending: dropped.Queued = pending.extract(it->first); break;
      case State::Running: --running; break;
      case State::Ready:
        heldEntries -= it->second.Entries.size();
        dropped.Queued = ready.extract(it->first);
        break;
    }
    dropped.Held = listings.extract(it);
    return dropped;
  }

  // Adds to tasks one for each pending listing the limits allow (lock held); the caller
  // posts them with Post once it has unlocked: all at once (one visit to the pool's
  // queue, at most one worker woken), and not while the other threads wait for this
  // lock (posting wakes a worker, a system call).
  void Refill(const std::shared_ptr<Shared>& self, Tasks& tasks) {
    while (!cancelled && posted < pending.size() && WithinLimits()) {
      ++posted;
      tasks.push_back(TaskFor(self));
    }
  }

  // Posts the tasks Refill gave (lock not held).
  void Post(Tasks& tasks) {
    if (!tasks.empty()) pool.PostMany(tasks, true);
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

  // A worker's task: lists the pending directory with the earliest place, requests the
  // subdirectories the walk will enter there and, with readFiles, hands the walk the
  // readings of its files with the listing and then reads them.
  void RunOne(const std::shared_ptr<Shared>& self, unsigned worker) {
    std::string path;
    // The place being listed, in a node of the pending set that moves to the ready set
    // once it is listed: nothing allocated or freed with the lock held.
    std::set<Place>::node_type node;
    const bool helper = worker >= pool.FirstHelper();
    {
      std::lock_guard lock(mutex);
      --posted;
      if (cancelled || !TakePending(node, path)) return;  // taken over meanwhile
    }
    for (;;) {
      const Place& place = node.value();
      std::vector<DirEntry> entries;
      bool listed = false;
      Children children;
      FileReads reads;
      try {
        // With files to read, the directory listed stays open for them.
        std::unique_ptr<DirectoryHandle> held;
        listed = readFiles ? fs.ListDirectoryHeld(path, entries, held) : fs.ListDirectoryLean(path, entries);
        if (listed) SortByName(entries);
        if (listed && enters) {
          Place child = place;
          child.push_back(0);
          for (size_t i = 0; i < entries.size(); ++i) {
            if (!enters(path, entries[i])) continue;
            child.back() = static_cast<uint32_t>(i);
            children.Listings[child].Path = path + "/" + entries[i].Name;
            children.Pending.insert(child);
          }
        }
        if (listed && readFiles) reads = readFiles(path, entries, std::move(held));
      } catch (...) {
        // Out of memory: the walk lists the directory itself and reports it.
        std::lock_guard lock(mutex);
        auto it = listings.find(place);
        if (it != listings.end()) Drop(it);
        pool.Announce();
        return;
      }
      Tasks tasks;
      bool more = false;
      {
        std::lock_guard lock(mutex);
        auto it = listings.find(place);
        if (it == listings.end()) return;  // cancelled
        --running;
        it->second.Now = State::Ready;
        it->second.Listed = listed;
        heldEntries += entries.size();
        it->second.Entries = std::move(entries);
        it->second.Read = std::move(reads.Tickets);
        ready.insert(std::move(node));
        AddChildren(children);
        // With no files to read here, this worker goes on with the next listing no task
        // is posted for: one visit to the lock for each listing, and no task to post and
        // no worker to wake for it. (A worker with files to read leaves the next one to
        // the others, so that the walk does not wait for the reading; a helper goes back
        // to the walk.)
        more = !helper && !reads.Read && !cancelled && pending.size() > posted && WithinLimits() &&
               TakePending(node, path);
        Refill(self, tasks);
      }
      Post(tasks);
      pool.Announce();
      // The walk goes on with the listing while the files are read; the readings are
      // announced as done. Dropped or cancelled meanwhile, they are read for nobody, as
      // a reading handed out by the pipeline would be. They are read on the thread that
      // listed the directory, a helper too: the directory held open for them is a
      // descriptor of that thread's table (a worker's table is its own).
      if (reads.Read) {
        reads.Read(worker);
        pool.Announce();
      }
      if (!more) return;
    }
  }

  // Marks the earliest pending listing as being listed and gives its place (in the node
  // taken out of the pending set) and path (lock held); false when none is pending.
  bool TakePending(std::set<Place>::node_type& node, std::string& path) {
    if (pending.empty()) return false;
    node = pending.extract(pending.begin());
    Listing& listing = listings.at(node.value());
    listing.Now = State::Running;
    ++running;
    path = listing.Path;
    return true;
  }

  // The requests for the subdirectories of a listing, made before the lock is taken so
  // that nothing is allocated (or freed) while other threads wait for it.
  struct Children {
    std::map<Place, Listing> Listings;
    std::set<Place> Pending;
  };

  // Requests the children not known already (lock held). What is left in children
  // (places known already) is freed by the caller.
  void AddChildren(Children& children) {
    if (children.Listings.empty()) return;
    listings.merge(children.Listings);
    for (const auto& known : children.Listings) children.Pending.erase(known.first);
    if (children.Pending.empty()) return;
    const Place first = *children.Pending.begin();
    pending.merge(children.Pending);
    MakeRoomFor(first);
  }
};

void SortByName(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
}

ListingPrefetch::ListingPrefetch(FileSystem& fs, WorkerPool& pool, size_t maxListings, size_t maxEntries,
                                 Enters enters, ReadFiles readFiles)
    : shared_(std::make_shared<Shared>(fs, pool, maxListings, maxEntries, std::move(enters),
                                       std::move(readFiles))) {}

ListingPrefetch::~ListingPrefetch() { Cancel(); }

void ListingPrefetch::Request(const Place& place, const std::string& path) {
  Shared::Tasks tasks;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->cancelled) return;
    shared_->Add(place, path);
    shared_->Refill(shared_, tasks);
  }
  shared_->Post(tasks);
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
  // Declared before the lock, so that they are posted and freed after it is released.
  Shared::Tasks tasks;
  struct PostAtEnd {
    Shared& s;
    Shared::Tasks& tasks;
    ~PostAtEnd() { s.Post(tasks); }
  } postAtEnd{s, tasks};
  Shared::Dropped dropped;
  std::lock_guard lock(s.mutex);
  auto it = s.listings.find(place);
  if (it == s.listings.end()) return Outcome::NotRequested;
  const bool stale = it->second.Path != path;
  switch (it->second.Now) {
    case Shared::State::Pending:
      if (takeOver || stale) {
        dropped = s.Drop(it);
        return Outcome::NotRequested;
      }
      // The walk's next listing is the earliest pending one, so the next task to start
      // takes it; make sure there is one even when the limits are reached.
      if (s.posted == 0) {
        ++s.posted;
        tasks.push_back(Shared::TaskFor(shared_));
      }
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
  dropped = s.Drop(it);
  // The walk's thread refills in batches: each post may wake a worker, a system call on
  // the thread every other one waits for. The workers refill as they finish listings.
  if (s.Slack() >= std::min<size_t>(kTakerRefill, s.maxListings / 4 + 1) || s.posted + s.running == 0)
    s.Refill(shared_, tasks);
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

#include "sources/listing_prefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sources/checksum_pipeline.h"
#include "sources/worker_pool.h"
#include "support/held_worker.h"
#include "support/memory_file_system.h"

namespace vantorel {
namespace {

// What a walk saw of one directory: its path and its entries' names and kinds.
struct Seen {
  std::string Path;
  bool Listed;
  std::vector<std::string> Entries;
  bool operator==(const Seen&) const = default;
};

std::vector<std::string> Describe(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries)
    names.push_back(e.Name + (e.Info.Type == EntryType::Directory ? "/" : " " + std::to_string(e.Info.Size)));
  return names;
}

// Depth first, each directory's listing on entering it, read directly.
void WalkDirectly(FileSystem& fs, const std::string& path, std::vector<Seen>& seen) {
  std::vector<DirEntry> entries;
  const bool listed = fs.ListDirectory(path, entries);
  SortByName(entries);  // the order the prefetch hands listings in, as the scanner lists
  seen.push_back({path, listed, Describe(entries)});
  for (const DirEntry& e : entries)
    if (e.Info.Type == EntryType::Directory) WalkDirectly(fs, path + "/" + e.Name, seen);
}

// The same walk taking every subdirectory's listing from the prefetch.
// With helps, the walk runs the pool's listings itself while it waits, as the scanner does.
void WalkPrefetched(FileSystem& fs, WorkerPool& pool, ListingPrefetch& prefetch, const std::string& path,
                    const ListingPrefetch::Place& place, std::vector<Seen>& seen, int& listedHere,
                    bool helps = false) {
  std::vector<DirEntry> entries;
  bool listed = false;
  ListingPrefetch::Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const uint64_t news = pool.News();
    outcome = prefetch.Take(place, path, entries, listed);
    if (outcome != ListingPrefetch::Outcome::NotYet || std::chrono::steady_clock::now() > deadline) break;
    if (helps && pool.RunUrgentTask(pool.FirstHelper())) continue;
    pool.WaitForNews(news, 50);
  }
  ASSERT_NE(outcome, ListingPrefetch::Outcome::NotYet) << "waited in vain for " << path;
  if (outcome == ListingPrefetch::Outcome::NotRequested) {
    ++listedHere;
    listed = fs.ListDirectory(path, entries);
    SortByName(entries);
  }
  seen.push_back({path, listed, Describe(entries)});
  // Request every subdirectory in one go, as the scanner does, then enter them in turn.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Info.Type != EntryType::Directory) continue;
    ListingPrefetch::Place child = place;
    child.push_back(static_cast<uint32_t>(i));
    prefetch.Request(child, path + "/" + entries[i].Name);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Info.Type != EntryType::Directory) continue;
    ListingPrefetch::Place child = place;
    child.push_back(static_cast<uint32_t>(i));
    WalkPrefetched(fs, pool, prefetch, path + "/" + entries[i].Name, child, seen, listedHere, helps);
  }
}

// Lets a worker held on release go however a test ends.
struct Releaser {
  std::promise<void>& promise;
  bool done = false;
  void Release() {
    if (!done) promise.set_value();
    done = true;
  }
  ~Releaser() { Release(); }
};

// A tree that is wide at the top and deep below, so that listings asked for early (the
// top level) are needed late.
void BuildTree(MemoryFileSystem& fs) {
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 5; ++b) {
      const std::string dir = "/t/a" + std::to_string(a) + "/b" + std::to_string(b);
      for (int f = 0; f < 3; ++f) fs.AddFile(dir + "/f" + std::to_string(f), std::string(a + b + f, 'x'));
      if (b == 2) fs.AddFile(dir + "/c/d/e/deep", "deep");
    }
    fs.AddFile("/t/a" + std::to_string(a) + "/top", "t");
  }
  fs.AddDirectory("/t/empty");
}

TEST(ListingPrefetch, WalkSeesTheSameListingsUnderAnyLimits) {
  MemoryFileSystem fs;
  BuildTree(fs);
  fs.FailList("/t/a3/b1", 1000000);  // for every walk
  std::vector<Seen> direct;
  WalkDirectly(fs, "/t", direct);
  ASSERT_EQ(direct.size(), 56u);

  struct Limits {
    size_t listings;
    size_t entries;
    bool workersRequest;  // workers request the subdirectories of what they list
    bool walkHelps = false;
  };
  const ListingPrefetch::Enters directories = [](const std::string& /*directory*/, const DirEntry& e) {
    return e.Info.Type == EntryType::Directory;
  };
  // From no room at all (every listing waited for is listed on demand) to plenty.
  for (const Limits limits :
       {Limits{1, 1, false}, Limits{2, 1000, false}, Limits{3, 8, false}, Limits{100, 100000, false},
        Limits{1, 1, true}, Limits{2, 1000, true}, Limits{3, 8, true}, Limits{100, 100000, true},
        Limits{1, 1, true, true}, Limits{3, 8, true, true}, Limits{100, 100000, true, true}}) {
    WorkerPool pool(3, 0, false, limits.walkHelps ? 1 : 0);
    ListingPrefetch prefetch(fs, pool, limits.listings, limits.entries,
                             limits.workersRequest ? directories : nullptr);
    std::vector<Seen> seen;
    int listedHere = 0;
    // The root is listed by the walk itself; everything below comes from the workers.
    WalkPrefetched(fs, pool, prefetch, "/t", {}, seen, listedHere, limits.walkHelps);
    EXPECT_EQ(listedHere, 1) << limits.listings;
    EXPECT_EQ(seen, direct) << limits.listings << " " << limits.entries << " " << limits.walkHelps;
  }
}

TEST(ListingPrefetch, OnlyRequestedPlacesAreListed) {
  MemoryFileSystem fs;
  BuildTree(fs);
  WorkerPool pool(2);
  ListingPrefetch prefetch(fs, pool, 4, 1000, nullptr);
  std::vector<DirEntry> entries;
  bool listed = true;
  EXPECT_EQ(prefetch.Take({0}, "/t/a0", entries, listed), ListingPrefetch::Outcome::NotRequested);
  prefetch.Request({1}, "/t/a1");
  prefetch.Request({1}, "/t/a2");  // the first request of a place holds
  ListingPrefetch::Outcome outcome;
  for (int i = 0; i < 600 && (outcome = prefetch.Take({1}, "/t/a1", entries, listed)) ==
                                 ListingPrefetch::Outcome::NotYet;
       ++i)
    pool.WaitForNews(pool.News(), 50);
  ASSERT_EQ(outcome, ListingPrefetch::Outcome::Taken);
  EXPECT_TRUE(listed);
  EXPECT_EQ(Describe(entries), (std::vector<std::string>{"b0/", "b1/", "b2/", "b3/", "b4/", "top 1"}));
  // Taken once: a second take finds nothing.
  EXPECT_EQ(prefetch.Take({1}, "/t/a1", entries, listed), ListingPrefetch::Outcome::NotRequested);

  // A place asked for under another path (its parent changed between two listings) is
  // not given out with the other directory's entries.
  prefetch.Request({4}, "/t/a4");
  entries.clear();
  for (int i = 0; i < 600 && (outcome = prefetch.Take({4}, "/t/a5", entries, listed)) ==
                                 ListingPrefetch::Outcome::NotYet;
       ++i)
    pool.WaitForNews(pool.News(), 50);
  EXPECT_EQ(outcome, ListingPrefetch::Outcome::NotRequested);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(prefetch.Take({4}, "/t/a4", entries, listed), ListingPrefetch::Outcome::NotRequested);  // dropped

  // Taking over a listing that no worker has started.
  {
    WorkerPool busy(1);
    test::HeldWorker held(busy);  // the only worker is held: nothing else starts
    ListingPrefetch waiting(fs, busy, 4, 1000, nullptr);
    waiting.Request({0}, "/t/a0");
    EXPECT_EQ(waiting.Take({0}, "/t/a0", entries, listed), ListingPrefetch::Outcome::NotYet);
    EXPECT_EQ(waiting.Take({0}, "/t/a0", entries, listed, true), ListingPrefetch::Outcome::NotRequested);
    EXPECT_EQ(waiting.Take({0}, "/t/a0", entries, listed), ListingPrefetch::Outcome::NotRequested);
  }

  prefetch.Request({2}, "/t/a2");
  prefetch.Cancel();
  EXPECT_EQ(prefetch.Take({2}, "/t/a2", entries, listed), ListingPrefetch::Outcome::NotRequested);
  prefetch.Request({3}, "/t/a3");  // ignored once cancelled
  EXPECT_EQ(prefetch.Take({3}, "/t/a3", entries, listed), ListingPrefetch::Outcome::NotRequested);
}

// With a reader of files, the worker that lists a directory hands its readings over
// with the listing before it reads them: the walk takes the listing, and the
// subdirectories are listed, even while the reading holds its worker.
TEST(ListingPrefetch, ReadingsComeWithTheirListing) {
  MemoryFileSystem fs;
  BuildTree(fs);
  std::mutex mutex;
  std::map<std::string, unsigned> readBy;
  std::map<std::string, bool> keptOpen;  // whether the listing came with its directory open
  bool held = false;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> holding;
  // After what the readings use: the workers, which go on reading after the listings are
  // handed over, are joined before it goes away.
  WorkerPool pool(2);
  Releaser releaser{release};  // before the pool is joined
  ListingPrefetch prefetch(
      fs, pool, 8, 1000,
      [](const std::string&, const DirEntry& e) { return e.Info.Type == EntryType::Directory; },
      [&](const std::string& directory, const std::vector<DirEntry>& entries,
          std::unique_ptr<DirectoryHandle> listedHandle) {
        {
          std::lock_guard lock(mutex);
          keptOpen[directory] = listedHandle != nullptr;
        }
        ListingPrefetch::FileReads reads;
        reads.Tickets.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
          if (entries[i].Info.Type == EntryType::File) reads.Tickets[i] = std::make_shared<FileReading>();
        reads.Read = [&, directory](unsigned worker) {
          bool hold = false;
          {
            std::lock_guard lock(mutex);
            readBy[directory] = worker;
            // Held (once, should it be listed again) until the walk has taken it and its child.
            hold = directory == "/t/a1" && !held;
            held = held || hold;
          }
          if (hold) {
            holding.set_value();
            released.wait();
          }
        };
        return reads;
      });
  const auto take = [&](const ListingPrefetch::Place& place, const std::string& path,
                        std::vector<DirEntry>& entries, ListingPrefetch::Readings& readings) {
    bool listed = false;
    ListingPrefetch::Outcome outcome = ListingPrefetch::Outcome::NotYet;
    for (int i = 0; i < 600 && (outcome = prefetch.Take(place, path, entries, listed, readings)) ==
                                   ListingPrefetch::Outcome::NotYet;
         ++i)
      pool.WaitForNews(pool.News(), 50);
    return outcome;
  };
  prefetch.Request({1}, "/t/a1");
  holding.get_future().wait();
  // While the reading of /t/a1 holds its worker, its listing is taken, and /t/a1/b0 is
  // listed by the other worker.
  std::vector<DirEntry> entries;
  ListingPrefetch::Readings readings;
  ASSERT_EQ(take({1}, "/t/a1", entries, readings), ListingPrefetch::Outcome::Taken);
  ASSERT_EQ(readings.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(readings[i] != nullptr, entries[i].Info.Type == EntryType::File) << entries[i].Name;
  std::vector<DirEntry> child;
  ListingPrefetch::Readings childReadings;
  ASSERT_EQ(take({1, 0}, "/t/a1/b0", child, childReadings), ListingPrefetch::Outcome::Taken);
  EXPECT_EQ(Describe(child), (std::vector<std::string>{"f0 1", "f1 2", "f2 3"}));
  ASSERT_EQ(childReadings.size(), 3u);
  for (const auto& r : childReadings) EXPECT_NE(r, nullptr);
  releaser.Release();
  pool.WaitForNews(pool.News(), 50);
  std::lock_guard lock(mutex);
  for (const auto& [directory, worker] : readBy) EXPECT_LT(worker, pool.Size()) << directory;
  for (const char* directory : {"/t/a1", "/t/a1/b0"}) EXPECT_TRUE(keptOpen[directory]) << directory;
}

// The walk's thread, helping while it waits, lists one directory a call and goes back to
// the walk; it reads that directory's files itself, on the thread whose descriptor table
// holds the directory it listed (a worker's table is its own).
TEST(ListingPrefetch, AHelperListsOneDirectoryAndReadsItsFiles) {
  MemoryFileSystem fs;
  fs.AddDirectory("/t/dirs/a");
  fs.AddDirectory("/t/dirs/b");
  fs.AddFile("/t/small/f0", "one");
  fs.AddFile("/t/small/f1", "two");
  fs.AddFile("/t/big/f", std::string(600 << 10, 'x'));
  std::mutex mutex;
  std::map<std::string, std::thread::id> readOn;
  WorkerPool pool(1, 0, false, /*helpers=*/1);
  const unsigned helper = pool.FirstHelper();
  test::HeldWorker held(pool);  // the only worker is held: the helper does what runs now
  ListingPrefetch prefetch(fs, pool, 8, 1000, nullptr,
                           [&](const std::string& directory, const std::vector<DirEntry>& entries,
                               std::unique_ptr<DirectoryHandle>) {
                             ListingPrefetch::FileReads reads;
                             reads.Tickets.resize(entries.size());
                             const bool files = std::any_of(
                                 entries.begin(), entries.end(),
                                 [](const DirEntry& e) { return e.Info.Type == EntryType::File; });
                             if (!files) return reads;
                             reads.Read = [&, directory](unsigned worker) {
                               EXPECT_EQ(worker, helper) << directory;
                               std::lock_guard lock(mutex);
                               readOn[directory] = std::this_thread::get_id();
                             };
                             return reads;
                           });
  prefetch.Request({0}, "/t/dirs");
  prefetch.Request({1}, "/t/small");
  std::vector<DirEntry> entries;
  bool listed = false;
  ASSERT_TRUE(pool.RunUrgentTask(helper));
  // One listing a call: the second is still waiting for a worker.
  EXPECT_EQ(prefetch.Take({1}, "/t/small", entries, listed), ListingPrefetch::Outcome::NotYet);
  ASSERT_EQ(prefetch.Take({0}, "/t/dirs", entries, listed), ListingPrefetch::Outcome::Taken);
  EXPECT_EQ(Describe(entries), (std::vector<std::string>{"a/", "b/"}));
  ASSERT_TRUE(pool.RunUrgentTask(helper));
  ASSERT_EQ(prefetch.Take({1}, "/t/small", entries, listed), ListingPrefetch::Outcome::Taken);
  prefetch.Request({2}, "/t/big");
  ASSERT_TRUE(pool.RunUrgentTask(helper));
  ASSERT_EQ(prefetch.Take({2}, "/t/big", entries, listed), ListingPrefetch::Outcome::Taken);
  EXPECT_FALSE(pool.RunUrgentTask(helper));  // nothing is left for anybody
  std::lock_guard lock(mutex);
  const auto here = std::this_thread::get_id();
  EXPECT_EQ(readOn, (std::map<std::string, std::thread::id>{{"/t/small", here}, {"/t/big", here}}));
}

}  // namespace
}  // namespace vantorel

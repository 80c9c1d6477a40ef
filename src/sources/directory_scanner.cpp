#include "sources/directory_scanner.h"

#include <deque>
#include <memory>
#include <vector>

#include "model/masks.h"
#include "model/pump.h"
#include "model/text_forms.h"
#include "platform/thread_priority.h"
#include "sources/checksum_pipeline.h"
#include "sources/file_checksum.h"
#include "sources/listing_prefetch.h"
#include "sources/names.h"
#include "sources/worker_pool.h"

namespace vantorel {

namespace {

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The directory path to show in the progress dialog ("/" for the root).
std::string ShownDirectory(const std::string& directory) { return directory.empty() ? "/" : directory; }

// A file the attribute options let through: hidden files only with the hidden bit.
bool ListedAsFile(const AppState& state, const DirEntry& entry) {
  if (entry.Info.Type != EntryType::File) return false;
  return !IsHiddenName(entry.Name) || (state.Options.SpecialAttr & kAttrHidden) != 0;
}

// A file whose listing showed size 0: its checksums are those of no bytes, and it need
// not be opened. (A broken link lists with size 0 too, and must be tried, to be
// reported as a file that cannot be opened.)
bool KnownEmpty(const DirEntry& entry) { return entry.Info.Size == 0 && !entry.Info.BrokenLink; }

// True when the entry name of the directory at full path directory is left out by the
// path excludes (relative to the side's top, root, which ends with "/").
bool ExcludedBelow(const AppState& state, const std::string& root, const std::string& directory,
                   const std::string& name, bool isDirectory) {
  if (state.Excludes.Empty()) return false;
  const std::string relative = RelativeName(JoinPath(directory, name), root);
  // The walk never enters a left-out directory, so a file's own path is all there is to test.
  return isDirectory ? state.Excludes.ExcludesDirectory(relative)
                     : state.Excludes.ExcludesFileItself(relative);
}

bool EnteredAsDirectory(const AppState& state, const std::string& root, const std::string& directory,
                        const DirEntry& entry) {
  if (entry.Info.Type != EntryType::Directory) return false;  // links to directories are never entered
  if (IsHiddenName(entry.Name) && !state.Options.HiddenDirs) return false;
  // A left-out directory is not read at all.
  return !ExcludedBelow(state, root, directory, entry.Name, true);
}

// The side's fields of the scratch entry for a file that was read (or, unreadable, whose
// contents could not be read: it keeps its row, marked, with no checksum), handed to
// sink.
void StoreScannedFile(AppState& state, const DirEntry& entry, Side side, RowSink& sink, uint32_t crc32,
                      uint16_t crc16, bool unreadable = false) {
  ScratchEntry& scratch = *state.Scratch;
  // A tree's times are exact to the second, but on FAT only to an even one.
  scratch.Flags = static_cast<uint8_t>((unreadable ? Unreadable : 0) |
                                       (SetOf(state, side).TwoSecondTimes ? TimeCoarse : 0));
  scratch.Crc = crc32;
  scratch.Time = entry.Info.ModifiedSeconds;  // exact to the second
  scratch.Size = entry.Info.Size;
  scratch.Attr = DosAttributes(entry);
  if (state.ListMode) scratch.Status = crc16;
  sink.Add(scratch, side);
}

using Directory = std::shared_ptr<const std::string>;

// One step of the scan that has a visible effect, taken in the walk's order.
struct ScanEvent {
  enum class Kind : uint8_t { ListError, ShowDirectory, File };
  Kind What = Kind::File;
  Directory Dir;  // without its trailing "/" ("" for the root)
  DirEntry Entry;
  WorkerRead Read;  // no reading: the GUI thread reads the file itself
};

// One directory on the walk's stack: all its subdirectory trees, then its own files.
struct Frame {
  Directory Dir;
  ListingPrefetch::Place Place;
  bool Listed = false;
  std::vector<DirEntry> Entries;
  // Readings of its files done by the worker that listed it (null for the others).
  ListingPrefetch::Readings Read;
  size_t Next = 0;
  bool FilesPhase = false;
  // The directory held open while its files are read on this thread (null: by path).
  std::unique_ptr<DirectoryHandle> Handle;
  // Its listing gave Handle (or could not), so none is opened for its files.
  bool HandleFromListing = false;
};

// True when a directory with these entries has files enough to read for a handle to pay:
// its open and close cost about what opening one file by its whole path does.
bool WorthAHandle(const std::vector<DirEntry>& entries) {
  int readable = 0;
  for (const DirEntry& entry : entries) {
    if (entry.Info.Type == EntryType::File && !entry.Info.ThroughLink && !KnownEmpty(entry) &&
        ++readable == 2)
      return true;
  }
  return false;
}

// Which entries of a listed directory its listing worker reads: the plain files the walk
// takes that must be opened, within the limits above.
std::vector<bool> FilesToReadWithListing(const AppState& state, const std::string& root,
                                         const std::string& directory, const std::vector<DirEntry>& entries);

// Limits of the work ahead of the GUI thread: steps waiting to be taken, and bytes of
// the files among them that are being read.
constexpr size_t kMaxWaitingSteps = 4096;
constexpr int64_t kMaxWaitingBytes = int64_t{256} << 20;
// Listings (and their entries) held ahead of the walk, per worker and in all.
constexpr size_t kListingsPerWorker = 16;
constexpr size_t kMaxListedEntries = size_t{1} << 18;
// Steps of the walk taken at a time before the finished ones are taken in turn.
constexpr size_t kWalkBatch = 64;
// The files a listing worker reads with the listing: each up to this size, and no more
// bytes in all than this per directory (the rest are handed to the workers one by one),
// so that a directory of large files does not hold up its listing.
constexpr int64_t kReadWithListingFileSize = int64_t{1} << 20;
constexpr int64_t kReadWithListingBytes = int64_t{4} << 20;
// How long the GUI thread waits for a worker before it pumps messages again.
constexpr int kWaitMs = 50;
// Tasks the workers finish before the GUI thread, waiting for a result, is woken: each
// wake-up of a sleeping thread costs as much as reading a small file. Measured with
// 50,000 small files on 2 cores: 16 takes a fifth less time than waking for each task,
// and 64 gains nothing more.
constexpr uint64_t kResultBatch = 16;

// What the walk is done with, freed on a worker: the listings and readings were made by
// the workers, and memory from another thread's arena costs the thread that frees it a
// lock of that arena and cache misses, on the thread every worker waits for. Handed over
// in batches, each a task of the pool's; whatever is left goes with the object.
class SpentOnWorkers {
 public:
  explicit SpentOnWorkers(WorkerPool& pool) : pool_(pool) {}
  void Add(std::vector<DirEntry>&& entries, ListingPrefetch::Readings&& readings) {
    if (entries.capacity() > 0) Spent().Entries.push_back(std::move(entries));
    if (readings.capacity() > 0) Spent().Readings.push_back(std::move(readings));
    PostIfFull();
  }
  void Add(std::shared_ptr<FileReading>&& reading) {
    Spent().Tickets.push_back(std::move(reading));
    PostIfFull();
  }

 private:
  struct Batch {
    std::vector<std::vector<DirEntry>> Entries;
    std::vector<ListingPrefetch::Readings> Readings;
    ListingPrefetch::Readings Tickets;
  };
  static constexpr size_t kBatch = 256;

  Batch& Spent() {
    if (!batch_) batch_ = std::make_shared<Batch>();
    return *batch_;
  }
  void PostIfFull() {
    if (!batch_ || batch_->Entries.size() + batch_->Readings.size() + batch_->Tickets.size() / 16 < kBatch)
      return;
    pool_.Post([spent = std::move(batch_)](unsigned) {});
  }

  WorkerPool& pool_;
  std::shared_ptr<Batch> batch_;
};

// One call of ScanDirectory. The walk runs on the calling (GUI) thread; with a pool,
// the contents of the files and the listings of subdirectories are read by workers
// ahead of the walk, and the GUI thread takes each result in the walk's order, doing
// exactly what it does when it reads everything itself.
class Scan {
 public:
  Scan(AppState& state, const std::string& root, Side side, RowSink& sink)
      : state_(state), side_(side), sink_(sink) {
    std::string directory = root;
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    root_ = std::make_shared<const std::string>(std::move(directory));
    const unsigned readers = state.Fs.ConcurrentReaders(ShownDirectory(*root_));
    // Workers only when there is something for them: file contents or subdirectories.
    if (readers > 1 && (!state.Options.Quick || state.Options.Recurse)) {
      // The workers open, read and close every file and directory they take on
      // themselves: each with a descriptor table of its own. Without windows to keep
      // answering, this thread helps with the listings when it has nothing to take (one
      // worker index more).
      helps_ = !state.Ui.HasWindows();
      pool_ = std::make_unique<WorkerPool>(readers, RequestedWorkerNice(), /*ownDescriptors=*/true,
                                           /*helpers=*/helps_ ? 1 : 0);
      spent_ = std::make_unique<SpentOnWorkers>(*pool_);
      if (!state.Options.Quick)
        pipeline_ = std::make_unique<ChecksumPipeline>(state.Fs, *pool_, RunChecksumKinds(state));
      if (state.Options.Recurse) {
        // The workers read the options and the excludes, which nothing changes while a
        // scan runs.
        const AppState* scanned = &state;
        const std::string top = SetOf(state, side).Source;
        ListingPrefetch::ReadFiles readFiles;
        if (pipeline_) {
          // The worker that lists a directory reads its small files too, so that this
          // thread takes one finished batch per directory.
          ChecksumPipeline* pipeline = pipeline_.get();
          readFiles = [scanned, top, pipeline](const std::string& directory,
                                               const std::vector<DirEntry>& entries,
                                               std::unique_ptr<DirectoryHandle> held) {
            ChecksumPipeline::DirectoryFiles files = pipeline->PrepareDirectoryFiles(
                directory, entries, FilesToReadWithListing(*scanned, top, directory, entries),
                std::move(held));
            return ListingPrefetch::FileReads{std::move(files.Tickets), std::move(files.Read)};
          };
        }
        prefetch_ = std::make_unique<ListingPrefetch>(
            state.Fs, *pool_, kListingsPerWorker * readers, kMaxListedEntries,
            [scanned, top](const std::string& directory, const DirEntry& e) {
              return EnteredAsDirectory(*scanned, top, directory, e);
            },
            std::move(readFiles));
      }
    }
  }

  ~Scan() {
    // Stop the workers before anything they use goes away.
    if (pipeline_) pipeline_->Cancel();
    if (prefetch_) prefetch_->Cancel();
    pool_.reset();
  }

  void Run() {
    Frame top;
    top.Dir = root_;
    frames_.push_back(std::move(top));
    if (!pool_) {
      while (!frames_.empty()) Advance();
      return;
    }
    RunAhead();
  }

 private:
  enum class Step : uint8_t { Advanced, Blocked };

  // The walk: one entry of the directory on top of the stack at a time.
  Step Advance() {
    if (state_.AbortRequested) {
      frames_.clear();
      return Step::Advanced;
    }
    Frame& frame = frames_.back();
    if (!frame.Listed) return ListTop();
    const bool recurse = state_.Options.Recurse;
    if (!frame.FilesPhase) {
      if (recurse && frame.Next < frame.Entries.size()) {
        const size_t index = frame.Next++;
        PumpIfDue(state_);
        if (state_.AbortRequested) return Step::Advanced;
        const DirEntry& entry = frame.Entries[index];
        if (EnteredAsDirectory(state_, SetOf(state_, side_).Source, *frame.Dir, entry)) {
          Frame child;
          child.Dir = std::make_shared<const std::string>(*frame.Dir + "/" + entry.Name);
          child.Place = frame.Place;
          child.Place.push_back(static_cast<uint32_t>(index));
          frames_.push_back(std::move(child));
        }
        return Step::Advanced;
      }
      frame.FilesPhase = true;
      frame.Next = 0;
      // The workers open the files themselves, each with a descriptor table of its own.
      if (!pool_ && !state_.Options.Quick && !frame.HandleFromListing && WorthAHandle(frame.Entries))
        frame.Handle = state_.Fs.OpenDirectoryHandle(ShownDirectory(*frame.Dir));
      Emit(ScanEvent{ScanEvent::Kind::ShowDirectory, frame.Dir, {}, {}});
      return Step::Advanced;
    }
    while (frame.Next < frame.Entries.size()) {
      DirEntry& entry = frame.Entries[frame.Next++];
      if (ListedAsFile(state_, entry) && PassesMasks(state_, entry.Name) &&
          !ExcludedBelow(state_, SetOf(state_, side_).Source, *frame.Dir, entry.Name, false)) {
        if (!pool_) {
          // Read at once on this thread (as Take does), through the directory's handle.
          if (!state_.AbortRequested)
            AddScannedFile(state_, *frame.Dir, entry, side_, sink_, frame.Handle.get());
          return Step::Advanced;
        }
        ScanEvent event{ScanEvent::Kind::File, frame.Dir, std::move(entry), {}};
        const size_t index = frame.Next - 1;
        if (index < frame.Read.size()) event.Read.Reading = std::move(frame.Read[index]);
        Emit(std::move(event));
        return Step::Advanced;
      }
    }
    if (spent_) spent_->Add(std::move(frame.Entries), std::move(frame.Read));
    frames_.pop_back();
    return Step::Advanced;
  }

  // Whether the walk enters any entry of the frame's listing as a directory.
  bool EntersAny(const Frame& frame) const {
    if (!state_.Options.Recurse) return false;
    const std::string& top = SetOf(state_, side_).Source;
    return std::any_of(frame.Entries.begin(), frame.Entries.end(), [&](const DirEntry& entry) {
      return EnteredAsDirectory(state_, top, *frame.Dir, entry);
    });
  }

  // Gets the listing of the directory on top of the stack, from a worker when one has
  // been asked for it. A directory that cannot be read adds nothing and counts as one
  // error, so the status report shows that something was left out.
  Step ListTop() {
    Frame& frame = frames_.back();
    const std::string path = ShownDirectory(*frame.Dir);
    bool listed = false;
    ListingPrefetch::Outcome outcome = ListingPrefetch::Outcome::NotRequested;
    // While nothing else is ready for this thread, it lists the directory itself rather
    // than wait for a worker to start on it.
    const bool idle = waiting_.empty() || !Ready(waiting_.front());
    if (prefetch_) outcome = prefetch_->Take(frame.Place, path, frame.Entries, listed, frame.Read, idle);
    if (outcome == ListingPrefetch::Outcome::NotYet) return Step::Blocked;
    if (outcome == ListingPrefetch::Outcome::NotRequested) {
      if (!pool_ && !state_.Options.Quick) {
        // The files are read here: the directory listed is kept open for them, unless
        // subdirectories are walked first (a handle held across the walk below would
        // hold a descriptor for every level of it).
        std::unique_ptr<DirectoryHandle> held;
        listed = state_.Fs.ListDirectoryHeld(path, frame.Entries, held);
        if (listed && WorthAHandle(frame.Entries) && !EntersAny(frame)) {
          frame.Handle = std::move(held);
          frame.HandleFromListing = true;
        }
      } else {
        listed = state_.Fs.ListDirectoryLean(path, frame.Entries);
      }
      if (listed) SortByName(frame.Entries);
    }
    if (!listed) {
      Directory unlisted = frame.Dir;
      frames_.pop_back();
      Emit(ScanEvent{ScanEvent::Kind::ListError, std::move(unlisted), {}, {}});
      return Step::Advanced;
    }
    frame.Listed = true;
    // A listing from a worker came with the requests for its subdirectories already.
    if (prefetch_ && outcome != ListingPrefetch::Outcome::Taken) {
      for (size_t i = 0; i < frame.Entries.size(); ++i) {
        if (!EnteredAsDirectory(state_, SetOf(state_, side_).Source, *frame.Dir, frame.Entries[i])) continue;
        ListingPrefetch::Place place = frame.Place;
        place.push_back(static_cast<uint32_t>(i));
        prefetch_->Request(place, *frame.Dir + "/" + frame.Entries[i].Name);
      }
    }
    return Step::Advanced;
  }

  // A step with a visible effect: taken at once when everything runs on this thread,
  // else queued, with its file handed to the workers.
  void Emit(ScanEvent event) {
    if (!pool_) {
      Take(event);
      return;
    }
    // A file listed empty is never opened: its checksums are known (AddScannedFile). A
    // file read with its directory's listing comes with its reading done.
    if (event.What == ScanEvent::Kind::File && pipeline_ && !KnownEmpty(event.Entry)) {
      if (!event.Read.Reading)
        event.Read.Reading = pipeline_->Submit(JoinPath(*event.Dir, event.Entry.Name), event.Entry.Info.Size,
                                               !event.Entry.Info.ThroughLink);
      waitingBytes_ += event.Entry.Info.Size;
    }
    waiting_.push_back(std::move(event));
  }

  static bool Ready(const ScanEvent& event) { return !event.Read.Reading || event.Read.Reading->Done(); }

  bool HasRoom() const {
    if (waiting_.empty()) return true;
    return waiting_.size() < kMaxWaitingSteps && waitingBytes_ < kMaxWaitingBytes;
  }

  // The walk ahead of the GUI thread's steps, within the limits; the GUI thread takes
  // the finished steps in order and pumps messages while it waits.
  void RunAhead() {
    for (;;) {
      const uint64_t seen = pool_->News();
      bool progressed = false;
      while (!waiting_.empty() && Ready(waiting_.front())) {
        TakeFirst();
        progressed = true;
        if (state_.AbortRequested) return Stop();
      }
      bool blocked = false;
      for (size_t n = 0; n < kWalkBatch && !frames_.empty() && HasRoom(); ++n) {
        blocked = Advance() == Step::Blocked;
        if (blocked) break;
        progressed = true;
        if (state_.AbortRequested) return Stop();
      }
      if (pipeline_) pipeline_->Flush();
      if (frames_.empty() && waiting_.empty()) return;
      if (progressed) continue;
      // Nothing to take in order yet: rather than sleep (and leave a processor idle
      // while the workers wait for the walk), list a directory ahead, as a worker would.
      if (helps_ && prefetch_ && pool_->RunUrgentTask(pool_->FirstHelper())) {
        PumpIfDue(state_);
        if (state_.AbortRequested) return Stop();
        continue;
      }
      // Waiting for a listing: woken by the first news. Waiting for the first result: woken
      // once the workers have finished a batch of tasks (or run short of work), so that it
      // takes many results for each time it sleeps.
      pool_->WaitForNews(seen, kWaitMs, blocked ? 1 : kResultBatch);
      PumpIfDue(state_);
      if (!waiting_.empty()) {
        ScanEvent& first = waiting_.front();
        if (first.Read.Reading && !first.Read.Reading->Done())
          ShowWorkerReadProgress(state_, first.Read, first.Entry.Name, first.Entry.Info.Size, side_);
      }
      if (state_.AbortRequested) return Stop();
    }
  }

  void TakeFirst() {
    ScanEvent& event = waiting_.front();
    if (event.Read.Reading) waitingBytes_ -= event.Entry.Info.Size;
    Take(event);
    if (spent_ && event.Read.Reading) spent_->Add(std::move(event.Read.Reading));
    waiting_.pop_front();
  }

  // Nothing more is read or added.
  void Stop() {
    // A large file whose progress was showing ends as a read cut short does.
    if (!waiting_.empty() && waiting_.front().Read.LabelShown) {
      state_.Ui.SetProgressText(ProgressText::FileLabel, "");
      ResetProgressTimer(state_);
      UpdateProgress(state_, true, side_, 0);
    }
    frames_.clear();
    waiting_.clear();
    if (pipeline_) pipeline_->Cancel();
    if (prefetch_) prefetch_->Cancel();
  }

  void Take(ScanEvent& event) {
    switch (event.What) {
      case ScanEvent::Kind::ListError:
        ++state_.ErrorFiles;
        state_.UnlistedDirectories.push_back(ShownDirectory(*event.Dir));
        break;
      case ScanEvent::Kind::ShowDirectory:
        state_.Ui.SetProgressText(side_ == Side::New ? ProgressText::NewLabel : ProgressText::OldLabel,
                                  state_.Fs.NetworkPath(ShownDirectory(*event.Dir)));
        break;
      case ScanEvent::Kind::File:
        if (state_.AbortRequested) break;
        if (event.Read.Reading && event.Read.Reading->Succeeded()) {
          AddWorkerReadFile(event);
        } else {
          if (event.Read.Reading) UndoWorkerRead(state_, event.Read);
          AddScannedFile(state_, *event.Dir, event.Entry, side_, sink_);
        }
        break;
    }
  }

  // AddScannedFile for a file that a worker has read.
  void AddWorkerReadFile(ScanEvent& event) {
    fullPath_.assign(*event.Dir);
    fullPath_ += '/';
    fullPath_ += event.Entry.Name;
    NormaliseNameInto(state_, RelativePart(fullPath_, SetOf(state_, side_).Source), false,
                      state_.Scratch->Name);
    uint32_t crc32 = 0;
    uint16_t crc16 = 0;
    if (!TakeWorkerChecksum(state_, event.Read, event.Entry.Name, event.Entry.Info.Size, side_, crc32, crc16))
      return;  // aborted meanwhile: not an error
    StoreScannedFile(state_, event.Entry, side_, sink_, crc32, crc16);
  }

  AppState& state_;
  const Side side_;
  RowSink& sink_;
  Directory root_;
  std::vector<Frame> frames_;
  std::deque<ScanEvent> waiting_;
  int64_t waitingBytes_ = 0;
  std::unique_ptr<ChecksumPipeline> pipeline_;
  std::unique_ptr<ListingPrefetch> prefetch_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<SpentOnWorkers> spent_;  // after pool_: freed on this thread at the end
  std::string fullPath_;                   // reused by AddWorkerReadFile
  bool helps_ = false;                     // runs listings of the pool's while it waits
};

std::vector<bool> FilesToReadWithListing(const AppState& state, const std::string& root,
                                         const std::string& directory, const std::vector<DirEntry>& entries) {
  std::vector<bool> wanted(entries.size(), false);
  int64_t bytes = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const DirEntry& entry = entries[i];
    if (entry.Info.Type != EntryType::File || entry.Info.ThroughLink || KnownEmpty(entry)) continue;
    if (entry.Info.Size > kReadWithListingFileSize || bytes + entry.Info.Size > kReadWithListingBytes)
      continue;
    if (!ScanTakesFile(state, root, directory, entry)) continue;
    wanted[i] = true;
    bytes += entry.Info.Size;
  }
  return wanted;
}

}  // namespace

uint8_t DosAttributes(const DirEntry& entry) {
  uint8_t attr = 0;
  if (!entry.Info.OwnerWritable) attr |= kAttrReadOnly;
  if (IsHiddenName(entry.Name)) attr |= kAttrHidden;
  return attr;
}

void AddScannedFile(AppState& state, const std::string& directory, const DirEntry& entry, Side side,
                    RowSink& sink, DirectoryHandle* handle) {
  const std::string fullPath = JoinPath(directory, entry.Name);
  NormaliseNameInto(state, RelativePart(fullPath, SetOf(state, side).Source), false, state.Scratch->Name);

  uint32_t crc32 = 0;
  uint16_t crc16 = 0;
  const bool read = KnownEmpty(entry) ? EmptyFileChecksum(state, side, crc32, crc16)
                                      : ReadFileChecksum(state, fullPath, entry.Name, entry.Info.Size, side,
                                                         crc32, crc16, !entry.Info.ThroughLink, handle);
  if (!read) {
    // A file cut short by the user's abort did not fail: it is not counted as an error.
    if (state.AbortRequested) return;
    // A skipped file is still listed, so that its row says that it could not be read
    // instead of showing it as missing from this side.
    ++state.ErrorFiles;
    StoreScannedFile(state, entry, side, sink, 0, 0, /*unreadable=*/true);
    return;
  }
  StoreScannedFile(state, entry, side, sink, crc32, crc16);
}

void ScanDirectory(AppState& state, const std::string& path, Side side, RowSink& sink) {
  SetOf(state, side).TwoSecondTimes = state.Fs.TimesInTwoSecondSteps(path);
  Scan scan(state, path, side, sink);
  scan.Run();
}

bool ScanEntersDirectory(const AppState& state, const std::string& root, const std::string& directory,
                         const DirEntry& entry) {
  return EnteredAsDirectory(state, root, directory, entry);
}

bool ScanTakesFile(const AppState& state, const std::string& root, const std::string& directory,
                   const DirEntry& entry) {
  return ListedAsFile(state, entry) && PassesMasks(state, entry.Name) &&
         !ExcludedBelow(state, root, directory, entry.Name, false);
}

}  // namespace vantorel

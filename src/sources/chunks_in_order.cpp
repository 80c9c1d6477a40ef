#include "sources/chunks_in_order.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "sources/worker_pool.h"

namespace vantorel {

namespace {

bool MakeChunksOneByOne(int32_t count, int32_t rowsPerChunk, const ChunkWork& work) {
  std::string text;
  int32_t chunk = 0;
  for (int32_t begin = 0; begin < count; begin += rowsPerChunk, ++chunk) {
    const int32_t end = std::min(count, begin + rowsPerChunk);
    text.clear();
    work.Format(chunk, begin, end, text);
    if (!work.Emit(chunk, text)) return false;
    if (work.Poll && !work.Poll(end)) return false;
  }
  return true;
}

// A chunk's text once a thread has made it; the slots are used in turn, so that at most
// as many chunks as there are slots wait in memory.
struct Slot {
  std::string Text;
  std::exception_ptr Failure;  // what the making threw, thrown again on the calling thread
  std::atomic<bool> Ready{false};
};

}  // namespace

bool MakeChunksInOrder(int32_t count, int32_t rowsPerChunk, unsigned threads, const ChunkWork& work) {
  if (count <= 0) return true;
  rowsPerChunk = std::max<int32_t>(rowsPerChunk, 1);
  const int32_t chunks = static_cast<int32_t>((int64_t{count} + rowsPerChunk - 1) / rowsPerChunk);
  threads = std::min<unsigned>(threads, static_cast<unsigned>(chunks));
  if (threads <= 1) return MakeChunksOneByOne(count, rowsPerChunk, work);

  // Two chunks a thread in flight: a thread that finishes one has the next at hand while
  // the calling thread writes out the oldest.
  const int32_t inFlight = std::min<int32_t>(chunks, static_cast<int32_t>(2 * threads));
  std::vector<Slot> slots(static_cast<size_t>(inFlight));
  // Chunks from this one on are not wanted any more: the work stopped, or one before
  // them failed.
  std::atomic<int32_t> unwantedFrom{chunks};
  // threads - 1 workers; the calling thread makes chunks too while it waits (the helper).
  // Declared after what its tasks use, so that it is gone (its tasks ended) before them.
  WorkerPool pool(threads - 1, 0, false, /*helpers=*/1);

  auto post = [&](int32_t chunk) {
    pool.Post(
        [&, chunk](unsigned) {
          Slot& slot = slots[static_cast<size_t>(chunk % inFlight)];
          if (chunk < unwantedFrom.load(std::memory_order_relaxed)) {
            const int32_t begin = chunk * rowsPerChunk;
            try {
              work.Format(chunk, begin, std::min(count, begin + rowsPerChunk), slot.Text);
            } catch (...) {
              // Not on a worker, where it would end the program: the calling thread throws
              // it when this chunk's turn comes, as it would have made it itself.
              slot.Failure = std::current_exception();
              int32_t from = unwantedFrom.load(std::memory_order_relaxed);
              while (chunk + 1 < from && !unwantedFrom.compare_exchange_weak(from, chunk + 1)) {
              }
            }
          }
          slot.Ready.store(true, std::memory_order_release);
          pool.Announce();
        },
        /*urgent=*/true);
  };
  for (int32_t chunk = 0; chunk < inFlight; ++chunk) post(chunk);

  auto stopped = [&] {
    unwantedFrom.store(0, std::memory_order_relaxed);
    return false;
  };
  for (int32_t chunk = 0; chunk < chunks; ++chunk) {
    Slot& slot = slots[static_cast<size_t>(chunk % inFlight)];
    for (;;) {
      const uint64_t seen = pool.News();
      if (slot.Ready.load(std::memory_order_acquire)) break;
      // Not made yet: make a chunk still waiting for a thread, or else wait for the
      // workers, answering now and then.
      if (pool.RunUrgentTask(pool.FirstHelper())) continue;
      pool.WaitForNews(seen, work.PollMs);
      if (!slot.Ready.load(std::memory_order_acquire) && work.Poll && !work.Poll(chunk * rowsPerChunk))
        return stopped();
    }
    if (slot.Failure) std::rethrow_exception(slot.Failure);
    if (!work.Emit(chunk, slot.Text)) return stopped();
    slot.Text.clear();
    slot.Ready.store(false, std::memory_order_relaxed);
    if (chunk + inFlight < chunks) post(chunk + inFlight);
    if (work.Poll && !work.Poll(std::min(count, (chunk + 1) * rowsPerChunk))) return stopped();
  }
  return true;
}

}  // namespace vantorel

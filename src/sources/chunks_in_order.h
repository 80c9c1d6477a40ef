// Text made from a long run of rows on worker threads, a chunk of rows at a time, and
// handed back in the rows' order on the calling thread. The Diff report and the list
// file are written this way when they have many rows: formatting a line costs about as
// much as writing it, so 2,000,000 report lines take a third of a second on one
// processor, and the processors the scan just used are idle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantorel {

struct ChunkWork {
  // Appends the text of rows [begin, end) to text, which starts empty; chunk is the
  // chunk's number (begin / rows per chunk). On worker threads several chunks are made
  // at once: it may only read what nothing changes meanwhile, and keep what it counts
  // per chunk.
  std::function<void(int32_t chunk, int32_t begin, int32_t end, std::string& text)> Format;
  // Takes the text of each chunk, in order, on the calling thread. False stops the work.
  std::function<bool(int32_t chunk, const std::string& text)> Emit;
  // Called on the calling thread after each chunk it emits and at least every PollMs
  // while it waits for one, with the number of rows emitted so far (progress, messages,
  // an abort). False stops the work. May be empty.
  std::function<bool(int32_t rowsDone)> Poll;
  int PollMs = 100;
};

// Makes and emits the chunks of rows [0, count), rowsPerChunk rows each (the last
// fewer). On up to `threads` threads when there is more than one chunk and more than one
// thread; otherwise every chunk on the calling thread, one after the other. True when
// every chunk was emitted. What Format throws is thrown here, on the calling thread, in
// the turn of the chunk that threw (the chunks before it emitted, none after).
bool MakeChunksInOrder(int32_t count, int32_t rowsPerChunk, unsigned threads, const ChunkWork& work);

}  // namespace vantorel

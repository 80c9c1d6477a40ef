// Chunks of rows made on worker threads and handed back in order: the text, the order
// and the stops, on one thread and on several.
#include "sources/chunks_in_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

// The text of row i, so that a chunk's text tells which rows it holds.
std::string RowText(int32_t i) { return std::to_string(i) + "\n"; }

std::string AllRows(int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += RowText(i);
  return text;
}

// Formats rows as RowText; the early chunks take longest, so that on several threads the
// later ones are ready first.
ChunkWork RowWork(int32_t chunks, std::string& out, std::vector<int32_t>& emitted) {
  ChunkWork work;
  work.Format = [chunks](int32_t chunk, int32_t begin, int32_t end, std::string& text) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (chunks - chunk)));
    for (int32_t i = begin; i < end; ++i) text += RowText(i);
  };
  work.Emit = [&out, &emitted](int32_t chunk, const std::string& text) {
    emitted.push_back(chunk);
    out += text;
    return true;
  };
  return work;
}

TEST(ChunksInOrder, EveryRowOnceInOrderOnOneThreadAndOnSeveral) {
  struct Case {
    int32_t count, rowsPerChunk;
    unsigned threads;
  };
  for (const Case& c : std::vector<Case>{{0, 4, 4},
                                         {1, 4, 4},
                                         {4, 4, 4},    // one full chunk
                                         {37, 4, 1},   // one thread: every chunk on the caller
                                         {37, 4, 2},   // the last chunk one row
                                         {37, 4, 8},   // more chunks than slots in flight
                                         {100, 7, 3},  // chunk size no divisor of the count
                                         {5, 100, 8}}) {
    std::string out;
    std::vector<int32_t> emitted;
    const int32_t chunks = (c.count + c.rowsPerChunk - 1) / c.rowsPerChunk;
    EXPECT_TRUE(MakeChunksInOrder(c.count, c.rowsPerChunk, c.threads, RowWork(chunks, out, emitted)));
    EXPECT_EQ(out, AllRows(c.count)) << c.count << " rows, " << c.threads << " threads";
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < chunks; ++i) expected.push_back(i);
    EXPECT_EQ(emitted, expected) << c.count << " rows, " << c.threads << " threads";
  }
}

TEST(ChunksInOrder, SeveralThreadsFormatAtOnceAndTheCallerEmits) {
  std::mutex mutex;
  std::set<std::thread::id> formatters, emitters;
  ChunkWork work;
  work.Format = [&](int32_t, int32_t begin, int32_t end, std::string& text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (int32_t i = begin; i < end; ++i) text += RowText(i);
    std::lock_guard lock(mutex);
    formatters.insert(std::this_thread::get_id());
  };
  std::string out;
  work.Emit = [&](int32_t, const std::string& text) {
    emitters.insert(std::this_thread::get_id());
    out += text;
    return true;
  };
  EXPECT_TRUE(MakeChunksInOrder(400, 10, 4, work));
  EXPECT_EQ(out, AllRows(400));
  EXPECT_GT(formatters.size(), 1u);
  EXPECT_LE(formatters.size(), 4u);
  EXPECT_EQ(emitters, (std::set<std::thread::id>{std::this_thread::get_id()}));
}

// A failing emit (a full disk) or a poll that says stop (an abort) ends the work: nothing
// after that chunk is emitted, and the answer is false.
TEST(ChunksInOrder, AFailedEmitOrAStopFromThePollEndsTheWork) {
  for (unsigned threads : {1u, 4u}) {
    std::vector<int32_t> emitted;
    ChunkWork work;
    work.Format = [](int32_t, int32_t begin, int32_t end, std::string& text) {
      for (int32_t i = begin; i < end; ++i) text += RowText(i);
    };
    work.Emit = [&](int32_t chunk, const std::string&) {
      emitted.push_back(chunk);
      return chunk < 3;
    };
    EXPECT_FALSE(MakeChunksInOrder(100, 5, threads, work));
    EXPECT_EQ(emitted, (std::vector<int32_t>{0, 1, 2, 3})) << threads << " threads";

    emitted.clear();
    std::vector<int32_t> polled;
    work.Emit = [&](int32_t chunk, const std::string&) {
      emitted.push_back(chunk);
      return true;
    };
    work.Poll = [&](int32_t rowsDone) {
      polled.push_back(rowsDone);
      return rowsDone < 15;
    };
    EXPECT_FALSE(MakeChunksInOrder(100, 5, threads, work));
    EXPECT_EQ(emitted, (std::vector<int32_t>{0, 1, 2})) << threads << " threads";
    // The poll sees the rows emitted after each chunk (and, while waiting, those emitted
    // before the chunk waited for).
    ASSERT_FALSE(polled.empty());
    EXPECT_EQ(polled.back(), 15);
    for (size_t i = 1; i < polled.size(); ++i) EXPECT_LE(polled[i - 1], polled[i]);
  }
}

// A chunk that cannot be made (no memory for its text) fails the whole work on the
// calling thread, after the chunks before it, and not the program on a worker.
TEST(ChunksInOrder, WhatAChunkThrowsIsThrownByTheCaller) {
  for (unsigned threads : {1u, 4u}) {
    std::vector<int32_t> emitted;
    ChunkWork work;
    work.Format = [](int32_t chunk, int32_t begin, int32_t end, std::string& text) {
      if (chunk == 5) throw std::bad_alloc();
      // The chunks before the failing one take longer, so that on several threads it
      // fails while they are still being made.
      if (chunk < 5) std::this_thread::sleep_for(std::chrono::milliseconds(3));
      for (int32_t i = begin; i < end; ++i) text += RowText(i);
    };
    std::string out;
    work.Emit = [&](int32_t chunk, const std::string& text) {
      emitted.push_back(chunk);
      out += text;
      return true;
    };
    EXPECT_THROW(MakeChunksInOrder(100, 5, threads, work), std::bad_alloc);
    EXPECT_EQ(emitted, (std::vector<int32_t>{0, 1, 2, 3, 4})) << threads << " threads";
    EXPECT_EQ(out, AllRows(25)) << threads << " threads";  // those before it whole
  }
}

}  // namespace
}  // namespace vantorel

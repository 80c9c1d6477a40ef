/*
 * Drives a list of pointers kept in chunks through its edges: the step from one chunk to the next,
 * inserts that shift items over that step, the capacity limits and two fatal errors. Each test
 * fills its own list by Append or InsertAt and compares Count, ItemAt and RawSlot with known
 * values. RawSlot addresses a chunk and a slot, so it shows where an item lies, while ItemAt shows
 * only its index. A fatal error reaches the test as a ProgramExit, and its message is read from
 * the boxes the ScriptedUi recorded.
 */
#include "model/chunk_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/scripted_ui.h"

namespace vantorel {
namespace {

// Items are small integers stored as fake pointers; the list never dereferences them.
int* Item(intptr_t v) { return reinterpret_cast<int*>(v); }
intptr_t Value(int* p) { return reinterpret_cast<intptr_t>(p); }

TEST(ChunkList, SecondChunkArrivesWithItem16381) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, kChunkItems, kChunkItems);
  for (intptr_t i = 1; i <= kChunkItems; ++i) list.Append(Item(i));
  EXPECT_EQ(list.ChunkCount(), 1);
  list.Append(Item(kChunkItems + 1));
  EXPECT_EQ(list.ChunkCount(), 2);
  EXPECT_EQ(list.Capacity(), 2 * kChunkItems);
  EXPECT_EQ(Value(list.RawSlot(1, 0)), kChunkItems + 1);  // item 16,380 (0-based)
  EXPECT_EQ(Value(list.ItemAt(kChunkItems)), kChunkItems + 1);
}

TEST(ChunkList, InsertAtFrontOfFullChunkMovesLastItemToNextChunk) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, kChunkItems, kChunkItems);
  for (intptr_t i = 1; i <= kChunkItems; ++i) list.Append(Item(i));
  list.InsertAt(0, Item(0));
  ASSERT_EQ(list.Count(), kChunkItems + 1);
  EXPECT_EQ(Value(list.RawSlot(1, 0)), kChunkItems);
  // The appended values began at 1, so with 0 put in front every value equals its own index.
  for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(Value(list.ItemAt(i)), i);
}

TEST(ChunkList, RandomInsertionsAcrossChunksKeepOrder) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, 10, 7);  // small growth steps: many capacity changes
  std::vector<intptr_t> expected;
  std::mt19937 rng(7);
  // 49,263 items with 16,380 to a chunk fill three chunks and leave 123 in a fourth.
  for (intptr_t v = 1; v <= 3 * kChunkItems + 123; ++v) {
    const int32_t at = static_cast<int32_t>(rng() % (expected.size() + 1));
    // Mostly appends and inserts near chunk boundaries, where the shifting is subtle.
    const int32_t where =
        (v % 5 == 0) ? at : static_cast<int32_t>(expected.size()) - static_cast<int32_t>(rng() % 3);
    // With one item stored, 1 - 2 gives -1; the clamp turns that into 0, a valid position.
    const int32_t pos = std::max(0, std::min(where, static_cast<int32_t>(expected.size())));
    list.InsertAt(pos, Item(v));
    expected.insert(expected.begin() + pos, v);
  }
  ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(Value(list.ItemAt(i)), expected[i]) << i;
}

TEST(ChunkList, CapacityIsClampedToCountAndLimit) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, 16, 16);
  for (intptr_t i = 1; i <= 10; ++i) list.Append(Item(i));
  list.SetCapacity(5);
  EXPECT_EQ(list.Capacity(), 10);
  list.SetCapacity(300'000'000);
  EXPECT_EQ(list.Capacity(), kMaxListItems);
  EXPECT_EQ(list.ChunkCount(), kChunkItems);
}

TEST(ChunkList, IndexOutOfRangeEndsWith213) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, 16, 16);
  list.Append(Item(1));
  list.Append(Item(2));
  try {
    // With two items the valid indexes are 0 and 1, so Count is the first bad one.
    list.ItemAt(list.Count());
    FAIL() << "no termination";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.Code, 213);
  }
  ASSERT_EQ(ui.Boxes.size(), 1u);
  EXPECT_EQ(ui.Boxes[0].Text, "Error in collection.\rCode=213, Count=2");
  EXPECT_EQ(ui.Boxes[0].Type, BoxType::Error);
}

TEST(ChunkList, ListThatCannotGrowEndsWith214) {
  ScriptedUi ui;
  ChunkList<int> list(&ui, 0, 0);
  try {
    list.Append(Item(1));
    FAIL() << "no termination";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.Code, 214);
  }
  EXPECT_EQ(ui.Boxes.at(0).Text, "Error in collection.\rCode=214, Count=0");
}

}  // namespace
}  // namespace vantorel

#include "sources/spinning_mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

// Many threads updating two plain counters under the lock: any overlap of two holders
// shows as lost increments or as the counters parting.
TEST(SpinningMutexTest, ExcludesOtherThreadsUnderContention) {
  SpinningMutex mutex;
  long first = 0;
  long second = 0;
  bool apart = false;
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard lock(mutex);
        ++first;
        if (first != second + 1) apart = true;
        ++second;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(first, long{kThreads} * kRounds);
  EXPECT_EQ(second, first);
  EXPECT_FALSE(apart);
}

TEST(SpinningMutexTest, TryLockFailsWhileHeldAndSucceedsAfter) {
  SpinningMutex mutex;
  std::unique_lock lock(mutex);
  bool tookHeld = true;
  std::thread([&] { tookHeld = mutex.try_lock(); }).join();
  EXPECT_FALSE(tookHeld);
  lock.unlock();
  bool tookFree = false;
  std::thread([&] {
    tookFree = mutex.try_lock();
    if (tookFree) mutex.unlock();
  }).join();
  EXPECT_TRUE(tookFree);
}

}  // namespace
}  // namespace vantorel

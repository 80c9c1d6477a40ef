// A mutex for locks held a few microseconds by many threads: a thread that finds it taken
// tries again for a short while before it sleeps. With std::mutex the thread that finds
// the lock taken sleeps at once, and the holder then has to wake it when it unlocks: each
// such hand-over costs two futex calls and a thread switch, far more than the work done
// under the lock. Usable with std::lock_guard and std::unique_lock (not with
// std::condition_variable).
#pragma once

#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vantorel {

class SpinningMutex {
 public:
  void lock() {
    for (int i = 0; i < kTries; ++i) {
      if (mutex_.try_lock()) return;
      Pause();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  // About 20 µs of pauses on current processors: longer than the lock is held, shorter
  // than a sleep and a wake-up.
  static constexpr int kTries = 200;

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::mutex mutex_;
};

}  // namespace vantorel

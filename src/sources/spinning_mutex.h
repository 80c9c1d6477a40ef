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

// Tells the processor that this thread is waiting in a loop for another one.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins for at most rounds pauses (about 45 µs for 2,000 on current processors) until
// ready() is true; then true. For a thread about to sleep on a condition variable that
// another thread will soon satisfy: a sleeping thread costs the one that wakes it a
// system call and the switch, every time.
template <typename Ready>
bool SpinUntil(Ready ready, int rounds = 2000) {
  for (int i = 0; i < rounds; ++i) {
    if (ready()) return true;
    CpuRelax();
  }
  return ready();
}

class SpinningMutex {
 public:
  void lock() {
    for (int i = 0; i < kTries; ++i) {
      if (mutex_.try_lock()) return;
      CpuRelax();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  // About 20 µs of pauses on current processors: longer than the lock is held, shorter
  // than a sleep and a wake-up.
  static constexpr int kTries = 200;

  std::mutex mutex_;
};

}  // namespace vantorel

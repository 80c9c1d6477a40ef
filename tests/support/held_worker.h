// A worker of a pool held on a task, so that what a test posts meanwhile waits for
// another thread (or for a helper of the pool's). Made after the pool: it releases the
// worker when it goes, before the pool joins its threads.
#pragma once

#include <future>

#include "sources/worker_pool.h"

namespace vantorel::test {

class HeldWorker {
 public:
  // Returns once a worker has taken the holding task.
  explicit HeldWorker(WorkerPool& pool) {
    pool.Post([this, released = released_](unsigned) {
      started_.set_value();
      released.wait();
    });
    started_.get_future().wait();
  }
  ~HeldWorker() { Release(); }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  void Release() {
    if (released_set_) return;
    release_.set_value();
    released_set_ = true;
  }

 private:
  std::promise<void> started_;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  bool released_set_ = false;
};

}  // namespace vantorel::test

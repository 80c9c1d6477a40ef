#include "sources/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/thread_priority.h"
#include "sources/spinning_mutex.h"

namespace vantorel {

namespace {

// How long an idle worker keeps looking for work before it goes to sleep, and how many
// workers may do so at once. Waking a sleeping thread costs several microseconds, as
// much as reading a small file; with a worker or two on the lookout, new work is taken
// at once without a wake-up, and whoever takes it wakes the next sleeper when more is
// waiting. More spinning workers would only take processor time from the others.
constexpr int kSpinRounds = 4000;
constexpr int kMaxSpinners = 2;

}  // namespace

WorkerPool::WorkerPool(unsigned workers, int priorityDrop, bool ownDescriptors, unsigned helpers)
    : priorityDrop_(priorityDrop),
      // Set, not lowered, in each worker: one started by another worker starts at that
      // worker's nice value already.
      workerNice_(priorityDrop > 0 ? CurrentThreadNice() + priorityDrop : 0),
      ownDescriptors_(ownDescriptors),
      workers_(workers == 0 ? 1 : workers),
      helpers_(helpers),
      threads_(workers_) {
  // One thread from the start, on this thread: should it fail, the pool fails here, as a
  // pool that cannot run anything must; the others start as the work needs them.
  started_ = 1;
  std::lock_guard lock(startMutex_);
  threads_[0] = std::thread([this] { Work(0); });
  filled_ = 1;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    urgent_.clear();
    normal_.clear();
    queued_.store(0, std::memory_order_relaxed);
  }
  taskReady_.notify_all();
  // A worker may be starting another one: once joined_ is set, none does. (The threads
  // are joined without the lock, which a worker ending its task may still ask for.)
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(startMutex_);
    joined_ = true;
    threads.swap(threads_);
  }
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

unsigned WorkerPool::Started() {
  std::lock_guard lock(startMutex_);
  return filled_;
}

unsigned WorkerPool::ThreadsToStart() {
  if (stopping_ || started_ == workers_) return 0;
  // The threads started and not in a task take the waiting tasks first.
  const size_t idle = started_ - std::min(started_, running_.load(std::memory_order_relaxed));
  const size_t queued = queued_.load(std::memory_order_relaxed);
  if (queued <= idle) return 0;
  const unsigned count = static_cast<unsigned>(std::min<size_t>(queued - idle, workers_ - started_));
  started_ += count;
  return count;
}

void WorkerPool::Start(unsigned count) {
  if (count == 0) return;
  std::lock_guard lock(startMutex_);
  for (; count > 0 && !joined_ && filled_ < workers_; --count) {
    const unsigned index = filled_;
    try {
      threads_[index] = std::thread([this, index] { Work(index); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit of processes): the ones started do the
      // work. The slots not filled are given back, for a later post to try again.
      std::lock_guard counts(mutex_);
      started_ -= count;
      return;
    }
    ++filled_;
  }
}

void WorkerPool::Post(Task task, bool urgent) {
  bool wake = false;
  unsigned start = 0;
  {
    std::lock_guard lock(mutex_);
    (urgent ? urgent_ : normal_).push_back(std::move(task));
    queued_.fetch_add(1, std::memory_order_relaxed);
    wake = NeedsWaking();
    start = ThreadsToStart();
  }
  if (wake) taskReady_.notify_one();
  Start(start);
}

bool WorkerPool::NeedsWaking() const {
  if (sleepers_ == 0 || spinners_.load(std::memory_order_relaxed) != 0) return false;
  // Waking costs the waker more than a small task takes: a sleeper is woken only when
  // more tasks wait than the workers awake will take when they finish theirs.
  const size_t awake = started_ - sleepers_;
  return queued_.load(std::memory_order_relaxed) > awake;
}

void WorkerPool::PostMany(std::vector<Task>& tasks, bool urgent) {
  if (tasks.empty()) return;
  bool wake = false;
  unsigned start = 0;
  {
    std::lock_guard lock(mutex_);
    std::deque<Task>& queue = urgent ? urgent_ : normal_;
    for (Task& task : tasks) queue.push_back(std::move(task));
    queued_.fetch_add(tasks.size(), std::memory_order_relaxed);
    wake = NeedsWaking();
    start = ThreadsToStart();
  }
  tasks.clear();
  if (wake) taskReady_.notify_one();  // the worker woken wakes the next one when more is waiting
  Start(start);
}

void WorkerPool::Announce() {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    ++announcements_;
    wake = listeners_ > 0 && NewsForListener();
  }
  if (wake) news_.notify_all();
}

bool WorkerPool::NewsForListener() const {
  if (announcements_ >= listenerWants_) return true;
  return announcements_ > listenerSeen_ && queued_.load(std::memory_order_relaxed) == 0;
}

uint64_t WorkerPool::News() {
  std::lock_guard lock(mutex_);
  return announcements_;
}

uint64_t WorkerPool::WaitForNews(uint64_t seen, int timeoutMs, uint64_t batch) {
  std::unique_lock lock(mutex_);
  ++listeners_;
  listenerSeen_ = seen;
  listenerWants_ = seen + std::max<uint64_t>(batch, 1);
  news_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return NewsForListener(); });
  --listeners_;
  return announcements_;
}

bool WorkerPool::RunUrgentTask(unsigned worker) {
  if (queued_.load(std::memory_order_relaxed) == 0) return false;
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || urgent_.empty()) return false;
    task = std::move(urgent_.front());
    urgent_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
  }
  task(worker);
  return true;
}

void WorkerPool::Work(unsigned worker) {
  if (priorityDrop_ > 0) SetCurrentThreadNice(workerNice_);
  if (ownDescriptors_) UseOwnDescriptorTable();
  for (;;) {
    if (queued_.load(std::memory_order_relaxed) == 0) {
      if (spinners_.fetch_add(1, std::memory_order_relaxed) < kMaxSpinners) {
        for (int i = 0; i < kSpinRounds && queued_.load(std::memory_order_relaxed) == 0; ++i) CpuRelax();
      }
      spinners_.fetch_sub(1, std::memory_order_relaxed);
    }
    Task task;
    bool wakeNext = false;
    {
      std::unique_lock lock(mutex_);
      while (!stopping_ && urgent_.empty() && normal_.empty()) {
        ++sleepers_;
        taskReady_.wait(lock);
        --sleepers_;
      }
      if (stopping_) return;
      std::deque<Task>& queue = urgent_.empty() ? normal_ : urgent_;
      task = std::move(queue.front());
      queue.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
      wakeNext = queued_.load(std::memory_order_relaxed) > 0 && NeedsWaking();
      running_.fetch_add(1, std::memory_order_relaxed);
    }
    if (wakeNext) taskReady_.notify_one();
    task(worker);
    running_.fetch_sub(1, std::memory_order_relaxed);
  }
}

}  // namespace vantorel

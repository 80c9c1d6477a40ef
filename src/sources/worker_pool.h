// Worker threads for the directory scanner, up to a fixed number: they run posted tasks
// (reading files for their checksums, listing directories ahead of the walk) while the GUI
// thread consumes the results in order. One thread starts with the pool, the others when
// a task is posted and every thread started is busy, so a scan of a few files starts a few
// threads, not one per processor. Urgent tasks run before the others; among tasks of the same kind the first
// posted runs first. The GUI thread waits for "something finished" with a timeout so that
// it can keep pumping messages.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel {

class WorkerPool {
 public:
  // A task gets the index of the worker that runs it (0 .. Size() - 1), so that it can
  // use a buffer of its own.
  using Task = std::function<void(unsigned worker)>;

  // With priorityDrop above 0 the workers run that many nice levels below the thread
  // that makes the pool, so that they yield to it when processors are short. With
  // ownDescriptors each worker gets a descriptor table of its own (UseOwnDescriptorTable):
  // for tasks that open and close files themselves, by the thousand.
  // helpers: threads of the caller's that run urgent tasks through RunUrgentTask while
  // they wait; each gets a worker index of its own after the pool's threads.
  explicit WorkerPool(unsigned workers, int priorityDrop = 0, bool ownDescriptors = false,
                      unsigned helpers = 0);
  // Drops the tasks that have not started and waits for the running ones to end.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The worker indices tasks may get: the pool's threads, then the helpers.
  unsigned Size() const { return workers_ + helpers_; }
  // The index of the first helper.
  unsigned FirstHelper() const { return workers_; }
  // The threads started so far.
  unsigned Started();

  // Runs the first urgent task waiting on the calling thread as worker `worker` (a helper's
  // index); false when none waits.
  bool RunUrgentTask(unsigned worker);

  void Post(Task task, bool urgent = false);
  // Posts several tasks at once (one lock, and only as many wake-ups as are needed).
  void PostMany(std::vector<Task>& tasks, bool urgent = false);

  // Called by a task (or anything it feeds) when a result is ready: wakes WaitForNews.
  void Announce();

  // The number of announcements so far. WaitForNews(seen, ...) returns once there have
  // been batch announcements since seen, or one while no task is left waiting (the
  // workers are running out of work), or when timeoutMs passed; it returns the current
  // number. Only one thread at a time may wait. Each time a thread is woken costs about
  // as much as reading a small file, so a thread that takes many small results waits
  // for several at once.
  uint64_t News();
  uint64_t WaitForNews(uint64_t seen, int timeoutMs, uint64_t batch = 1);

 private:
  void Work(unsigned worker);
  bool NewsForListener() const;  // with the lock held: the waiting thread has news enough
  bool NeedsWaking() const;      // with the lock held: work waits and nobody looks for it
  // With the lock held: how many threads to start for the tasks waiting, counted as
  // started; the caller starts them with Start once it has unlocked.
  unsigned ThreadsToStart();
  void Start(unsigned count);

  std::mutex mutex_;
  std::condition_variable taskReady_;
  std::condition_variable news_;
  std::deque<Task> urgent_;
  std::deque<Task> normal_;
  std::atomic<size_t> queued_{0};     // tasks not started, read without the lock by idle workers
  std::atomic<int> spinners_{0};      // idle workers looking for work without sleeping
  std::atomic<unsigned> running_{0};  // workers in a task
  unsigned started_ = 0;              // threads started or about to be
  unsigned sleepers_ = 0;             // workers waiting on taskReady_
  unsigned listeners_ = 0;            // threads in WaitForNews
  uint64_t announcements_ = 0;
  uint64_t listenerSeen_ = 0;   // what the waiting thread has seen
  uint64_t listenerWants_ = 0;  // the announcement that wakes it
  bool stopping_ = false;
  const int priorityDrop_;
  const int workerNice_;  // with priorityDrop_: the nice value of every worker
  const bool ownDescriptors_;
  const unsigned workers_;
  const unsigned helpers_;
  std::mutex startMutex_;             // over threads_ and the two fields below
  std::vector<std::thread> threads_;  // workers_ slots, filled as threads start
  unsigned filled_ = 0;
  bool joined_ = false;  // the destructor has begun joining: nothing more starts
};

}  // namespace vantorel

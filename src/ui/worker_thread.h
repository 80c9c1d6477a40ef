// One piece of work at a time off the GUI thread, for an object that lives on it (a
// window). The work is told when to stop and hands its results back through Post, which
// runs a function later on the owner's thread. Cancel asks the work to end early and still
// takes what it posts (a partial result); Stop also drops it: a function posted by work
// that has been stopped or replaced never runs, and none runs once the owner is gone, so
// a window can be closed at any moment while its work goes on.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vantorel {

class WorkerThread {
 public:
  enum RunState : int { kRunning = 0, kCancelled = 1, kStopped = 2 };

  // What the work sees of its run.
  class Context {
   public:
    // True once the run is cancelled or stopped: the work should end soon.
    bool Stopped() const { return state_->load(std::memory_order_relaxed) != kRunning; }
    // Runs function on the owner's thread, unless the run is stopped before it gets there.
    void Post(std::function<void()> function) const;

   private:
    friend class WorkerThread;
    Context(QObject* owner, std::shared_ptr<std::atomic<int>> state)
        : owner_(owner), state_(std::move(state)) {}
    QObject* owner_;
    std::shared_ptr<std::atomic<int>> state_;
  };
  using Work = std::function<void(const Context&)>;

  explicit WorkerThread(QObject* owner) : owner_(owner) {}
  ~WorkerThread() { Stop(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Stops the work in progress, if any, and starts work on a thread of its own. When the
  // work throws, failed gets the exception's message on the owner's thread.
  void Start(Work work, std::function<void(const std::string&)> failed);
  // Asks the work to end early; what it posts still runs.
  void Cancel();
  // Asks the work to stop and waits until it has returned; nothing it posted runs. Call
  // on the owner's thread.
  void Stop();

 private:
  QObject* owner_;
  std::shared_ptr<std::atomic<int>> state_;
  std::thread thread_;
};

}  // namespace vantorel

#include "ui/worker_thread.h"

#include <QMetaObject>

namespace vantorel {

void WorkerThread::Context::Post(std::function<void()> function) const {
  // Queued to the owner: when the owner is deleted first, Qt drops the call with it.
  QMetaObject::invokeMethod(
      owner_,
      [state = state_, function = std::move(function)] {
        if (state->load() != kStopped) function();
      },
      Qt::QueuedConnection);
}

void WorkerThread::Start(Work work, std::function<void(const std::string&)> failed) {
  Stop();
  state_ = std::make_shared<std::atomic<int>>(kRunning);
  thread_ =
      std::thread([context = Context(owner_, state_), work = std::move(work), failed = std::move(failed)] {
        // Nothing may leave the thread: an exception there would end the program.
        std::string message;
        try {
          work(context);
          return;
        } catch (const std::exception& e) {
          message = e.what();
        } catch (...) {
          message = "unknown error";
        }
        context.Post([failed, message] { failed(message); });
      });
}

void WorkerThread::Cancel() {
  int running = kRunning;
  if (state_) state_->compare_exchange_strong(running, kCancelled);
}

void WorkerThread::Stop() {
  if (state_) state_->store(kStopped);
  if (thread_.joinable()) thread_.join();
}

}  // namespace vantorel

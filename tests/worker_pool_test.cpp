#include "sources/worker_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/held_worker.h"

namespace vantorel {
namespace {

TEST(WorkerPool, EveryTaskRunsOnceOnAWorkerOfItsOwn) {
  constexpr int kTasks = 2000;
  std::vector<std::atomic<int>> runs(kTasks);
  std::atomic<int> badWorker{0};
  {
    WorkerPool pool(5);
    ASSERT_EQ(pool.Size(), 5u);
    std::vector<WorkerPool::Task> batch;
    for (int i = 0; i < kTasks; ++i) {
      WorkerPool::Task task = [&, i](unsigned worker) {
        if (worker >= 5) ++badWorker;
        ++runs[i];
        pool.Announce();
      };
      if (i % 3 == 0) {
        pool.Post(task, i % 2 == 0);
      } else {
        batch.push_back(task);
        if (batch.size() == 50) pool.PostMany(batch);
        EXPECT_TRUE(batch.size() < 50);  // PostMany takes the tasks
      }
    }
    pool.PostMany(batch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint64_t seen = 0;
    while (seen < kTasks && std::chrono::steady_clock::now() < deadline) seen = pool.WaitForNews(seen, 100);
    EXPECT_EQ(seen, static_cast<uint64_t>(kTasks));
  }
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
  EXPECT_EQ(badWorker.load(), 0);
}

// A helper (a thread of the caller's) runs the urgent tasks that wait, one a call, under
// an index of its own after the workers'; the others it leaves to the workers.
TEST(WorkerPool, AHelperRunsOneUrgentTaskUnderItsOwnIndex) {
  WorkerPool pool(1, 0, false, /*helpers=*/1);
  ASSERT_EQ(pool.Size(), 2u);
  ASSERT_EQ(pool.FirstHelper(), 1u);
  EXPECT_FALSE(pool.RunUrgentTask(1));                // nothing waits
  test::HeldWorker held(pool);                        // the only worker is held: what follows waits
  std::vector<std::pair<std::string, unsigned>> ran;  // on this thread, or after the release
  std::mutex mutex;
  auto record = [&](std::string name) {
    return [&, name](unsigned worker) {
      std::lock_guard lock(mutex);
      ran.emplace_back(name, worker);
      pool.Announce();
    };
  };
  pool.Post(record("normal"));
  EXPECT_FALSE(pool.RunUrgentTask(1));  // only a normal task waits
  pool.Post(record("urgent 1"), true);
  pool.Post(record("urgent 2"), true);
  EXPECT_TRUE(pool.RunUrgentTask(1));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, unsigned>>{{"urgent 1", 1u}}));
  }
  held.Release();
  uint64_t seen = 0;
  for (int i = 0; i < 300 && seen < 3; ++i) seen = pool.WaitForNews(seen, 100);
  std::lock_guard lock(mutex);
  EXPECT_EQ(ran, (std::vector<std::pair<std::string, unsigned>>{
                     {"urgent 1", 1u}, {"urgent 2", 0u}, {"normal", 0u}}));
}

// Threads start as the tasks need them: one for a task while none is free, none while
// one is free, never more than the pool's size.
TEST(WorkerPool, ThreadsStartAsTheTasksNeedThem) {
  WorkerPool pool(4);
  EXPECT_EQ(pool.Size(), 4u);
  EXPECT_EQ(pool.Started(), 1u);  // one from the start
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  auto held = [&running, &done, &pool, released](unsigned) {
    ++running;
    released.wait();
    ++done;
    pool.Announce();
  };
  pool.Post(held);
  EXPECT_EQ(pool.Started(), 1u);  // taken by the one that is free
  for (int i = 0; i < 100 && running < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(running.load(), 1);
  pool.Post(held);  // the one thread is busy
  EXPECT_EQ(pool.Started(), 2u);
  std::vector<WorkerPool::Task> more(6, held);
  pool.PostMany(more);
  EXPECT_EQ(pool.Started(), 4u);  // and no more than four
  release.set_value();
  uint64_t seen = 0;
  for (int i = 0; i < 300 && done < 8; ++i) seen = pool.WaitForNews(seen, 100);
  EXPECT_EQ(done.load(), 8);
}

TEST(WorkerPool, TasksOneAfterTheOtherNeedOneThread) {
  WorkerPool pool(4);
  std::atomic<int> done{0};
  uint64_t seen = 0;
  for (int i = 1; i <= 5; ++i) {
    pool.Post([&](unsigned) {
      ++done;
      pool.Announce();
    });
    for (int j = 0; j < 300 && done < i; ++j) seen = pool.WaitForNews(seen, 100);
    ASSERT_EQ(done.load(), i);
    // The thread is back from its task well before the next one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(pool.Started(), 2u);
}

TEST(WorkerPool, UrgentTasksGoFirst) {
  std::mutex mutex;
  std::vector<std::string> order;
  WorkerPool pool(1);
  test::HeldWorker held(pool);  // the only worker is busy: what follows queues up
  auto record = [&](std::string name) {
    return [&, name](unsigned) {
      std::lock_guard lock(mutex);
      order.push_back(name);
      pool.Announce();
    };
  };
  pool.Post(record("a"));
  pool.Post(record("b"));
  pool.Post(record("urgent 1"), true);
  std::vector<WorkerPool::Task> urgent = {record("urgent 2"), record("urgent 3")};
  pool.PostMany(urgent, true);
  held.Release();
  uint64_t seen = 0;
  for (int i = 0; i < 300 && seen < 5; ++i) seen = pool.WaitForNews(seen, 100);
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<std::string>{"urgent 1", "urgent 2", "urgent 3", "a", "b"}));
}

TEST(WorkerPool, WorkersCanRunBelowTheThreadThatMadeThem) {
  auto niceOfThisThread = [] {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  };
  const int mine = niceOfThisThread();
  if (mine > 19 - 3) GTEST_SKIP() << "already at the lowest priority";
  for (int drop : {0, 3}) {
    // The second worker is started by the first, from within a task that waits for it.
    // (The pool, made after the promises, is joined before they go.)
    std::promise<int> first, second;
    std::shared_future<int> secondSeen = second.get_future().share();
    WorkerPool pool(2, drop);
    pool.Post([&, secondSeen](unsigned) {
      first.set_value(niceOfThisThread());
      pool.Post([&](unsigned) { second.set_value(niceOfThisThread()); });
      secondSeen.wait();
    });
    EXPECT_EQ(first.get_future().get(), mine + drop) << drop;
    EXPECT_EQ(secondSeen.get(), mine + drop) << drop;
  }
  EXPECT_EQ(niceOfThisThread(), mine);  // the calling thread keeps its own
}

// With descriptor tables of their own, what a worker opens is not in the table of the
// thread that made the pool (nor in another worker's), and the workers still read the
// files that were open before.
TEST(WorkerPool, WorkersCanHaveDescriptorTablesOfTheirOwn) {
  const int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(before, 0);
  for (const bool own : {false, true}) {
    WorkerPool pool(2, 0, own);
    std::promise<std::pair<int, bool>> seen;
    pool.Post([&](unsigned) {
      const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      seen.set_value({fd, ::fcntl(before, F_GETFD) != -1});
    });
    const auto [fd, sawBefore] = seen.get_future().get();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(sawBefore) << own;
    EXPECT_EQ(::fcntl(fd, F_GETFD) != -1, !own) << own;
    if (!own) ::close(fd);
  }
  ::close(before);
}

TEST(WorkerPool, WaitingForNewsEndsWithNewsOrTimeout) {
  WorkerPool pool(2);
  EXPECT_EQ(pool.News(), 0u);
  EXPECT_EQ(pool.WaitForNews(0, 1), 0u);  // nothing happened: back after the timeout
  pool.Post([&](unsigned) { pool.Announce(); });
  // Long timeout: it returns as soon as the task announces.
  EXPECT_EQ(pool.WaitForNews(0, 30000), 1u);
  EXPECT_EQ(pool.WaitForNews(0, 30000), 1u);  // news already there
}

// A thread waiting for several results sleeps through the first ones while work still
// waits, but wakes at the first news once nothing is left waiting.
TEST(WorkerPool, WaitingForABatchOfNews) {
  WorkerPool pool(1);
  std::atomic<bool> waiterBack{false};
  std::atomic<int> earlyWakes{0};
  std::vector<WorkerPool::Task> tasks;
  tasks.push_back([&](unsigned) { pool.Announce(); });
  tasks.push_back([&](unsigned) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for a wrong wake to show
    if (waiterBack) ++earlyWakes;
    pool.Announce();
  });
  tasks.push_back([&](unsigned) {
    if (waiterBack) ++earlyWakes;
    pool.Announce();
  });
  pool.PostMany(tasks);
  uint64_t seen = pool.WaitForNews(0, 30000, 3);
  waiterBack = true;
  EXPECT_EQ(seen, 3u);
  EXPECT_EQ(earlyWakes.load(), 0);

  const auto start = std::chrono::steady_clock::now();
  pool.Post([&](unsigned) { pool.Announce(); });
  seen = pool.WaitForNews(seen, 30000, 10);  // nothing else waits: back at the first news
  EXPECT_EQ(seen, 4u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vantorel

#include "platform/usable_cpus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/thread_priority.h"
#include "support/affinity.h"

namespace vantorel {
namespace {

TEST(UsableCpus, QuotaLines) {
  struct Case {
    const char* line;
    unsigned cpus;
  };
  const Case cases[] = {
      {"max 100000", 0},
      {"200000 100000", 2},
      {"150000 100000", 2},
      {"50000 100000", 1},
      {"1500000 100000", 15},
      {"100000 50000", 2},
      {"", 0},
      {"max", 0},
      {"0 100000", 0},
      {"-1 100000", 0},
      {"12x 100000", 0},
      {"200000 0", 0},
      {"200000", 0},
      {"300000 100000\n", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(CpusOfQuota(c.line), c.cpus) << '"' << c.line << '"';
}

TEST(UsableCpus, CgroupV2PathOfTheProcess) {
  EXPECT_EQ(CgroupV2Path("0::/user.slice/user-1000.slice/session-2.scope\n"),
            "/user.slice/user-1000.slice/session-2.scope");
  EXPECT_EQ(CgroupV2Path("12:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n0::/\n"), "/");
  EXPECT_EQ(CgroupV2Path("4:memory:/a\n1:cpu:/\n"), "");  // cgroup v1 only
  EXPECT_EQ(CgroupV2Path(""), "");
}

// As under "taskset -c 0-1": a thread allowed two processors sizes its readers (the
// scanner's worker pool) to two, whatever the machine has; one processor gives one.
TEST(UsableCpus, ReadersFollowTheAffinityMask) {
  const std::vector<int> allowed = test::AllowedCpus();
  const unsigned all = UsableCpus();
  ASSERT_GE(all, 1u);
  for (const size_t width : {size_t{2}, size_t{1}}) {
    if (allowed.size() < width) GTEST_SKIP() << "fewer processors than the test needs";
    unsigned cpus = 0, readers = 0;
    test::RunOnCpus(allowed, width, [&] {
      cpus = UsableCpus();
      readers = CreateHostFileSystem()->ConcurrentReaders("/");
    });
    // A cgroup quota below the mask would cap both.
    const unsigned expected = std::min<unsigned>(static_cast<unsigned>(width), all);
    EXPECT_EQ(cpus, expected) << width;
    EXPECT_EQ(readers, expected) << width;
  }
}

TEST(WorkerNice, FromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    int nice;
  };
  const Case cases[] = {{nullptr, 0}, {"", 0},   {"10", 10}, {"0", 0},  {"19", 19},
                        {"20", 0},    {"-5", 0}, {"5x", 0},  {"123", 0}};
  for (const Case& c : cases) {
    if (c.value)
      ::setenv("VANTOREL_WORKER_NICE", c.value, 1);
    else
      ::unsetenv("VANTOREL_WORKER_NICE");
    EXPECT_EQ(RequestedWorkerNice(), c.nice) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("VANTOREL_WORKER_NICE");
}

}  // namespace
}  // namespace vantorel

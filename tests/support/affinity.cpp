/*
 * Reads and narrows Linux processor affinity; the narrowing happens on a short-lived thread, so
 * the caller's own mask stays as it was.
 */
#include "support/affinity.h"

#include <sched.h>

#include <thread>

namespace vantorel::test {

std::vector<int> AllowedCpus() {
  cpu_set_t set;
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  return cpus;
}

bool RunOnCpus(const std::vector<int>& cpus, size_t count, const std::function<void()>& body) {
  bool set = false;
  std::thread narrowed([&] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // With a count of 0 the mask stays empty, which sched_setaffinity refuses, so the result is
    // false.
    for (size_t i = 0; i < count && i < cpus.size(); ++i) CPU_SET(cpus[i], &mask);
    if (::sched_setaffinity(0, sizeof mask, &mask) != 0) return;
    set = true;
    body();
  });
  narrowed.join();
  return set;
}

}  // namespace vantorel::test

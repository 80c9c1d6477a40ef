// Running test code as under "taskset": on a thread of its own whose affinity mask is a
// few of the processors this process may use.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace vantorel::test {

// The processors of the calling thread's affinity mask, in order.
std::vector<int> AllowedCpus();

// Runs body on a new thread allowed only the first count of cpus, and waits for it;
// false (body not run) when that mask could not be set.
bool RunOnCpus(const std::vector<int>& cpus, size_t count, const std::function<void()>& body);

}  // namespace vantorel::test

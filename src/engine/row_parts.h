// Passes over many rows on several threads. A pass over 2,000,000 rows waits mostly on
// memory (each row, then its name, a cache miss), which threads overlap: the rows are cut
// into contiguous parts, one thread each, when there are enough of them to pay for the
// threads. The visits of different parts run at once; each may only write what belongs
// to its own rows and its own part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/usable_cpus.h"

namespace vantorel {

inline constexpr size_t kRowsPerThread = size_t{1} << 17;
inline constexpr unsigned kMostRowThreads = 8;

// How many parts a pass over n rows is cut into: 1 below kRowsPerThread rows or
// with one processor.
inline size_t RowPartsFor(size_t n) {
  return std::min<size_t>({std::max(1u, std::min(UsableCpus(), kMostRowThreads)), n / kRowsPerThread + 1});
}

// Calls visit(part, begin, end) for each of the parts of [0, n), the first on the
// calling thread, and returns when all have ended.
template <typename Visit>
void VisitRowParts(size_t n, size_t parts, const Visit& visit) {
  parts = std::max<size_t>(parts, 1);
  const size_t size = (n + parts - 1) / parts;
  std::vector<std::thread> threads;
  for (size_t p = 1; p < parts; ++p)
    threads.emplace_back(
        [&visit, p, n, size] { visit(p, std::min(n, p * size), std::min(n, (p + 1) * size)); });
  visit(size_t{0}, size_t{0}, std::min(n, size));
  for (std::thread& t : threads) t.join();
}

}  // namespace vantorel

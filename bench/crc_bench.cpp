// Throughput of the CRC kernels on one core, over a 1 MiB buffer that stays in cache.
#include <benchmark/benchmark.h>

#include <vector>

#include "sources/crc_kernels.h"

using namespace vantorel;

namespace {

std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> buf = [] {
    std::vector<uint8_t> b(1 << 20);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 131 + 7);
    return b;
  }();
  return buf;
}

template <bool Wide>
void BM_Crc(benchmark::State& state) {
  const auto kernel = static_cast<CrcKernel>(state.range(0));
  if (kernel > BestCrcKernel()) {
    state.SkipWithError("kernel not supported on this processor");
    return;
  }
  auto& buf = Buffer();
  for (auto _ : state) {
    if (Wide)
      benchmark::DoNotOptimize(Crc32Kernel(kernel, ~0u, buf.data(), buf.size()));
    else
      benchmark::DoNotOptimize(Crc16Kernel(kernel, 0, buf.data(), buf.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}

}  // namespace

// Arguments: 0 table, 1 slicing-by-8, 2 PCLMULQDQ, 3 VPCLMULQDQ.
BENCHMARK(BM_Crc<true>)->Name("crc32")->DenseRange(0, 3);
BENCHMARK(BM_Crc<false>)->Name("crc16")->DenseRange(0, 3);
BENCHMARK_MAIN();

// Building the comparison: N New entries in random name order, then N Old entries of
// which half match a New name. Prints the time taken and the memory per row beyond the
// name text, from the peak resident set size. Run by bench/comparison_build.sh for
// N and 2N to show how the time grows.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/app_state.h"
#include "model/state_setup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/scripted_ui.h"

using namespace vantorel;

namespace {

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::string NameOf(uint64_t i) {
  // Source-tree-like paths: a few levels of directories, then a file.
  char buf[96];
  std::snprintf(buf, sizeof buf, "src/module%03u/part%02u/file%07llu.cpp", static_cast<unsigned>(i % 997),
                static_cast<unsigned>((i / 997) % 31), static_cast<unsigned long long>(i));
  return buf;
}

void Feed(AppState& state, Side side, const std::vector<uint64_t>& ids) {
  for (uint64_t id : ids) {
    state.Scratch->Name = NameOf(id);
    state.Scratch->Crc = static_cast<uint32_t>(id * 2654435761u);
    state.Scratch->Time = static_cast<int64_t>(id);
    state.Scratch->Size = static_cast<int64_t>(id % 100000);
    AddFileToComparison(state, side);
  }
  SettleComparison(state);
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  ScriptedUi ui;
  auto fs = CreateHostFileSystem();
  auto clock = CreateHostClock();
  AppState state(ui, *fs, *clock);
  CreateLongLivedObjects(state);

  std::mt19937_64 rng(12345);
  std::vector<uint64_t> newIds(n), oldIds(n);
  for (uint64_t i = 0; i < n; ++i) newIds[i] = i;
  for (uint64_t i = 0; i < n; ++i) oldIds[i] = (i % 2 == 0) ? i : n + i;  // half match
  std::shuffle(newIds.begin(), newIds.end(), rng);
  std::shuffle(oldIds.begin(), oldIds.end(), rng);
  size_t nameBytes = 0;
  for (uint64_t i = 0; i < n; ++i) nameBytes += NameOf(newIds[i]).size();
  for (uint64_t id : oldIds)
    if (id >= n) nameBytes += NameOf(id).size();  // the Deleted rows' names
  const long baseKb = PeakRssKb();

  const auto t0 = std::chrono::steady_clock::now();
  Feed(state, Side::New, newIds);
  Feed(state, Side::Old, oldIds);
  const auto t1 = std::chrono::steady_clock::now();

  const int32_t rows = state.Comparison->Count();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  const double bytesPerRow = (static_cast<double>(PeakRssKb() - baseKb) * 1024.0 - nameBytes) / rows;
  std::printf("entries %llu rows %d seconds %.3f bytes_per_row_beyond_names %.1f\n",
              static_cast<unsigned long long>(2 * n), rows, seconds, bytesPerRow);
  return rows == static_cast<int32_t>(n + n / 2) ? 0 : 1;
}

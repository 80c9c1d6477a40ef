// The result grid at desktop scale, offscreen: builds a comparison of 2,000,000 rows
// (1,600,000 New files, 1,600,000 Old, 1,200,000 of them in both), shows it in the grid,
// and times what a user does with it: sorting by name, size and date (ascending,
// descending, back to the comparison order), typing a quick-filter text letter by
// letter, hiding and showing the Same rows with the status filter, scrolling a page,
// selecting all. Every step includes the repaint of the grid.
// Prints the median and the spread of several runs, and the resident memory from
// /proc/self/status.
//
//   grid_bench [rows] [runs]
#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "engine/options_apply.h"
#include "engine/shown_rows.h"
#include "model/app_state.h"
#include "model/state_setup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/scripted_ui.h"
#include "ui/result_grid.h"

using namespace vantorel;

namespace {

// VmRSS or VmHWM in MiB.
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0)
      return std::strtod(line.c_str() + std::char_traits<char>::length(field) + 1, nullptr) / 1024.0;
  return 0;
}

std::string NameOf(uint64_t i) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "src/module%03u/part%02u/file%07llu.cpp", static_cast<unsigned>(i % 997),
                static_cast<unsigned>((i / 997) % 31), static_cast<unsigned long long>(i));
  return buf;
}

void Feed(AppState& state, Side side, uint64_t first, uint64_t last) {
  for (uint64_t id = first; id < last; ++id) {
    const bool changed = side == Side::Old && id % 7 == 0;  // every seventh shared file differs
    state.Scratch->Name = NameOf(id);
    state.Scratch->Crc = static_cast<uint32_t>(id * 2654435761u) ^ (changed ? 1u : 0u);
    state.Scratch->Time =
        1'600'000'000 + static_cast<int64_t>((id * 7919) % 100'000'000) + (changed ? 60 : 0);
    state.Scratch->Size = static_cast<int64_t>((id * 104729) % 1'000'000) + (changed ? 5 : 0);
    AddFileToComparison(state, side);
  }
  SettleComparison(state);
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
  std::string Name;
  std::vector<double> Ms;
};

void Print(const Figures& f) {
  std::vector<double> v = f.Ms;
  std::sort(v.begin(), v.end());
  std::printf("%-38s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)   peak so far %.0f MiB\n",
              f.Name.c_str(), v[v.size() / 2], v.front(), v.back(), v.size(), StatusMiB("VmHWM:"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2'000'000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

  ScriptedUi ui;
  auto fs = CreateHostFileSystem();
  auto clock = CreateHostClock();
  AppState state(ui, *fs, *clock);
  CreateLongLivedObjects(state);
  ResultGrid grid;
  grid.Model().SetState(&state);
  grid.resize(1400, 900);
  grid.show();
  app.processEvents();
  const double baseMiB = StatusMiB("VmRSS:");

  // New ids [0, 0.8 rows), Old ids [0.2 rows, rows): 0.6 rows in both.
  const auto b0 = std::chrono::steady_clock::now();
  Feed(state, Side::New, 0, rows * 8 / 10);
  Feed(state, Side::Old, rows * 2 / 10, rows);
  ApplyFilter(state);
  const auto b1 = std::chrono::steady_clock::now();
  const double rowsMiB = StatusMiB("VmRSS:");
  const double rowsPeakMiB = StatusMiB("VmHWM:");
  grid.ShowRows(state.DisplayIndex->Count(), state.Options);
  grid.repaint();
  const auto b2 = std::chrono::steady_clock::now();
  std::printf(
      "%d rows: built and filtered in %.0f ms, shown in the grid in %.1f ms (then %.0f MiB, peak %.0f MiB)\n",
      state.DisplayIndex->Count(), Ms(b1 - b0), Ms(b2 - b1), StatusMiB("VmRSS:"), StatusMiB("VmHWM:"));

  auto timed = [&](const std::string& name, const std::function<void()>& prepare,
                   const std::function<void()>& step) {
    Figures f{name, {}};
    for (int r = 0; r < runs; ++r) {
      prepare();
      const auto t0 = std::chrono::steady_clock::now();
      step();
      grid.repaint();
      f.Ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    Print(f);
  };
  // As the main window does for a click on a caption or a new filter text.
  auto arrange = [&] { grid.ShowArrangedRows(RefreshShownRows(state), 0); };
  auto sortBy = [&](SortKey key, bool descending) { state.Arrangement.Order = {key, descending}; };
  const struct {
    const char* Name;
    SortKey Key;
  } sorts[] = {{"name", SortKey::NewName}, {"size", SortKey::NewSize}, {"date", SortKey::NewTime}};
  for (const auto& s : sorts) {
    timed(
        std::string("sort by ") + s.Name + " ascending", [&] { sortBy(SortKey::None, false), arrange(); },
        [&] { sortBy(s.Key, false), arrange(); });
    timed(
        std::string("sort by ") + s.Name + " descending", [&] { sortBy(s.Key, false), arrange(); },
        [&] { sortBy(s.Key, true), arrange(); });
    timed(
        std::string("sort by ") + s.Name + ": back", [&] { sortBy(s.Key, true), arrange(); },
        [&] { sortBy(SortKey::None, false), arrange(); });
  }
  sortBy(SortKey::None, false);

  // Typing "file12345" letter by letter (each letter after the one before, as the window
  // hands them on), a mask, clearing the text; then typing on sorted rows.
  auto filterTo = [&](const std::string& text) { grid.ShowArrangedRows(SetQuickFilter(state, text), 0); };
  const std::string typed = "file12345";
  for (size_t n = 1; n <= typed.size(); n += 2) {
    const std::string text = typed.substr(0, n);
    timed(
        "quick filter \"" + text + "\"", [&] { filterTo(""), filterTo(text.substr(0, n - 1)); },
        [&] { filterTo(text); });
  }
  timed(
      "quick filter mask \"*7.cpp\"", [&] { filterTo("file"); }, [&] { filterTo("*7.cpp"); });
  timed(
      "quick filter cleared", [&] { filterTo("file1"); }, [&] { filterTo(""); });
  sortBy(SortKey::NewSize, false);
  timed(
      "sorted by size, quick filter \"1\"", [&] { filterTo(""); }, [&] { filterTo("1"); });
  timed(
      "sorted by size, quick filter \"12\"", [&] { filterTo(""), filterTo("1"); }, [&] { filterTo("12"); });
  timed(
      "sorted by size, quick filter \"*7.cpp\"", [&] { filterTo("x"), filterTo(""); },
      [&] { filterTo("*7.cpp"); });
  timed(
      "sorted by size, filter cleared", [&] { filterTo("12"); }, [&] { filterTo(""); });
  // The status filter of the options dialog, as after the dialog closes: the filter pass
  // over every row (the rows shown narrowed in place when only more rows are left out,
  // else arranged again), then the grid laid out for the rows shown.
  auto statusFilter = [&](uint16_t show) {
    const uint16_t before = state.Comparison->ShowMask;
    state.Comparison->ShowMask = show;
    if (RefilterAfterOptions(state, state.Comparison->CompareMask, before))
      grid.ShowRows(state.DisplayIndex->Count(), state.Options);
  };
  const uint16_t sameHidden = static_cast<uint16_t>(0xFFFF & ~Identical);
  state.Arrangement = {};
  arrange();
  for (bool sorted : {false, true}) {
    if (sorted) sortBy(SortKey::NewSize, false), arrange();
    const std::string order = sorted ? "sorted by size, " : "";
    timed(
        order + "status filter: Same hidden", [&] { statusFilter(0xFFFF); },
        [&] { statusFilter(sameHidden); });
    timed(
        order + "status filter: all shown", [&] { statusFilter(sameHidden); }, [&] { statusFilter(0xFFFF); });
  }
  statusFilter(0xFFFF);
  state.Arrangement = {};
  arrange();

  QScrollBar* bar = grid.verticalScrollBar();
  timed(
      "scroll a page down (middle)",
      [&] {
        bar->setValue(bar->maximum() / 2);
        grid.repaint();
      },
      [&] { bar->setValue(bar->value() + bar->pageStep()); });
  timed(
      "scroll to the end",
      [&] {
        bar->setValue(0);
        grid.repaint();
      },
      [&] { bar->setValue(bar->maximum()); });
  timed(
      "select all (and read the selection)",
      [&] {
        grid.clearSelection();
        grid.repaint();
      },
      [&] {
        grid.selectAll();
        const GridSelection s = grid.Selection();
        if (s.Bottom != state.DisplayIndex->Count()) std::printf("selection ends at %d\n", s.Bottom);
      });

  std::printf(
      "resident memory: %.0f MiB before the rows, %.0f MiB with the rows (peak %.0f MiB while building "
      "them), "
      "%.0f MiB now, peak %.0f MiB\n",
      baseMiB, rowsMiB, rowsPeakMiB, StatusMiB("VmRSS:"), StatusMiB("VmHWM:"));
  std::printf("rows + grid: %.0f MiB now, %.0f MiB at the peak (beyond the start)\n",
              StatusMiB("VmRSS:") - baseMiB, StatusMiB("VmHWM:") - baseMiB);
  return 0;
}

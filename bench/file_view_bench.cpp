// The file view's two big cases.
//
//   file_view_bench text [lines] [changes] [runs]
//       Two texts of `lines` lines (default 100,000) with `changes` scattered changes
//       (default 1,000: a third changed lines, a third inserted, a third deleted); prints
//       the median time of the line diff (DiffTexts: libgit2 plus rows and word diffs)
//       and, with the GUI built, of opening the file view on them (reading both files,
//       the diff, the model, the first paint).
//   file_view_bench binary [gigabytes] [dir]
//       Two sparse files of `gigabytes` GB (default 2) in dir (default /tmp), in two
//       cases: differing near the start (at 10,000) and near the end (1,000 bytes before
//       it), a few more bytes differing further on. Prints the time to the first
//       difference and of the whole compare (both CRCs) in the engine and, with the GUI
//       built, in the file view (from Load until the view shows the first difference and
//       its hex lines, and until the compare is done), with the peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/binary_diff.h"
#include "engine/text_diff.h"
#include "platform/file_system.h"
#include "sources/content_source.h"

#ifdef VANTOREL_BENCH_GUI
#include <QApplication>

#include "support/memory_file_system.h"
#include "ui/file_view_window.h"
#endif

using namespace vantorel;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Lines of source-like text; the Old file has `changes` edits spread evenly.
void MakeTexts(int lines, int changes, std::string& newText, std::string& oldText) {
  uint32_t seed = 2026;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const int every = std::max(1, lines / std::max(1, changes));
  for (int i = 0; i < lines; ++i) {
    const std::string line = "    value_" + std::to_string(i) + " = compute(" +
                             std::to_string(next() % 100000) + ", \"item " + std::to_string(i % 97) +
                             "\");\n";
    newText += line;
    if (i % every != every / 2 || i / every >= changes) {
      oldText += line;
      continue;
    }
    switch ((i / every) % 3) {
      case 0: oldText += "    value_" + std::to_string(i) + " = compute(0, \"old\");\n"; break;  // changed
      case 1: break;                                                                  // inserted in New
      case 2: oldText += line + "    removed_" + std::to_string(i) + "();\n"; break;  // deleted in New
    }
  }
}

int TextBench(int lines, int changes, int runs) {
  std::string newText, oldText;
  MakeTexts(lines, changes, newText, oldText);
  std::vector<double> times;
  TextDiff diff;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    diff = DiffTexts(newText, oldText, TextDiffOptions{});
    times.push_back(Seconds(start));
  }
  std::printf("text: %d / %zu lines, %.1f / %.1f MB, %s\n", lines, diff.OldLines.size(), newText.size() / 1e6,
              oldText.size() / 1e6, DiffSummary(diff).c_str());
  std::printf("  DiffTexts median of %d: %.3f s\n", runs, Median(times));
#ifdef VANTOREL_BENCH_GUI
  MemoryFileSystem fs;
  fs.AddFile("/new/big.txt", newText);
  fs.AddFile("/old/big.txt", oldText);
  ContentSide a{KindDirectory, "/new/", "big.txt", true}, b{KindDirectory, "/old/", "big.txt", true};
  std::vector<double> opens;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    FileViewWindow view(fs, a, b, RowFacts{}, RowFacts{});
    view.show();
    view.Load();
    while (view.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    view.repaint();
    opens.push_back(Seconds(start));
  }
  std::printf("  file view open (read, diff, model, first paint) median of %d: %.3f s\n", runs,
              Median(opens));
#endif
  std::printf("  peak RSS %.1f MB\n", PeakRssKiB() / 1024.0);
  return 0;
}

// A sparse file of size bytes with the given bytes written at their offsets.
void MakeSparse(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, char>>& bytes) {
  { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [offset, value] : bytes) {
    file.seekp(offset);
    file.put(value);
  }
}

// One case of the binary bench: the engine's compare, then the file view's.
bool BinaryCase(const char* title, int64_t size, int64_t first, const std::string& dir, FileSystem& fs) {
  const std::string newName = "vantorel-bench-new.bin", oldName = "vantorel-bench-old.bin";
  const int64_t later = std::min(size - 1, first + 100);
  MakeSparse(dir + "/" + newName, size, {{0, '\1'}, {first, 'N'}, {later, 'N'}, {size - 1, 'N'}});
  MakeSparse(dir + "/" + oldName, size, {{0, '\1'}, {first, 'O'}, {size - 1, 'O'}});
  ContentSide a{KindDirectory, dir + "/", newName, true};
  ContentSide b{KindDirectory, dir + "/", oldName, true};
  std::string error;
  auto na = OpenContent(fs, a, error), nb = OpenContent(fs, b, error);
  if (!na || !nb) {
    std::fprintf(stderr, "cannot open: %s\n", error.c_str());
    return false;
  }
  auto start = std::chrono::steady_clock::now();
  double firstSeen = -1;
  BinaryComparison result =
      CompareStreams(*na, *nb, BinaryCompareOptions{}, [&](const BinaryComparison& soFar, int64_t) {
        if (firstSeen < 0 && soFar.FirstDifferenceAt >= 0) firstSeen = Seconds(start);
        return true;
      });
  double whole = Seconds(start);
  std::printf("binary, %s: 2 x %.2f GB sparse files, %lld differences, first at %lld\n", title, size / 1e9,
              static_cast<long long>(result.DifferenceCount),
              static_cast<long long>(result.FirstDifference()));
  std::printf(
      "  engine: first difference after %.3f s; whole compare with both CRCs %.2f s (%.2f GB/s per side)\n",
      firstSeen, whole, size / 1e9 / whole);
  bool ok = result.FirstDifference() == first;
#ifdef VANTOREL_BENCH_GUI
  RowFacts facts;
  facts.Present = true;
  facts.Size = size;
  FileViewWindow view(fs, a, b, facts, facts);
  view.show();
  start = std::chrono::steady_clock::now();
  view.Load();
  while (view.Busy() && !view.InfoText().contains("First difference"))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  firstSeen = Seconds(start);
  const bool shownEarly = view.Busy();
  while (view.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  whole = Seconds(start);
  std::printf(
      "  file view: first difference and its hex lines shown after %.3f s%s; compare done after %.2f s\n",
      firstSeen, shownEarly ? " (compare still running)" : "", whole);
  ok = ok && view.Binary().FirstDifference() == first;
#endif
  std::filesystem::remove(dir + "/" + newName);
  std::filesystem::remove(dir + "/" + oldName);
  return ok;
}

int BinaryBench(double gigabytes, const std::string& dir) {
  const int64_t size = static_cast<int64_t>(gigabytes * 1e9);
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  const long rssBefore = PeakRssKiB();
  const bool ok = BinaryCase("near the start", size, 10000, dir, *fs) &&
                  BinaryCase("near the end", size, size - 1000, dir, *fs);
  std::printf("peak RSS %.1f MB (%.1f MB before the compares)\n", PeakRssKiB() / 1024.0, rssBefore / 1024.0);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "text";
#ifdef VANTOREL_BENCH_GUI
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
#endif
  if (mode == "text")
    return TextBench(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 1000,
                     argc > 4 ? std::atoi(argv[4]) : 5);
  if (mode == "binary") return BinaryBench(argc > 2 ? std::atof(argv[2]) : 2.0, argc > 3 ? argv[3] : "/tmp");
  std::fprintf(stderr, "usage: file_view_bench text [lines] [changes] [runs] | binary [gigabytes] [dir]\n");
  return 2;
}

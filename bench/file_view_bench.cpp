// The file view's two big cases.
//
//   file_view_bench text [lines] [changes] [runs]
//       Two texts of `lines` lines (default 100,000) with `changes` scattered changes
//       (default 1,000: a third changed lines, a third inserted, a third deleted); prints
//       the median time of the line diff (DiffTexts: libgit2 plus rows and word diffs)
//       and, with the GUI built, of opening the file view on them (reading both files,
//       the diff, the model, the first paint).
//   file_view_bench binary [gigabytes] [dir]
//       Two sparse files of `gigabytes` GB (default 2) in dir (default /tmp) that differ
//       in a few bytes, the first at 1.5 GB; prints the time to the first difference, the
//       whole compare (both CRCs) and the peak resident memory of the process.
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

int TextBench(int lines, int changes, int runs, int argc, char** argv) {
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
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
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
    view.repaint();
    opens.push_back(Seconds(start));
  }
  std::printf("  file view open (read, diff, model, first paint) median of %d: %.3f s\n", runs,
              Median(opens));
#else
  (void)argc;
  (void)argv;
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

int BinaryBench(double gigabytes, const std::string& dir) {
  const int64_t size = static_cast<int64_t>(gigabytes * 1e9);
  const std::string newPath = dir + "/vantorel-bench-new.bin", oldPath = dir + "/vantorel-bench-old.bin";
  const int64_t first = size * 3 / 4;
  MakeSparse(newPath, size, {{0, '\1'}, {first, 'N'}, {first + 100, 'N'}, {size - 1, 'N'}});
  MakeSparse(oldPath, size, {{0, '\1'}, {first, 'O'}, {size - 1, 'O'}});
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  ContentSide a{KindDirectory, dir + "/", "vantorel-bench-new.bin", true};
  ContentSide b{KindDirectory, dir + "/", "vantorel-bench-old.bin", true};
  std::string error;
  auto na = OpenContent(*fs, a, error), nb = OpenContent(*fs, b, error);
  if (!na || !nb) {
    std::fprintf(stderr, "cannot open: %s\n", error.c_str());
    return 1;
  }
  const long rssBefore = PeakRssKiB();
  const auto start = std::chrono::steady_clock::now();
  double firstSeen = -1;
  BinaryComparison result =
      CompareStreams(*na, *nb, BinaryCompareOptions{}, [&](const BinaryComparison& soFar, int64_t) {
        if (firstSeen < 0 && soFar.FirstDifferenceAt >= 0) firstSeen = Seconds(start);
        return true;
      });
  const double whole = Seconds(start);
  std::printf("binary: 2 x %.2f GB sparse files, %lld differences, first at %lld\n", size / 1e9,
              static_cast<long long>(result.DifferenceCount),
              static_cast<long long>(result.FirstDifference()));
  std::printf(
      "  first difference found after %.2f s; whole compare with both CRCs %.2f s (%.2f GB/s per side)\n",
      firstSeen, whole, size / 1e9 / whole);
  std::printf("  peak RSS %.1f MB (%.1f MB before the compare)\n", PeakRssKiB() / 1024.0, rssBefore / 1024.0);
  std::filesystem::remove(newPath);
  std::filesystem::remove(oldPath);
  return result.FirstDifference() == first ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "text";
  if (mode == "text")
    return TextBench(argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 1000,
                     argc > 4 ? std::atoi(argv[4]) : 5, argc, argv);
  if (mode == "binary") return BinaryBench(argc > 2 ? std::atof(argv[2]) : 2.0, argc > 3 ? argv[3] : "/tmp");
  std::fprintf(stderr, "usage: file_view_bench text [lines] [changes] [runs] | binary [gigabytes] [dir]\n");
  return 2;
}

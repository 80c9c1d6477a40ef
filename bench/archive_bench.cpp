// The archive reader against the decompressors themselves: makes a tarball of a source
// folder (default /usr/include), compresses it with zstd and gzip, and times, on each,
// `zstd -dc F > /dev/null` (or gzip -dc) and ReadArchive with its helper threads (the
// decompression thread, which also hashes, and the read-ahead), with everything on the
// reading thread, and without CRCs (helpers on). Every timing is the best of several
// runs, taken one after another on the same file, so the file is in the page cache for
// all of them.
//
//   archive_bench [SOURCE_FOLDER] [RUNS] [BLOCK_KIB]   default: /usr/include, 5 runs, 1024 KiB
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "sources/archive_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

template <typename F>
double Best(int runs, F&& run) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, Seconds(start));
  }
  return best;
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fsys = std::filesystem;
  const std::string source = argc > 1 ? argv[1] : "/usr/include";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const size_t blockKib = argc > 3 ? static_cast<size_t>(std::atol(argv[3])) : 1024;
  std::string pattern = (fsys::temp_directory_path() / "vantorel-archive-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fsys::path dir = pattern;
  const std::string tar = (dir / "F.tar").string();
  Shell("tar -C '" + source + "' -cf '" + tar + "' . 2>/dev/null");
  Shell("zstd -q -3 -k '" + tar + "' -o '" + tar + ".zst'");
  Shell("gzip -6 -k -c '" + tar + "' > '" + tar + ".gz'");
  std::printf("tarball of %s: %.1f MB, %.1f MB as .zst, %.1f MB as .gz; best of %d runs, %zu KiB blocks\n",
              source.c_str(), fsys::file_size(tar) / 1e6, fsys::file_size(tar + ".zst") / 1e6,
              fsys::file_size(tar + ".gz") / 1e6, runs, blockKib);

  auto fs = vantorel::CreateHostFileSystem();
  std::printf("%-8s %12s %12s %6s %12s %6s %12s %6s %7s\n", "file", "tool -dc", "CRC helpers", "ratio",
              "CRC 1 thr.", "ratio", "no CRC", "ratio", "files");
  const struct {
    const char* Label;
    std::string Path;
    const char* Tool;
  } cases[] = {
      {"tar.zst", tar + ".zst", "zstd -dc"}, {"tar.gz", tar + ".gz", "gzip -dc"}, {"tar", tar, "cat"}};
  for (const auto& c : cases) {
    const double tool = Best(runs, [&] { Shell(std::string(c.Tool) + " '" + c.Path + "' > /dev/null"); });
    long files = 0;
    auto read = [&](bool crcs, bool helpers) {
      vantorel::ArchiveReadOptions options;
      options.Crcs = crcs;
      options.OverlapCrc = helpers;
      options.ReadAhead = helpers;
      options.BlockSize = blockKib * 1024;
      files = 0;
      const auto status =
          vantorel::ReadArchive(*fs, c.Path, options, [&](const vantorel::ArchiveEntry&) { ++files; });
      if (!status.ok()) {
        std::fprintf(stderr, "%s\n", status.Message.c_str());
        std::exit(1);
      }
    };
    const double overlapped = Best(runs, [&] { read(true, true); });
    const double inline_ = Best(runs, [&] { read(true, false); });
    const double quick = Best(runs, [&] { read(false, true); });
    std::printf("%-8s %10.3f s %10.3f s %6.2f %10.3f s %6.2f %10.3f s %6.2f %7ld\n", c.Label, tool,
                overlapped, overlapped / tool, inline_, inline_ / tool, quick, quick / tool, files);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident set of the benchmark process: %.1f MB\n", usage.ru_maxrss / 1024.0);
  fsys::remove_all(dir);
  return 0;
}

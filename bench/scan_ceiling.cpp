// What this machine allows a parallel scan: the work of a CRC compare of a tree pair
// (list each directory, stat its entries, open, read and hash each file, close it) done
// by N threads with nothing shared between them but a counter handing out directories,
// against the same work on one thread. No rows, no walk order, no hand-over: whatever
// keeps time(1)/time(N) of this below N is the machine's (its caches, its memory, the
// kernel's shared structures, the neighbours of a virtual machine), and the program's
// own scan cannot scale further than this does.
//
//   scan_ceiling DIR [threads] [rounds]
//
// DIR holds new/ and old/ (bench/make_trees writes such pairs). Every round runs one
// thread and then N threads (default 8), each under its own processor mask (processors
// 0 and 0..N-1 of the ones the process may use), and prints both times and their ratio;
// the last line gives the ratios' min / median / max. cpu is the processor time of all
// the threads of each read.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sources/crc.h"

namespace {

std::vector<std::string> Directories(const std::string& root) {
  std::vector<std::string> found{root};
  for (size_t i = 0; i < found.size(); ++i) {
    DIR* dir = opendir(found[i].c_str());
    if (!dir) continue;
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) found.push_back(found[i] + "/" + name);
    }
    closedir(dir);
  }
  return found;
}

struct Totals {
  std::atomic<uint64_t> Files{0};
  std::atomic<uint64_t> Bytes{0};
  std::atomic<uint32_t> Mix{0};  // the CRCs xor'ed, so that the hashing cannot be left out
};

// One directory: listed, each entry stat'ed from the directory's descriptor, each
// regular file opened, read whole and hashed.
void ReadDirectory(const std::string& path, std::vector<unsigned char>& buffer, Totals& totals) {
  const int dfd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  const int listing = dup(dfd);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  uint64_t files = 0, bytes = 0;
  uint32_t mix = 0;
  while (dir) {
    const dirent* e = readdir(dir);
    if (!e) break;
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    struct statx st;
    if (statx(dfd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) != 0) continue;
    if (!S_ISREG(st.stx_mode)) continue;
    ++files;
    if (st.stx_size == 0) continue;
    const int fd = openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Read as far as the size stat gave, as the program does: no last read to find the end.
    uint32_t crc = 0;
    for (uint64_t left = st.stx_size; left > 0;) {
      const ssize_t got = read(fd, buffer.data(), std::min<uint64_t>(left, buffer.size()));
      if (got <= 0) break;
      left -= static_cast<uint64_t>(got);
      crc = vantorel::Crc32Update(crc, buffer.data(), static_cast<size_t>(got));
      bytes += static_cast<uint64_t>(got);
    }
    close(fd);
    mix ^= crc;
  }
  if (dir) closedir(dir);
  close(dfd);
  totals.Files += files;
  totals.Bytes += bytes;
  totals.Mix ^= mix;
}

double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Both sides read by threads pinned to the first count processors of cpus: wall seconds,
// and in cpu the processor time of all threads.
double ReadAll(const std::vector<std::string>& dirs, unsigned count, const std::vector<int>& cpus,
               Totals& totals, double& cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (unsigned i = 0; i < count; ++i) CPU_SET(cpus[i], &set);
  sched_setaffinity(0, sizeof set, &set);
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Every thread its own descriptor table, as the program's workers have.
    unshare(CLONE_FILES);
    std::vector<unsigned char> buffer(256 * 1024);
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < dirs.size();)
      ReadDirectory(dirs[i], buffer, totals);
  };
  if (count == 1) {
    work();
  } else {
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu = CpuSeconds() - cpuBefore;
  return wall;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_ceiling DIR [threads] [rounds]\n");
    return 2;
  }
  const std::string root = argv[1];
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 8;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  if (threads < 1 || threads > cpus.size()) {
    std::fprintf(stderr, "scan_ceiling: %u threads, %zu processors usable\n", threads, cpus.size());
    return 2;
  }
  std::vector<std::string> dirs = Directories(root + "/new");
  const std::vector<std::string> old = Directories(root + "/old");
  dirs.insert(dirs.end(), old.begin(), old.end());

  std::vector<double> ratios;
  Totals warm;
  double cpu1 = 0, cpun = 0;
  ReadAll(dirs, threads, cpus, warm, cpun);  // page cache and dentries warm, as for the program's runs
  for (int r = 0; r < rounds; ++r) {
    Totals one, many;
    const double t1 = ReadAll(dirs, 1, cpus, one, cpu1);
    const double tn = ReadAll(dirs, threads, cpus, many, cpun);
    if (one.Files != many.Files || one.Bytes != many.Bytes || one.Mix != many.Mix) {
      std::fprintf(stderr, "scan_ceiling: the two reads differ\n");
      return 1;
    }
    ratios.push_back(t1 / tn);
    std::printf(
        "round %d files %llu bytes %llu time(1) %.4f s cpu %.3f s time(%u) %.4f s cpu %.3f s ratio %.2f\n",
        r + 1, static_cast<unsigned long long>(one.Files), static_cast<unsigned long long>(one.Bytes), t1,
        cpu1, threads, tn, cpun, t1 / tn);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("time(1)/time(%u) min / median / max: %.2f / %.2f / %.2f\n", threads, ratios.front(),
              ratios[ratios.size() / 2], ratios.back());
  return 0;
}

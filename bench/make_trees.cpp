// Writes the benchmark workloads: pairs of trees (New and Old) that differ in a known
// way. Deterministic for a given seed.
//
//   make_trees source DIR     two copies of a source-like tree: 50,000 files averaging
//                              16 KB, with a few hundred inserted, deleted, changed and
//                              touched files in the New copy
//   make_trees big DIR        two trees of two 2 GB files, one of them changed in its last byte
//   make_trees many DIR [N]   two trees of N (default 1,000,000) empty files
//   make_trees mixed DIR      two identical copies of a tree of 20,000 files of 0-32 KB of
//                              random bytes in 23 x 97 directories
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void WriteFile(const std::string& path, const std::vector<char>& data, size_t size, int64_t mtime) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  size_t done = 0;
  while (done < size) {
    const size_t n = std::min(data.size(), size - done);
    if (write(fd, data.data(), n) != static_cast<ssize_t>(n)) {
      std::perror(path.c_str());
      std::exit(1);
    }
    done += n;
  }
  close(fd);
  timeval times[2] = {{mtime, 0}, {mtime, 0}};
  utimes(path.c_str(), times);
}

std::string FilePath(const std::string& root, size_t i) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "/lib%02zu/mod%03zu/file%05zu.c", i % 37, (i / 37) % 91, i);
  return root + buf;
}

void Source(const std::string& dir) {
  std::mt19937_64 rng(1);
  std::vector<char> data(1 << 20);
  for (auto& c : data) c = static_cast<char>(' ' + rng() % 90);
  std::exponential_distribution<double> sizes(1.0 / 16384);
  const size_t files = 50000;
  const int64_t base = 1700000000;
  for (size_t i = 0; i < files; ++i) {
    const size_t size = std::min<size_t>(static_cast<size_t>(sizes(rng)), data.size());
    const std::string oldPath = FilePath(dir + "/old", i), newPath = FilePath(dir + "/new", i);
    MakeDirs(oldPath.substr(0, oldPath.rfind('/')));
    MakeDirs(newPath.substr(0, newPath.rfind('/')));
    const size_t kind = i % 250;  // 200 of each kind of difference in 50,000 files
    if (kind != 1) WriteFile(oldPath, data, size, base);
    if (kind == 0) continue;  // deleted in New
    if (kind == 2) {          // changed contents, same size and date
      std::vector<char> changed(data.begin(), data.begin() + std::max<size_t>(size, 1));
      changed[0] ^= 1;
      WriteFile(newPath, changed, changed.size(), base);
    } else {
      WriteFile(newPath, data, size, kind == 3 ? base + 3600 : base);  // 3: touched
    }
  }
  for (size_t i = 0; i < 200; ++i) {  // inserted in New only
    const std::string p = dir + "/new/added/file" + std::to_string(i) + ".c";
    MakeDirs(p.substr(0, p.rfind('/')));
    WriteFile(p, data, 4096, base);
  }
}

void Big(const std::string& dir) {
  std::mt19937_64 rng(2);
  std::vector<char> data(1 << 24);
  for (auto& c : data) c = static_cast<char>(rng());
  const size_t size = size_t{2} << 30;
  for (const char* side : {"new", "old"}) {
    MakeDirs(dir + "/" + side);
    for (int f = 0; f < 2; ++f) {
      const std::string p = dir + "/" + side + "/big" + std::to_string(f) + ".bin";
      WriteFile(p, data, size, 1700000000);
    }
  }
  // The New copy of big1 differs in its last byte.
  const int fd = open((dir + "/new/big1.bin").c_str(), O_WRONLY);
  const char x = 'x';
  if (fd < 0 || pwrite(fd, &x, 1, static_cast<off_t>(size - 1)) != 1) std::exit(1);
  close(fd);
  timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
  utimes((dir + "/new/big1.bin").c_str(), times);
}

void Many(const std::string& dir, size_t files) {
  const std::vector<char> none;
  for (const char* side : {"new", "old"}) {
    for (size_t i = 0; i < files; ++i) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "/%s/d%03zu/e%03zu/f%07zu", side, i % 100, (i / 100) % 100, i);
      const std::string p = dir + buf;
      if (i < 10000) MakeDirs(p.substr(0, p.rfind('/')));
      WriteFile(p, none, 0, 1700000000 + (std::string(side) == "new" && i % 1000 == 0 ? 10 : 0));
    }
  }
}

void Mixed(const std::string& dir) {
  std::mt19937_64 rng(3);
  std::vector<char> data(1 << 20);
  for (auto& c : data) c = static_cast<char>(rng());
  std::uniform_int_distribution<size_t> sizes(0, 32768);
  std::uniform_int_distribution<size_t> offsets(0, data.size() - 32768);
  const size_t files = 20000;
  for (size_t i = 0; i < files; ++i) {
    const size_t size = sizes(rng);
    const auto start = data.begin() + static_cast<std::ptrdiff_t>(offsets(rng));
    const std::vector<char> contents(start, start + 32768);
    char buf[128];
    std::snprintf(buf, sizeof buf, "/top%02zu/sub%02zu/f%05zu.dat", i % 23, (i / 23) % 97, i);
    for (const char* side : {"/new", "/old"}) {
      const std::string p = dir + side + buf;
      if (i < 23 * 97) MakeDirs(p.substr(0, p.rfind('/')));
      WriteFile(p, contents, size, 1700000000);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_trees source|big|many|mixed DIR [N]\n");
    return 2;
  }
  const std::string mode = argv[1], dir = argv[2];
  if (mode == "source") Source(dir);
  else if (mode == "big") Big(dir);
  else if (mode == "mixed") Mixed(dir);
  else if (mode == "many") Many(dir, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1000000);
  else return 2;
  return 0;
}

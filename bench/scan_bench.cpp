// Reads a generated New/Old tree pair through ScanDirectory, as a comparison run does,
// and prints the time of each side and of the whole. The host file system is used with
// the number of reading threads given on the command line (1: everything on the calling
// thread; 0 or none: as many as the host file system asks for).
//
//   scan_bench DIR [crc|quick|list] [threads] [runs]
//
// DIR holds new/ and old/ (bench/make_trees writes such pairs). Prints one line per run:
//   threads T mode M files F errors E bytes B new S old S total S main-cpu S cpu S settle S
// (main-cpu: the CPU time of the scanning thread itself; cpu: of all threads; settle: of
// the total, the merging of the rows added in bulk, which is the comparison's part)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/comparison_engine.h"
#include "model/app_state.h"
#include "model/state_setup.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "sources/directory_scanner.h"
#include "support/scripted_ui.h"

namespace vantorel {
namespace {

// The host file system with a chosen number of concurrent readers (0: its own choice).
class ThreadedHostFileSystem : public FileSystem {
 public:
  explicit ThreadedHostFileSystem(unsigned readers) : readers_(readers) {}
  std::unique_ptr<InputFile> OpenRead(const std::string& p) override { return host_->OpenRead(p); }
  std::unique_ptr<InputFile> OpenListedFile(const std::string& p) override {
    return host_->OpenListedFile(p);
  }
  std::unique_ptr<DirectoryHandle> OpenDirectoryHandle(const std::string& p) override {
    return host_->OpenDirectoryHandle(p);
  }
  std::unique_ptr<OutputFile> Create(const std::string& p, CreateMode m) override {
    return host_->Create(p, m);
  }
  std::string LastError() const override { return host_->LastError(); }
  bool Stat(const std::string& p, FileInfo& i) override { return host_->Stat(p, i); }
  bool ListDirectory(const std::string& p, std::vector<DirEntry>& e) override {
    return host_->ListDirectory(p, e);
  }
  bool ListDirectoryLean(const std::string& p, std::vector<DirEntry>& e) override {
    return host_->ListDirectoryLean(p, e);
  }
  bool ListDirectoryHeld(const std::string& p, std::vector<DirEntry>& e,
                         std::unique_ptr<DirectoryHandle>& held) override {
    return host_->ListDirectoryHeld(p, e, held);
  }
  bool Remove(const std::string& p) override { return host_->Remove(p); }
  bool MakeDirectory(const std::string& p) override { return host_->MakeDirectory(p); }
  bool SetModifiedTime(const std::string& p, int64_t s) override { return host_->SetModifiedTime(p, s); }
  std::string CurrentDirectory() override { return host_->CurrentDirectory(); }
  std::string VolumeLabel(const std::string& p) override { return host_->VolumeLabel(p); }
  std::string NetworkPath(const std::string& p) override { return host_->NetworkPath(p); }
  unsigned ConcurrentReaders(const std::string& p) override {
    return readers_ > 0 ? readers_ : host_->ConcurrentReaders(p);
  }

 private:
  std::unique_ptr<FileSystem> host_ = CreateHostFileSystem();
  unsigned readers_;
};

// CPU time of the calling thread (or of the whole process), in seconds.
double CpuSeconds(int who) {
  struct rusage usage;
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

int Run(const std::string& dir, const std::string& mode, unsigned threads) {
  ScriptedUi ui;
  ui.AskAnswers.assign(1000000, FileErrorAnswer::Skip);
  auto clock = CreateHostClock();
  ThreadedHostFileSystem fs(threads);
  AppState state(ui, fs, *clock);
  CreateLongLivedObjects(state);
  state.Options.Recurse = true;
  state.Options.Quick = mode == "quick";
  state.ListMode = mode == "list";
  state.RunCrcKind = Crc32;
  state.NewSet.Source = dir + "/new/";
  state.OldSet.Source = dir + "/old/";

  const double cpuStart = CpuSeconds(RUSAGE_THREAD);
  const double processCpuStart = CpuSeconds(RUSAGE_SELF);
  const auto start = std::chrono::steady_clock::now();
  double settleSeconds = 0;  // of the whole: merging the rows added in bulk (the comparison's part)
  auto settle = [&] {
    const auto from = std::chrono::steady_clock::now();
    SettleComparison(state);
    settleSeconds += Seconds(from);
  };
  ComparisonSink comparison(state);
  ScanDirectory(state, state.NewSet.Source, Side::New, comparison);
  settle();
  const double newSeconds = Seconds(start);
  const auto oldStart = std::chrono::steady_clock::now();
  if (mode != "list") {
    ScanDirectory(state, state.OldSet.Source, Side::Old, comparison);
    settle();
  }
  const double oldSeconds = Seconds(oldStart);
  const double total = Seconds(start);
  const unsigned readers = fs.ConcurrentReaders(state.NewSet.Source);
  std::printf(
      "threads %u mode %s files %d errors %d bytes %.0f new %.3f old %.3f total %.3f main-cpu %.3f cpu "
      "%.3f settle %.3f\n",
      readers, mode.c_str(), state.FilesRead, state.ErrorFiles, state.BytesRead, newSeconds, oldSeconds,
      total, CpuSeconds(RUSAGE_THREAD) - cpuStart, CpuSeconds(RUSAGE_SELF) - processCpuStart, settleSeconds);
  return 0;
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_bench DIR [crc|quick|list] [threads] [runs]\n");
    return 2;
  }
  const std::string mode = argc > 2 ? argv[2] : "crc";
  const unsigned threads = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 0;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 1;
  for (int i = 0; i < runs; ++i) vantorel::Run(argv[1], mode, threads);
  return 0;
}

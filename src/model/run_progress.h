// The whole run's progress, beside the current file's: files and bytes done of the run's
// totals (known once every set of the run has been listed), the rate over the last few
// seconds and the time left at that rate. The texts are what the progress dialog shows
// beneath its counters.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vantorel {

// What the run will read: Known once the sets are listed. Before that, Listed counts the
// files listed so far.
struct RunTotals {
  bool Known = false;
  int64_t Files = 0;
  int64_t Bytes = 0;
  int64_t Listed = 0;
};

// Files and bytes per second over the last kWindowMs of samples; nothing until the samples
// span kMinimumSpanMs (a rate over a shorter time says little).
class RateMeter {
 public:
  static constexpr uint32_t kWindowMs = 5000;
  static constexpr uint32_t kMinimumSpanMs = 1000;

  void Reset() { samples_.clear(); }
  // The counts done at tickMs (the 32-bit millisecond tick; a tick that goes backwards
  // starts the meter again).
  void Add(uint32_t tickMs, int64_t files, double bytes);
  std::optional<double> FilesPerSecond() const;
  std::optional<double> BytesPerSecond() const;

 private:
  struct Sample {
    uint32_t Tick;
    int64_t Files;
    double Bytes;
  };
  std::optional<double> SpanSeconds() const;
  std::deque<Sample> samples_;
};

// The dialog's lines, without their captions.
struct RunProgressText {
  std::string Done;      // "12 of 40 files, 1.5 MB of 6.0 MB (25 %)"
  std::string Rate;      // "3.2 MB/s, 8 files/s" or "—"
  std::string TimeLeft;  // "00:01:05" or "—"
  int Percent = -1;      // of the whole run, -1 while the totals are not known
};

inline constexpr const char* kNotMeaningful = "\u2014";  // "—"

RunProgressText WholeRunText(const RunTotals& totals, int64_t filesDone, double bytesDone,
                             const RateMeter& rate);

// "512 bytes", "1.5 KB", "12.3 MB", "4.0 GB" (units of 1024).
std::string ByteCountText(double bytes);

}  // namespace vantorel

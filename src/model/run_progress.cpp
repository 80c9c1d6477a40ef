/*
 * Turns running counts of files and bytes into a rate and the progress dialog's lines. RateMeter
 * keeps timed samples, and its two rates divide the difference between the newest and the oldest
 * one by the span between them. WholeRunText takes both rates, picks bytes or files as the measure
 * of progress, and leaves the dash wherever a figure can't be given. Samples have to be added as
 * the run goes on, since without a long enough span there is neither a rate nor a time left.
 */
#include "model/run_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/text_forms.h"

namespace vantorel {

namespace {

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

void RateMeter::Add(uint32_t tickMs, int64_t files, double bytes) {
  // An older tick would make the unsigned differences below wrap to a huge span. With samples at
  // 0, 1000 and so on up to 6000 ms, adding the last drops the one at 0, because 1000 is already a
  // full window old.
  if (!samples_.empty() && tickMs < samples_.back().Tick) samples_.clear();
  samples_.push_back({tickMs, files, bytes});
  // The oldest sample kept is the youngest one at least a window old.
  while (samples_.size() > 2 && tickMs - samples_[1].Tick >= kWindowMs) samples_.pop_front();
}

std::optional<double> RateMeter::SpanSeconds() const {
  if (samples_.size() < 2) return std::nullopt;
  const uint32_t span = samples_.back().Tick - samples_.front().Tick;
  if (span < kMinimumSpanMs) return std::nullopt;
  return span / 1000.0;
}

std::optional<double> RateMeter::FilesPerSecond() const {
  const auto span = SpanSeconds();
  if (!span) return std::nullopt;
  return static_cast<double>(samples_.back().Files - samples_.front().Files) / *span;
}

std::optional<double> RateMeter::BytesPerSecond() const {
  const auto span = SpanSeconds();
  if (!span) return std::nullopt;
  return (samples_.back().Bytes - samples_.front().Bytes) / *span;
}

std::string ByteCountText(double bytes) {
  constexpr double kKb = 1024.0;
  // A negative count shows as "0 bytes"; 1536 gives "1.5 KB".
  if (bytes < kKb) return std::to_string(std::llround(std::max(bytes, 0.0))) + " bytes";
  if (bytes < kKb * kKb) return OneDecimal(bytes / kKb) + " KB";
  if (bytes < kKb * kKb * kKb) return OneDecimal(bytes / (kKb * kKb)) + " MB";
  return OneDecimal(bytes / (kKb * kKb * kKb)) + " GB";
}

RunProgressText WholeRunText(const RunTotals& totals, int64_t filesDone, double bytesDone,
                             const RateMeter& rate) {
  RunProgressText text;
  const auto filesRate = rate.FilesPerSecond();
  const auto bytesRate = rate.BytesPerSecond();
  // One positive rate is enough, so a run of empty files still shows "0.0 MB/s" with its file
  // rate.
  if (filesRate && bytesRate && (*filesRate > 0 || *bytesRate > 0))
    text.Rate = OneDecimal(*bytesRate / (1024.0 * 1024.0)) + " MB/s, " +
                std::to_string(std::llround(*filesRate)) + " files/s";
  else
    text.Rate = kNotMeaningful;
  text.TimeLeft = kNotMeaningful;

  if (!totals.Known) {
    // More files may be done than listed so far; the larger count is shown.
    const int64_t seen = std::max(totals.Listed, filesDone);
    text.Done = std::to_string(seen) + (seen == 1 ? " file" : " files") + " so far, total not known yet";
    return text;
  }
  // A file read twice (retried) or grown since the listing never shows more than the total.
  const int64_t files = std::min(filesDone, totals.Files);
  const double bytes = std::min(bytesDone, static_cast<double>(totals.Bytes));
  const bool byBytes = totals.Bytes > 0;
  const double share = byBytes            ? bytes / static_cast<double>(totals.Bytes)
                       : totals.Files > 0 ? static_cast<double>(files) / static_cast<double>(totals.Files)
                                          : 1.0;
  // Rounded down, so 99.9 % shows as 99 and 100 appears only when the share is complete.
  text.Percent = static_cast<int>(std::floor(share * 100.0));
  text.Done = std::to_string(files) + " of " + std::to_string(totals.Files) + " files, " +
              ByteCountText(bytes) + " of " + ByteCountText(static_cast<double>(totals.Bytes)) + " (" +
              std::to_string(text.Percent) + " %)";
  if (share >= 1.0) {
    text.TimeLeft = ElapsedTimeText(0);
    return text;
  }
  // Bytes tell the time left best; a run of empty files has only its file count.
  std::optional<double> seconds;
  if (byBytes && bytesRate && *bytesRate > 0)
    seconds = (static_cast<double>(totals.Bytes) - bytes) / *bytesRate;
  else if (!byBytes && filesRate && *filesRate > 0)
    seconds = static_cast<double>(totals.Files - files) / *filesRate;
  // Rounded up to whole seconds: 64.2 becomes 65000 ms, "00:01:05". The limit also keeps the
  // milliseconds within 32 bits.
  if (seconds && *seconds < 360000.0)  // beyond 100 hours the figure says nothing
    text.TimeLeft = ElapsedTimeText(static_cast<uint32_t>(std::ceil(*seconds)) * 1000u);
  return text;
}

}  // namespace vantorel

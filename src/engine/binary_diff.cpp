/*
 * Reads two streams in lockstep, a block from either side per round, and turns the places where
 * they disagree into a list of joined runs. CompareStreams drives the loop: CompareBlock finds the
 * differing stretches in the part both sides have, and RunCollector merges them into the same
 * result object that the progress callback sees. Differences must reach the collector in ascending
 * offset order, because it compares a new one with the open run alone. The remaining functions
 * step through the finished list by index and format bytes as hex.
 */
#include "engine/binary_diff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/io_buffer.h"
#include "sources/crc.h"

namespace vantorel {

namespace {

// Fills buffer from stream as far as it goes: the bytes read, -1 on failure.
int64_t ReadFull(ContentStream& stream, uint8_t* buffer, size_t count) {
  // Read may deliver less than asked, so it is repeated until the block is full or it returns 0. A
  // short count from here thus means the end of the stream, which CompareStreams relies on.
  size_t done = 0;
  while (done < count) {
    const int64_t got = stream.Read(buffer + done, count - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// Collects runs of differing bytes, joining those closer than the join distance.
class RunCollector {
 public:
  RunCollector(BinaryComparison& result, const BinaryCompareOptions& options)
      : result_(result), options_(options) {}

  void Add(int64_t start, int64_t length) {
    if (result_.FirstDifferenceAt < 0) result_.FirstDifferenceAt = start;
    // With a join distance of 16, an open run ending at 100 takes in a difference starting at 116;
    // one starting at 117 opens a new run.
    if (open_ && start <= end_ + options_.JoinDistance) {
      end_ = std::max(end_, start + length);
      return;
    }
    Flush();
    open_ = true;
    start_ = start;
    end_ = start + length;
  }

  // Ends the open run once the compare has passed the reach of its join distance: no later
  // difference can join it, so its length is known.
  void EndRunsBefore(int64_t position) {
    if (open_ && end_ + options_.JoinDistance < position) Flush();
  }

  void Flush() {
    if (!open_) return;
    ++result_.DifferenceCount;
    if (result_.Differences.size() < options_.MaxDifferences)
      result_.Differences.push_back({start_, end_ - start_});
    open_ = false;
  }

 private:
  BinaryComparison& result_;
  const BinaryCompareOptions& options_;
  bool open_ = false;
  int64_t start_ = 0;
  int64_t end_ = 0;
};

// Adds the runs of bytes where a and b differ; offset is the position of a[0] in the files.
void CompareBlock(const uint8_t* a, const uint8_t* b, size_t count, int64_t offset, RunCollector& runs) {
  constexpr size_t kStep = 64;
  size_t i = 0;
  while (i < count) {
    const size_t step = std::min(kStep, count - i);
    if (std::memcmp(a + i, b + i, step) == 0) {
      i += step;
      continue;
    }
    for (size_t k = i; k < i + step; ++k) {
      if (a[k] == b[k]) continue;
      // A stretch is cut at the edge of its step. If it goes on, the next step reports the rest
      // from exactly where the open run ends, so the collector joins the two.
      size_t end = k + 1;
      while (end < i + step && a[end] != b[end]) ++end;
      runs.Add(offset + static_cast<int64_t>(k), static_cast<int64_t>(end - k));
      k = end - 1;
    }
    i += step;
  }
}

}  // namespace

BinaryComparison CompareStreams(ContentStream& newSide, ContentStream& oldSide,
                                const BinaryCompareOptions& options, const CompareProgress& progress) {
  BinaryComparison result;
  // The lower bound keeps the loop finite: with a block of 0 no read could come up short, and
  // neither side would ever count as ended.
  const size_t block = std::max<size_t>(options.BlockBytes, 64);
  IoBuffer newBlock = MakeIoBuffer(block);
  IoBuffer oldBlock = MakeIoBuffer(block);
  uint32_t newCrc = 0xFFFFFFFFu, oldCrc = 0xFFFFFFFFu;
  RunCollector runs(result, options);
  bool newEnded = false, oldEnded = false;
  int64_t offset = 0;
  while (!newEnded || !oldEnded) {
    const int64_t newGot = newEnded ? 0 : ReadFull(newSide, newBlock.get(), block);
    const int64_t oldGot = oldEnded ? 0 : ReadFull(oldSide, oldBlock.get(), block);
    if (newGot < 0 || oldGot < 0) {
      result.Error = newGot < 0 ? "New file: " + newSide.Error() : "Old file: " + oldSide.Error();
      break;
    }
    newCrc = Crc32Update(newCrc, newBlock.get(), static_cast<size_t>(newGot));
    oldCrc = Crc32Update(oldCrc, oldBlock.get(), static_cast<size_t>(oldGot));
    // With 64-byte blocks and files of 100 and 80 bytes, the second round gets 36 and 16: 16 are
    // compared, and a run of 20 is added at offset 80.
    const int64_t common = std::min(newGot, oldGot);
    CompareBlock(newBlock.get(), oldBlock.get(), static_cast<size_t>(common), offset, runs);
    // Past the end of the shorter file every byte of the longer one differs.
    if (newGot != oldGot) runs.Add(offset + common, std::max(newGot, oldGot) - common);
    result.NewSize += newGot;
    result.OldSize += oldGot;
    // A file whose size is an exact multiple of the block ends one round later, with a read of 0
    // bytes.
    newEnded = newEnded || newGot < static_cast<int64_t>(block);
    oldEnded = oldEnded || oldGot < static_cast<int64_t>(block);
    offset += std::max(newGot, oldGot);
    // Must come before the callback, which would otherwise miss runs that have already ended.
    runs.EndRunsBefore(offset);
    if (progress && !progress(result, offset)) {
      result.Aborted = true;
      break;
    }
  }
  // Stores the run still open when the loop ends, also after an error or an abort.
  runs.Flush();
  result.NewCrc = ~newCrc;
  result.OldCrc = ~oldCrc;
  return result;
}

int64_t NextDifference(const BinaryComparison& comparison, int64_t index) {
  const int64_t next = index + 1;
  return next < static_cast<int64_t>(comparison.Differences.size()) ? next : -1;
}

int64_t PreviousDifference(const BinaryComparison& comparison, int64_t index) {
  if (comparison.Differences.empty() || index <= 0) return -1;
  // An index past the end is pulled back first: with 3 differences kept, index 10 gives 2, the
  // last one.
  return std::min(index, static_cast<int64_t>(comparison.Differences.size())) - 1;
}

std::string HexLine(int64_t offset, const uint8_t* bytes, size_t count) {
  static const char* kDigits = "0123456789ABCDEF";
  char address[32];
  std::snprintf(address, sizeof address, "%010llX ", static_cast<unsigned long long>(offset));
  std::string line = address;
  std::string text;
  for (size_t i = 0; i < 16; ++i) {
    line.push_back(' ');
    if (i == 8) line.push_back(' ');
    if (i < count) {
      line.push_back(kDigits[bytes[i] >> 4]);
      line.push_back(kDigits[bytes[i] & 15]);
      text.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.');
    } else {
      line.append("  ");
    }
  }
  return line + "  |" + text + "|";
}

}  // namespace vantorel

// The byte compare of the file view: both sides read once, block by block, side by side,
// so that memory stays bounded whatever the files' sizes. It finds the runs of differing
// bytes (bytes present on one side only count as differing), both sizes and both CRC-32s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sources/content_stream.h"

namespace vantorel {

// Bytes [Start, Start + Length) of the files.
struct ByteRange {
  int64_t Start = 0;
  int64_t Length = 0;
  bool operator==(const ByteRange&) const = default;
};

struct BinaryCompareOptions {
  size_t BlockBytes = 1 << 20;  // read from each side at a time
  // Differing bytes this close together make one difference, so that a hex line with
  // several changed bytes is one stop of "next difference".
  int64_t JoinDistance = 16;
  size_t MaxDifferences = 10000;  // kept; past it only the count of runs goes on
};

struct BinaryComparison {
  int64_t NewSize = 0;
  int64_t OldSize = 0;
  uint32_t NewCrc = 0;
  uint32_t OldCrc = 0;
  std::vector<ByteRange> Differences;  // in file order; the tail of the longer file is the last
  int64_t DifferenceCount = 0;         // all runs found, also those past MaxDifferences
  // The offset of the first differing byte, known as soon as its block is read (its run
  // joins Differences only once the run has ended); -1 while none is found.
  int64_t FirstDifferenceAt = -1;
  bool Aborted = false;
  std::string Error;  // a side could not be read ("New file: ..." / "Old file: ...")

  int64_t FirstDifference() const { return FirstDifferenceAt; }
  bool Identical() const { return Error.empty() && !Aborted && DifferenceCount == 0; }
};

// Called after each block with what is known so far (sizes read, the first difference,
// the runs that have ended, which is every run more than the join distance before the
// block's end; the CRCs only at the end) and the bytes read so far from the
// longer side; returning false stops the compare (Aborted).
using CompareProgress = std::function<bool(const BinaryComparison& soFar, int64_t bytesDone)>;

BinaryComparison CompareStreams(ContentStream& newSide, ContentStream& oldSide,
                                const BinaryCompareOptions& options, const CompareProgress& progress = {});

// The index of the difference after (before) index; -1 when there is none.
int64_t NextDifference(const BinaryComparison& comparison, int64_t index);
int64_t PreviousDifference(const BinaryComparison& comparison, int64_t index);

// A hex dump line of up to 16 bytes at offset, "00000001A0  41 42 ...  |AB..|": ten hex
// digits of offset, the bytes in two groups of eight, and the printable ones as text (a
// short line is padded so that the text column stays in place).
std::string HexLine(int64_t offset, const uint8_t* bytes, size_t count);

}  // namespace vantorel

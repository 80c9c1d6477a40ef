/*
 * Runs CompareStreams over pairs of in-memory streams and checks the runs of differing bytes, the
 * sizes and the CRCs it reports. The streams give short reads and can fail part way, and the
 * progress callback can watch or stop the compare. The last tests need no streams: they step
 * through a hand-made list of differences and format bytes as hex lines.
 */
#include "engine/binary_diff.h"

#include <gtest/gtest.h>

#include "sources/crc.h"

namespace vantorel {
namespace {

// Bytes from memory, handed out in reads of at most Step bytes; fails after FailAfter bytes.
class MemoryStream : public ContentStream {
 public:
  explicit MemoryStream(std::string bytes, size_t step = 1000) : bytes_(std::move(bytes)), step_(step) {}
  // Negative means no failure. The position is tested before a read starts, so a read that crosses
  // the limit still delivers its bytes and the next one fails.
  int64_t FailAfter = -1;
  int64_t Read(void* buffer, size_t count) override {
    if (FailAfter >= 0 && static_cast<int64_t>(at_) >= FailAfter) return -1;
    // The cap by the bytes left keeps at_ within the size, so the subtraction cannot wrap; at the
    // end n is 0, which tells the caller that the content is over.
    const size_t n = std::min({count, step_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, static_cast<char*>(buffer));
    at_ += n;
    return static_cast<int64_t>(n);
  }
  std::string Error() const override { return "read failed"; }

 private:
  std::string bytes_;
  size_t step_;
  size_t at_ = 0;
};

uint32_t CrcOf(const std::string& s) { return ~Crc32Bytewise(0xFFFFFFFFu, s.data(), s.size()); }

// The values start 7, 138, 18 and repeat only after 251 bytes, a length that does not fit the
// block sizes used here, so blocks compared at the wrong offset would show up as different.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  return s;
}

struct BinaryCase {
  const char* Title;
  std::string New;
  std::string Old;
  std::vector<ByteRange> Differences;
};

TEST(BinaryDiff, FindsRunsSizesAndCrcs) {
  const std::string base = Pattern(1000);
  auto with = [&](std::initializer_list<size_t> offsets) {
    std::string s = base;
    // Inverting all bits changes the byte whatever its value was.
    for (size_t o : offsets) s[o] = static_cast<char>(~s[o]);
    return s;
  };
  // A range is a start and a length, and nearby differences make one range with the equal bytes
  // between them: 100 and 110 give 11 bytes from 100. Bytes that only the longer side has count as
  // different, so a change at 995 and a New side cut at 998 give 995 to 999.
  const BinaryCase cases[] = {
      {"identical", base, base, {}},
      {"one byte", with({5}), base, {{5, 1}}},
      {"first and last byte", with({0, 999}), base, {{0, 1}, {999, 1}}},
      {"close bytes join", with({100, 110}), base, {{100, 11}}},
      {"distant bytes stay apart", with({100, 200}), base, {{100, 1}, {200, 1}}},
      {"across a block edge", with({63, 64, 65}), base, {{63, 3}}},
      {"New longer", base + "tail", base, {{1000, 4}}},
      {"Old longer", base.substr(0, 990), base, {{990, 10}}},
      {"change and tail join", with({995}).substr(0, 998), base, {{995, 5}}},
      {"New empty", "", base, {{0, 1000}}},
  };
  BinaryCompareOptions options;
  options.BlockBytes = 64;  // many blocks, so runs cross block edges
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // Both steps are below the block size of 64 and differ from each other, so a block takes
    // several reads that do not line up between the sides.
    MemoryStream a(c.New, 37), b(c.Old, 50);
    const BinaryComparison result = CompareStreams(a, b, options);
    EXPECT_TRUE(result.Error.empty());
    EXPECT_EQ(result.Differences, c.Differences);
    EXPECT_EQ(result.DifferenceCount, static_cast<int64_t>(c.Differences.size()));
    EXPECT_EQ(result.Identical(), c.Differences.empty());
    EXPECT_EQ(result.FirstDifference(), c.Differences.empty() ? -1 : c.Differences[0].Start);
    EXPECT_EQ(result.NewSize, static_cast<int64_t>(c.New.size()));
    EXPECT_EQ(result.OldSize, static_cast<int64_t>(c.Old.size()));
    EXPECT_EQ(result.NewCrc, CrcOf(c.New));
    EXPECT_EQ(result.OldCrc, CrcOf(c.Old));
  }
}

TEST(BinaryDiff, KeepsAtMostTheLimitButCountsAll) {
  std::string a = Pattern(10000), b = a;
  // Changes at 0, 100, up to 9900 make 100 separate runs; the fifth and last one kept starts at
  // 400.
  for (size_t i = 0; i < a.size(); i += 100) b[i] = static_cast<char>(~b[i]);
  BinaryCompareOptions options;
  options.MaxDifferences = 5;
  MemoryStream sa(a), sb(b);
  const BinaryComparison result = CompareStreams(sa, sb, options);
  EXPECT_EQ(result.Differences.size(), 5u);
  EXPECT_EQ(result.DifferenceCount, 100);
  EXPECT_EQ(result.Differences[4], (ByteRange{400, 1}));
}

TEST(BinaryDiff, ReadFailureAndAbort) {
  const std::string data = Pattern(5000);
  BinaryCompareOptions options;
  options.BlockBytes = 1024;
  {
    MemoryStream a(data), b(data);
    b.FailAfter = 2048;
    const BinaryComparison result = CompareStreams(a, b, options);
    EXPECT_EQ(result.Error, "Old file: read failed");
    // No difference was met before the failure, yet a compare that did not finish must not pass as
    // identical.
    EXPECT_FALSE(result.Identical());
  }
  {
    MemoryStream a(data), b(data);
    int calls = 0;
    const BinaryComparison result = CompareStreams(a, b, options, [&](const BinaryComparison&, int64_t done) {
      ++calls;
      // The first call has done = 1024 and goes on; the second has 2048 and stops, so no third
      // block is counted in NewSize.
      return done < 2048;
    });
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(result.NewSize, 2048);
  }
}

// What the progress callback sees: the first difference from the block it is in on, a
// run once the compare is past its join distance, the sizes read so far.
TEST(BinaryDiff, ProgressSeesTheFirstDifferenceAtOnce) {
  std::string a = Pattern(5000), b = a;
  for (size_t i : {100, 101, 1020, 3000}) b[i] = static_cast<char>(~b[i]);
  BinaryCompareOptions options;
  options.BlockBytes = 1024;
  MemoryStream sa(a), sb(b);
  struct Seen {
    int64_t Done, First, Runs, Count, NewSize;
  };
  std::vector<Seen> seen;
  const BinaryComparison result =
      CompareStreams(sa, sb, options, [&](const BinaryComparison& soFar, int64_t done) {
        seen.push_back({done, soFar.FirstDifferenceAt, static_cast<int64_t>(soFar.Differences.size()),
                        soFar.DifferenceCount, soFar.NewSize});
        return true;
      });
  // 5000 bytes in blocks of 1024 make four full blocks and one of 904, with a call after each.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].Done, 1024);
  EXPECT_EQ(seen[0].First, 100);
  // The run at 100 has ended with the first block; the one at 1020 is within the join
  // distance of the block's end, so it may still grow.
  EXPECT_EQ(seen[0].Runs, 1);
  EXPECT_EQ(seen[0].Count, 1);
  EXPECT_EQ(seen[1].Runs, 2);
  EXPECT_EQ(seen[2].Runs, 3);
  EXPECT_EQ(seen[3].NewSize, 4096);
  EXPECT_EQ(result.FirstDifference(), 100);
  EXPECT_EQ(result.Differences, (std::vector<ByteRange>{{100, 2}, {1020, 1}, {3000, 1}}));
}

TEST(BinaryDiff, StepsBetweenDifferences) {
  BinaryComparison c;
  c.Differences = {{1, 1}, {50, 2}, {90, 1}};
  EXPECT_EQ(NextDifference(c, 0), 1);
  EXPECT_EQ(NextDifference(c, 2), -1);
  EXPECT_EQ(PreviousDifference(c, 2), 1);
  EXPECT_EQ(PreviousDifference(c, 0), -1);
  // An index past the end steps back to the last difference.
  EXPECT_EQ(PreviousDifference(c, 10), 2);
}

TEST(BinaryDiff, HexLines) {
  const uint8_t bytes[] = {0x41, 0x42, 0x00, 0xFF, 0x7E, 0x20, 0x0A, 0x43, 0x44};
  EXPECT_EQ(HexLine(0x1A0, bytes, 9),
            "00000001A0  41 42 00 FF 7E 20 0A 43  44                       |AB..~ .CD|");
  // The hex column is padded to full width, so an empty line is shorter only by the nine
  // characters between the bars.
  EXPECT_EQ(HexLine(0, bytes, 0).size(), HexLine(0, bytes, 9).size() - 9);
}

}  // namespace
}  // namespace vantorel

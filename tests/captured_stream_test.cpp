// The first bytes of a side kept while the binary compare reads it, for the hex panes:
// served while the capture grows, up to its limit, past the end once the stream ended,
// and refused past the limit so that the pane reads the side itself.
#include "sources/captured_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

class BytesStream : public ContentStream {
 public:
  explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, size_t count) override {
    const size_t take = std::min(count, bytes_.size() - at_);
    bytes_.copy(static_cast<char*>(buffer), take, at_);
    at_ += take;
    return static_cast<int64_t>(take);
  }
  std::string Error() const override { return {}; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + 7);
  return s;
}

TEST(CapturedStream, KeepsWhatTheCompareReadsUpToItsLimit) {
  const std::string data = Pattern(10000);
  CapturedBytes captured(4096);
  BytesStream inner(data);
  CapturingStream stream(inner, captured);
  char buffer[1500];
  std::string out;

  ASSERT_EQ(stream.Read(buffer, sizeof buffer), 1500);
  EXPECT_TRUE(captured.Read(100, 200, out));
  EXPECT_EQ(out, data.substr(100, 200));
  EXPECT_TRUE(captured.Read(1400, 500, out)) << "under way: what it has so far";
  EXPECT_EQ(out, data.substr(1400, 100));
  EXPECT_FALSE(captured.Read(1500, 10, out)) << "not read yet";

  std::string all(buffer, 1500);
  for (int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<size_t>(got));
  EXPECT_EQ(all, data) << "the stream itself is unchanged";
  EXPECT_TRUE(captured.Read(4000, 96, out));
  EXPECT_EQ(out, data.substr(4000, 96));
  EXPECT_FALSE(captured.Read(4000, 200, out)) << "past the limit only the side itself has the bytes";
  EXPECT_FALSE(captured.Read(5000, 10, out));
}

TEST(CapturedStream, AStreamThatEndedUnderTheLimitIsWhole) {
  const std::string data = Pattern(3000);
  CapturedBytes captured(4096);
  BytesStream inner(data);
  CapturingStream stream(inner, captured);
  char buffer[1024];
  while (stream.Read(buffer, sizeof buffer) > 0) {
  }
  std::string out = "x";
  EXPECT_TRUE(captured.Read(2900, 500, out));
  EXPECT_EQ(out, data.substr(2900));
  EXPECT_TRUE(captured.Read(3000, 16, out)) << "past the end: nothing, and nothing to read again";
  EXPECT_EQ(out, "");
  EXPECT_TRUE(captured.Read(-5, 4, out));
  EXPECT_EQ(out, data.substr(0, 4));
}

}  // namespace
}  // namespace vantorel

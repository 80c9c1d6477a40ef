// Fuzzes the file view's reading of one ZIP entry: the input is one byte choosing the name
// looked up and then an archive image held in the in-memory file system. The entry is
// found through the central directory, then read (stored or inflated) in pieces of every
// size, and a range of it read again.
//
// Checked besides memory safety: the reader either fails with a message or gives bytes,
// never more than the central directory's size of the entry when it is stored; reading
// ends (a Read of 0 or -1 comes within a bounded number of calls).
#include <string>

#include "fuzz_env.h"
#include "sources/content_source.h"
#include "sources/zip_entry_lookup.h"

namespace vantorel::fuzz {
namespace {

constexpr const char* kArchive = "/sets/new.zip";
// An inflated entry is read up to this many bytes (a tiny archive may inflate to far more).
constexpr int64_t kReadLimit = 4 << 20;

void Run(const uint8_t* data, size_t size) {
  if (size < 1) return;
  static const char* const kNames[] = {"a.txt", "dir/b.bin", "b.bin", "", "x/y/z"};
  const std::string name = kNames[data[0] % 5];
  const std::string image(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryFileSystem fs;
  fs.AddFile(kArchive, image);

  ContentSide side;
  side.Kind = KindZip;
  side.Source = kArchive;
  side.Name = name;
  side.Present = true;
  std::string error;
  ZipEntryLocation entry;
  {
    auto file = fs.OpenRead(kArchive);
    FUZZ_CHECK(file != nullptr, "open");
    if (!FindZipEntry(*file, name, 0, entry, error)) {
      FUZZ_CHECK(!error.empty(), "a failed lookup says why");
      return;
    }
  }
  auto stream = OpenContent(fs, side, error);
  if (!stream) {
    FUZZ_CHECK(!error.empty(), "a failed open says why");
    return;
  }
  char buffer[4096];
  int64_t total = 0;
  size_t piece = 1;
  for (int calls = 0;; ++calls) {
    FUZZ_CHECK(calls < 10'000'000, "reading never ends");
    const int64_t got = stream->Read(buffer, piece);
    FUZZ_CHECK(got >= -1 && got <= static_cast<int64_t>(piece), std::to_string(got));
    if (got <= 0) {
      if (got < 0) FUZZ_CHECK(!stream->Error().empty(), "a failed read says why");
      break;
    }
    total += got;
    if (entry.Method == 0)
      FUZZ_CHECK(static_cast<uint64_t>(total) <= entry.CompressedSize, std::to_string(total));
    if (total >= kReadLimit) break;
    piece = piece % sizeof buffer + 1 + static_cast<size_t>(total % 7);
    piece = std::min(piece, sizeof buffer);
  }
  std::string range;
  if (ReadContentRange(fs, side, total / 2, 100, range, error)) FUZZ_CHECK(range.size() <= 100, "range size");
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantorel::fuzz::Run(data, size);
  return 0;
}

// Fuzzes the archive reader (libarchive underneath) and the detection by content: the
// input is one option byte and then an archive image, held in the in-memory file system.
//
// Option bits: 0 CRCs are computed (else no file data is read), 1 small read blocks
// (512 bytes, so that entries straddle blocks), 2 the read is aborted after the fourth
// entry, 3 everything on the reading thread (no read-ahead, no decompression thread),
// 4 the first file handed on is opened again as the file view opens it (OpenArchiveEntry).
//
// Checked besides memory safety: every name handed on is relative, without empty, "."
// or ".." components and without a trailing "/"; sizes are not negative; an unreadable
// entry, or any entry when no CRCs are asked for, has CRC 0; a failure names the
// archive; an abort happens only when asked for; the detection gives a known kind; the
// file view's bytes of an entry whose name is handed on once are those its size and CRC
// were read from.
#include <map>
#include <memory>
#include <string>

#include "model/state_setup.h"
// fuzz_env.h uses state_setup.h without including it.
#include "fuzz_env.h"
#include "sources/archive_entry_stream.h"
#include "sources/archive_reader.h"
#include "sources/content_kind.h"
#include "sources/crc.h"

namespace vantorel::fuzz {
namespace {

constexpr const char* kArchive = "/sets/archive";

void CheckName(const std::string& name) {
  FUZZ_CHECK(!name.empty(), "empty name");
  FUZZ_CHECK(name.front() != '/' && name.back() != '/', name);
  for (size_t start = 0, slash = 0; start <= name.size(); start = slash + 1) {
    slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string_view part(name.data() + start, slash - start);
    FUZZ_CHECK(!part.empty() && part != "." && part != "..", name);
  }
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  InputBytes in(data, size);
  const uint8_t bits = in.Byte();
  const std::string_view image = in.Rest();

  const ContentKind kind = DetectContentKind(image, image);
  FUZZ_CHECK(std::string(ContentKindName(kind)) != "unknown" || kind == ContentKind::Unknown, "kind name");

  MemoryFileSystem fs;
  fs.AddFile(kArchive, std::string(image), 1700000000);
  ArchiveReadOptions options;
  options.Crcs = (bits & 0x01) != 0;
  if (bits & 0x02) options.BlockSize = 512;
  int entries = 0;
  ArchiveEntry first;
  std::map<std::string, int> handedOn;
  if (bits & 0x04) options.AbortRequested = [&entries] { return entries >= 4; };
  if (bits & 0x08) {
    options.ReadAhead = false;
    options.OverlapCrc = false;
  }

  const ArchiveReadStatus status = ReadArchive(fs, kArchive, options, [&](const ArchiveEntry& e) {
    if (entries++ == 0) first = e;
    ++handedOn[e.Name];
    CheckName(e.Name);
    FUZZ_CHECK(e.Size >= 0, e.Name);
    if (e.Unreadable || !options.Crcs) FUZZ_CHECK(e.Crc == 0, e.Name);
    if (e.Unreadable) FUZZ_CHECK(!e.Problem.empty(), e.Name);
  });
  switch (status.Result) {
    case ArchiveReadStatus::Outcome::Ok: break;
    case ArchiveReadStatus::Outcome::Failed:
      FUZZ_CHECK(status.Message.rfind(std::string("Error reading archive ") + kArchive, 0) == 0,
                 status.Message);
      break;
    case ArchiveReadStatus::Outcome::Aborted: FUZZ_CHECK((bits & 0x04) != 0, "abort not asked for"); break;
  }
  if ((bits & 0x10) && entries > 0) {
    std::string error;
    std::unique_ptr<ContentStream> stream = OpenArchiveEntry(fs, kArchive, {first.Name, 0}, error);
    if (stream) {
      uint32_t crc = 0xFFFFFFFF;
      int64_t total = 0;
      char buffer[4096];
      int64_t got = 0;
      while ((got = stream->Read(buffer, sizeof buffer)) > 0) {
        crc = Crc32Update(crc, buffer, static_cast<size_t>(got));
        total += got;
      }
      if (got == 0 && status.ok() && options.Crcs && !first.Unreadable && handedOn[first.Name] == 1) {
        FUZZ_CHECK(total == first.Size, first.Name + ": the view's size");
        FUZZ_CHECK(~crc == first.Crc, first.Name + ": the view's bytes");
      }
    } else {
      FUZZ_CHECK(!error.empty(), first.Name + ": no stream and no reason");
    }
  }
  return 0;
}

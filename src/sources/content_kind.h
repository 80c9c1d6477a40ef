// What a file is by its bytes, not by its name: a ZIP archive (also one with a program
// in front, a self-extracting archive, found by its end record near the end), a list file,
// one of the archive and compression formats libarchive reads, or unknown. The extension
// of a name is never looked at: a ".jar" is a ZIP, a tarball named ".bin" is a tar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

class FileSystem;

enum class ContentKind : uint8_t {
  Unknown,
  Zip,
  List,
  Tar,
  Gzip,
  Bzip2,
  Xz,
  Lzma,
  Zstd,
  Lz4,
  Cpio,
  Iso9660,
  SevenZip,
  Rar,
  Rar5,
  Cab,
  Lha,
  Ar,
};

// How many bytes of the start and of the end of a file the detection looks at: the start
// must reach past the ISO 9660 volume descriptor at 32769, the end must hold a ZIP end
// record with the longest comment.
inline constexpr size_t kContentHeadBytes = 32 * 1024 + 64;
inline constexpr size_t kContentTailBytes = 22 + 65535;

// The kind of a file whose first bytes are head and whose last bytes are tail (tail may
// overlap head, or be empty when only the start is known). A format found in head wins;
// only a file whose start is of no known kind is a ZIP by an end record in tail.
ContentKind DetectContentKind(std::string_view head, std::string_view tail = {});

// Reads the start and the end of the file through fs and detects its kind. False (kind
// Unknown) when the file cannot be opened or read; error then holds the system's text.
bool ReadContentKind(FileSystem& fs, const std::string& path, ContentKind& kind, std::string& error);

// True for the kinds the archive reader reads (every known kind except ZIP and list).
bool ReadByArchiveReader(ContentKind kind);

// A short English name of the kind ("tar", "gzip", "ISO 9660", ...), for messages and tests.
const char* ContentKindName(ContentKind kind);

}  // namespace vantorel

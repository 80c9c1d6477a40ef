/*
 * Tells a file's kind from its content: fixed signatures in the first bytes are compared first,
 * then looser shape checks for LHA and LZMA, then a ZIP end record in the last bytes.
 * ReadContentKind does the file access, filling a head and a tail buffer for DetectContentKind,
 * which touches no file. There the tests run in order and the first match wins, so their order is
 * part of the result.
 */
#include "sources/content_kind.h"

#include <algorithm>
#include <memory>

#include "platform/file_system.h"
#include "platform/text_file.h"

namespace vantorel {

namespace {

// The size test comes first because substr throws past the end; a head too short for an offset
// such as 32769 simply does not match.
bool HasAt(std::string_view data, size_t offset, std::string_view magic) {
  return data.size() >= offset + magic.size() && data.substr(offset, magic.size()) == magic;
}

uint32_t Le32(std::string_view data, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(data[offset + i])) << (8 * i);
  return value;
}

uint16_t Le16(std::string_view data, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(data[offset]) |
                               (static_cast<uint8_t>(data[offset + 1]) << 8));
}

// The legacy .lzma header has no magic: a properties byte, a dictionary size and the
// uncompressed size (all ones when unknown). The checks are those of xz's own detection:
// properties below 225, a dictionary of 2^n or 2^n + 2^(n-1) bytes, a size that is
// unknown or below 256 TiB.
bool LooksLikeLzma(std::string_view head) {
  if (head.size() < 13) return false;
  if (static_cast<uint8_t>(head[0]) >= 225) return false;
  const uint32_t dictionary = Le32(head, 1);
  if (dictionary < 4096) return false;
  // Isolates the lowest set bit. For 0x00C00000 it is 0x00400000 and the rest, 0x00800000, is
  // twice that, so the size passes; for 0x00500000 the rest is 0x00400000 against a lowest bit of
  // 0x00100000, so it fails.
  const uint32_t lowest = dictionary & (~dictionary + 1);
  const uint32_t rest = dictionary - lowest;
  if (rest != 0 && rest != lowest * 2) return false;
  bool allOnes = true;
  for (size_t i = 5; i < 13; ++i) allOnes = allOnes && static_cast<uint8_t>(head[i]) == 0xFF;
  return allOnes || (static_cast<uint8_t>(head[11]) == 0 && static_cast<uint8_t>(head[12]) == 0);
}

// LHA headers carry the method at offset 2: "-lh?-" or "-lz?-" (and "-lhd-" for a
// directory).
bool LooksLikeLha(std::string_view head) {
  if (head.size() < 22 || head[2] != '-' || head[6] != '-' || head[3] != 'l') return false;
  return head[4] == 'h' || head[4] == 'z';
}

// A ZIP end-of-central-directory record whose comment runs exactly to the end of tail.
bool EndsWithZipEndRecord(std::string_view tail) {
  if (tail.size() < 22) return false;
  // Scans from the last place a 22-byte record fits down to 0. In a tail of 100 bytes a record at
  // 73 with a comment of 5 matches, since 73 + 22 + 5 = 100; a signature whose length does not add
  // up is passed over.
  for (size_t at = tail.size() - 22 + 1; at-- > 0;) {
    if (!HasAt(tail, at, "PK\x05\x06")) continue;
    if (at + 22 + Le16(tail, at + 20) == tail.size()) return true;
  }
  return false;
}

}  // namespace

ContentKind DetectContentKind(std::string_view head, std::string_view tail) {
  using namespace std::string_view_literals;
  if (HasAt(head, 0, "PK\x03\x04"sv) || HasAt(head, 0, "PK\x05\x06"sv)) return ContentKind::Zip;
  if (HasAt(WithoutByteOrderMark(head), 0, "[Plexo LIST]"sv)) return ContentKind::List;
  // Tested before the formats below because a tar starts with its first member's name, which could
  // itself begin with "BZh9" or "070707".
  if (HasAt(head, 257, "ustar"sv)) return ContentKind::Tar;
  if (HasAt(head, 0, "\x1F\x8B"sv)) return ContentKind::Gzip;
  if (HasAt(head, 0, "BZh"sv) && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
    return ContentKind::Bzip2;
  // The literal is split because \xFD7 would be read as one longer hex escape, and the sv suffix
  // keeps the final zero byte in the comparison.
  if (HasAt(head, 0,
            "\xFD"
            "7zXZ\x00"sv))
    return ContentKind::Xz;
  if (HasAt(head, 0, "\x28\xB5\x2F\xFD"sv)) return ContentKind::Zstd;
  if (HasAt(head, 0, "\x04\x22\x4D\x18"sv) || HasAt(head, 0, "\x02\x21\x4C\x18"sv)) return ContentKind::Lz4;
  // Text headers first, then the binary header's octal 070707 (0x71C7) in both byte orders.
  if (HasAt(head, 0, "070707"sv) || HasAt(head, 0, "070701"sv) || HasAt(head, 0, "070702"sv) ||
      HasAt(head, 0, "\xC7\x71"sv) || HasAt(head, 0, "\x71\xC7"sv)) {
    return ContentKind::Cpio;
  }
  if (HasAt(head, 32769, "CD001"sv)) return ContentKind::Iso9660;
  if (HasAt(head, 0, "7z\xBC\xAF\x27\x1C"sv)) return ContentKind::SevenZip;
  if (HasAt(head, 0, "Rar!\x1A\x07\x01\x00"sv)) return ContentKind::Rar5;
  if (HasAt(head, 0, "Rar!\x1A\x07\x00"sv)) return ContentKind::Rar;
  if (HasAt(head, 0, "MSCF\0\0\0\0"sv)) return ContentKind::Cab;
  if (HasAt(head, 0, "!<arch>\n"sv)) return ContentKind::Ar;
  if (LooksLikeLha(head)) return ContentKind::Lha;
  if (LooksLikeLzma(head)) return ContentKind::Lzma;
  if (EndsWithZipEndRecord(tail)) return ContentKind::Zip;
  return ContentKind::Unknown;
}

bool ReadContentKind(FileSystem& fs, const std::string& path, ContentKind& kind, std::string& error) {
  kind = ContentKind::Unknown;
  std::unique_ptr<InputFile> file = fs.OpenRead(path);
  if (!file) {
    error = fs.LastError();
    return false;
  }
  // Read may return fewer bytes than asked, so it is repeated until want is reached or 0 marks the
  // end.
  auto readAll = [&](std::string& into, size_t want) {
    into.resize(want);
    size_t got = 0;
    while (got < want) {
      const int64_t n = file->Read(into.data() + got, want - got);
      if (n < 0) return false;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    into.resize(got);
    return true;
  };
  std::string head;
  std::string tail;
  bool ok = readAll(head, kContentHeadBytes);
  const int64_t size = ok ? file->Size() : -1;
  // A file of 100000 bytes gets a tail from 100000 - 65557 = 34443; one of 40000 gets all of
  // itself, overlapping head. When nothing lies beyond head, head already holds the end too.
  if (ok && size > static_cast<int64_t>(head.size())) {
    const int64_t start = std::max<int64_t>(0, size - static_cast<int64_t>(kContentTailBytes));
    ok = file->Seek(start) && readAll(tail, static_cast<size_t>(size - start));
  } else if (ok) {
    tail = head;
  }
  if (!ok) {
    error = file->LastError();
    file->Close();
    return false;
  }
  file->Close();
  kind = DetectContentKind(head, tail);
  return true;
}

bool ReadByArchiveReader(ContentKind kind) {
  return kind != ContentKind::Unknown && kind != ContentKind::Zip && kind != ContentKind::List;
}

const char* ContentKindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::Unknown: return "unknown";
    case ContentKind::Zip: return "ZIP";
    case ContentKind::List: return "list";
    case ContentKind::Tar: return "tar";
    case ContentKind::Gzip: return "gzip";
    case ContentKind::Bzip2: return "bzip2";
    case ContentKind::Xz: return "xz";
    case ContentKind::Lzma: return "lzma";
    case ContentKind::Zstd: return "zstd";
    case ContentKind::Lz4: return "lz4";
    case ContentKind::Cpio: return "cpio";
    case ContentKind::Iso9660: return "ISO 9660";
    case ContentKind::SevenZip: return "7z";
    case ContentKind::Rar: return "rar";
    case ContentKind::Rar5: return "rar5";
    case ContentKind::Cab: return "cab";
    case ContentKind::Lha: return "lha";
    case ContentKind::Ar: return "ar";
  }
  return "unknown";
}

}  // namespace vantorel

#include "sources/zip_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/masks.h"
#include "model/pump.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "sources/content_source.h"
#include "sources/crc.h"
#include "sources/link_walk.h"
#include "sources/names.h"
#include "sources/zip_entry_lookup.h"

namespace vantorel {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

constexpr int64_t kEndRecordSize = 22;  // signature and 18-byte body, without the comment
constexpr size_t kEndBodySize = 18;
constexpr int64_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;      // fixed part, without the extensible data
constexpr size_t kCentralBlockSize = 42;  // the file header after its signature

constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kUnicodePathExtraId = 0x7075;
constexpr uint16_t kExtendedTimestampExtraId = 0x5455;  // "UT": Unix seconds
constexpr uint16_t kNtfsExtraId = 0x000A;               // Windows FILETIME values
constexpr uint16_t kAesExtraId = 0x9901;                // WinZip AES encryption
constexpr uint16_t kAesMethod = 99;                     // the method of an AES-encrypted entry
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

constexpr const char* kNoEndRecord = "End_central_dir_signature not found at end of archive";

constexpr uint8_t kAttrReadOnlyArchive = 0x21;
constexpr uint8_t kAttrSpecialBits = 0x0E;  // hidden, system, volume label
constexpr uint8_t kAttrHidden = 0x02;

// The central directory is read in blocks of this size, not one read per field.
constexpr size_t kBlockSize = 256 * 1024;

// Code page 437 from 0x80 on, as Unicode code points.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// Reads up to count bytes at position: the number read (fewer at the end of the file),
// or -1 when the file cannot be positioned or read.
int64_t ReadAt(InputFile& file, int64_t position, void* buffer, size_t count) {
  if (position < 0 || !file.Seek(position)) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < count) {
    const int64_t n = file.Read(bytes + got, count - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

bool ReadExactly(InputFile& file, int64_t position, void* buffer, size_t count) {
  return ReadAt(file, position, buffer, count) == static_cast<int64_t>(count);
}

// Sequential reading of the central directory through a large buffer.
class BlockReader {
 public:
  BlockReader(InputFile& file, int64_t fileSize) : file_(file), size_(fileSize), buffer_(kBlockSize) {}

  void Seek(int64_t position) { position_ = position; }
  int64_t Position() const { return position_; }
  int64_t Remaining() const { return position_ >= 0 && position_ <= size_ ? size_ - position_ : 0; }

  // The count bytes at the current position, which then moves past them; null when the
  // file ends first or cannot be read. The bytes stay valid until the next Take.
  const uint8_t* Take(size_t count) {
    if (static_cast<uint64_t>(Remaining()) < count || position_ < 0) return nullptr;
    if (position_ < start_ || position_ - start_ + static_cast<int64_t>(count) > length_) {
      if (!Fill(count)) return nullptr;
    }
    const uint8_t* p = buffer_.data() + (position_ - start_);
    position_ += static_cast<int64_t>(count);
    return p;
  }

  bool Skip(int64_t count) {
    if (count > Remaining()) return false;
    position_ += count;
    return true;
  }

 private:
  bool Fill(size_t count) {
    if (buffer_.size() < count) buffer_.resize(count);
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer_.size()), Remaining()));
    const int64_t n = ReadAt(file_, position_, buffer_.data(), want);
    if (n < static_cast<int64_t>(count)) {
      length_ = 0;
      return false;
    }
    start_ = position_;
    length_ = n;
    return true;
  }

  InputFile& file_;
  int64_t size_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;   // file position of buffer_[0]
  int64_t length_ = 0;  // valid bytes in buffer_
  int64_t position_ = 0;
};

// The end record's fields, wide enough for the ZIP64 end record's values.
struct EndRecord {
  int64_t Position = 0;    // of the classic end record's signature
  int64_t CentralEnd = 0;  // where the central directory should end
  uint32_t ThisDisk = 0;
  uint32_t CentralDisk = 0;
  uint64_t EntriesThisDisk = 0;
  uint64_t TotalEntries = 0;
  uint64_t CentralSize = 0;
  uint64_t CentralOffset = 0;
  uint16_t CommentLength = 0;
};

void ParseEndBody(const uint8_t* body, EndRecord& end) {
  end.ThisDisk = Get16(body);
  end.CentralDisk = Get16(body + 2);
  end.EntriesThisDisk = Get16(body + 4);
  end.TotalEntries = Get16(body + 6);
  end.CentralSize = Get32(body + 8);
  end.CentralOffset = Get32(body + 12);
  end.CommentLength = Get16(body + 16);
}

// The position of the end record's signature in the last ReadBuffer-full of the file.
// The last signature whose comment reaches exactly to the end of the file is taken (a
// comment may itself hold the signature's bytes); failing that, the last one whose
// record lies whole in the file. -1 when there is none.
int64_t SearchEndRecord(AppState& state, InputFile& file, int64_t size) {
  const int64_t windowStart = size > static_cast<int64_t>(kReadBufferSize) ? size - kReadBufferSize : 0;
  uint8_t* window = state.ReadBuffer.get();
  const int64_t got = ReadAt(file, windowStart, window, kReadBufferSize);
  if (got < 4) return -1;
  int64_t fallback = -1;
  for (int64_t i = got - 4; i >= 0; --i) {
    if (Get32(window + i) != kEndSignature || i + kEndRecordSize > got) continue;
    const uint16_t commentLength = Get16(window + i + 20);
    if (i + kEndRecordSize + commentLength == got) return windowStart + i;
    if (fallback < 0) fallback = windowStart + i;
  }
  return fallback;
}

// Finds and reads the end record; the ZIP64 end record, when a locator precedes the
// classic record and points to one, supplies the wide values. False when the archive has
// no end record.
bool ReadEndRecord(AppState& state, InputFile& file, int64_t size, EndRecord& end) {
  uint8_t signature[4];
  if (ReadExactly(file, size - kEndRecordSize, signature, 4) && Get32(signature) == kEndSignature)
    end.Position = size - kEndRecordSize;
  else
    end.Position = SearchEndRecord(state, file, size);
  if (end.Position < 0) return false;

  uint8_t body[kEndBodySize];
  if (!ReadExactly(file, end.Position + 4, body, kEndBodySize)) return false;
  ParseEndBody(body, end);
  end.CentralEnd = end.Position;

  const int64_t locatorPosition = end.Position - kZip64LocatorSize;
  uint8_t locator[kZip64LocatorSize];
  if (locatorPosition < 0 || !ReadExactly(file, locatorPosition, locator, sizeof locator) ||
      Get32(locator) != kZip64LocatorSignature)
    return true;
  // The record normally stands where the locator says; an archive with bytes put in front
  // of it (a self-extractor stub) has it right before the locator instead.
  const uint64_t stated = Get64(locator + 8);
  const int64_t candidates[2] = {
      stated <= static_cast<uint64_t>(locatorPosition) ? static_cast<int64_t>(stated) : -1,
      locatorPosition - static_cast<int64_t>(kZip64EndSize)};
  for (const int64_t at : candidates) {
    uint8_t record[kZip64EndSize];
    if (at < 0 || !ReadExactly(file, at, record, sizeof record) || Get32(record) != kZip64EndSignature)
      continue;
    end.ThisDisk = Get32(record + 16);
    end.CentralDisk = Get32(record + 20);
    end.EntriesThisDisk = Get64(record + 24);
    end.TotalEntries = Get64(record + 32);
    end.CentralSize = Get64(record + 40);
    end.CentralOffset = Get64(record + 48);
    end.CentralEnd = at;
    break;
  }
  return true;
}

std::string OffsetHex(uint64_t offset) {
  if (offset <= kSaturated32) return HexLong(static_cast<uint32_t>(offset));
  return HexLong(static_cast<uint32_t>(offset >> 32)) + HexLong(static_cast<uint32_t>(offset));
}

std::string Decimal(uint64_t value) { return std::to_string(value); }

void ShowDiagnostic(AppState& state, const EndRecord& end) {
  const std::string text = "Disk #                     : " + Decimal(end.ThisDisk) +
                           "\rDisk w/ Start_central_dir : " + Decimal(end.CentralDisk) +
                           "\rEntries this disk         : " + Decimal(end.EntriesThisDisk) +
                           "\rTotal entries             : " + Decimal(end.TotalEntries) +
                           "\rSize_central_dir          : " + Decimal(end.CentralSize) +
                           "\rOffset Central_dir        : " + Decimal(end.CentralOffset) + " - 0x" +
                           OffsetHex(end.CentralOffset) +
                           "\rComment_length            : " + Decimal(end.CommentLength);
  state.Ui.MessageBox(BoxType::Custom, text, Buttons::Ok);
}

bool CentralSignatureAt(InputFile& file, int64_t position) {
  uint8_t signature[4];
  return ReadExactly(file, position, signature, 4) && Get32(signature) == kCentralSignature;
}

// Where the walk starts: the stated offset, or, for an archive with bytes put in front of
// it whose offsets were not adjusted, the place the directory's size says it must start.
int64_t CentralStart(InputFile& file, const EndRecord& end, int64_t size) {
  const int64_t stated =
      end.CentralOffset <= static_cast<uint64_t>(size) ? static_cast<int64_t>(end.CentralOffset) : size;
  if (CentralSignatureAt(file, stated)) return stated;
  if (end.CentralSize <= static_cast<uint64_t>(end.CentralEnd)) {
    const int64_t implied = end.CentralEnd - static_cast<int64_t>(end.CentralSize);
    if (implied != stated && CentralSignatureAt(file, implied)) return implied;
  }
  return stated;
}

// One central directory file header with its name and extra field.
struct CentralRecord {
  uint8_t Host = 0;  // high byte of "version made by": the system that made the entry
  uint16_t Flags = 0;
  uint16_t Time = 0;
  uint16_t Date = 0;
  int64_t ModifiedSeconds = 0;  // from an exact time field, else from the DOS local time
  bool TimeExact = false;       // an exact time field was found
  uint32_t Crc = 0;
  // The stored CRC is no CRC of the data: WinZip's AE-2 encryption stores 0 (the data's
  // authentication code stands in for it), so only the password would tell the CRC.
  bool CrcWithheld = false;
  uint64_t Size = 0;
  uint8_t Attr = 0;
  uint32_t External = 0;  // the external attributes; a Unix host keeps the file mode in the high half
  std::string Name;       // UTF-8
};

// The extra field's block of the given id, or an empty view.
std::string_view ExtraBlock(std::string_view extra, uint16_t id) {
  while (extra.size() >= 4) {
    const auto* p = reinterpret_cast<const uint8_t*>(extra.data());
    const uint16_t blockId = Get16(p);
    const size_t length = Get16(p + 2);
    if (length > extra.size() - 4) break;
    if (blockId == id) return extra.substr(4, length);
    extra.remove_prefix(4 + length);
  }
  return {};
}

// True when bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// Systems of "version made by" whose tools store names in an OEM code page when they do
// not mark them as UTF-8: MS-DOS and Windows FAT, OS/2 HPFS, Windows NTFS and VFAT.
bool IsDosFamilyHost(uint8_t host) { return host == 0 || host == 6 || host == 11 || host == 14; }

// The entry's name as UTF-8. The Info-ZIP Unicode path of the extra field wins when it
// belongs to this name (its CRC is that of the stored name). Otherwise the stored bytes
// as they are when the UTF-8 flag is set, when the entry was made on a system other
// than DOS or Windows (Info-ZIP on Linux stores the host's UTF-8 names without the flag)
// or when they are valid UTF-8; code page 437 only for names from DOS and Windows that
// are not.
std::string DecodeName(std::string_view raw, uint16_t flags, uint8_t host, std::string_view extra) {
  const std::string_view unicode = ExtraBlock(extra, kUnicodePathExtraId);
  if (unicode.size() >= 5 && unicode[0] == 1) {
    const uint32_t nameCrc = Get32(reinterpret_cast<const uint8_t*>(unicode.data()) + 1);
    if (nameCrc == ~Crc32Update(0xFFFFFFFF, raw.data(), raw.size())) return std::string(unicode.substr(5));
  }
  if ((flags & kUtf8NameFlag) != 0 || !IsDosFamilyHost(host) || IsValidUtf8(raw)) return std::string(raw);
  return Cp437ToUtf8(raw);
}

// The seconds since 1601-01-01 of a Windows FILETIME (100-nanosecond steps), made Unix.
int64_t FileTimeToUnix(uint64_t fileTime) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return static_cast<int64_t>(fileTime / 10000000u) - kSecondsFrom1601To1970;
}

// The modification time of an entry to the second from its extra field: the NTFS field
// (tag 1: modification, access and creation FILETIMEs) or the extended timestamp (flag
// bit 0: a 32-bit modification time follows the flags). A 32-bit value with its top bit
// set is read signed (before 1970) or unsigned (after 2038), whichever lies nearer the
// entry's DOS time, so that times past 2038 stored by tools that wrote them unsigned
// read right. False when neither field is there.
bool ExactModifiedTime(std::string_view extra, int32_t dosPacked, int64_t& seconds) {
  const std::string_view ntfs = ExtraBlock(extra, kNtfsExtraId);
  if (ntfs.size() >= 4) {
    std::string_view tags = ntfs.substr(4);  // reserved
    while (tags.size() >= 4) {
      const auto* p = reinterpret_cast<const uint8_t*>(tags.data());
      const uint16_t tag = Get16(p);
      const size_t length = Get16(p + 2);
      if (length > tags.size() - 4) break;
      if (tag == 1 && length >= 8) {
        seconds = FileTimeToUnix(Get64(p + 4));
        return true;
      }
      tags.remove_prefix(4 + length);
    }
  }
  const std::string_view ut = ExtraBlock(extra, kExtendedTimestampExtraId);
  if (ut.size() >= 5 && (static_cast<uint8_t>(ut[0]) & 0x01) != 0) {
    const uint32_t value = Get32(reinterpret_cast<const uint8_t*>(ut.data()) + 1);
    const int64_t asUnsigned = value;
    seconds = asUnsigned;
    if (value >= 0x80000000u) {
      const int64_t asSigned = asUnsigned - (int64_t{1} << 32);
      const int64_t dosSeconds = SecondsOfPackedLocalTime(dosPacked);
      if (dosSeconds - asSigned < asUnsigned - dosSeconds) seconds = asSigned;
    }
    return true;
  }
  return false;
}

// The uncompressed size: from the ZIP64 extra field when the header's field is saturated.
uint64_t EntrySize(uint32_t headerSize, std::string_view extra) {
  if (headerSize != kSaturated32) return headerSize;
  const std::string_view zip64 = ExtraBlock(extra, kZip64ExtraId);
  if (zip64.size() < 8) return headerSize;
  return Get64(reinterpret_cast<const uint8_t*>(zip64.data()));
}

// An AES-encrypted entry's extra block gives its vendor version: AE-1 keeps the CRC of
// the data in the record, AE-2 (and a block that is missing) does not.
bool AesKeepsCrc(std::string_view extra) {
  const std::string_view aes = ExtraBlock(extra, kAesExtraId);
  return aes.size() >= 7 && Get16(reinterpret_cast<const uint8_t*>(aes.data())) == 1;
}

// Reads the record at the reader's position (after its signature). False when the record
// does not lie whole in the file.
bool ReadCentralRecord(BlockReader& reader, CentralRecord& record) {
  const uint8_t* block = reader.Take(kCentralBlockSize);
  if (!block) return false;
  record.Host = block[1];
  record.Flags = Get16(block + 4);
  const uint16_t method = Get16(block + 6);
  record.Time = Get16(block + 8);
  record.Date = Get16(block + 10);
  record.Crc = Get32(block + 12);
  const uint32_t headerSize = Get32(block + 20);
  const uint16_t nameLength = Get16(block + 24);
  const uint16_t extraLength = Get16(block + 26);
  const uint16_t commentLength = Get16(block + 28);
  record.Attr = block[34];  // low byte of the external attributes
  record.External = Get32(block + 34);
  if (reader.Remaining() < int64_t{nameLength} + extraLength + commentLength) return false;

  const uint8_t* name = reader.Take(nameLength);
  if (!name) return false;
  const std::string raw(reinterpret_cast<const char*>(name), nameLength);
  const uint8_t* extraBytes = reader.Take(extraLength);
  if (!extraBytes) return false;
  const std::string_view extra(reinterpret_cast<const char*>(extraBytes), extraLength);
  record.Size = EntrySize(headerSize, extra);
  record.CrcWithheld = method == kAesMethod && !AesKeepsCrc(extra);
  record.Name = DecodeName(raw, record.Flags, record.Host, extra);
  const auto dosPacked = static_cast<int32_t>((static_cast<uint32_t>(record.Date) << 16) | record.Time);
  record.TimeExact = ExactModifiedTime(extra, dosPacked, record.ModifiedSeconds);
  if (!record.TimeExact) record.ModifiedSeconds = SecondsOfPackedLocalTime(dosPacked);
  return reader.Skip(commentLength);
}

bool IsDirectoryName(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// Entry names are relative: leading separators of a name stored as an absolute path go.
std::string_view WithoutLeadingSeparators(std::string_view name) {
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  return name;
}

// Hands a file record that passes the attribute test and the masks to sink; the scratch
// entry already holds its name. False when the record is not taken.
bool TakeRecord(AppState& state, Side side, RowSink& sink, const CentralRecord& record, uint8_t allowed) {
  ScratchEntry& scratch = *state.Scratch;
  // An entry made on Unix carries no DOS hidden bit: its name says it is hidden, as it
  // does in the tree it was made from; and below a hidden directory it is hidden as well.
  uint8_t attr = record.Attr;
  if (record.Host == 3 && HasHiddenFileName(WithoutLeadingSeparators(record.Name))) attr |= kAttrHidden;
  if (!state.Options.HiddenDirs && UnderHiddenDirectory(WithoutLeadingSeparators(record.Name))) return false;
  if ((attr & ~allowed) != 0 || !PassesMasks(state, scratch.Name)) return false;
  const int64_t size = record.Size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                           ? std::numeric_limits<int64_t>::max()
                           : static_cast<int64_t>(record.Size);
  state.BytesRead += static_cast<double>(size);
  if (state.ListMode) scratch.Status = 0;  // archives carry no CRC-16
  scratch.Crc = record.Crc;
  // An entry whose CRC only the password would tell cannot be compared by its contents:
  // a file that cannot be read, as an encrypted entry of any other archive is.
  const bool withheld = record.CrcWithheld && !state.Options.Quick;
  if (withheld) {
    scratch.Crc = 0;
    scratch.Flags |= Unreadable;
    ++state.ErrorFiles;
  }
  scratch.Time = record.ModifiedSeconds;
  if (record.TimeExact)
    scratch.Flags &= static_cast<uint8_t>(~TimeCoarse);
  else
    scratch.Flags |= TimeCoarse;
  scratch.Size = size;
  scratch.Attr = attr;
  sink.Add(scratch, side);
  if (withheld) scratch.Flags &= static_cast<uint8_t>(~Unreadable);
  return true;
}

bool IsStoredLink(const CentralRecord& record) { return IsStoredLinkRecord(record.Host, record.External); }

// Calls visit for every record of the central directory, in order, until the records end,
// one does not lie whole in the file, visit returns false or the run is aborted.
template <typename Visit>
void ForEachCentralRecord(AppState& state, InputFile& file, const EndRecord& end, int64_t size, Visit visit) {
  BlockReader reader(file, size);
  reader.Seek(CentralStart(file, end, size));
  CentralRecord record;
  const uint8_t* signature = reader.Take(4);
  while (signature && Get32(signature) == kCentralSignature && !state.AbortRequested) {
    if (!ReadCentralRecord(reader, record) || !visit(record)) break;
    signature = reader.Take(4);
  }
}

// A link stored as a link: its full name in the archive and its own record.
struct StoredLink {
  std::string Name;
  CentralRecord Record;
};

// The targets of the stored links, read from their data; a link whose data cannot be read
// has none.
std::unordered_map<std::string, std::string> ReadLinkTargets(AppState& state, const std::string& archive,
                                                             const std::vector<std::string>& links) {
  std::unique_ptr<InputFile> file = state.Fs.OpenRead(archive);
  if (!file) return {};
  std::unordered_map<std::string, ZipEntryLocation> found;
  std::string error;
  if (!FindZipEntries(*file, std::unordered_set<std::string>(links.begin(), links.end()), found, error))
    return {};
  file->Close();
  return ReadZipLinkTargets(state.Fs, archive, found);
}

// Links stored as links are read as the tree reader reads them: a link to a file of the
// archive is a row with that file's size, CRC and time under the link's name; a link to a
// directory, or to nothing the archive holds, is not a row. links holds the full names of
// the stored links that passed the masks.
void ResolveStoredLinks(AppState& state, Side side, RowSink& sink, InputFile& file, const EndRecord& end,
                        int64_t size, const std::vector<StoredLink>& links, uint8_t allowed) {
  std::vector<std::string> names;
  for (const StoredLink& link : links) names.push_back(link.Name);
  const std::unordered_map<std::string, std::string> targets =
      ReadLinkTargets(state, SetOf(state, side).Source, names);
  // Where each link leads, walked as the kernel walks it through the archive's own links:
  // the name reached, out of the archive (what it leads to is not there to tell: no row),
  // or broken (a link whose data could not be read, or a loop: as in a tree).
  auto targetOf = [&targets](const std::string& name) -> const std::string* {
    const auto target = targets.find(name);
    return target == targets.end() ? nullptr : &target->second;
  };
  std::unordered_map<std::string, std::pair<LinkWalk, std::string>> leadsTo;
  std::unordered_set<std::string> wanted;
  for (const StoredLink& link : links) {
    const auto own = targets.find(link.Name);
    std::string end;
    const LinkWalk walk =
        own == targets.end() ? LinkWalk::Broken : WalkStoredLink(link.Name, own->second, targetOf, end);
    if (walk == LinkWalk::Reached && !end.empty()) wanted.insert(end);
    leadsTo[link.Name] = {walk, std::move(end)};
  }
  // The records of the files the links lead to; a name that is a directory is not one.
  std::unordered_map<std::string, CentralRecord> files;
  std::unordered_set<std::string> directories;
  ForEachCentralRecord(state, file, end, size, [&](const CentralRecord& record) {
    std::string name(WithoutLeadingSeparators(record.Name));
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool directory = IsDirectoryName(name);
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (wanted.count(name) && !IsStoredLink(record)) {
      if (directory)
        directories.insert(name);
      else
        files[name] = record;
    }
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      if (wanted.count(name.substr(0, slash))) directories.insert(name.substr(0, slash));
    return true;
  });
  ScratchEntry& scratch = *state.Scratch;
  for (const StoredLink& link : links) {
    const auto& [walk, path] = leadsTo[link.Name];
    if (walk == LinkWalk::Outside || (walk == LinkWalk::Reached && (path.empty() || directories.count(path))))
      continue;
    scratch.Name = EntryName(state, link.Name, true);
    if (scratch.Name.empty()) continue;
    const auto target = files.find(path);
    if (target != files.end()) {
      TakeRecord(state, side, sink, target->second, allowed);
      continue;
    }
    // A link to nothing the archive holds, or a loop: a file that cannot be read, as a
    // broken link is in a tree.
    CentralRecord broken = link.Record;
    broken.Crc = 0;
    broken.CrcWithheld = false;  // counted below
    broken.Size = 0;
    scratch.Flags |= Unreadable;
    if (TakeRecord(state, side, sink, broken, allowed)) ++state.ErrorFiles;
    scratch.Flags &= static_cast<uint8_t>(~Unreadable);
  }
}

void WalkCentralDirectory(AppState& state, Side side, RowSink& sink, InputFile& file, const EndRecord& end,
                          int64_t size) {
  const uint8_t allowed = AllowedZipAttributes(state);
  uint64_t fileRecordsSeen = 0;
  std::vector<StoredLink> links;
  ForEachCentralRecord(state, file, end, size, [&](const CentralRecord& record) {
    // Directory records are never entries; they are told by their stored name, so that
    // one does not count as a path dropped when directories are not kept.
    if (!IsDirectoryName(record.Name)) {
      std::string& name = state.Scratch->Name;
      name = EntryName(state, WithoutLeadingSeparators(record.Name), true);
      if (!name.empty() && name.back() != '/') {
        ++fileRecordsSeen;
        if (!IsStoredLink(record)) {
          TakeRecord(state, side, sink, record, allowed);
        } else if (PassesMasks(state, name)) {
          std::string full(WithoutLeadingSeparators(record.Name));
          std::replace(full.begin(), full.end(), '\\', '/');
          links.push_back({std::move(full), record});
        }
      }
    }
    if (end.TotalEntries > 10) {
      const double share = static_cast<double>(fileRecordsSeen) / static_cast<double>(end.TotalEntries);
      UpdateProgress(state, true, side, static_cast<int>(std::lround(std::min(share, 1.0) * 100.0)));
      PumpIfDue(state);
    }
    return true;
  });
  if (!links.empty() && !state.AbortRequested)
    ResolveStoredLinks(state, side, sink, file, end, size, links, allowed);
}

}  // namespace

uint8_t AllowedZipAttributes(const AppState& state) {
  uint8_t allowed = kAttrReadOnlyArchive;
  if (state.Options.SpecialAlsoArc) allowed |= state.Options.SpecialAttr & kAttrSpecialBits;
  return allowed;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char16_t code = kCp437High[byte - 0x80];
    if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

ReadStatus ReadZipArchive(AppState& state, Side side, RowSink& sink) {
  const FileSet& set = SetOf(state, side);
  const std::string path = set.Source;
  std::unique_ptr<InputFile> file = state.Fs.OpenRead(path);
  if (!file) return ReadStatus::Failed("Error opening " + path);
  if (set.Kind != KindZip) {
    file->Close();
    return ReadStatus::Complete();
  }

  const int64_t size = file->Size();
  if (size < kEndRecordSize) return ReadStatus::Failed("Zip too small to contain EndOfCentralDir record");
  EndRecord end;
  if (!ReadEndRecord(state, *file, size, end)) return ReadStatus::Failed(kNoEndRecord);
  if (state.DiagnosticMode) ShowDiagnostic(state, end);
  if (end.ThisDisk != end.CentralDisk)
    return ReadStatus::Failed("This disk is not the one with central dir inside");

  WalkCentralDirectory(state, side, sink, *file, end, size);

  ResetProgressTimer(state);
  UpdateProgress(state, true, side, 100);
  file->Close();
  return state.AbortRequested ? ReadStatus::Aborted() : ReadStatus::Complete();
}

}  // namespace vantorel

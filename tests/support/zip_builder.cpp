/*
 * Writes a ZIP archive into a string, field by field in little-endian order. Build puts out the
 * prefix, the local headers, the central directory and the end records in that order, because
 * later parts record positions and sizes of earlier ones. Entry fields and Claimed values are
 * written without a check that they agree, and a number too wide for its field loses its high
 * bits.
 */
#include "support/zip_builder.h"

#include "sources/crc.h"

namespace vantorel::test {

namespace {

constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;

}  // namespace

// Low byte first: 0x1234 becomes 34 12. The wider versions build on this one.
void Put16(std::string& bytes, uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, uint32_t value) {
  Put16(bytes, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, static_cast<uint16_t>(value >> 16));
}

void Put64(std::string& bytes, uint64_t value) {
  Put32(bytes, static_cast<uint32_t>(value & 0xFFFFFFFF));
  Put32(bytes, static_cast<uint32_t>(value >> 32));
}

std::string ExtraBlock(uint16_t id, const std::string& data) {
  std::string block;
  Put16(block, id);
  Put16(block, static_cast<uint16_t>(data.size()));
  return block + data;
}

// The data is a version byte 1, the CRC-32 of the stored name and then the UTF-8 name; the CRC
// lets a reader tell whether the block still belongs to that name.
std::string UnicodePathBlock(const std::string& rawName, const std::string& utf8Name) {
  std::string data(1, '\x01');
  Put32(data, ~Crc32Update(0xFFFFFFFF, rawName.data(), rawName.size()));
  return ExtraBlock(0x7075, data + utf8Name);
}

// 2026-12-22 gives 46 * 512 + 12 * 32 + 22 = 23958. The year must not be before 1980.
uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

// Seconds are held in steps of two: 9:30:15 gives 18432 + 960 + 7 = 19399, the same as 9:30:14.
uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

// The reference points into Entries, so set further fields through it before the next Add, which
// may move the entries.
ZipEntry& ZipBuilder::Add(const std::string& name, uint32_t crc, uint64_t size, uint32_t attributes) {
  ZipEntry entry;
  entry.Name = name;
  entry.Crc = crc;
  entry.Size = size;
  entry.ExternalAttributes = attributes;
  Entries.push_back(entry);
  return Entries.back();
}

std::string ZipBuilder::Build(ZipLayout* layout) const {
  std::string bytes = Prefix;
  // With a 100-byte prefix the first local header gets offset 100, or 0 when OffsetsInFile is
  // false. The positions in layout count from the file's start in both cases.
  const uint64_t base = OffsetsInFile ? 0 : Prefix.size();

  std::vector<uint64_t> localOffsets;
  for (const ZipEntry& e : Entries) {
    localOffsets.push_back(bytes.size() - base);
    Put32(bytes, 0x04034B50);
    Put16(bytes, 20);
    Put16(bytes, e.Flags);
    Put16(bytes, e.Method);
    Put16(bytes, e.Time);
    Put16(bytes, e.Date);
    Put32(bytes, e.Crc);
    Put32(bytes, 0);  // no data follows
    Put32(bytes, e.Zip64Size ? kSaturated32 : static_cast<uint32_t>(e.Size));
    Put16(bytes, static_cast<uint16_t>(e.Name.size()));
    Put16(bytes, 0);
    bytes += e.Name;
  }

  const uint64_t centralOffset = bytes.size() - base;
  if (layout) layout->CentralOffset = bytes.size();
  for (size_t i = 0; i < Entries.size(); ++i) {
    const ZipEntry& e = Entries[i];
    // Appended without clearing, so layout should be a fresh one.
    if (layout) layout->RecordOffsets.push_back(bytes.size());
    std::string extra;
    if (e.Zip64Size) {
      std::string size;
      Put64(size, e.Size);
      extra = ExtraBlock(0x0001, size);
    }
    extra += e.Extra;
    Put32(bytes, 0x02014B50);
    Put16(bytes, e.MadeBy);
    Put16(bytes, 20);
    Put16(bytes, e.Flags);
    Put16(bytes, e.Method);
    Put16(bytes, e.Time);
    Put16(bytes, e.Date);
    Put32(bytes, e.Crc);
    Put32(bytes, 0);
    Put32(bytes, e.Zip64Size ? kSaturated32 : static_cast<uint32_t>(e.Size));
    Put16(bytes, static_cast<uint16_t>(e.Name.size()));
    Put16(bytes, static_cast<uint16_t>(extra.size()));
    Put16(bytes, static_cast<uint16_t>(e.Comment.size()));
    Put16(bytes, 0);
    Put16(bytes, 0);
    Put32(bytes, e.ExternalAttributes);
    Put32(bytes, static_cast<uint32_t>(localOffsets[i]));
    bytes += e.Name;
    bytes += extra;
    bytes += e.Comment;
  }
  // Measured before the end records are added, which would otherwise count as part of the
  // directory.
  const uint64_t centralSize = ClaimedSize.value_or(bytes.size() - base - centralOffset);
  const uint64_t entries = ClaimedEntries.value_or(Entries.size());
  const uint64_t offset = ClaimedOffset.value_or(centralOffset);

  if (Zip64End) {
    const uint64_t recordOffset = bytes.size() - base;
    Put32(bytes, 0x06064B50);
    // The bytes of this record that follow this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    Put64(bytes, 44);
    Put16(bytes, 45);
    Put16(bytes, 45);
    Put32(bytes, ThisDisk);
    Put32(bytes, CentralDisk);
    Put64(bytes, entries);
    Put64(bytes, entries);
    Put64(bytes, centralSize);
    Put64(bytes, offset);
    Put32(bytes, 0x07064B50);
    Put32(bytes, CentralDisk);
    Put64(bytes, recordOffset);
    Put32(bytes, 1);
  }

  if (layout) layout->EndOffset = bytes.size();
  Put32(bytes, 0x06054B50);
  Put16(bytes, Zip64End ? kSaturated16 : ThisDisk);
  Put16(bytes, Zip64End ? kSaturated16 : CentralDisk);
  // Without Zip64End, a claim of 70000 entries is written as 4464, its low 16 bits.
  Put16(bytes, Zip64End ? kSaturated16 : static_cast<uint16_t>(entries));
  Put16(bytes, Zip64End ? kSaturated16 : static_cast<uint16_t>(entries));
  Put32(bytes, Zip64End ? kSaturated32 : static_cast<uint32_t>(centralSize));
  Put32(bytes, Zip64End ? kSaturated32 : static_cast<uint32_t>(offset));
  Put16(bytes, static_cast<uint16_t>(Comment.size()));
  bytes += Comment;
  return bytes;
}

}  // namespace vantorel::test

// ZIP archives written byte by byte for the reader's tests: local headers (without file
// data), the central directory, the end record and, on request, the ZIP64 end record and
// locator. Fields can be set to anything, so damaged and unusual archives are easy to make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::test {

struct ZipEntry {
  std::string Name;  // the stored bytes
  uint32_t Crc = 0;
  uint16_t Time = 0;  // DOS time and date words
  uint16_t Date = 0;
  uint64_t Size = 0;                   // uncompressed size
  uint32_t ExternalAttributes = 0x20;  // low byte: DOS attributes
  uint16_t Flags = 0;
  uint16_t Method = 0;   // compression method: 0 stored, 99 AES-encrypted
  uint16_t MadeBy = 20;  // high byte: host system (0 DOS, 3 Unix)
  std::string Extra;     // written after the ZIP64 block, when there is one
  std::string Comment;
  bool Zip64Size = false;  // header size 0xFFFFFFFF, the size in a ZIP64 extra block
};

// Where the parts of a built archive lie, for tests that damage it afterwards.
struct ZipLayout {
  size_t CentralOffset = 0;           // first central directory record
  std::vector<size_t> RecordOffsets;  // each central directory record
  size_t EndOffset = 0;               // the classic end record
};

class ZipBuilder {
 public:
  std::string Prefix;  // bytes before the archive (a self-extractor stub)
  std::vector<ZipEntry> Entries;
  std::string Comment;  // the archive comment
  uint16_t ThisDisk = 0;
  uint16_t CentralDisk = 0;
  bool Zip64End = false;                   // ZIP64 end record and locator; the classic fields saturated
  bool OffsetsInFile = true;               // false: offsets count from the archive's start, not the file's
  std::optional<uint64_t> ClaimedEntries;  // written instead of the true record count
  std::optional<uint64_t> ClaimedOffset;   // written instead of the central directory's offset
  std::optional<uint64_t> ClaimedSize;     // written instead of the central directory's size

  ZipEntry& Add(const std::string& name, uint32_t crc = 0, uint64_t size = 0, uint32_t attributes = 0x20);
  std::string Build(ZipLayout* layout = nullptr) const;
};

uint16_t DosDate(int year, int month, int day);
uint16_t DosTime(int hour, int minute, int second);

// Little-endian numbers appended to bytes, and one extra-field block.
void Put16(std::string& bytes, uint16_t value);
void Put32(std::string& bytes, uint32_t value);
void Put64(std::string& bytes, uint64_t value);
std::string ExtraBlock(uint16_t id, const std::string& data);
// The Info-ZIP Unicode path block for a name stored as rawName.
std::string UnicodePathBlock(const std::string& rawName, const std::string& utf8Name);

}  // namespace vantorel::test

/*
 * Finds where entries of a ZIP archive keep their data without unpacking any of it. Each lookup
 * goes from the end record to the central directory, walks its records with a callback that picks
 * the wanted ones, and last reads the local headers of those picked. The stages are tied together
 * by the CentralDirectory, whose Shift corrects stored offsets, and by the local offset that
 * FillLocation hands on to LocateData. Nothing is kept between calls except the position of the
 * InputFile, and every read seeks first, so the stages do not depend on where the last one
 * stopped.
 */
#include "sources/zip_entry_lookup.h"

#include <algorithm>
#include <vector>

#include "sources/names.h"

namespace vantorel {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kLongestComment = 0xFFFF;
constexpr size_t kCentralRecordBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
// The central directory is read in pieces of this size, so a huge one costs no more memory.
constexpr size_t kCentralChunk = 1 << 20;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The upper half is widened before the shift: a uint16_t would be promoted to a signed int, and a
// set top bit would land in its sign.
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

// All or nothing: Read may deliver fewer bytes than asked, so it is repeated until count is
// reached, and the end of the file before that is a failure.
bool ReadAt(InputFile& file, uint64_t offset, void* buffer, size_t count) {
  if (!file.Seek(static_cast<int64_t>(offset))) return false;
  size_t done = 0;
  while (done < count) {
    const int64_t got = file.Read(static_cast<uint8_t*>(buffer) + done, count - done);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

struct CentralDirectory {
  uint64_t Offset = 0;
  uint64_t Size = 0;
  uint64_t Shift = 0;  // bytes in front of the archive (a self-extractor), added to every offset
};

bool FindCentralDirectory(InputFile& file, CentralDirectory& central, std::string& error) {
  const int64_t size = file.Size();
  if (size < static_cast<int64_t>(kEndRecordBytes)) {
    error = "not a ZIP archive (too short)";
    return false;
  }
  // The end record is followed only by its comment, whose length is a 16-bit field, so it starts
  // within the last 22 + 65535 = 65557 bytes.
  const size_t tail = static_cast<size_t>(std::min<int64_t>(size, kEndRecordBytes + kLongestComment));
  std::vector<uint8_t> bytes(tail);
  if (!ReadAt(file, static_cast<uint64_t>(size) - tail, bytes.data(), tail)) {
    error = "the archive cannot be read: " + file.LastError();
    return false;
  }
  // One past the first position to test, because the loop condition decrements before the body
  // runs. With a 22-byte file at starts as 1 and only index 0 is tested; no tested position lets
  // the fixed record run past the buffer.
  size_t at = tail - kEndRecordBytes + 1;
  bool found = false;
  while (at-- > 0)
    if (Get32(&bytes[at]) == kEndSignature) {
      found = true;
      break;
    }
  if (!found) {
    error = "not a ZIP archive (no end record)";
    return false;
  }
  const uint64_t endPosition = static_cast<uint64_t>(size) - tail + at;
  central.Size = Get32(&bytes[at + 12]);
  central.Offset = Get32(&bytes[at + 16]);
  uint64_t centralEnd = endPosition;
  // A saturated 32-bit field says that the real value is in the ZIP64 record, found through the
  // 20-byte locator right before the end record. Without a locator there the 32-bit values stand
  // as they are.
  if ((central.Offset == 0xFFFFFFFF || central.Size == 0xFFFFFFFF) && endPosition >= 20) {
    uint8_t locator[20];
    if (ReadAt(file, endPosition - 20, locator, sizeof locator) && Get32(locator) == kZip64LocatorSignature) {
      const uint64_t recordAt = Get64(locator + 8);
      uint8_t record[56];
      if (!ReadAt(file, recordAt, record, sizeof record) || Get32(record) != kZip64EndSignature) {
        error = "the ZIP64 end record is damaged";
        return false;
      }
      central.Size = Get64(record + 40);
      central.Offset = Get64(record + 48);
      // The ZIP64 record comes between the directory and the classic end record, so the directory
      // is measured against its start instead.
      centralEnd = recordAt;
    }
  }
  if (central.Offset + central.Size > centralEnd) {
    error = "the central directory lies outside the archive";
    return false;
  }
  // The directory ends where the end record starts, so a gap means bytes in front. With offset
  // 1000, size 300 and an end record at 1500, Shift is 200 and the directory really starts at
  // 1200.
  central.Shift = centralEnd - (central.Offset + central.Size);
  return true;
}

// The sizes and offset of a record, replaced from its ZIP64 extra block where saturated.
void ApplyZip64Extra(const uint8_t* extra, size_t length, uint64_t& size, uint64_t& compressed,
                     uint64_t& offset) {
  size_t at = 0;
  while (at + 4 <= length) {
    const uint16_t id = Get16(extra + at);
    const uint16_t blockLength = Get16(extra + at + 2);
    const uint8_t* block = extra + at + 4;
    if (at + 4 + blockLength > length) return;
    if (id == 0x0001) {
      size_t field = 0;
      auto take = [&](uint64_t& value) {
        // The block holds only the saturated fields, packed in this order, so a field that is not
        // saturated must not advance the position. If size and offset are saturated but compressed
        // is not, size comes from bytes 0-7 and offset from bytes 8-15.
        if (value != 0xFFFFFFFF) return;
        if (field + 8 <= blockLength) value = Get64(block + field);
        field += 8;
      };
      take(size);
      take(compressed);
      take(offset);
      return;
    }
    at += 4 + blockLength;
  }
}

std::string_view LastComponent(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Reads the central directory piece by piece and calls visit for each record (its fixed
// part and its variable fields); visit returns true to stop.
template <typename Visit>
bool WalkRecords(InputFile& file, const CentralDirectory& central, std::string& error, Visit visit) {
  uint64_t position = central.Offset + central.Shift;
  const uint64_t end = position + central.Size;
  std::vector<uint8_t> record;
  uint8_t fixed[kCentralRecordBytes];
  // A remainder shorter than a fixed record ends the walk without an error.
  while (position + kCentralRecordBytes <= end) {
    if (!ReadAt(file, position, fixed, sizeof fixed) || Get32(fixed) != kCentralSignature) {
      error = "the central directory is damaged";
      return false;
    }
    const size_t variable = size_t{Get16(fixed + 28)} + Get16(fixed + 30) + Get16(fixed + 32);
    record.resize(variable);
    if (variable > kCentralChunk || !ReadAt(file, position + kCentralRecordBytes, record.data(), variable)) {
      error = "the central directory is damaged";
      return false;
    }
    // Both pointers are good only during this call, since the next record reuses the buffers.
    // Stopping early also returns true, so callers learn from their own variables whether anything
    // matched.
    if (visit(fixed, record.data())) return true;
    position += kCentralRecordBytes + variable;
  }
  return true;
}

}  // namespace

std::string ZipRowName(std::string_view storedName) {
  std::string name(storedName);
  std::replace(name.begin(), name.end(), '\\', '/');
  const size_t first = name.find_first_not_of('/');
  // A name made only of separators becomes empty. A trailing "/" stays, and FindZipEntry relies on
  // it to pass over directories.
  name.erase(0, first == std::string::npos ? name.size() : first);
  return name;
}

bool IsStoredLinkRecord(uint8_t host, uint32_t externalAttributes) {
  // Octal Unix mode bits: a link of mode 0120777 masked with 0170000 gives 0120000.
  constexpr uint32_t kTypeBits = 0170000, kLinkType = 0120000;
  return host == 3 && ((externalAttributes >> 16) & kTypeBits) == kLinkType;
}

namespace {

// Where the data of the entry whose central record gave entry and localOffset starts,
// from its local header.
bool LocateData(InputFile& archive, const CentralDirectory& central, uint64_t localOffset,
                ZipEntryLocation& entry, std::string& error) {
  uint8_t local[kLocalHeaderBytes];
  const uint64_t localAt = localOffset + central.Shift;
  if (!ReadAt(archive, localAt, local, sizeof local) || Get32(local) != kLocalSignature) {
    error = "the local header of \"" + entry.StoredName + "\" is damaged";
    return false;
  }
  // The name and extra lengths are taken from the local header, as its extra field may differ in
  // length from the central one. A header at 200 with a 5-byte name and 28 extra bytes puts the
  // data at 263.
  entry.DataOffset = localAt + kLocalHeaderBytes + Get16(local + 26) + Get16(local + 28);
  if (entry.DataOffset + entry.CompressedSize > static_cast<uint64_t>(archive.Size())) {
    error = "the data of \"" + entry.StoredName + "\" lies outside the archive";
    return false;
  }
  return true;
}

// The fields of a central record (fixed part and variable fields) that locate its data.
void FillLocation(const uint8_t* fixed, const uint8_t* variable, const std::string& stored,
                  ZipEntryLocation& entry, uint64_t& localOffset) {
  const uint16_t nameLength = Get16(fixed + 28);
  entry.StoredName = stored;
  entry.Flags = Get16(fixed + 8);
  entry.Method = Get16(fixed + 10);
  entry.Crc = Get32(fixed + 16);
  entry.CompressedSize = Get32(fixed + 20);
  entry.Size = Get32(fixed + 24);
  entry.StoredLink = IsStoredLinkRecord(fixed[5], Get32(fixed + 38));
  localOffset = Get32(fixed + 42);
  // The extra field follows the name. The ZIP64 block has the uncompressed size first, the reverse
  // of the fixed record, hence the argument order. localOffset leaves here without Shift, which
  // LocateData adds.
  ApplyZip64Extra(variable + nameLength, Get16(fixed + 30), entry.Size, entry.CompressedSize, localOffset);
}

}  // namespace

bool FindZipStoredLinks(InputFile& archive, std::unordered_map<std::string, ZipEntryLocation>& links,
                        std::string& error) {
  CentralDirectory central;
  if (!FindCentralDirectory(archive, central, error)) return false;
  std::unordered_map<std::string, uint64_t> offsets;
  const bool walked =
      WalkRecords(archive, central, error, [&](const uint8_t* fixed, const uint8_t* variable) {
        if (!IsStoredLinkRecord(fixed[5], Get32(fixed + 38))) return false;
        const std::string stored(reinterpret_cast<const char*>(variable), Get16(fixed + 28));
        const std::string rowName = ZipRowName(stored);
        // The first record of a row name wins. links should come in empty: an entry already there
        // would get no offset recorded, and the loop below would look up 0 for it.
        if (!links.count(rowName)) FillLocation(fixed, variable, stored, links[rowName], offsets[rowName]);
        return false;
      });
  if (!walked) return false;
  for (auto& [name, entry] : links)
    if (!LocateData(archive, central, offsets[name], entry, error)) return false;
  return true;
}

bool FindZipEntries(InputFile& archive, const std::unordered_set<std::string>& names,
                    std::unordered_map<std::string, ZipEntryLocation>& found, std::string& error) {
  CentralDirectory central;
  if (!FindCentralDirectory(archive, central, error)) return false;
  std::unordered_map<std::string, uint64_t> offsets;
  const bool walked =
      WalkRecords(archive, central, error, [&](const uint8_t* fixed, const uint8_t* variable) {
        const std::string stored(reinterpret_cast<const char*>(variable), Get16(fixed + 28));
        const std::string rowName = ZipRowName(stored);
        if (!names.count(rowName) || found.count(rowName)) return false;
        FillLocation(fixed, variable, stored, found[rowName], offsets[rowName]);
        // Stops as soon as every name is met. Names the archive lacks are no error; they are
        // simply absent from found, so the caller has to check for them.
        return found.size() == names.size();
      });
  if (!walked) return false;
  for (auto& [name, entry] : found)
    if (!LocateData(archive, central, offsets[name], entry, error)) return false;
  return true;
}

bool FindZipEntry(InputFile& archive, std::string_view name, int stripFolders, ZipEntryLocation& entry,
                  std::string& error) {
  CentralDirectory central;
  if (!FindCentralDirectory(archive, central, error)) return false;
  bool byLastComponent = false;
  uint64_t localOffset = 0;
  const bool bare = name.find('/') == std::string_view::npos;
  const bool walked =
      WalkRecords(archive, central, error, [&](const uint8_t* fixed, const uint8_t* variable) {
        const uint16_t nameLength = Get16(fixed + 28);
        const std::string stored(reinterpret_cast<const char*>(variable), nameLength);
        std::string rowName = ZipRowName(stored);
        if (rowName.empty() || rowName.back() == '/') return false;
        if (stripFolders > 0 && !StripLeadingComponents(rowName, stripFolders)) return false;
        const bool isExact = rowName == name;
        // An exact match always wins, and the first match by last component is kept meanwhile.
        // Looking for "a.txt" among "x/a.txt", "y/a.txt" and "a.txt" takes the first, ignores the
        // second, then overwrites entry with the third and stops.
        if (!isExact && (!bare || byLastComponent || LastComponent(rowName) != name)) return false;
        FillLocation(fixed, variable, stored, entry, localOffset);
        byLastComponent = true;
        return isExact;
      });
  if (!walked) return false;
  // The flag is set by exact matches too, so here it means that some record was taken.
  if (!byLastComponent) {
    error = "the archive holds no entry \"" + std::string(name) + "\"";
    return false;
  }
  return LocateData(archive, central, localOffset, entry, error);
}

}  // namespace vantorel

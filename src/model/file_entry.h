// One row of the comparison (FileEntry), the entry every reader fills before handing a
// file to the comparison (ScratchEntry), and the status bits of a row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/user_interface.h"

namespace vantorel {

// DiffStatus bits, always listed in this order.
enum DiffStatus : uint16_t {
  Identical = 0x01,
  CrcDiffers = 0x02,
  Inserted = 0x04,
  Deleted = 0x08,
  Newer = 0x10,
  Older = 0x20,
  Bigger = 0x40,
  Smaller = 0x80,
};
// Compare mode only, beside Inserted or Deleted: the row is one half of a moved file, paired
// with a Deleted (or Inserted) row of the same size and CRC (engine/moved_files.h). Above
// the low byte, so the eight classic statuses, their masks and counts are unchanged; in
// list mode Status holds the CRC-16 and this bit means nothing.
inline constexpr uint16_t Moved = 0x100;
inline constexpr uint16_t kStatusBits[8] = {Identical, CrcDiffers, Inserted, Deleted,
                                            Newer,     Older,      Bigger,   Smaller};

// Facts about one half of a row that its status bits do not carry.
enum EntryFlag : uint8_t {
  TimeCoarse = 0x01,  // the time is a DOS local time of 2-second resolution (ZIP without exact times, list)
  Unreadable = 0x02,  // the file was listed but its contents could not be read
};

// CRC widths a side supplies (FileSet::CrcKind) and the run's CrcKind (0 = none).
enum CrcWidth : uint8_t { CrcNone = 0, Crc16 = 0x10, Crc32 = 0x20 };

// A row. The name is the file's relative path ("/" between directories); its text is
// owned by the ComparisonList that owns the row. A half the file does not have is zero.
struct FileEntry {
  std::string_view Name;
  int64_t NewTime = 0;  // modification time, seconds since the Unix epoch
  int64_t NewSize = 0;
  int64_t OldTime = 0;
  int64_t OldSize = 0;
  uint32_t NewCrc = 0;
  uint32_t OldCrc = 0;
  uint16_t Status = 0;  // DiffStatus bits; in list mode the file's CRC-16
  uint8_t NewAttr = 0;  // DOS attribute byte
  uint8_t OldAttr = 0;
  uint8_t NewFlags = 0;  // EntryFlag bits of each half
  uint8_t OldFlags = 0;
  // Scratch byte of the shown rows' quick filter: set on the rows of the comparison list
  // that pass it, walking them in the order they lie in memory, and read back in the
  // order they are shown. Means nothing outside that.
  uint8_t Passes = 0;
};
// The times are 64-bit so that no date compares by the sign of a packed value; the
// fields are ordered so that a row takes 64 bytes without padding holes.
static_assert(sizeof(FileEntry) <= 64);

// The reusable entry the readers fill for the current file: its name and the fields of
// the side being read (the other side's fields are ignored).
struct ScratchEntry {
  std::string Name;
  uint16_t Status = 1;
  uint32_t Crc = 0;
  int64_t Time = 0;  // seconds since the Unix epoch
  int64_t Size = 0;
  uint8_t Attr = 0;
  uint8_t Flags = 0;  // EntryFlag bits
};

}  // namespace vantorel

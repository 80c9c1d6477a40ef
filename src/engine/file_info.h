// The texts of the file information dialog for one row: the file name, its status spelled
// out, and for the New and the Old side the size, date, time, CRC-32 and attributes, with
// the marks of the values that are to be shown in bold because they differ.
#pragma once

#include <cstdint>
#include <string>

#include "model/app_state.h"

namespace vantorel {

inline constexpr const char* kNotAvailable = "<n/a>";

struct FileInfoSide {
  std::string Size;     // LNSize / LOSize
  std::string Date;     // LNDate / LODate
  std::string Time;     // LNTime / LOTime
  std::string Crc;      // LNCrc / LOCrc
  std::string Attr;     // LNAttr / LOAttr
  bool Enabled = true;  // false for a side the row has no file on: every text is "<n/a>"
};

struct FileInfoTexts {
  std::string Name;    // LName: the file name without its directory
  std::string Status;  // LStatus
  FileInfoSide New;
  FileInfoSide Old;
  // Bold marks; each applies to both sides' label.
  bool BoldCrc = false;
  bool BoldDate = false;
  bool BoldTime = false;
  bool BoldSize = false;
  bool BoldAttr = false;
};

// "- - - -" with R, H, S, A in positions 1, 3, 5, 7; "Volume label" for a volume entry.
std::string AttributeText(uint8_t attr);

// The word of every status bit set, in DiffStatus order, each with its trailing blanks.
std::string StatusWords(uint16_t status);

// Everything the dialog shows for row (in list-generation mode the row is shown as a New
// file alone and nothing is bold).
FileInfoTexts DescribeFileInfo(const AppState& state, const FileEntry& row);

}  // namespace vantorel

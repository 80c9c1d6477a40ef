// CellColours: the foreground and background colour of every grid cell by the row's
// status value (0..255) and the grid column (1..8), rebuilt from the colour set in force
// so that drawing a cell costs two table look-ups. Colours are 0xBBGGRR values.
#pragma once

#include <array>
#include <cstdint>

#include "model/file_entry.h"
#include "model/settings.h"

namespace vantorel {

class CellColours {
 public:
  CellColours();

  // BuildCellColours: refills both tables from the colour set settings.ColorSet.
  void Build(const Settings& settings);

  // A Moved row takes the Moved colours in every column but the directory.
  uint32_t Fore(uint16_t status, int column) const {
    return (status & Moved) && column != 8 ? movedFore_ : fore_[Slot(status, column)];
  }
  uint32_t Back(uint16_t status, int column) const {
    return (status & Moved) && column != 8 ? movedBack_ : back_[Slot(status, column)];
  }

 private:
  static size_t Slot(uint16_t status, int column) {
    return static_cast<size_t>(status & 0xFF) * 8 + static_cast<size_t>((column - 1) & 7);
  }
  std::array<uint32_t, 256 * 8> fore_{};
  std::array<uint32_t, 256 * 8> back_{};
  uint32_t movedFore_ = 0, movedBack_ = 0;
};

}  // namespace vantorel

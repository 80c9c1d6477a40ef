/*
 * Precomputes the text and background colour of every cell for each 8-bit status value, so drawing
 * needs only a lookup by status and column. Build has to run again when the settings change; the
 * constructor fills the tables from default settings.
 */
#include "reports/cell_colours.h"

#include "model/file_entry.h"
#include "reports/colour_sets.h"

namespace vantorel {

namespace {
// Status indexes of the colour sets, in DiffStatus order.
enum PairIndex { kIdentical, kCrcDiffers, kInserted, kDeleted, kNewer, kOlder, kBigger, kSmaller };
}  // namespace

CellColours::CellColours() { Build(Settings{}); }

void CellColours::Build(const Settings& settings) {
  std::array<ColourPair, 8> pairs;
  for (int i = 0; i < 8; ++i) pairs[i] = StatusPair(settings, settings.ColorSet, i);
  // The moved colours stay outside the table, which is indexed by status bits alone.
  const ColourPair moved = StatusPair(settings, settings.ColorSet, kMovedColourIndex);
  movedFore_ = moved.Fore;
  movedBack_ = moved.Back;

  for (int s = 0; s < 256; ++s) {
    std::array<ColourPair, 9> cell;  // by column; 0 unused
    auto fill = [&](const ColourPair& p) {
      for (int c = 1; c <= 7; ++c) cell[c] = p;
    };
    // Inserted or deleted colours the whole row up to column 7, and the other difference bits are
    // then ignored; Inserted wins if both are set.
    if (s & Inserted) {
      fill(pairs[kInserted]);
    } else if (s & Deleted) {
      fill(pairs[kDeleted]);
    } else {
      // The Identical bit itself is not consulted: status 0 draws like status 1.
      fill(pairs[kIdentical]);
      if (s & CrcDiffers) cell[1] = cell[5] = pairs[kCrcDiffers];
      // Columns 3 and 7 get opposite colours, as do 2 and 6 for size: newer on one side means
      // older on the other.
      if (s & Newer) {
        cell[3] = pairs[kNewer];
        cell[7] = pairs[kOlder];
      }
      if (s & Older) {
        cell[3] = pairs[kOlder];
        cell[7] = pairs[kNewer];
      }
      if (s & Bigger) {
        cell[2] = pairs[kBigger];
        cell[6] = pairs[kSmaller];
      }
      if (s & Smaller) {
        cell[2] = pairs[kSmaller];
        cell[6] = pairs[kBigger];
      }
    }
    cell[8] = pairs[kIdentical];
    for (int c = 1; c <= 8; ++c) {
      fore_[Slot(static_cast<uint16_t>(s), c)] = cell[c].Fore;
      back_[Slot(static_cast<uint16_t>(s), c)] = cell[c].Back;
    }
  }
}

}  // namespace vantorel

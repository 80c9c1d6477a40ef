// The looks of the eight statuses: three colour sets for the result grid (foreground and
// background per status, plus a plain pair for list mode and blank cells) and three font
// style sets for the printed Diff report. Colours are 0xBBGGRR values. Sets 0 and 1 of
// each kind are fixed; set 2 (Custom) lives in Settings and is edited by the options
// dialog and the settings file.
#pragma once

#include <array>
#include <cstdint>

#include "model/settings.h"

namespace vantorel {

enum ColourSetNumber : int { ColourSetWindows = 0, ColourSetDos = 1, ColourSetCustom = 2 };
enum StyleSetNumber : int { StyleSetNone = 0, StyleSetStandard = 1, StyleSetCustom = 2 };

inline constexpr int kStatusCount = 8;
// The colour index of a Moved row (one half of a moved pair), after the eight statuses.
inline constexpr int kMovedColourIndex = 8;

struct ColourPair {
  uint32_t Fore = 0;
  uint32_t Back = 0;
  bool operator==(const ColourPair&) const = default;
};

// The colours of status index (0 Identical .. 7 Smaller, 8 Moved) in colour set `set`. A
// set number other than 1 or 2 is taken as the Windows set; an index outside 0..8 gives
// the set's plain pair.
ColourPair StatusPair(const Settings& settings, int set, int index);

// The plain pair of colour set `set` (Windows for unknown numbers).
ColourPair PlainPair(int set);

// The font styles (StyleBits) of status index in style set `set`. Unknown set numbers
// and indexes outside 0..7 are plain.
uint8_t StatusStyle(const Settings& settings, int set, int index);

}  // namespace vantorel

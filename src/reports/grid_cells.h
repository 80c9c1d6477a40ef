// What each cell of the result grid shows: the texts of the compare-mode and list-mode
// columns, which cells are blank, and the column widths and captions that LayoutGrid
// derives from the display font's metrics. Free of Qt so that the rules can be checked
// directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/file_entry.h"
#include "model/settings.h"

namespace vantorel {

inline constexpr int kGridColumns = 9;  // 0 (row numbers) .. 8 (directory)

// The display font as LayoutGrid measures it.
struct GridFontMetrics {
  int LetterWidth = 0;  // TextWidth("ABC") / 3, rounded half to even
  int DigitWidth = 0;   // TextWidth("0123456789") / 10, rounded half to even
  int RowHeight = 0;    // TextHeight("A")
  bool FixedPitchFont = false;
};

// Rounds to the nearest integer, ties to the even one.
int RoundHalfEven(double value);
// Number of decimal digits of n (1 for 0).
int DecimalDigits(int64_t n);

enum class CellKind : uint8_t {
  Text,       // filled with the background, text in the foreground
  Blank,      // only filled with the blank colour
  Separator,  // column 4 in compare mode: one black line on the left edge
  Nothing,    // list mode's columns 4 and 7: nothing is drawn
};

struct CellContent {
  CellKind Kind = CellKind::Nothing;
  std::string Text;
  bool RightAligned = false;
};

// The file-name part of a row name (after its last "/"). With a fixed-pitch font the
// name is shifted right so that names line up on their last dot: a base of fewer than
// eight characters gets 8 - base length leading blanks. A longer base is never cut.
std::string GridFileName(std::string_view name, bool fixedPitch);
// The directory part of a row name, without its trailing "/"; empty for a name without "/".
std::string GridDirectory(std::string_view name);

// The content of grid column 1..8 for row (compare mode or list mode). oldName, when not
// empty, is how the Old file is spelt (names matched without regard to letter case).
CellContent GridCellContent(const FileEntry& row, int column, bool listMode, bool fixedPitch, DateOrder order,
                            std::string_view oldName = {});

// Widths (in pixels, without the grid line) and captions of the nine columns.
struct GridLayout {
  std::array<int, kGridColumns> Widths{};
  std::array<std::string, kGridColumns> Captions{};
};

// The captions at window creation.
std::array<std::string, kGridColumns> InitialColumnCaptions();

// LayoutGrid's widths for matchingCount rows; captions 5 to 7 are changed in captions.
// nameLetters is the longest shown file name in characters: the name columns are made
// wide enough for it (at least 13 letters, at most 40), so long names are readable
// without dragging the column.
GridLayout ComputeGridLayout(const GridFontMetrics& metrics, int32_t matchingCount, bool listMode,
                             int nameLetters, const std::array<std::string, kGridColumns>& captions);

// Characters (UTF-8 code points) in text.
int CharacterCount(std::string_view text);

}  // namespace vantorel

/*
 * Turns one compared row into what a grid column shows, and works out the widths and captions of
 * the nine columns. GridCellContent settles the mode first, because a column number can mean
 * different things in list mode and in compare mode, and then builds its text from the name
 * helpers and the shared formatters. ComputeGridLayout relies on the same numbering, so a column
 * moved in one must be moved in the other. No function here keeps state between calls.
 */
#include "reports/grid_cells.h"

#include <algorithm>
#include <cmath>

#include "model/row_time.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {
constexpr int kMinNameLetters = 13;
constexpr int kMaxNameLetters = 40;
}  // namespace

// nearbyint follows the current floating-point rounding mode; under the default one 2.5 gives 2
// and 3.5 gives 4.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

int DecimalDigits(int64_t n) {
  if (n < 0) n = -n;
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

int CharacterCount(std::string_view text) {
  int count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string GridFileName(std::string_view name, bool fixedPitch) {
  const size_t slash = name.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (!fixedPitch) return std::string(file);
  const size_t dot = file.rfind('.');
  // Without a dot the whole name is the base. "a.txt" has a base of 1 and gets 7 blanks; ".txt"
  // has an empty base and gets 8.
  const int baseLength = CharacterCount(dot == std::string_view::npos ? file : file.substr(0, dot));
  const int pad = std::max(0, 8 - baseLength);
  return std::string(static_cast<size_t>(pad), ' ') + std::string(file);
}

std::string GridDirectory(std::string_view name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(name.substr(0, slash));
}

CellContent GridCellContent(const FileEntry& row, int column, bool listMode, bool fixedPitch, DateOrder order,
                            std::string_view oldName) {
  auto text = [](std::string t, bool right = false) {
    return CellContent{CellKind::Text, std::move(t), right};
  };
  if (listMode) {
    switch (column) {
      case 1: return text(GridFileName(row.Name, fixedPitch));
      case 2: return text(std::to_string(row.NewSize), true);
      case 3: return text(ShortDateTimeText(PackedLocalTime(row.NewTime), order));
      case 5: return text(HexWord(row.Status));
      case 6: return text(HexLong(row.NewCrc));
      case 8: return text(GridDirectory(row.Name));
      default: return {};
    }
  }
  // A deleted row has no new file and an inserted row no old one, so that side's three cells go
  // blank while the directory in column 8 still shows.
  const bool newBlank = (row.Status & Deleted) != 0;
  const bool oldBlank = (row.Status & Inserted) != 0;
  const CellContent blank{CellKind::Blank, {}, false};
  switch (column) {
    case 1: return newBlank ? blank : text(GridFileName(row.Name, fixedPitch));
    case 2:
      // The blank test comes first, so the flags of a side that does not exist never matter.
      if (!newBlank && (row.NewFlags & Unreadable)) return text("Unreadable", true);
      return newBlank ? blank : text(std::to_string(row.NewSize), true);
    case 3: return newBlank ? blank : text(ShortDateTimeText(PackedLocalTime(row.NewTime), order));
    case 4: return {CellKind::Separator, {}, false};
    case 5: return oldBlank ? blank : text(GridFileName(oldName.empty() ? row.Name : oldName, fixedPitch));
    case 6:
      if (!oldBlank && (row.OldFlags & Unreadable)) return text("Unreadable", true);
      return oldBlank ? blank : text(std::to_string(row.OldSize), true);
    case 7: return oldBlank ? blank : text(ShortDateTimeText(PackedLocalTime(row.OldTime), order));
    case 8: return text(GridDirectory(row.Name));
    default: return {};
  }
}

std::array<std::string, kGridColumns> InitialColumnCaptions() {
  return {"", "New file", "Size", "DateTime", "*", "Old file", "Size", "DateTime", "Directory"};
}

GridLayout ComputeGridLayout(const GridFontMetrics& m, int32_t matchingCount, bool listMode, int nameLetters,
                             const std::array<std::string, kGridColumns>& captions) {
  GridLayout g;
  g.Captions = captions;
  // With letters 8 pixels wide, a longest name of 5 letters still gets 13 * 8 = 104 pixels, and
  // one of 60 letters stops at 40 * 8 = 320.
  const int nameWidth = std::clamp(nameLetters, kMinNameLetters, kMaxNameLetters) * m.LetterWidth;
  g.Widths[0] = DecimalDigits(matchingCount) * m.LetterWidth + 4;
  g.Widths[1] = nameWidth;
  g.Widths[2] = 11 * m.DigitWidth;
  g.Widths[4] = 1;
  g.Widths[3] = (m.FixedPitchFont ? 15 : 14) * m.DigitWidth;
  g.Widths[8] = 160 * m.LetterWidth;
  if (listMode) {
    g.Captions[5] = "Crc16";
    g.Captions[6] = "Crc32";
    g.Widths[5] = 5 * m.LetterWidth;
    g.Widths[6] = 9 * m.LetterWidth;
    // Zero width matches GridCellContent, which returns nothing to draw for columns 4 and 7 in
    // list mode.
    g.Widths[7] = 0;
    g.Widths[4] = 0;
  } else {
    // The old side copies its captions and widths from the new side. Setting captions 5 and 6
    // again also undoes "Crc16" and "Crc32" when the captions passed in come from a list-mode
    // layout.
    g.Captions[5] = "Old file";
    g.Captions[7] = g.Captions[3];
    g.Captions[6] = g.Captions[2];
    g.Widths[4] = 1;
    g.Widths[5] = g.Widths[1];
    g.Widths[7] = g.Widths[3];
    g.Widths[6] = g.Widths[2];
  }
  return g;
}

}  // namespace vantorel

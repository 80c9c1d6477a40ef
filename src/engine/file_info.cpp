/*
 * Builds the display texts for one row from its status bits and the values stored for both sides.
 * The status decides which sides exist; an absent side gets placeholder texts and is disabled. The
 * bold marks are worked out last, since some of them compare the finished texts of the two sides.
 */
#include "engine/file_info.h"

#include "model/row_time.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {

FileInfoSide SideTexts(const AppState& state, bool present, int64_t size, int64_t time, uint32_t crc,
                       uint8_t attr) {
  FileInfoSide side;
  if (!present) {
    side.Size = side.Date = side.Time = side.Crc = side.Attr = kNotAvailable;
    side.Enabled = false;
    return side;
  }
  DateAndTimeTexts(PackedLocalTime(time), state.Options.DateFormat, side.Date, side.Time);
  side.Size = std::to_string(size);
  side.Crc = HexLong(crc);
  side.Attr = AttributeText(attr);
  return side;
}

}  // namespace

std::string AttributeText(uint8_t attr) {
  // This bit overrides the others, so no letters are shown with it.
  if (attr & 0x08) return "Volume label";
  // The letters replace the dashes at indexes 0, 2, 4 and 6: 0x21 (0x01 and 0x20) gives "R - - A".
  std::string text = "- - - -";
  if (attr & 0x01) text[0] = 'R';
  if (attr & 0x02) text[2] = 'H';
  if (attr & 0x04) text[4] = 'S';
  if (attr & 0x20) text[6] = 'A';
  return text;
}

std::string StatusWords(uint16_t status) {
  // The order must match kStatusBits, because both are read with the same index.
  static const char* const kWords[8] = {"Identical  ", "CRC-different   ", "Inserted   ", "Deleted   ",
                                        "Newer   ",    "Older   ",         "Bigger   ",   "Smaller   "};
  std::string text;
  for (int i = 0; i < 8; ++i)
    if (status & kStatusBits[i]) text += kWords[i];
  return text;
}

FileInfoTexts DescribeFileInfo(const AppState& state, const FileEntry& row) {
  // Treating the row as Inserted makes the Old side unavailable, whatever status is stored.
  const uint16_t s = state.ListMode ? static_cast<uint16_t>(Inserted) : row.Status;
  FileInfoTexts info;
  const size_t slash = row.Name.rfind('/');
  info.Name = std::string(slash == std::string_view::npos ? row.Name : row.Name.substr(slash + 1));
  info.New = SideTexts(state, !(s & Deleted), row.NewSize, row.NewTime, row.NewCrc, row.NewAttr);
  info.Old = SideTexts(state, !(s & Inserted), row.OldSize, row.OldTime, row.OldCrc, row.OldAttr);
  if (state.ListMode) {
    info.Status = "(n/a)";
    return info;
  }
  info.Status = StatusWords(s);
  info.BoldCrc = (s & CrcDiffers) != 0;
  // The formatted texts are compared, not the raw times: files of the same day at different hours
  // get only the time in bold.
  if (s & (Newer | Older)) {
    info.BoldDate = info.New.Date != info.Old.Date;
    info.BoldTime = info.New.Time != info.Old.Time;
  }
  info.BoldSize = (s & (Bigger | Smaller)) != 0;
  // An absent side's attributes are not compared, so an inserted or deleted row never has them in
  // bold.
  info.BoldAttr = info.New.Enabled && info.Old.Enabled && row.NewAttr != row.OldAttr;
  return info;
}

}  // namespace vantorel

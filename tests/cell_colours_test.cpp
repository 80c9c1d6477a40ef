// Which colour pair of the colour set in force each grid cell takes, by the row's status
// and the column, in each of the three colour sets.
#include "reports/cell_colours.h"

#include <gtest/gtest.h>

#include "model/file_entry.h"
#include "reports/colour_sets.h"

namespace vantorel {
namespace {

// Status indexes of the colour sets.
enum { kIdentical, kCrc, kInserted, kDeleted, kNewer, kOlder, kBigger, kSmaller };

struct Case {
  uint16_t Status;
  int Column;
  int Pair;  // status index of the pair the cell takes
};

// Inserted and Deleted rows take their pair in every column but the directory; other rows
// take the Identical pair except where a bit marks a column, the New half with the bit's
// own pair and the Old half with its opposite.
const Case kCases[] = {
    {Inserted, 1, kInserted},
    {Inserted, 3, kInserted},
    {Inserted, 5, kInserted},
    {Inserted, 7, kInserted},
    {Inserted | Newer | Bigger, 2, kInserted},
    {Deleted, 2, kDeleted},
    {Deleted, 6, kDeleted},
    {Newer | Bigger, 1, kIdentical},
    {Newer | Bigger, 2, kBigger},
    {Newer | Bigger, 3, kNewer},
    {Newer | Bigger, 5, kIdentical},
    {Newer | Bigger, 6, kSmaller},
    {Newer | Bigger, 7, kOlder},
    {Older | Smaller, 2, kSmaller},
    {Older | Smaller, 3, kOlder},
    {Older | Smaller, 6, kBigger},
    {Older | Smaller, 7, kNewer},
    {Identical | CrcDiffers, 1, kCrc},
    {Identical | CrcDiffers, 5, kCrc},
    {Identical | CrcDiffers, 2, kIdentical},
    {Identical | CrcDiffers, 7, kIdentical},
    {Identical, 3, kIdentical},
    {0, 3, kIdentical},  // the Identical bit itself is not consulted
    {Inserted, 8, kIdentical},
    {Deleted, 8, kIdentical},
    {Newer | Bigger, 8, kIdentical},
    {0x0200 | Newer, 3, kNewer},  // only the low byte and the Moved bit of the status word count
};

TEST(CellColours, EachCellTakesItsPairInEveryColourSet) {
  Settings settings;
  settings.CustomBack[kInserted] = 0x123456;
  settings.CustomFore[kNewer] = 0x654321;
  for (int set : {ColourSetWindows, ColourSetDos, ColourSetCustom}) {
    settings.ColorSet = static_cast<uint16_t>(set);
    CellColours colours;
    colours.Build(settings);
    for (const Case& c : kCases) {
      const ColourPair expected = StatusPair(settings, set, c.Pair);
      EXPECT_EQ(colours.Fore(c.Status, c.Column), expected.Fore)
          << "set " << set << " status " << c.Status << " column " << c.Column;
      EXPECT_EQ(colours.Back(c.Status, c.Column), expected.Back)
          << "set " << set << " status " << c.Status << " column " << c.Column;
    }
  }
}

// The Custom set's colours are read when the table is built, not when a cell is drawn; a
// new table starts from the default settings (the Windows set).
TEST(CellColours, BuiltFromTheSettingsInForce) {
  CellColours colours;
  EXPECT_EQ(colours.Back(Inserted, 1), StatusPair(Settings{}, ColourSetWindows, kInserted).Back);
  Settings settings;
  settings.ColorSet = ColourSetCustom;
  settings.CustomBack[kDeleted] = 0x010203;
  colours.Build(settings);
  settings.CustomBack[kDeleted] = 0x0A0B0C;
  EXPECT_EQ(colours.Back(Deleted, 5), 0x010203u);
  colours.Build(settings);
  EXPECT_EQ(colours.Back(Deleted, 5), 0x0A0B0Cu);
}

}  // namespace
}  // namespace vantorel

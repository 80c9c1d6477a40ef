/*
 * Pins down the colour pair and the text style that each status gets from a chosen set. The
 * expected tables are indexed by status number, 0 to 7, and a pair holds the foreground first.
 * StatusPair and StatusStyle take the settings because the Custom sets live there, while PlainPair
 * needs only the set number. Numbers outside the known sets or statuses still give a defined
 * result.
 */
#include "reports/colour_sets.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(ColourSets, FixedSetsHoldTheirColours) {
  const Settings s;
  // Windows: gray on white for Identical, black on the status colour for the rest.
  const ColourPair windows[] = {{0x808080, 0xFFFFFF}, {0, 0x0000FF}, {0, 0x00FFFF}, {0, 0x00FF00},
                                {0, 0xFFFF00},        {0, 0xFF00FF}, {0, 0xFFFF00}, {0, 0xFF00FF}};
  const ColourPair dos[] = {{0xFFFFFF, 0x800000}, {0xFFFFFF, 0x0000FF}, {0x00FFFF, 0x800000},
                            {0x0000FF, 0x800000}, {0, 0xFFFF00},        {0, 0xFF00FF},
                            {0, 0xFFFF00},        {0, 0xFF00FF}};
  for (int i = 0; i < kStatusCount; ++i) {
    EXPECT_EQ(StatusPair(s, ColourSetWindows, i), windows[i]) << i;
    EXPECT_EQ(StatusPair(s, ColourSetDos, i), dos[i]) << i;
    // The Custom set starts as the Windows set.
    EXPECT_EQ(StatusPair(s, ColourSetCustom, i), windows[i]) << i;
  }
  EXPECT_EQ(PlainPair(ColourSetWindows), (ColourPair{0, 0xFFFFFF}));
  EXPECT_EQ(PlainPair(ColourSetDos), (ColourPair{0xFFFFFF, 0x800000}));
  EXPECT_EQ(PlainPair(ColourSetCustom), (ColourPair{0, 0xFFFFFF}));
}

TEST(ColourSets, CustomSetFollowsTheSettingsOnly) {
  Settings s;
  s.CustomFore[3] = 0x123456;
  s.CustomBack[3] = 0x654321;
  // The pair is built from both arrays at the same index: CustomFore[3] first, CustomBack[3]
  // second.
  EXPECT_EQ(StatusPair(s, ColourSetCustom, 3), (ColourPair{0x123456, 0x654321}));
  EXPECT_EQ(StatusPair(s, ColourSetWindows, 3), (ColourPair{0, 0x00FF00}));
  EXPECT_EQ(StatusPair(s, ColourSetDos, 3), (ColourPair{0x0000FF, 0x800000}));
  EXPECT_EQ(PlainPair(ColourSetCustom), (ColourPair{0, 0xFFFFFF}));
}

TEST(ColourSets, OutOfRangeNumbersAreSafe) {
  const Settings s;
  // An unknown set falls back to the Windows set, whereas an unknown status keeps the set and
  // takes its plain pair.
  EXPECT_EQ(StatusPair(s, 7, 1), StatusPair(s, ColourSetWindows, 1));
  EXPECT_EQ(StatusPair(s, -1, 1), StatusPair(s, ColourSetWindows, 1));
  EXPECT_EQ(StatusPair(s, ColourSetDos, 9), PlainPair(ColourSetDos));
  EXPECT_EQ(StatusPair(s, ColourSetDos, -1), PlainPair(ColourSetDos));
  EXPECT_EQ(PlainPair(9), PlainPair(ColourSetWindows));
  EXPECT_EQ(StatusStyle(s, StyleSetStandard, 8), 0);
  // Status 1 is bold in Standard, so 0 shows that an unknown style set means plain and not
  // Standard.
  EXPECT_EQ(StatusStyle(s, 5, 1), 0);
}

TEST(StyleSets, NoneStandardAndCustom) {
  Settings s;
  const uint8_t standard[] = {0,         StyleBold, StyleUnderline, StyleStrikeout,
                              StyleBold, StyleBold, StyleBold,      StyleBold};
  // Each entry differs from the Standard one, so reading the wrong set shows at every status; the
  // last also combines two flags.
  s.CustomStyles = {StyleItalic, StyleItalic, 0, 0, 0, 0, 0, StyleBold | StyleUnderline};
  for (int i = 0; i < kStatusCount; ++i) {
    EXPECT_EQ(StatusStyle(s, StyleSetNone, i), 0) << i;  // None is plain whatever Custom holds
    EXPECT_EQ(StatusStyle(s, StyleSetStandard, i), standard[i]) << i;
    EXPECT_EQ(StatusStyle(s, StyleSetCustom, i), s.CustomStyles[static_cast<size_t>(i)]) << i;
  }
  // The initial Custom set equals Standard.
  const Settings fresh;
  for (int i = 0; i < kStatusCount; ++i) EXPECT_EQ(StatusStyle(fresh, StyleSetCustom, i), standard[i]) << i;
}

}  // namespace
}  // namespace vantorel

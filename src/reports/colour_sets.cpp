/*
 * Looks up the colours and font styles of a status by set number and index, from constant tables
 * for the fixed sets and from Settings for the custom one. StatusPair and StatusStyle index their
 * tables only after ValidIndex has passed, and fall back to a plain look instead of failing.
 * Nothing is cached, so changed custom colours show at the next call.
 */
#include "reports/colour_sets.h"

namespace vantorel {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGray = 0x808080;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kLime = 0x00FF00;
constexpr uint32_t kAqua = 0xFFFF00;
constexpr uint32_t kFuchsia = 0xFF00FF;
constexpr uint32_t kNavy = 0x800000;
constexpr uint32_t kLightBlue = 0xFFC080;  // 0xBBGGRR: a pale blue, unlike every status colour

// Rows stand in status index order, the same as in kDosSet and kStandardStyles; moving one gives a
// status another's look.
constexpr std::array<ColourPair, kStatusCount> kWindowsSet{{
    {kGray, kWhite},     // Identical
    {kBlack, kRed},      // CRC differs
    {kBlack, kYellow},   // Inserted
    {kBlack, kLime},     // Deleted
    {kBlack, kAqua},     // Newer
    {kBlack, kFuchsia},  // Older
    {kBlack, kAqua},     // Bigger
    {kBlack, kFuchsia},  // Smaller
}};

constexpr std::array<ColourPair, kStatusCount> kDosSet{{
    {kWhite, kNavy},
    {kWhite, kRed},
    {kYellow, kNavy},
    {kRed, kNavy},
    {kBlack, kAqua},
    {kBlack, kFuchsia},
    {kBlack, kAqua},
    {kBlack, kFuchsia},
}};

constexpr std::array<uint8_t, kStatusCount> kStandardStyles{
    0, StyleBold, StyleUnderline, StyleStrikeout, StyleBold, StyleBold, StyleBold, StyleBold};

bool ValidIndex(int index) { return index >= 0 && index < kStatusCount; }

}  // namespace

ColourPair PlainPair(int set) {
  if (set == ColourSetDos) return {kWhite, kNavy};
  return {kBlack, kWhite};
}

ColourPair StatusPair(const Settings& settings, int set, int index) {
  // Tested before ValidIndex, which accepts 0..7 only: index 8 would otherwise end in the plain
  // pair.
  if (index == kMovedColourIndex) {
    switch (set) {
      case ColourSetDos: return {kBlack, kLightBlue};
      case ColourSetCustom: return {settings.CustomMovedFore, settings.CustomMovedBack};
      default: return {kBlack, kLightBlue};
    }
  }
  if (!ValidIndex(index)) return PlainPair(set);
  const auto i = static_cast<size_t>(index);
  switch (set) {
    case ColourSetDos: return kDosSet[i];
    case ColourSetCustom: return {settings.CustomFore[i], settings.CustomBack[i]};
    default: return kWindowsSet[i];
  }
}

uint8_t StatusStyle(const Settings& settings, int set, int index) {
  if (!ValidIndex(index)) return 0;
  const auto i = static_cast<size_t>(index);
  switch (set) {
    case StyleSetStandard: return kStandardStyles[i];
    case StyleSetCustom: return settings.CustomStyles[i];
    default: return 0;
  }
}

}  // namespace vantorel

// The window-free part of the options dialog: the values of its controls as plain data,
// filled from the options in force and applied back to them (masks, fonts, styles,
// colours, batch texts, filter masks, with the dialog's error messages); the filter boxes'
// two views; the layout, batch and font-size helpers of its pages; and the work after the
// dialog closes (re-filtering only when a filter mask changed).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/app_state.h"

namespace vantorel {

// Filter boxes of the Filters page in DiffStatus order (OIdentical, OCRCDifferent,
// OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller) and ODifferent.
struct FilterBoxes {
  std::array<bool, 8> Status{};
  bool AnyDifference = false;
  bool operator==(const FilterBoxes&) const = default;
};

// The switch between the exclude and the include view: every box inverted.
FilterBoxes InvertFilterBoxes(const FilterBoxes& boxes);
// ShowMask of boxes in the exclude view: 0xFFFF with the bit of every ticked box cleared.
uint16_t ShowMaskOf(const FilterBoxes& excludeBoxes);
// The eight status boxes of the exclude view for a ShowMask (ODifferent is left clear).
FilterBoxes ExcludeBoxesOf(uint16_t showMask);
// "Any difference" ticks the seven difference boxes.
void TickAnyDifference(FilterBoxes& boxes);

// The most top folders the Scanning page lets archive and list names lose.
inline constexpr int kMaxStripFolders = 99;

// Every control of the seven pages that the options are read from, by control name.
struct OptionsForm {
  // Scanning
  std::string WildInclude, WildExclude;
  bool CheckSubDir = false, CheckCRC = false, CheckIgnorePath = false, CheckPause = false, CheckSys = false,
       CheckHid = false, CheckAlsoArc = false, CheckHidDirs = false, CheckSkipAll = false,
       CheckErrExclude = false, CheckVol = false, CheckMoved = false;
  int StripFolders = 0;  // the top folders of archive and list names left out
  // The paths left out, one pattern a line, and the version-control folders box.
  std::string ExcludePaths;
  bool CheckExcludeVCS = false;
  bool CheckIgnoreCase = false;
  // User
  bool OptCloseProgress = false, OptShowStatus = false, OptStartCmdLine = false, OptShowHelpBubbles = false,
       OptSaveWindowPos = false, OptSaveHistory = false, cbConfirmOverwrite = false, cbQuitSave = false,
       OptFilterClear = false, optFilterSave = false, OptFilterPrint = false;
  std::string ExternalCompare;  // the outside compare program ("meld %1 %2"), empty for the file view
  // Layout
  bool cbDblColumn = false, cbDatimStatus = false, cbShortStatus = false, cbSizeStatus = false,
       cbIncSize = false, cbIncCRC = false, cbIncDate = false, cbAppendStatus = false;
  // Printing: font texts as typed, the style set chosen and the working Custom styles.
  std::string CBPFontName, CBPFontSize;
  int PrinterStyleSet = 0;
  std::array<uint8_t, 8> CustomStyles{};
  // Display: date format, font texts, colour set chosen and the working Custom colours.
  DateOrder CountryGroup1 = DateOrder::USA;
  std::string CFontName, CFontSize;
  int ColorSet = 0;
  std::array<uint32_t, 8> CustomFore{}, CustomBack{};
  // Batch
  std::string LOutput, OBatchBefore, OBatchAfter;
  bool OBatchDrive = false, OBatchExt = false, OBatchPath = false, OBatchFull = false;
  // Filters, in the exclude view's meaning, and the ignore boxes.
  FilterBoxes Exclude;
  bool iCRC = false, iDate = false, iSize = false;
};

// Fills the form from the options in force. The filter boxes take ShowMask; ODifferent
// (AnyDifference) is the caller's to keep, since the dialog keeps it between showings.
void LoadOptionsForm(const AppState& state, OptionsForm& form);

struct ApplyOutcome {
  bool LayoutGrid = false;    // the display font changed: lay the grid out again
  bool HintsChanged = false;  // ShowHelpBubbles changed: prepare the hints again
};

// Applies the form to the options in force, showing the dialog's messages for invalid
// masks, exclude patterns and font sizes (the rest is applied all the same; a pattern
// that is not valid is not kept).
ApplyOutcome ApplyOptionsForm(AppState& state, const OptionsForm& form);

// A font size text: a whole decimal number (blanks around it allowed). No value when the
// text is not a number.
std::optional<int> ParseFontSize(const std::string& text);

// The spin buttons beside a font size: down subtracts 1 unless below 2, up adds 1 unless
// 100 or more. The new text, or no value for an empty text; a text that is not a number
// shows "'<text>' is not a valid integer value" and gives no value.
std::optional<std::string> SpinFontSize(AppState& state, const std::string& text, bool up);

// The sample lines LS10 .. LS15 of the Layout page.
std::array<std::string, 6> LayoutSampleLines(const OptionsForm& form);

// The sample line of the Batch page.
std::string BatchSampleText(const OptionsForm& form);

// The work after the dialog closed, whatever closed it: when rows exist and either mask
// differs from the value noted before the dialog opened, the filter pass runs again.
// True when it ran.
bool RefilterAfterOptions(AppState& state, uint16_t compareMaskBefore, uint16_t showMaskBefore);

}  // namespace vantorel

// Every user option, named after its key in the settings file and holding its default
// until the settings file, the command line or the options dialog changes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/date_order.h"

namespace vantorel {

// Font style bits of the print style sets.
enum StyleBits : uint8_t { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeout = 8 };

// The form of a saved Diff report: the classic text, or one of the machine-readable forms.
enum class ReportFormat : uint8_t { Text, Csv, Json, JsonLines };

struct Settings {
  // [Vantorel]
  bool AutoMode = false;
  bool Batch = false;
  bool CloseProgressDlg = false;
  bool SaveWindowPos = true;
  bool SaveHistory = true;
  bool ShowHelpBubbles = true;
  bool QuitSave = true;
  bool FilterClear = true;
  bool FilterSave = true;
  bool FilterPrint = true;
  bool NoPath = false;
  bool Pause = false;
  bool PrintBoth = false;
  bool Quick = false;
  uint8_t SpecialAttr = 0;  // 2 hidden, 4 system, 8 volume label
  bool SpecialAlsoArc = true;
  bool Recurse = false;
  bool ShowStatusDlg = false;
  bool Silent = false;
  bool StartIfCmdLine = true;
  bool Verbose = false;
  bool SkipAllFiles = false;
  bool HiddenDirs = false;
  bool ExcludeErrFiles = false;
  bool VolumeID = false;
  bool PairMoved = false;  // an Inserted and a Deleted file of equal size and CRC are one Moved file

  // [Scanning]: paths and directories left out of every set (as --exclude and
  // --exclude-vcs), in the order they were entered
  std::vector<std::string> ExcludePatterns;
  bool ExcludeVCS = false;
  // Names are matched without regard to letter case (Unicode simple case folding), for
  // trees copied to or from file systems that do not keep it.
  bool IgnoreCase = false;

  // [Saving]
  bool ConfirmOverwrite = true;

  // [Display]
  uint16_t ColorSet = 0;  // 0 Windows, 1 DOS, 2 Custom
  int DisplayFontSize = 8;
  std::string DisplayFontName = "Arial";
  std::array<uint32_t, 8> CustomFore{0x808080, 0, 0, 0, 0, 0, 0, 0};
  std::array<uint32_t, 8> CustomBack{0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                     0xFFFF00, 0xFF00FF, 0xFFFF00, 0xFF00FF};
  uint32_t CustomMovedFore = 0x000000;  // Fore8 / Back8: the colours of a Moved row
  uint32_t CustomMovedBack = 0xFFC080;

  // [Printer]
  int PrinterFontSize = 10;
  std::string PrinterFontName = "Courier";
  int PrinterOrientation = 0;  // 0 portrait, 1 landscape
  int PrinterStyleSet = 0;     // 0 None, 1 Standard, 2 Custom
  std::string PdfFile;         // the file the PDF printer writes when no printer is installed
                               // (empty: Vantorel.pdf in the home folder)
  std::array<uint8_t, 8> CustomStyles{0,         StyleBold, StyleUnderline, StyleStrikeout,
                                      StyleBold, StyleBold, StyleBold,      StyleBold};

  // [FileView]: the outside program that compares two files instead of the file view
  // ("meld %1 %2"; empty: the file view)
  std::string ExternalCompare;

  // [Batch]; BatchBefore holds one blank appended and BatchAfter one blank in front
  // when they are not empty.
  std::string OutputFile;
  std::string BatchBefore;
  std::string BatchAfter;
  bool BatchDrive = false;
  bool BatchPath = true;
  bool BatchFull = false;
  bool BatchExt = true;

  // [Layout]
  bool DiffDblColumn = false;
  bool DiffCRC = false;
  bool DiffDate = false;
  bool DiffSize = false;
  bool DiffShortStatus = false;
  bool DiffDatimStatus = true;
  bool DiffSizeStatus = true;
  bool DiffAppendStatus = false;

  // Not stored: follows WIN.INI or the locale at each start.
  DateOrder DateFormat = DateOrder::USA;
  // Not stored: set by the command line for one run.
  ReportFormat DiffFormat = ReportFormat::Text;
  bool Quiet = false;  // automode prints nothing but errors
  // Leading folders left out of the names of an archive or list side (--strip-components),
  // so that an archive of "project-1.4/..." lines up with the folder of the project.
  int StripComponents = 0;
};

}  // namespace vantorel

#include "reports/settings_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "model/exclude_options.h"
#include "platform/config_paths.h"
#include "platform/profile_file.h"

namespace vantorel {

namespace {

// The profile service answers into a buffer of 250 characters.
constexpr size_t kValueCapacity = 249;
constexpr size_t kBatchTextCapacity = 127;
// Paths keep the host's limit rather than the buffer's: a cut path names another file.
constexpr size_t kPathCapacity = PATH_MAX - 1;
constexpr size_t kDirHistoryEntries = kHistoryLimit - 1;
constexpr size_t kFileHistoryEntries = kHistoryLimit;

constexpr const char* kVantorel = "Vantorel";
constexpr const char* kSaving = "Saving";
constexpr const char* kDisplay = "Display";
constexpr const char* kPrinter = "Printer";
constexpr const char* kBatch = "Batch";
constexpr const char* kFileView = "FileView";
constexpr const char* kLayout = "Layout";
constexpr const char* kWindowPos = "WindowPos";
constexpr const char* kHistory = "History";
constexpr const char* kScanning = "Scanning";
// The stored exclude patterns are Exclude1, Exclude2, ... up to the first one missing.
constexpr const char* kExcludeKey = "Exclude";
constexpr size_t kMaxExcludePatterns = 1000;

constexpr const char* kMigrationQuestion =
    "Old Vantorel options found in WIN.INI.\r\r"
    "Vantorel now has its own VANTOREL.INI options file.\r\r"
    "Click [Yes] to move these old options to the\r"
    "new ini file and delete them from your WIN.INI\r\r"
    "Click [No] to do this by yourself later,\r"
    "using a text editor.";

std::optional<SettingsLocation>& OverriddenLocation() {
  static std::optional<SettingsLocation> location;
  return location;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX + int64_t{1}) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return value;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// text cut to at most capacity bytes without splitting a UTF-8 character, and without
// the blanks the cut may leave at its end: the file keeps its values trimmed, so a
// trailing blank would be lost at the next save and the setting change by itself.
std::string CutText(std::string_view text, size_t capacity) {
  if (text.size() > capacity) {
    size_t end = capacity;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  }
  return std::string(text);
}

// Reads the keys of one settings file with the reading rules of each value form.
class KeyReader {
 public:
  explicit KeyReader(const ProfileFile& ini) : ini_(ini) {}

  // The value as the 250-character buffer holds it.
  std::optional<std::string> Value(const char* section, const std::string& key) const {
    std::optional<std::string> value = ini_.GetString(section, key);
    if (value && value->size() > kValueCapacity) *value = CutText(*value, kValueCapacity);
    return value;
  }

  void YesNo(const char* section, const char* key, bool& setting) const {
    const auto value = Value(section, key);
    if (value && value->size() == 1) setting = *value == "Y";
  }

  template <typename Number>
  void Integer(const char* section, const char* key, Number& setting, int64_t low, int64_t high) const {
    const auto value = Value(section, key);
    if (!value) return;
    const auto number = ParseInteger(*value);
    if (number && *number >= low && *number <= high) setting = static_cast<Number>(*number);
  }

  void Text(const char* section, const char* key, std::string& setting, size_t capacity) const {
    const auto value = Value(section, key);
    if (value && !value->empty()) setting = CutText(*value, capacity);
  }

  // A path is taken whole or not at all.
  void Path(const char* section, const char* key, std::string& setting) const {
    const auto value = ini_.GetString(section, key);
    if (value && !value->empty() && value->size() <= kPathCapacity) setting = *value;
  }

  void Colour(const char* section, const std::string& key, uint32_t& setting) const {
    const auto value = Value(section, key);
    if (!value) return;
    if (const auto colour = ParseColour(*value)) setting = *colour;
  }

  void Style(const char* section, const std::string& key, uint8_t& setting) const {
    const auto value = Value(section, key);
    if (value && !value->empty()) setting = ParseStyleLetters(*value);
  }

  void SpecialAttr(uint8_t& setting) const {
    const auto value = Value(kVantorel, "SpecialAttr");
    if (value && !value->empty() && (*value)[0] >= '0' && (*value)[0] <= '9') {
      setting = static_cast<uint8_t>((*value)[0] - '0');
    }
  }

 private:
  const ProfileFile& ini_;
};

// Makes every missing folder on the way to path's folder; failures show up when the file
// is written.
void MakeParentFolders(FileSystem& fs, const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    FileInfo info;
    if (!fs.Stat(folder, info)) fs.MakeDirectory(folder);
  }
}

bool SaveProfile(AppState& state, const ProfileFile& ini, const std::string& path) {
  if (path.empty()) return false;
  MakeParentFolders(state.Fs, path);
  return ini.Save(state.Fs, path);
}

// Moves the options that earlier versions kept in WIN.INI into the settings file, when
// the user agrees. The old section is deleted only once its options are stored.
void MigrateWinIniOptions(AppState& state, const SettingsLocation& location) {
  if (location.WinIniPath.empty()) return;
  ProfileFile winIni;
  if (winIni.Load(state.Fs, location.WinIniPath) != ProfileLoad::Loaded) return;
  const auto autoMode = winIni.GetString(kVantorel, "AutoMode");
  if (!autoMode || autoMode->size() != 1) return;

  UserInterface& ui = state.Ui;
  ui.HideSplash();
  if (ui.MessageBox(BoxType::Warning, kMigrationQuestion, Buttons::YesNo) != Answer::Yes) return;

  const std::vector<std::string> keys = winIni.KeyNames(kVantorel);
  if (keys.empty()) {
    ui.MessageBox(BoxType::Error, "Can't read options", Buttons::Ok);
    return;
  }
  // A settings file that exists but cannot be read is not written over (Save refuses).
  ProfileFile ini;
  if (!location.IniPath.empty()) ini.Load(state.Fs, location.IniPath);
  bool stored = true;
  std::string firstKey;
  for (const std::string& key : keys) {
    const auto value = winIni.GetString(kVantorel, key);
    if (!value || value->empty()) continue;
    if (firstKey.empty()) firstKey = key;
    if (!ini.WriteString(kVantorel, key, *value)) {
      ui.MessageBox(BoxType::Error, "Error while storing option :\r" + key, Buttons::Ok);
      stored = false;
    }
  }
  // The options reach the disk in one write; when that fails, none of them is stored.
  if (stored && !firstKey.empty() && !SaveProfile(state, ini, location.IniPath)) {
    ui.MessageBox(BoxType::Error, "Error while storing option :\r" + firstKey, Buttons::Ok);
    stored = false;
  }
  // Deleting options that could not be stored would lose them: keep them for next time.
  if (!stored) return;

  winIni.DeleteSection(kVantorel);
  if (winIni.Save(state.Fs, location.WinIniPath)) {
    ui.MessageBox(BoxType::Information,
                  "Old Vantorel options moved successfully\rto new Vantorel.ini file.\r", Buttons::Ok);
  } else {
    ui.MessageBox(BoxType::Error, "Error deleting old options from WIN.INI", Buttons::Ok);
  }
}

DateOrder ReadDateFormat(AppState& state, const SettingsLocation& location) {
  if (!location.WinIniPath.empty()) {
    ProfileFile winIni;
    if (winIni.Load(state.Fs, location.WinIniPath) == ProfileLoad::Loaded) {
      const auto iDate = winIni.GetString("intl", "iDate");
      if (iDate && iDate->size() == 1 && (*iDate)[0] >= '0' && (*iDate)[0] <= '2') {
        return static_cast<DateOrder>((*iDate)[0] - '0');
      }
    }
  }
  return location.LocaleOrder;
}

// Remembered grid column widths: eight numbers of pixels joined with ",", columns 1 to 8,
// 0 where the user made none.
constexpr int kMaxColumnWidth = 100000;

std::string ColumnWidthsText(const std::array<int, 8>& widths) {
  std::string text;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(widths[i]);
  }
  return text;
}

// The widths are taken only when all eight are numbers of 0 to kMaxColumnWidth.
void ReadColumnWidths(const KeyReader& keys, const char* key, std::array<int, 8>& widths) {
  const auto value = keys.Value(kWindowPos, key);
  if (!value) return;
  std::array<int, 8> read{};
  std::string_view rest = *value;
  for (size_t i = 0; i < read.size(); ++i) {
    const size_t comma = rest.find(',');
    const std::string piece = Trimmed(rest.substr(0, comma));
    const auto number = ParseInteger(piece);
    if (!number || *number < 0 || *number > kMaxColumnWidth) return;
    read[i] = static_cast<int>(*number);
    if ((comma == std::string_view::npos) != (i + 1 == read.size())) return;  // not eight
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  widths = read;
}

bool AnyWidth(const std::array<int, 8>& widths) {
  return std::any_of(widths.begin(), widths.end(), [](int w) { return w != 0; });
}

// Top from after the first character up to "L", left up to "H", height up to "W", width
// the rest; a value is used when it is a number of at least -9.
void ReadPosition(const KeyReader& keys, WindowPlacement& placement) {
  const auto value = keys.Value(kWindowPos, "Position");
  if (!value || value->empty()) return;
  const std::string text = Trimmed(*value);
  if (text.empty()) return;
  const size_t l = text.find('L');
  const size_t h = text.find('H');
  const size_t w = text.find('W');
  constexpr size_t none = std::string::npos;
  auto apply = [&placement](std::optional<std::string_view> piece, int& field) {
    if (!piece) return;
    const auto number = ParseInteger(*piece);
    if (number && *number >= -9) {
      field = static_cast<int>(*number);
      placement.Known = true;
    }
  };
  const std::string_view all(text);
  auto between = [&all](size_t from, size_t to) -> std::optional<std::string_view> {
    if (from == none || to == none || to < from) return std::nullopt;
    return all.substr(from, to - from);
  };
  apply(between(1, l), placement.Top);
  apply(between(l == none ? none : l + 1, h), placement.Left);
  apply(between(h == none ? none : h + 1, w), placement.Height);
  // Beyond four digits for the width, to allow windows wider than 9,999 pixels.
  apply(w == none ? std::nullopt : std::optional<std::string_view>(all.substr(w + 1)), placement.Width);
}

// False when an entry cannot be a history item; the rest of the history is then not read.
bool ReadHistoryList(const ProfileFile& ini, const char* prefix, size_t limit,
                     std::vector<std::string>& list) {
  for (size_t i = 0; i < limit; ++i) {
    const auto value = ini.GetString(kHistory, prefix + std::to_string(i));
    if (!value || value->empty()) return true;
    if (value->size() > kPathCapacity || HasControlCharacter(*value)) return false;
    list.push_back(*value);
  }
  return true;
}

// The stored exclude patterns; one that is not valid (or holds a control character) is
// skipped, the rest are kept.
void ReadExcludePatterns(const ProfileFile& ini, std::vector<std::string>& patterns) {
  patterns.clear();
  for (size_t n = 1; n <= kMaxExcludePatterns; ++n) {
    const auto value = ini.GetString(kScanning, kExcludeKey + std::to_string(n));
    if (!value) return;
    if (value->size() > kPathCapacity || HasControlCharacter(*value) || !IsValidExcludePattern(*value))
      continue;
    patterns.push_back(*value);
  }
}

// The section is written whole, so that patterns removed in the dialog leave no key
// behind; while its options are all at their defaults there is none.
void WriteScanningSection(const Settings& o, ProfileFile& ini) {
  ini.DeleteSection(kScanning);
  if (o.ExcludePatterns.empty() && !o.ExcludeVCS && !o.IgnoreCase) return;
  ini.WriteString(kScanning, "IgnoreCase", YesNoText(o.IgnoreCase));
  ini.WriteString(kScanning, "ExcludeVCS", YesNoText(o.ExcludeVCS));
  size_t n = 0;
  for (const std::string& pattern : o.ExcludePatterns)
    if (n < kMaxExcludePatterns && IsValidExcludePattern(Trimmed(pattern)))
      ini.WriteString(kScanning, kExcludeKey + std::to_string(++n), Trimmed(pattern));
}

// The Y/N keys of the settings file and the options they hold, in the order they are
// written; one table drives both reading and writing. An entry without an option marks
// where a key of its own form is written among them (Version, SpecialAttr).
struct FlagKey {
  const char* Section;
  const char* Key;
  bool Settings::*Option;
};
constexpr FlagKey kGeneralFlags[] = {
    {kVantorel, "AutoMode", &Settings::AutoMode},
    {kVantorel, "Version", nullptr},
    {kVantorel, "Batch", &Settings::Batch},
    {kVantorel, "CloseProgressDlg", &Settings::CloseProgressDlg},
    {kVantorel, "SaveWindowPos", &Settings::SaveWindowPos},
    {kVantorel, "SaveHistory", &Settings::SaveHistory},
    {kVantorel, "ShowHelpBubbles", &Settings::ShowHelpBubbles},
    {kVantorel, "QuitSave", &Settings::QuitSave},
    {kVantorel, "FilterClear", &Settings::FilterClear},
    {kVantorel, "FilterSave", &Settings::FilterSave},
    {kVantorel, "FilterPrint", &Settings::FilterPrint},
    {kVantorel, "NoPath", &Settings::NoPath},
    {kVantorel, "Pause", &Settings::Pause},
    {kVantorel, "PrintBoth", &Settings::PrintBoth},
    {kVantorel, "Quick", &Settings::Quick},
    {kVantorel, "SpecialAttr", nullptr},
    {kVantorel, "SpecialAlsoArc", &Settings::SpecialAlsoArc},
    {kVantorel, "Recurse", &Settings::Recurse},
    {kVantorel, "ShowStatusDlg", &Settings::ShowStatusDlg},
    {kVantorel, "Silent", &Settings::Silent},
    {kVantorel, "StartIfCmdLine", &Settings::StartIfCmdLine},
    {kVantorel, "Verbose", &Settings::Verbose},
    {kVantorel, "SkipAllFiles", &Settings::SkipAllFiles},
    {kVantorel, "HiddenDirs", &Settings::HiddenDirs},
    {kVantorel, "ExcludeErrFiles", &Settings::ExcludeErrFiles},
    {kVantorel, "VolumeID", &Settings::VolumeID},
    {kVantorel, "PairMoved", &Settings::PairMoved},
    {kSaving, "ConfirmOverwrite", &Settings::ConfirmOverwrite},
};
constexpr FlagKey kBatchFlags[] = {
    {kBatch, "BatchDrive", &Settings::BatchDrive},
    {kBatch, "BatchPath", &Settings::BatchPath},
    {kBatch, "BatchFull", &Settings::BatchFull},
    {kBatch, "BatchExt", &Settings::BatchExt},
};
constexpr FlagKey kLayoutFlags[] = {
    {kLayout, "DiffDblColumn", &Settings::DiffDblColumn},
    {kLayout, "DiffCRC", &Settings::DiffCRC},
    {kLayout, "DiffDate", &Settings::DiffDate},
    {kLayout, "DiffSize", &Settings::DiffSize},
    {kLayout, "DiffShortStatus", &Settings::DiffShortStatus},
    {kLayout, "DiffDatimStatus", &Settings::DiffDatimStatus},
    {kLayout, "DiffSizeStatus", &Settings::DiffSizeStatus},
    {kLayout, "DiffAppendStatus", &Settings::DiffAppendStatus},
};

void ReadAllKeys(AppState& state, const ProfileFile& ini) {
  Settings& o = state.Options;
  const KeyReader keys(ini);

  // The Y/N keys first: SaveWindowPos and SaveHistory decide what is read below.
  for (const FlagKey& k : kGeneralFlags)
    if (k.Option) keys.YesNo(k.Section, k.Key, o.*k.Option);
  for (const FlagKey& k : kBatchFlags) keys.YesNo(k.Section, k.Key, o.*k.Option);
  for (const FlagKey& k : kLayoutFlags) keys.YesNo(k.Section, k.Key, o.*k.Option);
  keys.YesNo(kScanning, "IgnoreCase", o.IgnoreCase);
  keys.YesNo(kScanning, "ExcludeVCS", o.ExcludeVCS);
  ReadExcludePatterns(ini, o.ExcludePatterns);

  // Set numbers outside the known sets are ignored rather than indexing past them.
  keys.Integer(kDisplay, "ColorSet", o.ColorSet, 0, 2);
  keys.Integer(kDisplay, "DisplayFontSize", o.DisplayFontSize, INT32_MIN, INT32_MAX);
  keys.Text(kDisplay, "DisplayFontName", o.DisplayFontName, kValueCapacity);
  for (size_t n = 0; n < 8; ++n) {
    keys.Colour(kDisplay, "Fore" + std::to_string(n), o.CustomFore[n]);
    keys.Colour(kDisplay, "Back" + std::to_string(n), o.CustomBack[n]);
  }
  // The Moved colours came later: a file without them keeps the defaults.
  keys.Colour(kDisplay, "Fore8", o.CustomMovedFore);
  keys.Colour(kDisplay, "Back8", o.CustomMovedBack);

  keys.Integer(kPrinter, "PrinterFontSize", o.PrinterFontSize, INT32_MIN, INT32_MAX);
  keys.Text(kPrinter, "PrinterFontName", o.PrinterFontName, kValueCapacity);
  keys.Integer(kPrinter, "PrinterOrientation", o.PrinterOrientation, 0, 1);
  keys.Integer(kPrinter, "PrinterStyleSet", o.PrinterStyleSet, 0, 2);
  keys.Path(kPrinter, "PdfFile", o.PdfFile);
  keys.Path(kFileView, "ExternalCompare", o.ExternalCompare);
  for (size_t n = 0; n < 8; ++n) keys.Style(kPrinter, "St" + std::to_string(n), o.CustomStyles[n]);
  keys.Integer(kVantorel, "StripComponents", o.StripComponents, 0, 99);

  if (o.SaveWindowPos) {
    ReadPosition(keys, state.SavedPlacement);
    const auto windowState = keys.Value(kWindowPos, "State");
    if (windowState) {
      const auto number = ParseInteger(*windowState);
      // Only the three window states exist.
      if (number && *number >= 0 && *number <= 2) {
        state.SavedPlacement.State = static_cast<int>(*number);
        state.SavedPlacement.Known = true;
      }
    }
    ReadColumnWidths(keys, "ColumnWidths", state.ColumnWidths);
    ReadColumnWidths(keys, "ListColumnWidths", state.ListColumnWidths);
  }

  if (o.SaveHistory) {
    if (!ReadHistoryList(ini, "Dir", kDirHistoryEntries, state.DirHistory) ||
        !ReadHistoryList(ini, "File", kFileHistoryEntries, state.FileHistory)) {
      state.Ui.MessageBox(BoxType::Error,
                          "Error while loading history information\rPlease check Vantorel.ini", Buttons::Ok);
    }
  }

  keys.Path(kBatch, "OutputFile", o.OutputFile);
  keys.Text(kBatch, "BatchBefore", o.BatchBefore, kBatchTextCapacity);
  keys.Text(kBatch, "BatchAfter", o.BatchAfter, kBatchTextCapacity);
  if (!o.BatchBefore.empty()) o.BatchBefore += ' ';
  if (!o.BatchAfter.empty()) o.BatchAfter.insert(0, 1, ' ');

  keys.SpecialAttr(o.SpecialAttr);
}

void WriteAllKeys(const Settings& o, ProfileFile& ini) {
  auto yn = [&ini](const char* section, const char* key, bool on) {
    ini.WriteString(section, key, YesNoText(on));
  };
  auto number = [&ini](const char* section, const char* key, int64_t value) {
    ini.WriteString(section, key, std::to_string(value));
  };

  for (const FlagKey& k : kGeneralFlags) {
    if (k.Option)
      yn(k.Section, k.Key, o.*k.Option);
    else if (std::string_view(k.Key) == "Version")
      ini.WriteString(k.Section, k.Key, "1.1");
    else
      number(k.Section, k.Key, o.SpecialAttr);
  }

  number(kVantorel, "StripComponents", o.StripComponents);

  number(kDisplay, "ColorSet", o.ColorSet);
  number(kDisplay, "DisplayFontSize", o.DisplayFontSize);
  ini.WriteString(kDisplay, "DisplayFontName", o.DisplayFontName);
  for (size_t n = 0; n < 8; ++n) {
    ini.WriteString(kDisplay, "Fore" + std::to_string(n), ColourText(o.CustomFore[n]));
    ini.WriteString(kDisplay, "Back" + std::to_string(n), ColourText(o.CustomBack[n]));
  }
  ini.WriteString(kDisplay, "Fore8", ColourText(o.CustomMovedFore));
  ini.WriteString(kDisplay, "Back8", ColourText(o.CustomMovedBack));

  number(kPrinter, "PrinterFontSize", o.PrinterFontSize);
  ini.WriteString(kPrinter, "PrinterFontName", o.PrinterFontName);
  number(kPrinter, "PrinterOrientation", o.PrinterOrientation);
  number(kPrinter, "PrinterStyleSet", o.PrinterStyleSet);
  if (!o.PdfFile.empty()) ini.WriteString(kPrinter, "PdfFile", Trimmed(o.PdfFile));
  // Written also when emptied, so that a command once saved can be taken away.
  if (!o.ExternalCompare.empty() || ini.GetString(kFileView, "ExternalCompare"))
    ini.WriteString(kFileView, "ExternalCompare", Trimmed(o.ExternalCompare));
  // Plain is written as "-": an empty value would read back as "keep the initial style",
  // and a plain choice would be lost at the next start. "-" reads as plain everywhere.
  for (size_t n = 0; n < 8; ++n) {
    const std::string letters = StyleLetters(o.CustomStyles[n]);
    ini.WriteString(kPrinter, "St" + std::to_string(n), letters.empty() ? "-" : letters);
  }

  ini.WriteString(kBatch, "OutputFile", Trimmed(o.OutputFile));
  ini.WriteString(kBatch, "BatchBefore", Trimmed(o.BatchBefore));
  ini.WriteString(kBatch, "BatchAfter", Trimmed(o.BatchAfter));
  for (const FlagKey& k : kBatchFlags) yn(k.Section, k.Key, o.*k.Option);

  for (const FlagKey& k : kLayoutFlags) yn(k.Section, k.Key, o.*k.Option);

  WriteScanningSection(o, ini);
}

}  // namespace

SettingsLocation DefaultSettingsLocation() {
  SettingsLocation location;
  const std::string folder = SettingsFolder();
  if (!folder.empty()) {
    location.IniPath = folder + "Vantorel.ini";
    location.WinIniPath = folder + "WIN.INI";
  }
  location.LocaleOrder = LocaleDateOrder();
  return location;
}

const SettingsLocation& ActiveSettingsLocation() {
  std::optional<SettingsLocation>& location = OverriddenLocation();
  if (!location) location = DefaultSettingsLocation();
  return *location;
}

void SetSettingsLocation(const SettingsLocation& location) { OverriddenLocation() = location; }

std::string ColourText(uint32_t colour) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour));
  return text;
}

std::optional<uint32_t> ParseColour(std::string_view text) {
  if (text.size() != 2 && text.size() != 4 && text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

std::string StyleLetters(uint8_t styles) {
  std::string letters;
  if (styles & StyleBold) letters += 'B';
  if (styles & StyleItalic) letters += 'I';
  if (styles & StyleUnderline) letters += 'U';
  if (styles & StyleStrikeout) letters += 'S';
  return letters;
}

uint8_t ParseStyleLetters(std::string_view text) {
  uint8_t styles = 0;
  for (char c : text) {
    switch (c) {
      case 'B': styles |= StyleBold; break;
      case 'I': styles |= StyleItalic; break;
      case 'U': styles |= StyleUnderline; break;
      case 'S': styles |= StyleStrikeout; break;
      default: break;
    }
  }
  return styles;
}

std::string PositionText(const WindowPlacement& p) {
  std::string text = "T";  // built by appending: GCC 12 warns wrongly on "T" + string
  text.append(std::to_string(p.Top)).append("L").append(std::to_string(p.Left));
  text.append("H").append(std::to_string(p.Height)).append("W").append(std::to_string(p.Width));
  return text;
}

void LoadSettings(AppState& state) { LoadSettings(state, ActiveSettingsLocation()); }

void LoadSettings(AppState& state, const SettingsLocation& location) {
  MigrateWinIniOptions(state, location);
  state.Options.DateFormat = ReadDateFormat(state, location);
  ProfileFile ini;
  if (!location.IniPath.empty()) ini.Load(state.Fs, location.IniPath);
  ReadAllKeys(state, ini);
  RebuildPathExcludes(state);
}

void SaveSettings(AppState& state) { SaveSettings(state, ActiveSettingsLocation()); }

void SaveSettings(AppState& state, const SettingsLocation& location) {
  ProfileFile ini;
  if (!location.IniPath.empty()) ini.Load(state.Fs, location.IniPath);
  WriteAllKeys(state.Options, ini);
  if (!SaveProfile(state, ini, location.IniPath)) {
    state.Ui.MessageBox(BoxType::Error, "Can't write to INI file.", Buttons::Ok);
  }
}

void WriteExitSettings(AppState& state) { WriteExitSettings(state, ActiveSettingsLocation()); }

void WriteExitSettings(AppState& state, const SettingsLocation& location) {
  const Settings& o = state.Options;
  const WindowPlacement placement = state.Ui.CurrentPlacement();
  const bool writePlacement = o.SaveWindowPos && placement.Known;
  if (!writePlacement && !o.SaveHistory) return;
  if (location.IniPath.empty()) return;

  ProfileFile ini;
  const bool loaded = ini.Load(state.Fs, location.IniPath) == ProfileLoad::Loaded;
  const std::string before = loaded ? ini.ToText() : std::string();
  if (writePlacement) {
    ini.WriteString(kWindowPos, "State", std::to_string(placement.State));
    if (placement.State == 0) ini.WriteString(kWindowPos, "Position", PositionText(placement));
    // Written when the user made some, and over widths of an earlier session that the
    // user has since reset (they would come back at the next start).
    if (AnyWidth(state.ColumnWidths) || ini.GetString(kWindowPos, "ColumnWidths"))
      ini.WriteString(kWindowPos, "ColumnWidths", ColumnWidthsText(state.ColumnWidths));
    if (AnyWidth(state.ListColumnWidths) || ini.GetString(kWindowPos, "ListColumnWidths"))
      ini.WriteString(kWindowPos, "ListColumnWidths", ColumnWidthsText(state.ListColumnWidths));
  }
  if (o.SaveHistory) {
    for (size_t i = 0; i < state.DirHistory.size(); ++i) {
      ini.WriteString(kHistory, "Dir" + std::to_string(i), state.DirHistory[i]);
    }
    for (size_t i = 0; i < state.FileHistory.size(); ++i) {
      ini.WriteString(kHistory, "File" + std::to_string(i), state.FileHistory[i]);
    }
  }
  // A file that says all this already is left as it is: each write of it waits for the
  // disk twice (the file and its folder), which an unattended run would pay every time.
  if (loaded && ini.ToText() == before) return;
  SaveProfile(state, ini, location.IniPath);
}

}  // namespace vantorel

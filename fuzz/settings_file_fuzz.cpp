// Fuzzes the INI layer (ProfileFile) and the settings file on top of it (LoadSettings,
// SaveSettings, WriteExitSettings). The input is one option byte (bit 0: a WIN.INI is
// present; bit 1: the migration question is answered No; bit 2: the settings file exists
// but cannot be opened) followed by NUL-separated pieces: Vantorel.ini, WIN.INI, and a
// section, key and value to write.
//
// Checked besides memory safety: the text of a loaded profile is a fixed point (loading
// what it writes gives the same text); every listed key has a value; a key that
// WriteString accepts reads back as the trimmed value and survives a write and a reload;
// the settings read from any file, saved and read again, are the same settings, and so
// are the history lists and the window placement written at the end; a settings file
// that could not be read is never written over; the only boxes are the settings file's
// own messages.
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "platform/profile_file.h"
#include "reports/settings_file.h"

namespace vantorel::fuzz {
namespace {

constexpr const char* kIni = "/config/vantorel/Vantorel.ini";
constexpr const char* kWinIni = "/config/vantorel/WIN.INI";

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// The first field that differs between two option sets, or "" when they are the same.
std::string FirstDifference(const Settings& a, const Settings& b) {
#define SAME(field) \
  if (a.field != b.field) return #field
  SAME(AutoMode);
  SAME(Batch);
  SAME(CloseProgressDlg);
  SAME(SaveWindowPos);
  SAME(SaveHistory);
  SAME(ShowHelpBubbles);
  SAME(QuitSave);
  SAME(FilterClear);
  SAME(FilterSave);
  SAME(FilterPrint);
  SAME(NoPath);
  SAME(Pause);
  SAME(PrintBoth);
  SAME(Quick);
  SAME(SpecialAttr);
  SAME(SpecialAlsoArc);
  SAME(Recurse);
  SAME(ShowStatusDlg);
  SAME(Silent);
  SAME(StartIfCmdLine);
  SAME(Verbose);
  SAME(SkipAllFiles);
  SAME(HiddenDirs);
  SAME(ExcludeErrFiles);
  SAME(VolumeID);
  SAME(ConfirmOverwrite);
  SAME(ColorSet);
  SAME(DisplayFontSize);
  SAME(DisplayFontName);
  SAME(CustomFore);
  SAME(CustomBack);
  SAME(PrinterFontSize);
  SAME(PrinterFontName);
  SAME(PrinterOrientation);
  SAME(PrinterStyleSet);
  SAME(CustomStyles);
  SAME(OutputFile);
  SAME(BatchBefore);
  SAME(BatchAfter);
  SAME(BatchDrive);
  SAME(BatchPath);
  SAME(BatchFull);
  SAME(BatchExt);
  SAME(DiffDblColumn);
  SAME(DiffCRC);
  SAME(DiffDate);
  SAME(DiffSize);
  SAME(DiffShortStatus);
  SAME(DiffDatimStatus);
  SAME(DiffSizeStatus);
  SAME(DiffAppendStatus);
#undef SAME
  return "";
}

bool KnownBox(const std::string& text) {
  static const char* const kTexts[] = {
      "Old Vantorel options found in WIN.INI.\r\rVantorel now has its own VANTOREL.INI options file.\r\r"
      "Click [Yes] to move these old options to the\rnew ini file and delete them from your WIN.INI\r\r"
      "Click [No] to do this by yourself later,\rusing a text editor.",
      "Can't read options",
      "Old Vantorel options moved successfully\rto new Vantorel.ini file.\r",
      "Error deleting old options from WIN.INI",
      "Error while loading history information\rPlease check Vantorel.ini",
      "Can't write to INI file.",
  };
  for (const char* t : kTexts)
    if (text == t) return true;
  return text.rfind("Error while storing option :\r", 0) == 0;
}

void CheckProfileText(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
  ProfileFile profile;
  profile.LoadText(text);
  const std::string once = profile.ToText();
  ProfileFile again;
  again.LoadText(once);
  FUZZ_CHECK(again.ToText() == once, once);

  for (const char* s : {"Vantorel", "History", "intl"}) {
    for (const std::string& k : profile.KeyNames(s)) FUZZ_CHECK(profile.GetString(s, k).has_value(), k);
  }
  if (!section.empty()) {
    for (const std::string& k : profile.KeyNames(section))
      FUZZ_CHECK(profile.GetString(section, k).has_value(), k);
  }

  if (profile.WriteString(section, key, value)) {
    const auto read = profile.GetString(section, key);
    FUZZ_CHECK(read && *read == Trim(value), std::string(key));
    ProfileFile reloaded;
    reloaded.LoadText(profile.ToText());
    const auto reread = reloaded.GetString(section, key);
    FUZZ_CHECK(reread && *reread == Trim(value), profile.ToText());
  }
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  InputBytes in(data, size);
  const uint8_t options = in.Byte();
  const std::string_view rest = in.Rest();
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= rest.size() && pieces.size() < 5) {
    size_t end = pieces.size() == 4 ? rest.size() : rest.find('\0', start);
    if (end == std::string_view::npos) end = rest.size();
    pieces.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  pieces.resize(5);
  CheckProfileText(pieces[0], pieces[2], pieces[3], pieces[4]);

  const bool withWinIni = (options & 1) != 0;
  const bool unreadable = (options & 4) != 0;
  FuzzEnv env;
  env.Ui.AnswerNo = (options & 2) != 0;
  env.Fs.AddFile(kIni, std::string(pieces[0]));
  if (withWinIni) env.Fs.AddFile(kWinIni, std::string(pieces[1]));
  if (unreadable) env.Fs.FailOpen(kIni, 1000);
  SettingsLocation location;
  location.IniPath = kIni;
  location.WinIniPath = withWinIni ? kWinIni : "";
  AppState& state = *env.State;

  LoadSettings(state, location);
  // The window ends where the settings put it.
  env.Ui.Placement = state.SavedPlacement;
  env.Ui.Placement.Known = true;
  SaveSettings(state, location);
  WriteExitSettings(state, location);
  for (const Box& box : env.Ui.Boxes) FUZZ_CHECK(KnownBox(box.Text), box.Text);

  if (unreadable) {
    // Whatever was asked, the file that could not be read is still there as it was.
    FUZZ_CHECK(env.Fs.Contents(kIni) == pieces[0], "unreadable settings file written over");
    return 0;
  }

  FuzzEnv second;
  second.Fs.AddFile(kIni, env.Fs.Contents(kIni));
  SettingsLocation plain;
  plain.IniPath = kIni;
  plain.LocaleOrder = location.LocaleOrder;
  AppState& reread = *second.State;
  LoadSettings(reread, plain);
  const std::string difference = FirstDifference(state.Options, reread.Options);
  FUZZ_CHECK(difference.empty(), difference);
  FUZZ_CHECK(state.DirHistory == reread.DirHistory, "directory history");
  FUZZ_CHECK(state.FileHistory == reread.FileHistory, "file history");
  if (state.Options.SaveWindowPos) {
    const WindowPlacement& a = state.SavedPlacement;
    const WindowPlacement& b = reread.SavedPlacement;
    FUZZ_CHECK(a.State == b.State && a.Top == b.Top && a.Left == b.Left && a.Height == b.Height &&
                   a.Width == b.Width,
               PositionText(a) + " " + std::to_string(a.State) + " / " + PositionText(b) + " " +
                   std::to_string(b.State));
  }
  return 0;
}

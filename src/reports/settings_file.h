// The settings file Vantorel.ini: reading every option at start-up (with the move of old
// options out of WIN.INI), writing them from the options dialog's Save, and writing the
// window position and history lists at a normal end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/app_state.h"

namespace vantorel {

// Where the settings live. The default comes from the environment and the locale
// (config_paths.h); a test or a special start-up may put another in force.
struct SettingsLocation {
  std::string IniPath;                     // Vantorel.ini; empty: no settings file at all
  std::string WinIniPath;                  // WIN.INI holding old options and [intl] iDate; empty: none
  DateOrder LocaleOrder = DateOrder::USA;  // the date order when WIN.INI gives none
};

// Vantorel.ini and WIN.INI in the settings folder, with the locale's date order.
SettingsLocation DefaultSettingsLocation();
// The location used by LoadSettings, SaveSettings and WriteExitSettings: the one last set
// with SetSettingsLocation, else DefaultSettingsLocation() (worked out once).
const SettingsLocation& ActiveSettingsLocation();
void SetSettingsLocation(const SettingsLocation& location);

// Reads every option, in the fixed order: the WIN.INI migration question, the date
// format, then all keys. Absent or bad values leave the defaults. The window placement
// goes into state.SavedPlacement: only the values the file gives are changed there, so
// start-up may preset it with the window's own placement; Known is set when any value
// (or the state) was read; the remembered grid column widths (WindowPos ColumnWidths and
// ListColumnWidths) go into state.ColumnWidths and state.ListColumnWidths. The history lists are appended to
// state.DirHistory (at most 9 entries) and state.FileHistory (at most 10).
void LoadSettings(AppState& state);
void LoadSettings(AppState& state, const SettingsLocation& location);

// Writes every option of the sections Vantorel to Layout; "Can't write to INI file." when
// the file cannot be written.
void SaveSettings(AppState& state);
void SaveSettings(AppState& state, const SettingsLocation& location);

// The writing at a normal end: the window state (and its position when it is neither
// minimised nor maximised) and the grid column widths the user made when SaveWindowPos is
// on and there is a window, the history lists when SaveHistory is on. Reports nothing;
// a file that holds all of it already is not written again.
void WriteExitSettings(AppState& state);
void WriteExitSettings(AppState& state, const SettingsLocation& location);

// Value forms of the file, shared with the options dialog.
// "Y" or "N".
inline const char* YesNoText(bool on) { return on ? "Y" : "N"; }
// 8 upper-case hexadecimal digits.
std::string ColourText(uint32_t colour);
// 2 or 4 hexadecimal digits (either case) give a 16-bit value, 8 digits a 32-bit value;
// anything else is not a colour.
std::optional<uint32_t> ParseColour(std::string_view text);
// "B", "I", "U", "S" of the styles present, in that order; plain is "".
std::string StyleLetters(uint8_t styles);
// Every upper-case B, I, U or S adds its style; other characters are ignored.
uint8_t ParseStyleLetters(std::string_view text);
// "T" top "L" left "H" height "W" width.
std::string PositionText(const WindowPlacement& placement);

}  // namespace vantorel

// Program start-up without the windows: the long-lived objects, the settings, the
// command line and its file specifications, the automatic comparison and, in automode,
// writing the result and ending the program. The desktop program calls InitialiseProgram
// once its windows exist; the console program (automode, or no display) calls it with
// headless set.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "platform/file_system.h"

namespace vantorel {

// Fatal messages of a start-up that has no window to go on with.
inline constexpr const char* kNoWindowMessage =
    "No display available : use -A and -O to compare without a window";
inline constexpr const char* kNoSetsToCompare =
    "Automode : nothing to compare : the NEW and the OLD set must both be chosen";
inline constexpr const char* kNoAutomaticStart =
    "Automode : the comparison does not start by itself (StartIfCmdLine is off)";
inline constexpr const char* kTooManyListSpecs = "Too many filespecs specified for generating a list.";
inline constexpr const char* kEmptySetName = "Set name is empty";
inline constexpr const char* kStandardInputTwice =
    "Standard input (-) can be only one of the two sets : it can be read only once";
inline constexpr const char* kNoNewSetToList =
    "You must specify a NEW set of files\rfirst to generate a list.\r\rClick on NewDir or NewArc "
    "speedbutton.";
inline constexpr const char* kRunInterrupted = "Operation interrupted by user.";

// Runs the start-up with args, the arguments after the program name; out receives the
// command-line help and version. Returns when the user is to work in the main window;
// every other end (automode done, help shown, a fatal error) goes through Terminate.
// With headless set nobody could work afterwards, so where the desktop program would
// return, the program ends with a fatal message instead: a run without automode, or an
// automode run whose sets are not named.
void InitialiseProgram(AppState& state, const std::vector<std::string>& args, std::ostream& out,
                       bool headless = false);

// Applies the file specifications of the command line (state.FileSpecs): the New set, the
// Old set and the include mask; in list mode the New set and the include mask. Relative
// paths are made absolute against the current directory. An empty set name (an unset
// shell variable) is an error, never the current directory or "/"; so is list mode
// without a New set. The filter that the switches set is the filter of the run the
// command line starts, even where choosing the sets clears the filter.
void ApplyFileSpecs(AppState& state);

// Which face of the program a start-up uses. The console face serves automode (the -A
// switch, or AutoMode=Y in the settings file with a set named on the command line, so
// that the run can start at once), the help and version switches, and every start-up
// without a display or without the desktop interface built in.
enum class ProgramFace { Desktop, Console };
ProgramFace ChooseProgramFace(const std::vector<std::string>& args, bool settingsAutoMode,
                              bool displayAvailable, bool desktopBuilt);

// True when the settings file in force sets AutoMode=Y.
bool SettingsFileSetsAutoMode(FileSystem& fs);

}  // namespace vantorel

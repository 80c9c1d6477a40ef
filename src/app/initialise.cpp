#include "app/initialise.h"

#include <cctype>
#include <ostream>

#include "engine/comparison_run.h"
#include "engine/set_selection.h"
#include "model/masks.h"
#include "model/pump.h"
#include "model/state_setup.h"
#include "model/terminate.h"
#include "platform/absolute_path.h"
#include "platform/profile_file.h"
#include "reports/command_line.h"
#include "reports/diff_report.h"
#include "reports/settings_file.h"
#include "sources/list_file.h"

namespace vantorel {

namespace {

constexpr const char* kPrinterOutput = "Printer";

// Step 2 of the start-up: counters, colour set and both sides back to "nothing chosen".
void ResetStartState(AppState& state) {
  state.FilesRead = 0;
  state.ExcludeCount = 0;
  state.Options.ColorSet = 0;
  for (Side side : {Side::New, Side::Old}) {
    FileSet& set = SetOf(state, side);
    set.Source = kEmptySource;
    set.Pending = true;
  }
}

// One set named on the command line, chosen for side with the kind forced for that side
// or else the kind its path shows.
void ChooseSpecifiedSet(AppState& state, const std::string& argument, Side side) {
  if (argument.empty()) Terminate(state, BoxType::Error, kEmptySetName);
  if (argument == kStandardInputName) {
    if (side == Side::Old && state.NewSet.Source == kStandardInputName)
      Terminate(state, BoxType::Error, kStandardInputTwice);
    ChooseArchiveOrList(state, argument, side, KindList);
    return;
  }
  const std::string path = AbsolutePath(argument, state.Fs.CurrentDirectory());
  const uint8_t forced = side == Side::New ? state.NewKindOverride : state.OldKindOverride;
  if (forced != KindNone) {
    ChooseArchiveOrList(state, path, side, forced);
  } else if (DetectSetKind(state, path).Kind == KindDirectory) {
    ChooseDirectory(state, path, side);
  } else {
    ChooseArchiveOrList(state, path, side);
  }
}

bool AutomaticRunPossible(const AppState& state) {
  if (state.NewSet.Source == kEmptySource) return false;
  return state.ListMode || state.OldSet.Source != kEmptySource;
}

// Step 18: the result of the automatic run goes to OutputFile, then the program ends.
[[noreturn]] void WriteAutomodeResult(AppState& state) {
  if (state.AbortRequested) Terminate(state, BoxType::Error, kRunInterrupted);
  // What the result does not show goes to the console before it is written.
  for (const std::string& note : {UnreadableFilesNote(state), SkippedSubdirectoriesNote(state),
                                  SharedTopFolderNote(state), CaseCollisionsNote(state)})
    if (!note.empty()) state.Ui.MessageBox(BoxType::Warning, note, Buttons::Ok);
  // "-" is standard output and stays as it is; any other name is made absolute.
  const std::string& named = state.Options.OutputFile;
  const std::string output = named == kStandardOutputName || named == kPrinterOutput
                                 ? named
                                 : AbsolutePath(named, state.Fs.CurrentDirectory());
  // The result must not be reported as saved when it was not: every failure has shown
  // its box already, and the exit code then says that the run failed.
  state.ResultSaved = false;
  if (state.ListMode) {
    if (!SaveSetAs(state, output, kSaveNewList)) Terminate(state, BoxType::Error, "File was not saved.");
  } else if (output == kPrinterOutput) {
    if (!WriteDiffReport(state, kPrinterOutput, true)) Terminate(state, BoxType::Error, kReportNotSaved);
  } else {
    if (!WriteDiffReport(state, output, false)) Terminate(state, BoxType::Error, kReportNotSaved);
  }
  Terminate(state, BoxType::Information, "");
}

bool IsHelpOrVersion(const std::string& arg) {
  std::string upper;
  for (char c : arg) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "--HELP" || upper == "--VERSION") return true;
  return upper.size() >= 2 && upper[0] == '-' && (upper[1] == 'H' || upper[1] == '?');
}

bool IsAutomodeSwitch(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'A' || arg[1] == 'a');
}

// "-O-": the result goes to standard output, which makes the run an automode run.
bool IsStandardOutputSwitch(const std::string& arg) { return arg == "-O-" || arg == "-o-"; }

}  // namespace

void ApplyFileSpecs(AppState& state) {
  const std::vector<std::string> arguments = state.FileSpecs;
  // Choosing both sets may clear the filter ("Clear filter before each comparison"); that
  // clears what an earlier run left, never what this command line asks for.
  const uint16_t compareMask = state.Comparison->CompareMask;
  const uint16_t showMask = state.Comparison->ShowMask;
  if (arguments.empty()) {
    if (state.ListMode) Terminate(state, BoxType::Error, kNoNewSetToList);
    return;
  }
  ChooseSpecifiedSet(state, arguments[0], Side::New);
  if (arguments.size() >= 2) {
    if (state.ListMode)
      SetIncludeMask(state, arguments[1]);
    else
      ChooseSpecifiedSet(state, arguments[1], Side::Old);
  }
  if (arguments.size() >= 3) {
    if (state.ListMode) Terminate(state, BoxType::Error, kTooManyListSpecs);
    SetIncludeMask(state, arguments[2]);
  }
  if (state.ListMode && state.NewSet.Source == kEmptySource)
    Terminate(state, BoxType::Error, kNoNewSetToList);
  state.Comparison->CompareMask = compareMask;
  state.Comparison->ShowMask = showMask;
}

void InitialiseProgram(AppState& state, const std::vector<std::string>& args, std::ostream& out,
                       bool headless) {
  ResetStartState(state);
  CreateLongLivedObjects(state);
  state.Options.OutputFile.clear();
  state.FilterIncludeView = false;

  LoadSettings(state);
  // From here on a normal end writes the window position and the history lists; an end
  // before would overwrite the user's settings with the defaults.
  state.WriteExitSettings = [](AppState& s) { WriteExitSettings(s); };
  state.Ui.HideSplash();
  state.ResultSaved = true;

  ParseCommandLine(state, args, out);
  if (headless && !state.Options.AutoMode) Terminate(state, BoxType::Error, kNoWindowMessage);
  ApplyFileSpecs(state);
  if (state.DiagnosticMode) state.Ui.SetCaptionSuffix("   :^)");
  PumpMessages(state);

  const bool started = state.Options.StartIfCmdLine && AutomaticRunPossible(state);
  if (started) RunComparison(state);
  if (started && state.Options.AutoMode) WriteAutomodeResult(state);
  if (headless) {
    if (!state.Options.StartIfCmdLine) Terminate(state, BoxType::Error, kNoAutomaticStart);
    // List mode without a New set ended when the sets were chosen.
    Terminate(state, BoxType::Error, kNoSetsToCompare);
  }
}

ProgramFace ChooseProgramFace(const std::vector<std::string>& args, bool settingsAutoMode,
                              bool displayAvailable, bool desktopBuilt) {
  if (!desktopBuilt || !displayAvailable) return ProgramFace::Console;
  bool setNamed = false;
  bool switchesEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (switchesEnded || arg.empty() || arg[0] != '-' || arg == kStandardInputName) {
      setNamed = true;
    } else if (arg == "--") {
      switchesEnded = true;
    } else if (IsHelpOrVersion(arg) || IsAutomodeSwitch(arg) || IsStandardOutputSwitch(arg)) {
      return ProgramFace::Console;
    } else if ((arg == "-O" || arg == "-o") && i + 1 < args.size() && args[i + 1] == kStandardOutputName) {
      return ProgramFace::Console;
    }
  }
  return settingsAutoMode && setNamed ? ProgramFace::Console : ProgramFace::Desktop;
}

bool SettingsFileSetsAutoMode(FileSystem& fs) {
  const SettingsLocation& location = ActiveSettingsLocation();
  if (location.IniPath.empty()) return false;
  ProfileFile ini;
  if (ini.Load(fs, location.IniPath) != ProfileLoad::Loaded) return false;
  return ini.GetString("Vantorel", "AutoMode").value_or("") == "Y";
}

}  // namespace vantorel

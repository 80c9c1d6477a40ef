#include "engine/comparison_run.h"

#include <cmath>
#include <set>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "engine/moved_files.h"
#include "engine/run_totals.h"
#include "engine/set_selection.h"
#include "model/pump.h"
#include "model/text_forms.h"
#include "platform/memory_info.h"

namespace vantorel {

namespace {

// The progress dialog's label of a side: the network form of its source, or "<Empty>".
std::string ProgressSourceText(AppState& state, Side side) {
  const FileSet& set = SetOf(state, side);
  if (set.Source == kEmptySource) return kEmptySource;
  return state.Fs.NetworkPath(set.Source);
}

void PrepareProgressDialog(AppState& state) {
  UserInterface& ui = state.Ui;
  ui.SetProgressText(ProgressText::StatusLabel, kPhaseIdle);
  ui.SetProgressText(ProgressText::Label2, SideKindCaption(state.NewSet.Kind, Side::New));
  ui.SetProgressText(ProgressText::NewLabel, ProgressSourceText(state, Side::New));
  if (state.ListMode) {
    // The Old side takes no part in a list generation.
    ui.SetProgressText(ProgressText::Label3, SideKindCaption(KindNone, Side::Old));
    ui.SetProgressText(ProgressText::OldLabel, kEmptySource);
  } else {
    ui.SetProgressText(ProgressText::Label3, SideKindCaption(state.OldSet.Kind, Side::Old));
    ui.SetProgressText(ProgressText::OldLabel, ProgressSourceText(state, Side::Old));
  }
}

void ShowFinalCounters(AppState& state) {
  UserInterface& ui = state.Ui;
  ui.SetProgressText(ProgressText::LKbRead, std::to_string(std::llround(state.BytesRead / 1024.0)));
  ui.SetProgressText(ProgressText::LNbFiles, std::to_string(state.FilesRead));
  ui.SetProgressText(ProgressText::LElapsed, ElapsedTimeText(state.Clk.TickMs() - state.StartTick));
  ReportRunProgress(state, state.Clk.TickMs());
}

// Reads one side. Its rows are merged into name order before anything reads them: at
// once when no side follows, else when the first file of the Old side is added
// (AddFileToComparison), by which time the workers are already reading the Old side.
void ReadSide(AppState& state, Side side, bool sideFollows) {
  LoadSet(state, side);
  if (!sideFollows || state.AbortRequested) SettleComparison(state);
}

// An aborted run leaves no rows and nothing that refers to them.
void DiscardRun(AppState& state) {
  state.Ui.ShowProgressDialog(DialogShow::Hidden);
  ClearComparison(state);
  state.DisplayIndex->FreeAllItems();
  state.TotalCounts.fill(0);
  state.MatchingCounts.fill(0);
}

}  // namespace

void GenerateList(AppState& state) {
  if (!state.NewSet.Pending && state.OldSet.Pending) {
    state.ListMode = true;
    RunComparison(state);
    return;
  }
  // Without a New set there is nothing to list, whatever the Old side holds.
  if (state.NewSet.Source == kEmptySource) {
    state.Ui.MessageBox(BoxType::Error,
                        "You must specify a NEW set of files\rfirst to generate a list.\r\r"
                        "Click on NewDir or NewArc speedbutton.",
                        Buttons::Ok);
    return;
  }
  const Answer answer =
      state.Ui.MessageBox(BoxType::Warning,
                          "You must specify a NEW set of files to\rgenerate a list (and a NEW "
                          "set only). \r\rDo you want to generate a new list from :\r" +
                              state.NewSet.Source + " ?",
                          Buttons::YesCancel);
  if (answer != Answer::Yes) return;
  // The Old side becomes "not chosen" (pending, as at start-up) before the New one is
  // chosen again.
  FileSet& old = state.OldSet;
  old.Source = kEmptySource;
  old.Kind = KindNone;
  old.Suffix.clear();
  old.Pending = true;
  state.Ui.SetMainText(MainText::OldLabel, kEmptySource);
  RearmSets(state);
  state.ListMode = true;
  RunComparison(state);
}

std::string SideKindCaption(uint8_t kind, Side side) {
  const std::string word = side == Side::New ? "New" : "Old";
  switch (kind) {
    case KindNone: return "<Nothing>";
    case KindDirectory: return word + " directory :";
    case KindList: return word + " list :";
    default: return word + " archive :";
  }
}

void RunComparison(AppState& state) {
  UserInterface& ui = state.Ui;
  ui.SetMainText(MainText::LWildCard, state.IncludeMask->MaskText);

  state.FilesRead = 0;
  state.ErrorFiles = 0;
  state.UnlistedDirectories.clear();
  state.BytesRead = 0;
  ResetProgressTimer(state);
  state.RunCrcKind = Crc32;
  state.PathsStripped = false;
  state.StartTick = state.Clk.TickMs();

  AgreeCrcWidths(state);
  state.Comparison->SetFoldNames(state.Options.IgnoreCase && !state.ListMode);
  if (!state.Options.Pause) {
    // Both sources are verified before anything is read, so a missing Old source is
    // reported at once and not after a long scan of the New set.
    CheckSetSource(state, Side::New);
    if (!state.ListMode) CheckSetSource(state, Side::Old);
  }

  PrepareProgressDialog(state);
  state.AbortRequested = false;
  ui.DrawProgressBar(0);
  ui.SetProgressButton(ProgressButton::Abort);
  ui.SetProgressText(ProgressText::StatusLabel, kPhaseScanningNew);
  ui.ShowProgressDialog(DialogShow::Modeless);

  // The whole run's totals, when they can be known before reading and somebody sees them
  // (the count lists every directory once more); the rate starts with the reading.
  state.Rate.Reset();
  state.Totals = RunTotals{};
  ReportRunProgress(state, state.Clk.TickMs());
  if (ui.ShowsRunShare()) CountRunTotals(state);
  state.Rate.Reset();
  ResetProgressTimer(state);

  if (!state.AbortRequested) ReadSide(state, Side::New, !state.ListMode);
  if (!state.AbortRequested && !state.ListMode) {
    ui.SetProgressWarningVisible(state.PathsStripped);
    ui.SetProgressText(ProgressText::StatusLabel, kPhaseScanningOld);
    ReadSide(state, Side::Old, false);
  }
  if (!state.AbortRequested) {
    ui.SetProgressText(ProgressText::LNbFiles, std::to_string(state.FilesRead));
    ui.SetProgressText(ProgressText::StatusLabel, kPhaseFilter);
    if (state.Options.PairMoved) PairMovedFiles(state);
    ApplyFilter(state);
    ui.SetProgressText(ProgressText::StatusLabel, kPhaseComplete);
    ui.SetEnabled(Command::DiffBut1, false);
    ui.SetEnabled(Command::ResetDiff, true);
    state.NewSet.Pending = true;
    state.OldSet.Pending = true;
  }

  ui.SetProgressButton(ProgressButton::Close);
  ShowFinalCounters(state);
  ui.DrawProgressBar(0);
  if (state.AbortRequested) {
    // The sides stay chosen and Diff stays enabled.
    DiscardRun(state);
    return;
  }

  state.ResultSaved = false;
  ui.SetProgressWarningVisible(state.PathsStripped);
  ui.ShowProgressDialog(DialogShow::Hidden);
  // Unless the dialog is to close by itself, it is shown again modally so that the user
  // reads the result and presses Close.
  if (!state.Options.CloseProgressDlg) ui.ShowProgressDialog(DialogShow::Modal);
  if (state.Options.ShowStatusDlg) ui.ShowStatusDialog();
  // Automode prints its notes before it writes the result.
  if (const std::string note = CaseCollisionsNote(state); !note.empty() && !state.Options.AutoMode)
    ui.MessageBox(BoxType::Warning, note, Buttons::Ok);
  if (ui.GridVisible()) {
    ui.FocusGrid();
    ui.SetEnabled(Command::EditMenu, true);
  }
}

void AbortButtonClick(AppState& state) {
  if (state.AbortRequested) return;
  const Answer answer = state.Ui.MessageBox(
      BoxType::Confirmation, " Interrupted : Click Ok to abort the scanning process", Buttons::OkCancel);
  if (answer != Answer::Ok) return;
  state.AbortRequested = true;
  state.Ui.ShowProgressDialog(DialogShow::Hidden);
}

std::string CaseCollisionsNote(const AppState& state) {
  const auto& pairs = state.Comparison->CaseCollisions;
  if (pairs.empty()) return {};
  std::string text = "Names differing only in letter case : ";
  for (size_t i = 0; i < pairs.size() && i < kNotedPathLimit; ++i)
    text += (i == 0 ? "" : "; ") + pairs[i].first + ", " + pairs[i].second;
  if (pairs.size() > kNotedPathLimit) text += "; ...";
  return text;
}

std::string UnreadableFilesNote(const AppState& state) {
  // Every file that could not be read is counted among the errors as its row is made:
  // without any, no row needs to be looked at.
  if (!state.Comparison || state.ErrorFiles == 0) return {};
  const ComparisonList& list = *state.Comparison;
  int32_t files = 0;
  std::string paths;
  auto note = [&](const FileSet& set, std::string_view name) {
    if (++files > static_cast<int32_t>(kNotedPathLimit)) return;
    paths += "\r  " + set.Source + (set.Kind == KindDirectory ? "" : " : ") + std::string(name);
  };
  for (int32_t i = 0; i < list.Count(); ++i) {
    const FileEntry& row = *list.ItemAt(i);
    if (row.NewFlags & Unreadable) note(state.NewSet, row.Name);
    if (row.OldFlags & Unreadable) note(state.OldSet, row.Name);
  }
  if (files > static_cast<int32_t>(kNotedPathLimit)) paths += "\r  ...";
  std::string text;
  if (files > 0)
    text = std::to_string(files) + (files == 1 ? " file" : " files") + " could not be read" + paths;
  // Every other error of a directory scan is a directory whose listing failed.
  const int32_t directories = state.ErrorFiles - files;
  if (directories > 0) {
    if (!text.empty()) text += "\r";
    text += std::to_string(directories) + (directories == 1 ? " directory" : " directories") +
            " could not be listed";
    const std::vector<std::string>& unlisted = state.UnlistedDirectories;
    for (size_t i = 0; i < unlisted.size() && i < kNotedPathLimit; ++i) text += "\r  " + unlisted[i];
    if (unlisted.size() > kNotedPathLimit) text += "\r  ...";
  }
  return text;
}

std::string SkippedSubdirectoriesNote(AppState& state) {
  if (state.Options.Recurse) return {};
  std::set<std::string> names;
  for (Side side : {Side::New, Side::Old}) {
    if (side == Side::Old && state.ListMode) break;
    const FileSet& set = SetOf(state, side);
    if (set.Kind != KindDirectory) continue;
    std::vector<DirEntry> entries;
    if (!state.Fs.ListDirectoryLean(set.Source, entries)) continue;
    for (const DirEntry& entry : entries) {
      // The directories a recursive scan enters: hidden ones only with HiddenDirs.
      if (entry.Info.Type != EntryType::Directory) continue;
      if (entry.Name.empty() || (entry.Name[0] == '.' && !state.Options.HiddenDirs)) continue;
      names.insert(entry.Name);
    }
  }
  if (names.empty()) return {};
  return std::to_string(names.size()) + (names.size() == 1 ? " subdirectory" : " subdirectories") +
         " not compared; use -R";
}

StatusFigures CollectStatusFigures(const AppState& state) {
  StatusFigures f;
  const auto& counts = state.MatchingCounts;  // indexed in DiffStatus order
  f.Identical = counts[0];
  f.Differs = counts[1];
  f.Inserted = counts[2];
  f.Deleted = counts[3];
  f.Newer = counts[4];
  f.Older = counts[5];
  f.Bigger = counts[6];
  f.Smaller = counts[7];
  f.FilesCompared = state.FilesRead;
  f.FilesMatching = state.Comparison ? state.Comparison->MatchingCount : 0;
  f.FilesWithError = state.ErrorFiles;
  f.MemoryUsedKb = state.MemoryUsed / 1024;
  f.MemoryLeftKb = AvailableMemoryBytes() / 1024;
  f.SaveStatus = state.ResultSaved ? "Saved" : "Not saved";
  f.SaveStatusColour = state.ResultSaved ? TextColour::Green : TextColour::Red;
  f.SubdirectoryWarning = state.PathsStripped && !state.Options.Recurse;
  return f;
}

std::string SharedTopFolderNote(const AppState& state) {
  if (state.ListMode || state.Options.StripComponents > 0 || !state.Comparison) return {};
  for (Side side : {Side::New, Side::Old}) {
    const FileSet& set = SetOf(state, side);
    const FileSet& other = SetOf(state, side == Side::New ? Side::Old : Side::New);
    if (set.Kind == KindDirectory || set.Kind == KindNone || other.Kind != KindDirectory) continue;
    // The top folder every file of this side lies in, and whether the other side's files
    // lie in it too.
    const uint16_t onlyOther = side == Side::New ? Deleted : Inserted;
    std::string_view top;
    bool shared = true, any = false;
    const ComparisonList& list = *state.Comparison;
    for (int32_t i = 0; i < list.Count() && shared; ++i) {
      const FileEntry& row = *list.ItemAt(i);
      if (row.Status & onlyOther) continue;
      const std::string_view name = row.Name;
      const size_t slash = name.find('/');
      if (slash == std::string_view::npos || (any && name.substr(0, slash) != top)) shared = false;
      top = name.substr(0, slash);
      any = true;
    }
    if (!any || !shared) continue;
    bool otherInside = true;
    for (int32_t i = 0; i < list.Count() && otherInside; ++i) {
      const FileEntry& row = *list.ItemAt(i);
      const std::string_view name = row.Name;
      if ((row.Status & onlyOther) &&
          (name.size() <= top.size() || name.substr(0, top.size()) != top || name[top.size()] != '/'))
        otherInside = false;
    }
    if (otherInside) continue;
    return "Every file of " + set.Source + " lies in the folder \"" + std::string(top) +
           "/\"; --strip-components=1 compares what it holds with " + other.Source;
  }
  return {};
}

}  // namespace vantorel

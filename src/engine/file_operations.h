// File operations on the selected rows of the result grid: copy, move or delete on disk the
// file of each row on the side whose columns are selected. The flow (mode from the
// selection, set-up dialog, run with progress, prompts and final report) lives here without
// any window code; the two dialogs are reached through FileOpWindows.
//
// A copy is written to an exclusive temporary file beside the target and renamed over it
// only when it is complete, so a skipped, failed or aborted copy leaves the old target
// untouched; a target that is a link is replaced, never written through. A copy keeps the
// source's permission bits (without setuid and setgid) and modification time. A move on
// one file system is a rename; otherwise Move deletes the source only after a complete
// copy. A source and target that are one file (same device and inode) are refused.
// Below the two roots every path is walked without following links (FileSystem's tree
// operations): a link on the way is an error for that file, so nothing outside the roots
// is written or deleted.
#pragma once

#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "platform/trash.h"

namespace vantorel {

// Delete moves the files to the desktop trash; DeletePermanently removes them.
enum class FileAction : uint8_t { Copy = 0, Move = 1, Delete = 2, DeletePermanently = 3 };

// True for the two deleting actions.
inline bool IsDeleteAction(FileAction action) {
  return action == FileAction::Delete || action == FileAction::DeletePermanently;
}

// Operation mode: which side's files the selection names.
enum class FileOpMode : uint8_t { None = 0, NewSide = 1, OldSide = 2 };

// The controls of the set-up dialog TFileOpDlg. The action and the two check boxes keep
// their state between runs; the rest is refilled at every start.
struct FileOpSetup {
  FileAction Action = FileAction::Copy;  // ActionCombo
  Side FromSide = Side::New;             // the side whose files the run acts on
  int32_t FileCount = 0;                 // LNbFiles
  std::string FileList;                  // LFileList: the first six names, each followed by "..."
  std::string From;                      // LFrom
  std::string To;                        // LTo
  bool PromptReplace = true;             // CBPromptReplace
  bool SkipErrors = false;               // CBSkipError
};

// The windows of a file operation: the set-up dialog and the progress dialog TFileOp2Dlg.
class FileOpWindows {
 public:
  virtual ~FileOpWindows() = default;
  // Shows the set-up dialog modally with setup's values; the user may change the action,
  // the target and the two check boxes. True when the dialog was closed with OK.
  virtual bool RunSetup(FileOpSetup& setup) = 0;
  // Fills the progress dialog (LStatus, LSource, LTarget, LFileName empty), gives it the
  // Cancel-kind button and shows it without waiting.
  virtual void ShowProgress(const std::string& status, const std::string& source,
                            const std::string& target) = 0;
  // LFileName and LStatus while the run goes on.
  virtual void SetProgress(const std::string& fileName, const std::string& status) = 0;
  // Hides the progress dialog, sets LStatus to the report, gives it the Close-kind button
  // and shows it modally until the user closes it.
  virtual void ShowReport(const std::string& status) = 0;
};

// The texts indexed by the action: "Copying", "Moving", "Deleting" and "Copied", "Moved",
// "Deleted".
const char* ProgressWord(FileAction action);
const char* ReportWord(FileAction action);

// The side named by a selection from column left to column right: columns 1..3 (starting
// at 1) are the New side, 5..7 (starting at 5) the Old side; anything else is None.
FileOpMode FileOpModeOf(int32_t left, int32_t right);

// A path with every run of "/" collapsed to one.
std::string CollapseSlashes(const std::string& path);

// The target field expanded to a full path: relative to the current directory, with "."
// and ".." resolved and runs of "/" collapsed; it ends with "/" like every chosen directory.
std::string ExpandTargetDirectory(const std::string& text, const std::string& currentDirectory);

// Creates every missing directory of the directory path dir, from the top down, reached
// as its path says (the target root the user chose; below it the run makes directories
// without following links). Shows "Can't create directory :\r" + prefix and returns
// false when one cannot be made.
bool CreateMissingDirectories(AppState& state, const std::string& dir);

// The whole flow on the grid selection (columns left..right, rows top..bottom; grid row r
// shows DisplayIndex entry r - 1). setup holds the dialog's controls across runs; a
// permanent delete is never kept as the next run's action. Delete puts the files in
// trash (without one, each file is reported as not deleted). Returns how many files
// the run copied, moved or deleted.
int32_t RunFileOperations(AppState& state, FileOpWindows& windows, FileOpSetup& setup, Trash* trash,
                          int32_t left, int32_t right, int32_t top, int32_t bottom);
// The same without a trash.
int32_t RunFileOperations(AppState& state, FileOpWindows& windows, FileOpSetup& setup, int32_t left,
                          int32_t right, int32_t top, int32_t bottom);

// The question of the set-up dialog for a delete: "Delete 12 files of the New set",
// "Delete permanently 1 file of the Old set"; "" for copy and move.
std::string DeleteQuestion(const FileOpSetup& setup);

// The progress dialog's Cancel button while a run goes on: asks "Abort operation : are you
// sure ?" and sets AbortRequested on Yes.
void ConfirmFileOperationAbort(AppState& state);

}  // namespace vantorel

#include "engine/file_operations.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/pump.h"
#include "platform/absolute_path.h"

namespace vantorel {

namespace {

constexpr int kListedNames = 6;

// The state of one run.
struct FileOpRun {
  AppState& State;
  FileAction Action;
  Trash* Bin = nullptr;
  int32_t Done = 0;
  bool Continue = true;
  bool SkipErrors = false;
  bool PromptReplace = true;
  bool ReplaceAll = false;
};

enum class Choice : uint8_t { Retry, Skip };

// The common pattern of the error prompt: Skip all sets the run's skip-errors flag, Abort
// sets AbortRequested (and leaves the file like Skip), Retry and the window frame repeat.
Choice AskAboutError(FileOpRun& run, const std::string& message, const std::string& path) {
  if (run.SkipErrors) return Choice::Skip;
  switch (run.State.Ui.Ask(message, run.State.Fs.NetworkPath(path))) {
    case FileErrorAnswer::Abort: run.State.AbortRequested = true; return Choice::Skip;
    case FileErrorAnswer::Skip: return Choice::Skip;
    case FileErrorAnswer::SkipAll: run.SkipErrors = true; return Choice::Skip;
    default: return Choice::Retry;
  }
}

bool IsDirectory(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.Stat(path, info) && info.Type == EntryType::Directory;
}

constexpr const char* kLinkOnPath = "A directory on the path is a symbolic link : ";
constexpr const char* kSameFile = "Source and destination are the same file : ";

// The directory part of a path, without its last "/".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool OwnerWritable(const FileFacts& facts) { return (facts.Mode & 0200) != 0; }

// One file under two names; never true for a file system that gives no identities.
bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.Inode != 0 && a == b; }

// One file of a run: its name relative to the two roots, and the full paths shown.
struct FileItem {
  std::string FromRoot, ToRoot;
  std::string Relative;        // of the source, beneath FromRoot
  std::string TargetRelative;  // beneath ToRoot: the name the file there has, or is to get
  std::string Source, Target;  // as shown in prompts
};

// Removes a file beneath root. A read-only file (no write permission for its owner) is
// not deleted, as the DOS attribute it stands for forbids; a directory never is. A link
// is removed itself, never what it points to.
TreeStatus RemoveFile(FileSystem& fs, const std::string& root, const std::string& relative) {
  FileFacts facts;
  const TreeStatus found = fs.StatBeneath(root, relative, facts);
  if (found == TreeStatus::LinkOnPath) return found;
  if (found == TreeStatus::Ok &&
      (facts.Type == EntryType::Directory || (!facts.IsLink && !OwnerWritable(facts))))
    return TreeStatus::Failed;
  return fs.RemoveBeneath(root, relative);
}

// Opens the source, asking about failures. Null when skipped or aborted.
std::unique_ptr<InputFile> OpenSource(FileOpRun& run, const FileItem& item) {
  for (;;) {
    std::unique_ptr<InputFile> in;
    const TreeStatus status = run.State.Fs.OpenReadBeneath(item.FromRoot, item.Relative, in);
    if (status == TreeStatus::Ok) return in;
    const char* message = status == TreeStatus::LinkOnPath ? kLinkOnPath : "Error opening source file : ";
    if (AskAboutError(run, message, item.Source) == Choice::Skip) return nullptr;
  }
}

// Looks at the target before anything is written: true (with exists set) when it may be
// written, false when it is the source itself (by any name: a hard link, one entry
// reached through a linked root, or the very link that is the source) and the prompt
// said Skip or Abort.
bool CheckTarget(FileOpRun& run, const FileItem& item, const FileFacts& sourceEntry,
                 const FileFacts& sourceRead, bool& exists) {
  for (;;) {
    FileFacts target;
    const TreeStatus status = run.State.Fs.StatBeneath(item.ToRoot, item.TargetRelative, target);
    exists = status == TreeStatus::Ok;
    const char* message = nullptr;
    if (status == TreeStatus::LinkOnPath) {
      message = kLinkOnPath;
    } else if (exists && (SameFile(target.Identity, sourceEntry.Identity) ||
                          SameFile(target.Identity, sourceRead.Identity))) {
      message = kSameFile;
    }
    if (!message) return true;
    if (AskAboutError(run, message, item.Target) == Choice::Skip) return false;
  }
}

// Whether the target may be replaced: Ok unless it is a directory or a read-only file
// (Failed) or a directory on its way is a link (LinkOnPath). A missing target is Ok.
TreeStatus CheckReplaceable(FileSystem& fs, const FileItem& item) {
  FileFacts target;
  const TreeStatus found = fs.StatBeneath(item.ToRoot, item.TargetRelative, target);
  if (found == TreeStatus::LinkOnPath) return found;
  if (found == TreeStatus::Ok &&
      (target.Type == EntryType::Directory || (!target.IsLink && !OwnerWritable(target))))
    return TreeStatus::Failed;
  return TreeStatus::Ok;
}

// Opens the temporary file of an atomic copy beneath the target root.
TreeStatus CreateTarget(FileSystem& fs, const FileItem& item, const FileFacts& keep,
                        std::unique_ptr<OutputFile>& out) {
  const TreeStatus replaceable = CheckReplaceable(fs, item);
  if (replaceable != TreeStatus::Ok) return replaceable;
  return fs.CreateBeneath(item.ToRoot, item.TargetRelative, keep, out);
}

std::unique_ptr<OutputFile> CreateTargetWithPrompt(FileOpRun& run, const FileItem& item,
                                                   const FileFacts& keep) {
  for (;;) {
    std::unique_ptr<OutputFile> out;
    const TreeStatus status = CreateTarget(run.State.Fs, item, keep, out);
    if (status == TreeStatus::Ok) return out;
    const char* message =
        status == TreeStatus::LinkOnPath ? kLinkOnPath : "Error opening destination file : ";
    if (AskAboutError(run, message, item.Target) == Choice::Skip) return nullptr;
  }
}

enum class BlockOutcome : uint8_t { Complete, Stopped, RetryWrite };

// Copies the blocks of in to out through the shared read buffer until a short read. A
// source that keeps growing while it is copied (a log being written) is copied no
// further than a block past its size when opened, so the copy always ends.
BlockOutcome CopyBlocks(FileOpRun& run, InputFile& in, OutputFile& out, const std::string& source,
                        const std::string& target) {
  AppState& state = run.State;
  uint8_t* buffer = state.ReadBuffer.get();
  const int64_t limit = std::max<int64_t>(in.SizeAtOpen(), 0) + static_cast<int64_t>(kReadBufferSize);
  int64_t position = 0;
  for (;;) {
    PumpMessages(state);
    int64_t n;
    for (bool retried = false;; retried = true) {
      // A retried read starts again where the copy stands: the failed read may have
      // moved the file position.
      n = retried && !in.Seek(position) ? -1 : in.Read(buffer, kReadBufferSize);
      if (n >= 0) break;
      if (AskAboutError(run, "Error reading source file : ", source) == Choice::Skip)
        return BlockOutcome::Stopped;
    }
    // A failed write spoils the temporary file (write failures are sticky), so Retry
    // starts this file's copy again from its first byte.
    if (n > 0 && !out.Write(buffer, static_cast<size_t>(n))) {
      if (AskAboutError(run, "Error writing destination file : ", target) == Choice::Skip)
        return BlockOutcome::Stopped;
      return BlockOutcome::RetryWrite;
    }
    position += n;
    if (state.AbortRequested) return BlockOutcome::Stopped;
    if (n < static_cast<int64_t>(kReadBufferSize) || position > limit) return BlockOutcome::Complete;
  }
}

// Asks about an existing target. True when it is to be replaced.
bool ReplaceExistingTarget(FileOpRun& run, bool exists, const std::string& target) {
  if (!exists) return true;
  if (!run.PromptReplace) return run.ReplaceAll;
  for (;;) {
    switch (run.State.Ui.Ask("Destination file already exists : overwrite ? ",
                             run.State.Fs.NetworkPath(target), "Replace", true)) {
      case FileErrorAnswer::Abort: run.State.AbortRequested = true; return false;
      case FileErrorAnswer::Skip: return false;
      case FileErrorAnswer::SkipAll: run.PromptReplace = false; return false;
      case FileErrorAnswer::ReplaceAll:
        run.ReplaceAll = true;
        run.PromptReplace = false;
        return true;
      case FileErrorAnswer::Retry: return true;
      case FileErrorAnswer::Closed: break;  // closing the window is no consent to overwrite: ask again
    }
  }
}

// Copies the open source into the target. True when the target is complete.
bool CopyContents(FileOpRun& run, const FileItem& item, InputFile& in, const FileFacts& keep) {
  for (;;) {
    std::unique_ptr<OutputFile> out = CreateTargetWithPrompt(run, item, keep);
    if (!out) return false;
    const BlockOutcome outcome = CopyBlocks(run, in, *out, item.Source, item.Target);
    if (outcome == BlockOutcome::Stopped) {
      out->Discard();
      return false;
    }
    if (outcome == BlockOutcome::Complete) {
      if (out->Close()) return true;
      out->Discard();
      if (AskAboutError(run, "Error writing destination file : ", item.Target) == Choice::Skip) return false;
    } else {
      out->Discard();
    }
    // Start the copy again from the beginning of the source.
    while (!in.Seek(0)) {
      if (AskAboutError(run, "Error reading source file : ", item.Source) == Choice::Skip) return false;
    }
  }
}

// A move that can be a rename: a regular file (not a link, whose meaning would change
// with its place; not read-only, which forbids deleting it) on the device of the target
// directory.
bool CanRename(FileSystem& fs, const FileItem& item, const FileFacts& sourceEntry) {
  if (sourceEntry.IsLink || sourceEntry.Type != EntryType::File || !OwnerWritable(sourceEntry)) return false;
  FileFacts targetDir;
  return fs.StatBeneath(item.ToRoot, DirectoryOf(item.TargetRelative), targetDir) == TreeStatus::Ok &&
         targetDir.Identity.Device == sourceEntry.Identity.Device;
}

enum class Transfer : uint8_t { NotDone, Copied, Renamed };

// Renames the source over the target, when the target may be replaced and the source
// entry is still the file looked at.
TreeStatus RenameSource(FileSystem& fs, const FileItem& item, const FileFacts& sourceEntry) {
  const TreeStatus replaceable = CheckReplaceable(fs, item);
  if (replaceable != TreeStatus::Ok) return replaceable;
  FileFacts now;
  if (fs.StatBeneath(item.FromRoot, item.Relative, now) != TreeStatus::Ok ||
      now.Identity != sourceEntry.Identity)
    return TreeStatus::Failed;
  return fs.RenameBeneath(item.FromRoot, item.Relative, item.ToRoot, item.TargetRelative);
}

// A move by rename, with the prompts of a copy; between two file systems (which the
// device numbers do not always tell, as with bind mounts) it copies instead.
Transfer MoveByRename(FileOpRun& run, const FileItem& item, InputFile& in, const FileFacts& sourceEntry,
                      const FileFacts& sourceRead) {
  for (;;) {
    const TreeStatus status = RenameSource(run.State.Fs, item, sourceEntry);
    if (status == TreeStatus::Ok) return Transfer::Renamed;
    if (status == TreeStatus::CrossDevice)
      return CopyContents(run, item, in, sourceRead) ? Transfer::Copied : Transfer::NotDone;
    const char* message =
        status == TreeStatus::LinkOnPath ? kLinkOnPath : "Error opening destination file : ";
    if (AskAboutError(run, message, item.Target) == Choice::Skip) return Transfer::NotDone;
  }
}

// Copies one file, or for a move on one file system renames it. sourceEntry gets the
// facts of the source entry as it was copied.
Transfer TransferOneFile(FileOpRun& run, const FileItem& item, bool move, FileFacts& sourceEntry) {
  AppState& state = run.State;
  FileSystem& fs = state.Fs;
  PumpMessages(state);

  std::unique_ptr<InputFile> in = OpenSource(run, item);
  if (!in) return Transfer::NotDone;
  FileFacts sourceRead;
  const bool haveEntry = fs.StatBeneath(item.FromRoot, item.Relative, sourceEntry) == TreeStatus::Ok;
  if (!in->Describe(sourceRead)) {
    sourceRead = sourceEntry;
    if (sourceRead.IsLink) sourceRead.Mode = 0600;  // a link's own bits say nothing: keep the copy private
  }
  if (!haveEntry) sourceEntry = sourceRead;

  Transfer done = Transfer::NotDone;
  bool exists = false;
  if (CheckTarget(run, item, sourceEntry, sourceRead, exists) &&
      ReplaceExistingTarget(run, exists, item.Target)) {
    if (move && haveEntry && CanRename(fs, item, sourceEntry)) {
      done = MoveByRename(run, item, *in, sourceEntry, sourceRead);
    } else if (CopyContents(run, item, *in, sourceRead)) {
      done = Transfer::Copied;
    }
  }
  in->Close();
  return state.AbortRequested ? Transfer::NotDone : done;
}

// Moves a file beneath root to the trash, with the same refusals as RemoveFile.
TreeStatus TrashFile(FileOpRun& run, const std::string& root, const std::string& relative) {
  if (!run.Bin) return TreeStatus::Failed;
  FileFacts facts;
  const TreeStatus found = run.State.Fs.StatBeneath(root, relative, facts);
  if (found == TreeStatus::LinkOnPath) return found;
  if (found == TreeStatus::Ok &&
      (facts.Type == EntryType::Directory || (!facts.IsLink && !OwnerWritable(facts))))
    return TreeStatus::Failed;
  return run.Bin->Put(root, relative);
}

// The Delete actions on one file: repeats until it is deleted, skipped or the run aborted.
bool DeleteWithPrompt(FileOpRun& run, const std::string& root, const std::string& relative,
                      const std::string& path) {
  const bool toTrash = run.Action == FileAction::Delete;
  for (;;) {
    const TreeStatus status =
        toTrash ? TrashFile(run, root, relative) : RemoveFile(run.State.Fs, root, relative);
    if (status == TreeStatus::Ok) return true;
    const char* message = status == TreeStatus::LinkOnPath ? kLinkOnPath
                          : toTrash                        ? "Cannot move file to the trash : "
                                                           : "Cannot delete file : ";
    if (AskAboutError(run, message, path) == Choice::Skip) return false;
  }
}

// A row's name as a path relative to the roots.
std::string RelativeName(const std::string& name) {
  std::string relative = CollapseSlashes(name);
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  return relative;
}

enum class DirectoriesMade : uint8_t { Ok, SkipFile, EndRun };

// Makes the missing directories of relativeDir beneath the target root, from the top
// down. A link on the way is an error for this file only; a directory that cannot be
// made ends the run with "Can't create directory :\r" + its path.
DirectoriesMade MakeDirectoriesBeneath(FileOpRun& run, const FileItem& item, const std::string& relativeDir) {
  AppState& state = run.State;
  for (size_t i = 1; i <= relativeDir.size(); ++i) {
    if (i < relativeDir.size() && relativeDir[i] != '/') continue;
    const std::string prefix = relativeDir.substr(0, i);
    for (;;) {
      const TreeStatus status = state.Fs.MakeDirectoryBeneath(item.ToRoot, prefix);
      if (status == TreeStatus::Ok) break;
      if (status != TreeStatus::LinkOnPath) {
        state.Ui.MessageBox(BoxType::Error, "Can't create directory :\r" + JoinBeneath(item.ToRoot, prefix),
                            Buttons::Ok);
        return DirectoriesMade::EndRun;
      }
      if (AskAboutError(run, kLinkOnPath, item.Target) == Choice::Skip) return DirectoriesMade::SkipFile;
    }
  }
  return DirectoriesMade::Ok;
}

// name is the source file's, targetName the one it gets in the target directory.
void CopyOrMoveRow(FileOpRun& run, const FileOpSetup& setup, const std::string& name,
                   const std::string& targetName) {
  AppState& state = run.State;
  FileItem item;
  item.FromRoot = setup.From;
  item.ToRoot = setup.To;
  item.Relative = RelativeName(name);
  item.Source = CollapseSlashes(setup.From + name);
  item.TargetRelative = RelativeName(targetName);
  item.Target = CollapseSlashes(setup.To + "/" + targetName);
  // The target root is the user's choice, reached as its path says; below it nothing
  // is followed.
  const std::string toRoot = CollapseSlashes(setup.To);
  const std::string rootDir =
      toRoot.size() > 1 && toRoot.back() == '/' ? toRoot.substr(0, toRoot.size() - 1) : toRoot;
  if (rootDir.size() > 1 && !CreateMissingDirectories(state, rootDir)) {
    run.Continue = false;
    return;
  }
  switch (MakeDirectoriesBeneath(run, item, DirectoryOf(item.TargetRelative))) {
    case DirectoriesMade::Ok: break;
    case DirectoriesMade::SkipFile: return;
    case DirectoriesMade::EndRun: run.Continue = false; return;
  }
  FileFacts copied;
  const Transfer transfer = TransferOneFile(run, item, run.Action == FileAction::Move, copied);
  if (transfer == Transfer::NotDone) return;
  if (run.Action == FileAction::Copy || transfer == Transfer::Renamed) {
    ++run.Done;
    return;
  }
  // Only the entry that was copied is deleted: one put in its place meanwhile stays.
  FileFacts now;
  if (state.Fs.StatBeneath(item.FromRoot, item.Relative, now) == TreeStatus::Ok &&
      now.Identity == copied.Identity &&
      RemoveFile(state.Fs, item.FromRoot, item.Relative) == TreeStatus::Ok) {
    ++run.Done;
  } else if (!run.SkipErrors) {
    state.Ui.MessageBox(BoxType::Error, "Cannot delete " + item.Source, Buttons::Ok);
  }
}

}  // namespace

const char* ProgressWord(FileAction action) {
  switch (action) {
    case FileAction::Copy: return "Copying";
    case FileAction::Move: return "Moving";
    case FileAction::Delete:
    case FileAction::DeletePermanently: return "Deleting";
  }
  return "";
}

const char* ReportWord(FileAction action) {
  switch (action) {
    case FileAction::Copy: return "Copied";
    case FileAction::Move: return "Moved";
    case FileAction::Delete:
    case FileAction::DeletePermanently: return "Deleted";
  }
  return "";
}

FileOpMode FileOpModeOf(int32_t left, int32_t right) {
  if (left == 1 && right <= 3) return FileOpMode::NewSide;
  if (left == 5 && right <= 7) return FileOpMode::OldSide;
  return FileOpMode::None;
}

std::string CollapseSlashes(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  return out;
}

std::string ExpandTargetDirectory(const std::string& text, const std::string& currentDirectory) {
  const std::string path = AbsolutePath(text.empty() ? "." : text, currentDirectory);
  return path == "/" ? path : path + "/";
}

bool CreateMissingDirectories(AppState& state, const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string prefix = dir.substr(0, i);
    if (prefix.empty() || prefix.back() == '/' || IsDirectory(state.Fs, prefix)) continue;
    if (!state.Fs.MakeDirectory(prefix)) {
      state.Ui.MessageBox(BoxType::Error, "Can't create directory :\r" + prefix, Buttons::Ok);
      return false;
    }
  }
  return true;
}

void ConfirmFileOperationAbort(AppState& state) {
  if (state.Ui.MessageBox(BoxType::Confirmation, "Abort operation : are you sure ?", Buttons::YesNo) ==
      Answer::Yes)
    state.AbortRequested = true;
}

std::string DeleteQuestion(const FileOpSetup& setup) {
  if (!IsDeleteAction(setup.Action)) return "";
  return std::string(setup.Action == FileAction::Delete ? "Delete " : "Delete permanently ") +
         std::to_string(setup.FileCount) + (setup.FileCount == 1 ? " file" : " files") + " of the " +
         (setup.FromSide == Side::New ? "New" : "Old") + " set";
}

int32_t RunFileOperations(AppState& state, FileOpWindows& windows, FileOpSetup& setup, int32_t left,
                          int32_t right, int32_t top, int32_t bottom) {
  return RunFileOperations(state, windows, setup, nullptr, left, right, top, bottom);
}

int32_t RunFileOperations(AppState& state, FileOpWindows& windows, FileOpSetup& setup, Trash* trash,
                          int32_t left, int32_t right, int32_t top, int32_t bottom) {
  FileOpMode mode = FileOpModeOf(left, right);
  if (mode == FileOpMode::None) {
    state.Ui.MessageBox(BoxType::Warning, "You must select either the NEW or the OLD column", Buttons::Ok);
    return 0;
  }
  // In list-generation mode every column of a row describes the New file; there is no Old
  // file to act on.
  if (state.ListMode) mode = FileOpMode::NewSide;
  const Side side = mode == FileOpMode::NewSide ? Side::New : Side::Old;
  const FileSet& source = SetOf(state, side);
  const FileSet& other = SetOf(state, side == Side::New ? Side::Old : Side::New);
  if (source.Kind != KindDirectory) {
    state.Ui.MessageBox(BoxType::Error,
                        std::string("The ") + SideWord(side) +
                            " set is not a directory. Can't perform file operations on it.",
                        Buttons::Ok);
    return 0;
  }
  setup.From = source.Source;
  setup.FromSide = side;
  setup.To = other.Kind == KindDirectory ? other.Source : std::string();
  const uint16_t skipMask = state.ListMode ? 0 : (side == Side::New ? Deleted : Inserted);
  setup.FileList.clear();

  const int32_t rows = state.DisplayIndex->Count();
  const int32_t first = std::max<int32_t>(top, 1);
  const int32_t last = std::min(bottom, rows);
  std::vector<const FileEntry*> selected;
  for (int32_t r = first; r <= last; ++r) {
    const FileEntry* row = state.DisplayIndex->ItemAt(r - 1);
    if (row->Status & skipMask) continue;
    if (static_cast<int>(selected.size()) < kListedNames) setup.FileList += std::string(row->Name) + "...";
    selected.push_back(row);
  }
  if (selected.empty()) return 0;
  setup.FileCount = static_cast<int32_t>(selected.size());
  const bool accepted = windows.RunSetup(setup);
  const FileAction action = setup.Action;
  // A permanent delete is chosen anew each time.
  if (setup.Action == FileAction::DeletePermanently) setup.Action = FileAction::Delete;
  if (!accepted) return 0;

  if (!IsDeleteAction(action)) {
    if (setup.To.empty()) {
      state.Ui.MessageBox(BoxType::Error, "You must specify a target directory", Buttons::Ok);
      return 0;
    }
    setup.To = ExpandTargetDirectory(setup.To, state.Fs.CurrentDirectory());
  }

  // Into the other set's own directory a file that is there already (under a name
  // spelt otherwise when names were matched regardless of case) is replaced as it is
  // spelt there, not put beside it under a second name.
  const bool intoOtherSet = !IsDeleteAction(action) && !state.ListMode && other.Kind == KindDirectory &&
                            CollapseSlashes(setup.To) == CollapseSlashes(ExpandTargetDirectory(
                                                             other.Source, state.Fs.CurrentDirectory()));
  const uint16_t noOtherFile = side == Side::New ? Inserted : Deleted;

  FileOpRun run{state, action, trash};
  run.SkipErrors = setup.SkipErrors;
  run.PromptReplace = setup.PromptReplace;
  run.ReplaceAll = !setup.PromptReplace;
  state.AbortRequested = false;
  const std::string progress = ProgressWord(action);
  windows.ShowProgress(progress + "  (0)", setup.From, IsDeleteAction(action) ? std::string() : setup.To);

  for (const FileEntry* row : selected) {
    if (!run.Continue || state.AbortRequested) break;
    // The Old file may be spelt otherwise when names were matched regardless of case.
    const std::string name(side == Side::Old ? state.Comparison->OldNameOf(*row) : row->Name);
    windows.SetProgress(name, progress + "  (" + std::to_string(run.Done + 1) + ")");
    if (IsDeleteAction(action)) {
      if (DeleteWithPrompt(run, setup.From, RelativeName(name), CollapseSlashes(setup.From + name)))
        ++run.Done;
    } else {
      const bool otherFileThere = intoOtherSet && (row->Status & noOtherFile) == 0;
      const std::string targetName(!otherFileThere     ? std::string_view(name)
                                   : side == Side::New ? state.Comparison->OldNameOf(*row)
                                                       : row->Name);
      CopyOrMoveRow(run, setup, name, targetName);
    }
  }

  const bool aborted = state.AbortRequested;
  if (aborted) state.Ui.MessageBox(BoxType::Error, "File operation aborted", Buttons::Ok);
  std::string report = std::to_string(run.Done) + " files " + ReportWord(action) + ".";
  if (aborted) report += " (ABORTED)";
  windows.ShowReport(report);
  return run.Done;
}

}  // namespace vantorel

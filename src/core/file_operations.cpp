#include "core/file_operations.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/pump.h"

namespace vantorel {

namespace {

constexpr int kListedNames = 6;

// The state of one run.
struct FileOpRun {
  AppState& State;
  FileAction Action;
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

// Removes a file. A read-only file (no write permission for its owner) is not deleted, as
// the DOS attribute it stands for forbids; a directory never is.
bool RemoveFile(FileSystem& fs, const std::string& path) {
  FileInfo info;
  if (fs.Stat(path, info) && (info.Type != EntryType::File || !info.OwnerWritable)) return false;
  return fs.Remove(path);
}

// The directory part of a path, without its last "/".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// True when the directories of the two files are one directory reached by two paths (a
// link on the way): a probe file made in the target's directory shows up beside the
// source. Only asked when the target looks like the source (same size and time).
bool SameDirectoryThroughLink(FileSystem& fs, const std::string& source, const std::string& target) {
  static unsigned counter = 0;
  const std::string name = "/.vantorel-probe-" + std::to_string(++counter);
  const std::string probe = DirectoryOf(target) + name;
  std::unique_ptr<OutputFile> made = fs.Create(probe, CreateMode::Truncate);
  if (!made) return false;
  made->Close();
  FileInfo info;
  const bool seen = fs.Stat(DirectoryOf(source) + name, info);
  fs.Remove(probe);
  return seen;
}

// Opens the temporary file of an atomic copy, unless the target cannot be replaced: it is
// the source itself (by the same path or through a linked directory), a directory, or a
// read-only file.
std::unique_ptr<OutputFile> CreateTarget(FileSystem& fs, const std::string& source,
                                         const std::string& target) {
  if (source == target) return nullptr;
  FileInfo info;
  if (fs.Stat(target, info)) {
    if (info.Type != EntryType::File || !info.OwnerWritable) return nullptr;
    FileInfo from;
    if (fs.Stat(source, from) && from.Size == info.Size && from.ModifiedSeconds == info.ModifiedSeconds &&
        SameDirectoryThroughLink(fs, source, target))
      return nullptr;
  }
  return fs.Create(target, CreateMode::Atomic);
}

std::unique_ptr<OutputFile> CreateTargetWithPrompt(FileOpRun& run, const std::string& source,
                                                   const std::string& target) {
  for (;;) {
    std::unique_ptr<OutputFile> out = CreateTarget(run.State.Fs, source, target);
    if (out) return out;
    if (AskAboutError(run, "Error opening destination file : ", target) == Choice::Skip) return nullptr;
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
bool ReplaceExistingTarget(FileOpRun& run, const std::string& target) {
  FileInfo info;
  if (!run.State.Fs.Stat(target, info)) return true;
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

// Copies one file. True when the target is complete and holds the source's contents.
bool CopyOneFile(FileOpRun& run, const std::string& source, const std::string& target) {
  AppState& state = run.State;
  FileSystem& fs = state.Fs;
  PumpMessages(state);

  std::unique_ptr<InputFile> in;
  for (;;) {
    in = fs.OpenRead(source);
    if (in) break;
    if (AskAboutError(run, "Error opening source file : ", source) == Choice::Skip) return false;
  }
  FileInfo sourceInfo;
  const bool haveTime = fs.Stat(source, sourceInfo);

  bool copied = false;
  if (ReplaceExistingTarget(run, target)) {
    for (;;) {
      std::unique_ptr<OutputFile> out = CreateTargetWithPrompt(run, source, target);
      if (!out) break;
      const BlockOutcome outcome = CopyBlocks(run, *in, *out, source, target);
      if (outcome == BlockOutcome::Stopped) {
        out->Discard();
        break;
      }
      if (outcome == BlockOutcome::Complete) {
        if (out->Close()) {
          copied = true;
          break;
        }
        out->Discard();
        if (AskAboutError(run, "Error writing destination file : ", target) == Choice::Skip) break;
      } else {
        out->Discard();
      }
      // Start the copy again from the beginning of the source.
      bool rewound = true;
      while (!in->Seek(0)) {
        if (AskAboutError(run, "Error reading source file : ", source) == Choice::Skip) {
          rewound = false;
          break;
        }
      }
      if (!rewound) break;
    }
  }
  in->Close();
  if (copied && haveTime) fs.SetModifiedTime(target, sourceInfo.ModifiedSeconds);
  return copied && !state.AbortRequested;
}

// The Delete action on one file: repeats until it is deleted, skipped or the run aborted.
bool DeleteWithPrompt(FileOpRun& run, const std::string& path) {
  for (;;) {
    if (RemoveFile(run.State.Fs, path)) return true;
    if (AskAboutError(run, "Cannot delete file : ", path) == Choice::Skip) return false;
  }
}

void CopyOrMoveRow(FileOpRun& run, const FileOpSetup& setup, const std::string& name) {
  AppState& state = run.State;
  const std::string target = CollapseSlashes(setup.To + "/" + name);
  const std::string targetDir = DirectoryOf(target);
  if (targetDir.size() > 1 && !CreateMissingDirectories(state, targetDir)) {
    run.Continue = false;
    return;
  }
  const std::string source = CollapseSlashes(setup.From + name);
  if (!CopyOneFile(run, source, target)) return;
  if (run.Action == FileAction::Copy) {
    ++run.Done;
    return;
  }
  if (RemoveFile(state.Fs, source)) {
    ++run.Done;
  } else if (!run.SkipErrors) {
    state.Ui.MessageBox(BoxType::Error, "Cannot delete " + source, Buttons::Ok);
  }
}

}  // namespace

const char* ProgressWord(FileAction action) {
  switch (action) {
    case FileAction::Copy: return "Copying";
    case FileAction::Move: return "Moving";
    case FileAction::Delete: return "Deleting";
  }
  return "";
}

const char* ReportWord(FileAction action) {
  switch (action) {
    case FileAction::Copy: return "Copied";
    case FileAction::Move: return "Moved";
    case FileAction::Delete: return "Deleted";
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
  const std::string full = !text.empty() && text[0] == '/' ? text : currentDirectory + "/" + text;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    if (slash == std::string::npos) slash = full.size();
    const std::string part = full.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out = "/";
  for (const std::string& part : parts) out += part + "/";
  return out;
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

void RunFileOperations(AppState& state, FileOpWindows& windows, FileOpSetup& setup, int32_t left,
                       int32_t right, int32_t top, int32_t bottom) {
  FileOpMode mode = FileOpModeOf(left, right);
  if (mode == FileOpMode::None) {
    state.Ui.MessageBox(BoxType::Warning, "You must select either the NEW or the OLD column", Buttons::Ok);
    return;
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
    return;
  }
  setup.From = source.Source;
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
  if (selected.empty()) return;
  setup.FileCount = static_cast<int32_t>(selected.size());
  if (!windows.RunSetup(setup)) return;

  if (setup.Action != FileAction::Delete) {
    if (setup.To.empty()) {
      state.Ui.MessageBox(BoxType::Error, "You must specify a target directory", Buttons::Ok);
      return;
    }
    setup.To = ExpandTargetDirectory(setup.To, state.Fs.CurrentDirectory());
  }

  FileOpRun run{state, setup.Action};
  run.SkipErrors = setup.SkipErrors;
  run.PromptReplace = setup.PromptReplace;
  run.ReplaceAll = !setup.PromptReplace;
  state.AbortRequested = false;
  const std::string progress = ProgressWord(setup.Action);
  windows.ShowProgress(progress + "  (0)", setup.From,
                       setup.Action == FileAction::Delete ? std::string() : setup.To);

  for (const FileEntry* row : selected) {
    if (!run.Continue || state.AbortRequested) break;
    const std::string name(row->Name);
    windows.SetProgress(name, progress + "  (" + std::to_string(run.Done + 1) + ")");
    if (setup.Action == FileAction::Delete) {
      if (DeleteWithPrompt(run, CollapseSlashes(setup.From + name))) ++run.Done;
    } else {
      CopyOrMoveRow(run, setup, name);
    }
  }

  const bool aborted = state.AbortRequested;
  if (aborted) state.Ui.MessageBox(BoxType::Error, "File operation aborted", Buttons::Ok);
  std::string report = std::to_string(run.Done) + " files " + ReportWord(setup.Action) + ".";
  if (aborted) report += " (ABORTED)";
  windows.ShowReport(report);
}

}  // namespace vantorel

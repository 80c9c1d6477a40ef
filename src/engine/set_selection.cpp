#include "engine/set_selection.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "engine/comparison_engine.h"
#include "model/terminate.h"
#include "model/text_forms.h"
#include "sources/archive_set.h"
#include "sources/content_kind.h"
#include "sources/directory_scanner.h"
#include "sources/list_file.h"
#include "sources/zip_reader.h"

namespace vantorel {

namespace {

constexpr const char* kNoHeaderMessage = "Can't find Plexo header ([Plexo LIST]) in first line";
constexpr size_t kMaxSuffixCharacters = 32;
constexpr size_t kHeaderBudget = 64 * 1024;

// Reads the header lines of a text file through the file system; a line ends with LF or
// CR LF. Only the first kHeaderBudget bytes are read: the lines this is for (the first
// line and the header of a list) lie well within them, and a large file that is no list
// (one endless line) is refused at once and in constant memory.
class LineReader {
 public:
  explicit LineReader(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}
  ~LineReader() {
    if (file_) file_->Close();
  }

  // The next line without its line end; false at the end of the file (or a read error).
  bool ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_ && !Fill()) break;
      any = true;
      const auto* start = buffer_.data() + pos_;
      const auto* stop = buffer_.data() + end_;
      const auto* lf = std::find(start, stop, '\n');
      line.append(start, lf);
      consumed_ += static_cast<size_t>(lf - start) + (lf != stop ? 1 : 0);
      pos_ = static_cast<size_t>(lf - buffer_.data());
      if (lf != stop) {
        ++pos_;
        break;
      }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
  }

 private:
  bool Fill() {
    if (eof_ || consumed_ >= kHeaderBudget) return false;
    const int64_t n = file_->Read(buffer_.data(), buffer_.size());
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  std::unique_ptr<InputFile> file_;
  std::array<char, 4096> buffer_{};
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t consumed_ = 0;
  bool eof_ = false;
};

MainText LabelOf(Side side) { return side == Side::New ? MainText::NewLabel : MainText::OldLabel; }

// The first count characters of a UTF-8 text (a character is never split).
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {  // the first byte of a character
      if (seen == count) break;
      ++seen;
    }
  }
  return text.substr(0, i);
}

// The label suffix of a list: "  [" + what its ".Source (" line holds after " : " + "]",
// or empty. The header lines come before the first "-----" line; nothing after it can be
// a ".Source (" line, so reading stops there.
std::string ListSuffix(LineReader& reader) {
  std::string line;
  while (reader.ReadLine(line)) {
    if (line.compare(0, 9, ".Source (") == 0) {
      const size_t colon = line.find(" : ");
      return colon == std::string::npos ? std::string() : "  [" + line.substr(colon + 3) + "]";
    }
    if (line.compare(0, 10, "----------") == 0) break;
  }
  return {};
}

// ZIP, list or another archive by the first bytes of the file at path (and, for a ZIP
// with a program in front, its last bytes); None for anything else, or a file that cannot
// be read (its extension decides then).
uint8_t KindOfContents(AppState& state, const std::string& path) {
  ContentKind kind = ContentKind::Unknown;
  std::string error;
  if (!ReadContentKind(state.Fs, path, kind, error)) return KindNone;
  if (kind == ContentKind::Zip) return KindZip;
  if (kind == ContentKind::List) return KindList;
  if (ReadByArchiveReader(kind)) return KindArchive;
  return KindNone;
}

// Both sides back to "not chosen", the rows and everything shown of them gone.
void StartOver(AppState& state) {
  ClearComparison(state);
  state.DisplayIndex->FreeAllItems();  // it referred to the rows just released
  state.TotalCounts.fill(0);
  state.MatchingCounts.fill(0);
  for (Side side : {Side::New, Side::Old}) {
    FileSet& set = SetOf(state, side);
    set.Source = kEmptySource;
    set.Kind = KindNone;
    set.Suffix.clear();
    state.Ui.SetMainText(LabelOf(side), kEmptySource);
  }
  state.ListMode = false;
}

// The chosen side stops being pending; Diff is armed once both sides are chosen.
void TakeSource(AppState& state, Side side, uint8_t kind, const std::string& path) {
  FileSet& set = SetOf(state, side);
  set.Pending = false;
  set.Kind = kind;
  set.Source = path;
  state.Ui.SetMainText(LabelOf(side), SideLabelText(state, side));
  if (!state.NewSet.Pending && !state.OldSet.Pending) {
    state.Ui.SetEnabled(Command::DiffBut1, true);
    if (state.Options.FilterClear) {
      state.Comparison->CompareMask = 0xFFFF;
      state.Comparison->ShowMask = 0xFFFF;
    }
  }
}

// Chooses source again as what it was: a directory, or an archive or list of the kind it
// was chosen as (so that a forced or asked-for kind is not asked about again).
void ChooseAgain(AppState& state, uint8_t kind, const std::string& source, Side side) {
  if (kind == KindDirectory)
    ChooseDirectory(state, source, side);
  else
    ChooseArchiveOrList(state, source, side, kind);
}

void AddToHistory(std::vector<std::string>& history, const std::string& path) {
  if (!history.empty() && history.front() == path) return;
  history.erase(std::remove(history.begin(), history.end(), path), history.end());
  history.insert(history.begin(), path);
  if (history.size() > static_cast<size_t>(kHistoryLimit)) history.resize(kHistoryLimit);
}

}  // namespace

DetectedKind DetectSetKind(AppState& state, const std::string& path) {
  DetectedKind result;
  FileInfo info;
  if (!state.Fs.Stat(path, info) || info.Type != EntryType::File) return result;
  const uint8_t byContents = KindOfContents(state, path);
  if (byContents != KindNone) {
    result.Kind = byContents;
    return result;
  }
  std::string directory, name, extension;
  SplitPath(path, directory, name, extension);
  const std::string ext = UpperCaseText(extension);
  if (ext == ".EXE" || ext == ".ZIP") {
    result.Kind = KindZip;
  } else if (ext == ".ARJ") {
    result.Kind = KindArj;
  } else if (ext == ".LST") {
    result.Kind = KindList;
  } else if (ext == ".LZH" || ext == ".LHA" || ext == ".TAR" || ext == ".TGZ" || ext == ".GZ" ||
             ext == ".XZ" || ext == ".ZST" || ext == ".BZ2" || ext == ".7Z" || ext == ".ISO" ||
             ext == ".CPIO" || ext == ".DEB" || ext == ".RAR" || ext == ".CAB") {
    // Names of the archives the archive reader reads, for a file whose bytes could not
    // be read to tell (the reader then gives its own error).
    result.Kind = KindArchive;
  } else if (ext == ".PAK") {
    result.Kind = KindLha;
    result.CrcKind = Crc16;
  } else if (ext == ".ZOO") {
    result.Kind = KindZoo;
    result.CrcKind = Crc16;
  } else if (ext == ".ARC") {
    result.Kind = KindArc;
    result.CrcKind = Crc16;
  }
  return result;
}

void ChooseArchiveOrList(AppState& state, std::string path, Side side, uint8_t forcedKind) {
  if (path == kStandardInputName) {
    // Standard input can be read only once: it is taken as a list unseen, and the list
    // reader checks its header when the run reads it.
    ResetResultDisplay(state);
    if (state.NewSet.Pending && state.OldSet.Pending) StartOver(state);
    SetOf(state, side).Suffix = std::string("  [") + kStandardInputCaption + "]";
    TakeSource(state, side, KindList, path);
    return;
  }
  uint8_t kind = forcedKind != KindNone ? forcedKind : DetectSetKind(state, path).Kind;
  if (kind == KindDirectory) kind = state.Ui.ChooseFileType();
  FileSet& set = SetOf(state, side);
  set.Suffix.clear();
  if (kind >= KindArj && kind <= KindArc) {
    state.Ui.MessageBox(BoxType::Warning, "Only ZIP archives supported in this release", Buttons::Ok);
    return;
  }
  if (kind != KindZip && kind != KindList && kind != KindArchive) return;  // Cancel

  ResetResultDisplay(state);
  std::string suffix;
  if (kind == KindList) {
    std::unique_ptr<InputFile> file = state.Fs.OpenRead(path);
    if (!file) Terminate(state, BoxType::Error, "Error opening " + path);
    LineReader reader(std::move(file));
    std::string first;
    if (!reader.ReadLine(first) || !IsListHeader(first)) Terminate(state, BoxType::Error, kNoHeaderMessage);
    suffix = ListSuffix(reader);
  }
  if (state.NewSet.Pending && state.OldSet.Pending) StartOver(state);
  set.Suffix = suffix;
  TakeSource(state, side, kind, path);
}

void ChooseDirectory(AppState& state, std::string path, Side side) {
  ResetResultDisplay(state);
  if (state.NewSet.Pending && state.OldSet.Pending) StartOver(state);
  if (path.empty() || path.back() != '/') path += '/';
  const std::string label = state.Fs.VolumeLabel(path);
  FileSet& set = SetOf(state, side);
  set.Suffix = FirstCharacters(label.empty() ? "  <Unlabeled>" : "  [" + label + "]", kMaxSuffixCharacters);
  TakeSource(state, side, KindDirectory, path);
  if (side == Side::New) state.Ui.SetEnabled(Command::GenerateList, true);
}

void ResetResultDisplay(AppState& state) {
  UserInterface& ui = state.Ui;
  ui.HideGrid();
  for (Command c : {Command::EditMenu, Command::SaveDiffReport, Command::PrintDiffReport,
                    Command::SaveNewList, Command::SaveNewBatch, Command::SaveOldList, Command::SaveOldBatch})
    ui.SetEnabled(c, false);
  ui.SetMainText(MainText::LMatching, "0");
  ui.SetMainText(MainText::LFilterActive, "n/a", TextColour::Black);
  ui.SetMainText(MainText::LCRCActive, "n/a", TextColour::Black);
}

void RearmSets(AppState& state) {
  // The first choice below clears both sides when they are pending; the copy keeps the
  // Old source across it.
  const uint8_t oldKind = state.OldSet.Kind;
  const std::string oldSource = state.OldSet.Source;
  if (state.NewSet.Kind != KindNone) ChooseAgain(state, state.NewSet.Kind, state.NewSet.Source, Side::New);
  if (oldKind != KindNone) ChooseAgain(state, oldKind, oldSource, Side::Old);
}

void LoadSet(AppState& state, Side side) {
  FileSet& set = SetOf(state, side);
  set.StripFolders = set.Kind == KindDirectory ? 0 : state.Options.StripComponents;
  state.Scratch->Flags = 0;
  ComparisonSink comparison(state);
  // With the Pause option on, a directory or archive side is verified only after the
  // user's key press, right before it is read.
  auto pauseBeforeReading = [&state, side](const std::string& source) {
    PausePrompt(state, "Press a key before reading " + source);
    if (state.Options.Pause) CheckSetSource(state, side);
  };
  switch (set.Kind) {
    case KindList: EndIfFailed(state, ReadListFile(state, side, comparison)); break;
    case KindDirectory: {
      const std::string source = set.Source;
      pauseBeforeReading(source);
      ScanDirectory(state, source, side, comparison);
      break;
    }
    case KindNone: break;  // nothing chosen: an empty set
    case KindArchive:
      pauseBeforeReading(set.Source);
      EndIfFailed(state, ReadArchiveSet(state, side, comparison));
      break;
    default:
      pauseBeforeReading(set.Source);
      EndIfFailed(state, ReadZipArchive(state, side, comparison));
      break;
  }
  UserInterface& ui = state.Ui;
  if (side == Side::New) {
    ui.SetEnabled(Command::SaveNewList, true);
    ui.SetEnabled(Command::SaveNewBatch, true);
  } else {
    ui.SetEnabled(Command::SaveOldList, true);
    ui.SetEnabled(Command::SaveOldBatch, true);
    ui.SetEnabled(Command::SaveDiffReport, true);
    ui.SetEnabled(Command::PrintDiffReport, true);
  }
}

void CheckSetSource(AppState& state, Side side) {
  const FileSet& set = SetOf(state, side);
  const std::string& source = set.Source;
  const std::string sideWord = SideWord(side);
  FileInfo info;
  switch (set.Kind) {
    case KindDirectory:
      if (source == "/") {
        std::vector<DirEntry> entries;
        if (!state.Fs.ListDirectory(source, entries) || entries.empty())
          Terminate(state, BoxType::Error, "Error for " + sideWord + " directory (no files ?) :\r" + source);
      } else {
        const std::string directory =
            !source.empty() && source.back() == '/' ? source.substr(0, source.size() - 1) : source;
        // A file of no kind that is read as a set (neither an archive nor a list) is
        // named as what it is, not as a directory that is missing.
        const bool found = state.Fs.Stat(directory, info);
        if (found && info.Type == EntryType::File)
          Terminate(state, BoxType::Error,
                    "Error for " + sideWord + " set (a file, but neither an archive nor a list file) :\r" +
                        directory);
        if (!found || info.Type != EntryType::Directory)
          Terminate(state, BoxType::Error,
                    "Error for " + sideWord + " directory (does not exist ?) :\r" + source);
      }
      break;
    case KindList: {
      if (source == kStandardInputName) break;  // read once, by the run
      std::unique_ptr<InputFile> file = state.Fs.OpenRead(source);
      if (!file) Terminate(state, BoxType::Error, "Error opening " + sideWord + " listing :\r\n" + source);
      LineReader reader(std::move(file));
      std::string first;
      if (!reader.ReadLine(first) || !IsListHeader(first)) Terminate(state, BoxType::Error, kNoHeaderMessage);
      break;
    }
    default:
      if (set.Kind == KindNone || !state.Fs.Stat(source, info))
        Terminate(state, BoxType::Error, "Error opening " + sideWord + " archive : " + source);
      break;
  }
}

void EndIfFailed(AppState& state, const ReadStatus& status) {
  if (status.IsFailed()) Terminate(state, status.Box(), status.Message());
}

void PausePrompt(AppState& state, const std::string& text) {
  if (state.Options.Pause) state.Ui.MessageBox(BoxType::Confirmation, text, Buttons::Ok);
}

void AddDirHistory(AppState& state, const std::string& path) { AddToHistory(state.DirHistory, path); }

void AddFileHistory(AppState& state, const std::string& path) { AddToHistory(state.FileHistory, path); }

std::string SideLabelText(AppState& state, Side side) {
  const FileSet& set = SetOf(state, side);
  if (set.Source == kEmptySource) return kEmptySource;
  return state.Fs.NetworkPath(set.Source) + set.Suffix;
}

}  // namespace vantorel

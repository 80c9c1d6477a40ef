// The main window's commands on the sets: choosing a directory or an archive or list,
// comparing, generating a list, and saving the report, the lists and the batch files
// through the file dialogs.
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <set>

#include "engine/comparison_run.h"
#include "engine/options_apply.h"
#include "engine/set_selection.h"
#include "model/text_forms.h"
#include "reports/diff_report.h"
#include "sources/list_file.h"
#include "ui/event_dispatch.h"
#include "ui/main_window.h"
#include "ui/main_window_busy.h"
#include "ui/open_directory_dialog.h"

namespace vantorel {

namespace {

// A pattern that matches the extension in any letter case ("*.ZIP" -> "*.[Zz][Ii][Pp]").
QString AnyCase(const std::string& pattern) {
  // Only letters change; '*', '.' and digits are copied as they are, so the wildcard keeps its
  // meaning.
  QString out;
  for (char c : pattern) {
    const QChar ch = QChar::fromLatin1(c);
    if (ch.isLetter())
      out += QString("[%1%2]").arg(ch.toUpper()).arg(ch.toLower());
    else
      out += ch;
  }
  return out;
}

// One entry of a file dialog's filter list: the caption the user sees and the patterns
// (each matched in any letter case). The caption is shown without Qt's own pattern list.
struct FilterEntry {
  const char* Caption;
  std::vector<std::string> Patterns;
  // Extension the save dialog adds to a name typed without one; the open filters leave it empty.
  const char* DefaultSuffix;
};

// Puts the real patterns in a last pair of brackets after the caption: "Diff files (*.dif)"
// becomes "Diff files (*.dif) (*.[Dd][Ii][Ff])". Both dialogs set HideNameFilterDetails, so the
// user sees just the caption.
QString FilterText(const FilterEntry& e) {
  QStringList patterns;
  for (const std::string& p : e.Patterns) patterns << (p == "*" ? QString("*") : AnyCase(p));
  return QString("%1 (%2)").arg(e.Caption, patterns.join(' '));
}

const std::vector<FilterEntry>& OpenFilters() {
  static const std::vector<FilterEntry> filters = {
      {"All know files", {"*.ZIP", "*.EXE", "*.LST"}, ""},
      {"PKZIP files (*.ZIP)", {"*.ZIP"}, ""},
      {"ARJ files (*.ARJ)", {"*.ARJ"}, ""},
      {"LHA files (*.LHA;*.LZH;*.PAK)", {"*.LHA", "*.LZH", "*.PAK"}, ""},
      {"ZOO files (*.ZOO)", {"*.ZOO"}, ""},
      {"PKARC files (*.ARC)", {"*.ARC"}, ""},
      {"Diff list (*.LST)", {"*.LST"}, ""},
      {"All files (*.*)", {"*"}, ""},
  };
  return filters;
}

// Indexes of SaveDialog1's filter list.
enum SaveFilter { kDiffFilter = 0, kListFilter = 1, kTextFilter = 2, kBatchFilter = 3, kShellFilter = 4 };

// Lower-case extensions are proposed, as is usual on Linux; the patterns match any case.
const std::vector<FilterEntry>& SaveFilters() {
  // The order must match SaveFilter, whose values index this list in RunSaveDialog. An entry added
  // in the middle without a new constant would make the later commands propose the wrong type and
  // suffix.
  static const std::vector<FilterEntry> filters = {
      {"Diff files (*.dif)", {"*.dif"}, "dif"}, {"List files (*.lst)", {"*.lst"}, "lst"},
      {"Text files (*.txt)", {"*.txt"}, "txt"}, {"Batch files (*.bat)", {"*.bat"}, "bat"},
      {"Shell scripts (*.sh)", {"*.sh"}, "sh"},
  };
  return filters;
}

// "Ignore the top N folders" below the file type of the open dialog: the leading folders
// left out of the names of archive and list sides (one value for both sides, as on the
// command line), so that project-1.4.tar.gz, all under project-1.4/, meets the tree.
void AddStripFoldersBox(QFileDialog& dialog) {
  // Works only on the dialog that Qt draws itself, which has a grid layout. With another layout no
  // box is added, and ChooseArchiveFor then leaves the option alone.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* strip = new QSpinBox(&dialog);
  strip->setObjectName("StripFolders");
  strip->setRange(0, kMaxStripFolders);
  strip->setToolTip("Leading folders left out of the names of archive and list sides");
  auto* label = new QLabel("&Ignore the top N folders:", &dialog);
  label->setBuddy(strip);
  // Read once before adding: the first addWidget makes the grid one row longer, and label and box
  // must share that row.
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(strip, row, 1, Qt::AlignLeft);
}

// Keeps the order, so a position in the result is also the position in filters.
QStringList FilterList(const std::vector<FilterEntry>& filters) {
  QStringList list;
  for (const FilterEntry& e : filters) list << FilterText(e);
  return list;
}

}  // namespace

// Creates both dialogs once, to be reused by each command, so the save dialog can come back in the
// folder last used. It must run before ChooseArchiveFor and RunSaveDialog, which use the pointers
// without a test.
void TForm1::CreateFileDialogs() {
  openDialog1_ = new QFileDialog(this, "Open file");
  openDialog1_->setObjectName("OpenDialog1");
  // Set before AddStripFoldersBox is called: a native dialog would have no Qt layout to put the
  // extra row in.
  openDialog1_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly |
                           QFileDialog::HideNameFilterDetails);
  openDialog1_->setFileMode(QFileDialog::ExistingFile);
  openDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
  openDialog1_->setNameFilters(FilterList(OpenFilters()));
  AddStripFoldersBox(*openDialog1_);

  saveDialog1_ = new QFileDialog(this, "Save file");
  saveDialog1_->setObjectName("SaveDialog1");
  // The program asks before overwriting (when the options say so), not the dialog.
  saveDialog1_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                           QFileDialog::HideNameFilterDetails);
  // AnyFile lets the user name a file that does not exist yet.
  saveDialog1_->setFileMode(QFileDialog::AnyFile);
  saveDialog1_->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog1_->setNameFilters(FilterList(SaveFilters()));
  connect(saveDialog1_, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    const QStringList list = FilterList(SaveFilters());
    const qsizetype i = list.indexOf(filter);
    if (i >= 0) saveDialog1_->setDefaultSuffix(SaveFilters()[static_cast<size_t>(i)].DefaultSuffix);
  });
}

// ---- choosing the sets ----

void TForm1::ChooseDirectoryFor(Side side) {
  // Cancelling returns before TakeChosenDirectory, so the set, its LastPath and the history stay
  // as they were.
  if (!state_ || !forms_ || !forms_->OpenDirectoryDlg) return;
  FileSet& set = SetOf(*state_, side);
  const auto chosen = forms_->OpenDirectoryDlg->Choose(
      side == Side::New ? "Open NEW directory" : "Open OLD directory", set.LastPath, state_->DirHistory);
  if (!chosen) return;
  TakeChosenDirectory(*chosen, side);
}

// Common end of the directory chooser and of a dropped folder. The callers have tested state_, and
// the busy scope lasts until ChooseDirectory returns.
void TForm1::TakeChosenDirectory(const std::string& path, Side side) {
  BusyScope busy(*this);
  SetOf(*state_, side).LastPath = path;
  AddDirHistory(*state_, path);
  ChooseDirectory(*state_, path, side);
}

void TForm1::ChooseArchiveFor(Side side) {
  if (!state_) return;
  FileSet& set = SetOf(*state_, side);
  openDialog1_->setWindowTitle(side == Side::New ? "Open NEW archive/list" : "Open OLD archive/list");
  const std::string start = set.LastPath.empty() ? state_->Fs.CurrentDirectory() : set.LastPath;
  openDialog1_->setDirectory(QString::fromStdString(start));
  openDialog1_->selectFile(QString());
  QStringList history;
  // Folders of the recent files, each listed once in the order of its first file: two archives
  // from one folder give one entry. Files without a folder part are left out.
  std::set<std::string> seen;
  for (const std::string& file : state_->FileHistory) {
    std::string dir, name, ext;
    SplitPath(file, dir, name, ext);
    if (!dir.empty() && seen.insert(dir).second) history << QString::fromStdString(dir);
  }
  openDialog1_->setHistory(history);
  auto* strip = openDialog1_->findChild<QSpinBox*>("StripFolders");
  // Loaded from the options at each opening, so a number typed before a cancel does not come back.
  if (strip) strip->setValue(state_->Options.StripComponents);
  if (ExecModal(*openDialog1_) != QDialog::Accepted) return;
  const QStringList files = openDialog1_->selectedFiles();
  if (files.isEmpty()) return;
  // Stored only after OK with a file, and before TakeChosenFile, so that the state handed on
  // already holds the new number.
  if (strip) state_->Options.StripComponents = strip->value();
  TakeChosenFile(files.first().toStdString(), side);
}

void TForm1::TakeChosenFile(const std::string& path, Side side) {
  BusyScope busy(*this);
  std::string dir, base, ext;
  SplitPath(path, dir, base, ext);
  // LastPath gets the folder of the file, not the file itself, since the next dialog for this side
  // starts there. The file history gets the full path.
  SetOf(*state_, side).LastPath = dir;
  AddFileHistory(*state_, path);
  ChooseArchiveOrList(*state_, path, side);
}

void TForm1::ChooseDroppedSet(const std::string& path, Side side) {
  if (!state_) return;
  // The two Take methods do not test Busy themselves, so a drop during a run has to be stopped
  // here.
  if (Busy()) {
    RefuseDrop("Sets cannot be changed while a comparison, a report or a file operation is in progress");
    return;
  }
  FileInfo info;
  // info is read only after Stat succeeds; a path that has vanished since the drag is reported and
  // changes nothing.
  if (!state_->Fs.Stat(path, info)) {
    RefuseDrop("Cannot find " + path);
    return;
  }
  if (info.Type == EntryType::Directory)
    TakeChosenDirectory(path, side);
  else if (info.Type == EntryType::File)
    TakeChosenFile(path, side);
  else
    RefuseDrop(path + " is neither a folder nor a file");
}

void TForm1::RefuseDrop(const std::string& reason) {
  if (state_) state_->Ui.MessageBox(BoxType::Warning, reason, Buttons::Ok);
}

void TForm1::NewDirBut1Click() { ChooseDirectoryFor(Side::New); }
void TForm1::OldDirBut1Click() { ChooseDirectoryFor(Side::Old); }
void TForm1::NewArcBut1Click() { ChooseArchiveFor(Side::New); }
void TForm1::OldArcBut1Click() { ChooseArchiveFor(Side::Old); }

void TForm1::DiffBut1Click() {
  if (!state_) return;
  BusyScope busy(*this);
  // Files changed on disk since the last run: the sets are read again.
  if (ResultOutOfDate()) RearmSets(*state_);
  // Must follow the ResultOutOfDate test above; cleared earlier, the sets would not be read again.
  ClearOutOfDate();
  // ListMode stays in the state between commands, so each comparison sets it anew.
  state_->ListMode = false;
  RunComparison(*state_);
}

void TForm1::Generatelist1Click() {
  if (!state_) return;
  BusyScope busy(*this);
  ClearOutOfDate();
  GenerateList(*state_);
}

void TForm1::ResetForDiffClick() {
  if (!state_) return;
  BusyScope busy(*this);
  RearmSets(*state_);
}

// ---- saving ----

std::optional<std::string> TForm1::RunSaveDialog(const char* title, int filterIndex) {
  const auto& filters = SaveFilters();
  saveDialog1_->setWindowTitle(title);
  saveDialog1_->selectNameFilter(FilterText(filters[static_cast<size_t>(filterIndex)]));
  // Set here as well because filterSelected reports the user's choice, not a call of
  // selectNameFilter. With kDiffFilter, "report" becomes "report.dif" while "report.txt" stays as
  // typed.
  saveDialog1_->setDefaultSuffix(filters[static_cast<size_t>(filterIndex)].DefaultSuffix);
  // A dialog still at the process's working directory is moved to the program's own current
  // directory; one the user has taken elsewhere keeps its place.
  if (saveDialog1_->directory().path() == QDir::currentPath() && state_)
    saveDialog1_->setDirectory(QString::fromStdString(state_->Fs.CurrentDirectory()));
  saveDialog1_->selectFile(QString());
  if (ExecModal(*saveDialog1_) != QDialog::Accepted) return std::nullopt;
  const QStringList files = saveDialog1_->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

// Tells the caller whether to go on saving. It is true when the result is up to date and also when
// the user declines, which saves the old result as it is.
bool TForm1::OfferCompareAgain(Command save) {
  if (!ResultOutOfDate()) return true;
  // Only the part of the reason before the first ';' is shown: "A; B" gives "A." and then the
  // question. Without a ';' find returns npos and substr keeps the whole text.
  const Answer answer = state_->Ui.MessageBox(
      BoxType::Confirmation,
      OutOfDateText().substr(0, OutOfDateText().find(';')) + ".\rCompare again before saving ?",
      Buttons::YesNo);
  if (answer != Answer::Yes) return true;
  DiffBut1Click();
  // DiffBut1Click returns nothing, so the command's enabled state after the new run decides
  // whether the save goes on.
  return CommandEnabled(save);
}

void TForm1::SaveDifffile1Click() {
  // The offer comes before the file dialog, so the user is not asked for a name when a new
  // comparison leaves nothing to save.
  if (!state_ || !OfferCompareAgain(Command::SaveDiffReport)) return;
  const auto name = RunSaveDialog("Save Diff file", kDiffFilter);
  if (!name) return;
  // Started only once the name is known; the window does not count as busy while the user is still
  // choosing.
  BusyScope busy(*this);
  WriteDiffReport(*state_, *name, false);
}

void TForm1::SaveSet(const char* title, int filterIndex, int mode) {
  if (!state_) return;
  // Finds the command that belongs to mode, for OfferCompareAgain to check after a new run. Any
  // value other than the first three counts as the old batch, so a new mode needs its own branch
  // here.
  const Command save = mode == kSaveNewList    ? Command::SaveNewList
                       : mode == kSaveOldList  ? Command::SaveOldList
                       : mode == kSaveNewBatch ? Command::SaveNewBatch
                                               : Command::SaveOldBatch;
  if (!OfferCompareAgain(save)) return;
  const auto name = RunSaveDialog(title, filterIndex);
  if (!name) return;
  BusyScope busy(*this);
  SaveSetAs(*state_, *name, mode);
}

void TForm1::SaveNewList1Click() { SaveSet("Save New List", kListFilter, kSaveNewList); }
void TForm1::SaveOldList1Click() { SaveSet("Save Old List", kListFilter, kSaveOldList); }
// Batch files are written for the host shell: the shell script filter is proposed.
void TForm1::SaveNewBatch1Click() { SaveSet("Save New Batch", kShellFilter, kSaveNewBatch); }
void TForm1::SaveOldBatch1Click() { SaveSet("Save Old Batch", kShellFilter, kSaveOldBatch); }

void TForm1::PrintDifferences1Click() {
  // Without a hook the command does nothing.
  if (hooks_.PrintDiffReport) CallHook(hooks_.PrintDiffReport);
}

}  // namespace vantorel

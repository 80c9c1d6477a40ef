#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <set>

#include "engine/comparison_run.h"
#include "engine/set_selection.h"
#include "model/terminate.h"
#include "model/text_forms.h"
#include "reports/colour_sets.h"
#include "reports/diff_report.h"
#include "sources/list_file.h"
#include "ui/about_box.h"
#include "ui/artwork.h"
#include "ui/event_dispatch.h"
#include "ui/file_view_launch.h"
#include "ui/help_window.h"
#include "ui/hints.h"
#include "ui/open_directory_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/result_grid.h"

namespace vantorel {

namespace {

constexpr int kGridTop = 56;
constexpr int kGridLeft = 3;
constexpr int kPanel2Height = 25;
constexpr int kPanel1Height = 18;
constexpr int kStartWidth = 513;
constexpr int kStartHeight = 324;

// A pattern that matches the extension in any letter case ("*.ZIP" -> "*.[Zz][Ii][Pp]").
QString AnyCase(const std::string& pattern) {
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
  const char* DefaultSuffix;
};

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

const std::vector<FilterEntry>& SaveFilters() {
  static const std::vector<FilterEntry> filters = {
      {"Diff files (*.DIF)", {"*.DIF"}, "DIF"}, {"List files (*.LST)", {"*.LST"}, "LST"},
      {"Text files (*.TXT)", {"*.TXT"}, "TXT"}, {"Batch files (*.BAT)", {"*.BAT"}, "BAT"},
      {"Shell scripts (*.sh)", {"*.sh"}, "sh"},
  };
  return filters;
}

QStringList FilterList(const std::vector<FilterEntry>& filters) {
  QStringList list;
  for (const FilterEntry& e : filters) list << FilterText(e);
  return list;
}

QColor ColourOf(TextColour colour) {
  switch (colour) {
    case TextColour::Red: return Qt::red;
    case TextColour::Green: return QColor(0, 128, 0);
    case TextColour::Blue: return Qt::blue;
    default: return Qt::black;
  }
}

void SetLabelColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

bool IsFile(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.Stat(path, info) && info.Type == EntryType::File;
}

}  // namespace

std::string HomePageFileFor(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  const size_t dot = programPath.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
    return programPath.substr(0, dot) + ".htm";
  return programPath + ".htm";
}

// Marks a handler that changes the sets or the rows as in progress.
class TForm1::BusyScope {
 public:
  explicit BusyScope(TForm1& form) : form_(form) {
    ++form_.busy_;
    form_.UpdateCommandStates();
  }
  ~BusyScope() {
    --form_.busy_;
    form_.UpdateCommandStates();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TForm1& form_;
};

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle(QString::fromStdString(baseCaption_));
  setWindowIcon(QIcon(ProgramIconPicture(64)));
  enabled_ = {{Command::DiffBut1, false},       {Command::GenerateList, true},
              {Command::ResetDiff, true},       {Command::EditMenu, false},
              {Command::SaveDiffReport, false}, {Command::PrintDiffReport, false},
              {Command::SaveNewList, false},    {Command::SaveNewBatch, false},
              {Command::SaveOldList, false},    {Command::SaveOldBatch, false}};
  bkGndSprite_ = BackgroundTile();
  CreateControls();
  CreateMenus();

  openDialog1_ = new QFileDialog(this, "Open file");
  openDialog1_->setObjectName("OpenDialog1");
  openDialog1_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly |
                           QFileDialog::HideNameFilterDetails);
  openDialog1_->setFileMode(QFileDialog::ExistingFile);
  openDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
  openDialog1_->setNameFilters(FilterList(OpenFilters()));

  saveDialog1_ = new QFileDialog(this, "Save file");
  saveDialog1_->setObjectName("SaveDialog1");
  // The program asks before overwriting (when the options say so), not the dialog.
  saveDialog1_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                           QFileDialog::HideNameFilterDetails);
  saveDialog1_->setFileMode(QFileDialog::AnyFile);
  saveDialog1_->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog1_->setNameFilters(FilterList(SaveFilters()));
  connect(saveDialog1_, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    const QStringList list = FilterList(SaveFilters());
    const qsizetype i = list.indexOf(filter);
    if (i >= 0) saveDialog1_->setDefaultSuffix(SaveFilters()[static_cast<size_t>(i)].DefaultSuffix);
  });

  resize(kStartWidth, kStartHeight);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.center() - QPoint(kStartWidth / 2, kStartHeight / 2));
  UpdateCommandStates();
}

TForm1::~TForm1() = default;

void TForm1::SetState(AppState* state) {
  state_ = state;
  grid_->Model().SetState(state);
  if (state_) {
    grid_->Model().BuildCellColours();
    // The colour outside the cells follows the colour set from the start.
    SetGridBackground(StatusPair(state_->Options, state_->Options.ColorSet, 0).Back);
  }
}

void TForm1::CreateControls() {
  area_ = new QWidget(this);
  area_->setObjectName("ClientArea");
  QFont formFont("Arial");
  formFont.setPointSize(8);
  area_->setFont(formFont);
  area_->setAutoFillBackground(true);
  area_->installEventFilter(this);
  setCentralWidget(area_);

  panel2_ = new QFrame(area_);
  panel2_->setObjectName("Panel2");
  panel2_->setFrameShape(QFrame::NoFrame);
  panel2_->setAutoFillBackground(true);
  QPalette gray = panel2_->palette();
  gray.setColor(QPalette::Window, QColor(192, 192, 192));
  panel2_->setPalette(gray);

  struct ButtonDesign {
    const char* Name;
    const char* Caption;
    int Width;
    Glyph Icon;
    void (TForm1::*Handler)();
    const char* Hint;
  };
  const ButtonDesign buttons[] = {
      {"NewDirBut1", "NewDir", 80, Glyph::NewDirectory, &TForm1::NewDirBut1Click,
       "Click here to specify a*New directory to scan"},
      {"NewArcBut1", "NewArc", 80, Glyph::NewArchive, &TForm1::NewArcBut1Click,
       "Click here to specify a*New archive or list to scan"},
      {"DiffBut1", "Diff", 70, Glyph::Diff, &TForm1::DiffBut1Click,
       "Click here to start comparison, once you*have specified the New and the Old set of files"},
      {"OldDirBut1", "OldDir", 80, Glyph::OldDirectory, &TForm1::OldDirBut1Click,
       "Click here to specify an*Old directory to scan"},
      {"OldArcBut1", "OldArc", 80, Glyph::OldArchive, &TForm1::OldArcBut1Click,
       "Click here to specify an*Old archive or list to scan"},
  };
  for (const ButtonDesign& design : buttons) {
    auto* b = new QToolButton(panel2_);
    b->setObjectName(design.Name);
    b->setText(design.Caption);
    b->setIcon(SpeedButtonGlyph(design.Icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(design.Width, kPanel2Height);
    b->setFocusPolicy(Qt::NoFocus);
    SetHint(b, design.Hint);
    auto handler = design.Handler;
    connect(b, &QToolButton::clicked, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    buttons_[design.Name] = b;
  }
  QFont bold = buttons_["DiffBut1"]->font();
  bold.setBold(true);
  buttons_["DiffBut1"]->setFont(bold);
  buttons_["NewDirBut1"]->move(0, 0);
  buttons_["NewArcBut1"]->move(80, 0);

  label1_ = new QLabel("New :", area_);
  label1_->setObjectName("Label1");
  label1_->setGeometry(8, 24, 36, 16);
  newLabel_ = new QLabel(kEmptySource, area_);
  newLabel_->setObjectName("NewLabel");
  newLabel_->setTextFormat(Qt::PlainText);
  newLabel_->setGeometry(46, 24, kStartWidth - 48, 16);
  SetHint(newLabel_, "This is the current New set.*Click on NewDir or NewArc to specify it");
  label2_ = new QLabel("Old :", area_);
  label2_->setObjectName("Label2");
  label2_->setGeometry(8, 40, 36, 16);
  oldLabel_ = new QLabel(kEmptySource, area_);
  oldLabel_->setObjectName("OldLabel");
  oldLabel_->setTextFormat(Qt::PlainText);
  oldLabel_->setGeometry(46, 40, kStartWidth - 48, 16);
  SetHint(oldLabel_, "This is the current Old set.*Click on OldDir or OldArc to specify it");
  texts_[MainText::NewLabel] = newLabel_;
  texts_[MainText::OldLabel] = oldLabel_;

  grid_ = new ResultGrid(area_);
  grid_->move(kGridLeft, kGridTop);
  grid_->setVisible(false);
  connect(grid_, &ResultGrid::PopupRequested, this,
          [this](int x, int y, int32_t row, int column, QPoint screen) {
            RunGuarded([&] { OpenPopup(x, y, row, column, screen); });
          });
  // A double click or Enter on a row opens its file view.
  connect(grid_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { RunGuarded([&] { CompareContents(index.row() + 1); }); });

  panel1_ = new QFrame(area_);
  panel1_->setObjectName("Panel1");
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel1_->setAutoFillBackground(true);
  auto* status = new QHBoxLayout(panel1_);
  status->setContentsMargins(4, 0, 4, 0);
  status->setSpacing(4);
  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(text, panel1_);
    l->setObjectName(name);
    return l;
  };
  status->addWidget(label("LMatchingTitle", "Files matching filter :"));
  texts_[MainText::LMatching] = label("LMatching", "0");
  status->addWidget(texts_[MainText::LMatching]);
  status->addSpacing(12);
  status->addWidget(label("Label4", "Filter:"));
  texts_[MainText::LFilterActive] = label("LFilterActive", "Inactive");
  status->addWidget(texts_[MainText::LFilterActive]);
  status->addSpacing(12);
  status->addWidget(label("Label5", "CRC: "));
  texts_[MainText::LCRCActive] = label("LCRCActive", "On");
  status->addWidget(texts_[MainText::LCRCActive]);
  status->addStretch(1);
  texts_[MainText::LWildCard] = label("LWildCard", "*.*");
  texts_[MainText::LWildCard]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  texts_[MainText::LWildCard]->setTextFormat(Qt::PlainText);
  status->addWidget(texts_[MainText::LWildCard]);
}

QAction* TForm1::AddAction(QMenu* menu, const std::string& name, const char* caption,
                           void (TForm1::*handler)(), const QKeySequence& shortcut) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromStdString(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (handler)
    connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  if (menu) menu->addAction(action);
  actions_[name] = action;
  return action;
}

void TForm1::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  AddAction(file, "OpenNewDir1", "Open &New directory...", &TForm1::NewDirBut1Click);
  AddAction(file, "OpenNewArc1", "Open New &archive or list...", &TForm1::NewArcBut1Click);
  AddAction(file, "OpenOldDir1", "Open &Old directory...", &TForm1::OldDirBut1Click);
  AddAction(file, "OpenOldArc1", "Open Old a&rchive or list...", &TForm1::OldArcBut1Click);
  file->addSeparator();
  AddAction(file, "PrintDifferences1", "&Print Diff report", &TForm1::PrintDifferences1Click);
  AddAction(file, "SaveDifffile1", "&Save Diff report...", &TForm1::SaveDifffile1Click,
            QKeySequence("Ctrl+S"));
  file->addSeparator();
  AddAction(file, "SaveNewList1", "Save New set as &list...", &TForm1::SaveNewList1Click);
  AddAction(file, "SaveNewBatch1", "Save New set as &batch file...", &TForm1::SaveNewBatch1Click);
  AddAction(file, "SaveOldList1", "Sa&ve Old set as list...", &TForm1::SaveOldList1Click);
  AddAction(file, "SaveOldBatch1", "Save Old set as batc&h file...", &TForm1::SaveOldBatch1Click);
  file->addSeparator();
  QAction* quit = AddAction(file, "Quit1", "&Quit", nullptr);
  connect(quit, &QAction::triggered, this, [this] { close(); });

  QMenu* action = menuBar()->addMenu("&Action");
  AddAction(action, "Compare2", "&Compare (do diff)", &TForm1::DiffBut1Click);
  AddAction(action, "Generatelist1", "&Generate list...", &TForm1::Generatelist1Click);
  action->addSeparator();
  AddAction(action, "ResetForDiff", "&Reset Diff", &TForm1::ResetForDiffClick);

  editMenu_ = menuBar()->addMenu("&Edit");
  editMenu_->setObjectName("Edit1");
  auto hooked = [this](QMenu* menu, const std::string& name, const char* caption, std::function<void()> call,
                       const QKeySequence& shortcut = {}) {
    QAction* a = AddAction(menu, name, caption, nullptr, shortcut);
    connect(a, &QAction::triggered, this, [this, call] { CallHook(call); });
    return a;
  };
  hooked(
      editMenu_, "Copy1", "C&opy",
      [this] {
        if (hooks_.CopySelection) hooks_.CopySelection();
      },
      QKeySequence("Ctrl+C"));
  hooked(
      editMenu_, "Search1", "&Search...",
      [this] {
        if (hooks_.Search) hooks_.Search();
      },
      QKeySequence("Ctrl+F"));
  hooked(
      editMenu_, "Searchnext1", "Search &next",
      [this] {
        if (hooks_.SearchNext) hooks_.SearchNext();
      },
      QKeySequence(Qt::Key_F3));
  editMenu_->addSeparator();
  hooked(
      editMenu_, "GetInformation1", "Get &information...", [this] { GetInformation1Click(); },
      QKeySequence("Alt+I"));
  hooked(editMenu_, "FileOperations1", "&File operations...", [this] {
    if (hooks_.FileOperations) hooks_.FileOperations();
  });
  QAction* compare =
      AddAction(editMenu_, "CompareContents1", "Compare con&tents", nullptr, QKeySequence("Ctrl+D"));
  connect(compare, &QAction::triggered, this,
          [this] { RunGuarded([&] { CompareContents(grid_->CurrentRow()); }); });

  QMenu* options = menuBar()->addMenu("&Options");
  const char* pages[] = {"&Scanning...", "&User...",  "&Layout...", "&Printing...",
                         "&Display...",  "&Batch...", "&Filters..."};
  const char* pageNames[] = {"Scanning1", "User1", "Layout1", "Printing1", "Display1", "Batch1", "Filters1"};
  for (int page = 0; page < 7; ++page) {
    hooked(
        options, pageNames[page], pages[page],
        [this, page] {
          if (hooks_.OpenOptions) hooks_.OpenOptions(page);
        },
        page == 6 ? QKeySequence("Alt+T") : QKeySequence());
  }

  QMenu* help = menuBar()->addMenu("&Help");
  AddAction(help, "Index1", "&Index", &TForm1::Index1Click, QKeySequence(Qt::Key_F1));
  QAction* quick = AddAction(help, "QuickStart1", "&Quick start", nullptr);
  connect(quick, &QAction::triggered, this, [this] {
    RunGuarded([&] {
      if (state_) state_->Ui.ShowHelpTopic("Quick_start");
    });
  });
  QAction* legend = AddAction(help, "Legend1", "&Legend...", nullptr);
  connect(legend, &QAction::triggered, this, [this] {
    RunGuarded([&] {
      if (state_) state_->Ui.ShowHelpTopic("Legend");
    });
  });
  AddAction(help, "Status1", "&Status...", &TForm1::Status1Click, QKeySequence("Alt+S"));
  help->addSeparator();
  AddAction(help, "WebPage1", "Vantorel Web Page", &TForm1::WebPage1Click);
  help->addSeparator();
  AddAction(help, "About1", "&About", &TForm1::About1Click);

  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu1");
  hooked(popupMenu_, "Informations1", "&Informations...", [this] { Informations1Click(); });
  hooked(popupMenu_, "Search2", "&Search...", [this] {
    if (hooks_.Search) hooks_.Search();
  });
  popupMenu_->addSeparator();
  hooked(popupMenu_, "CopyToClipboard1", "&Copy to Clipboard", [this] {
    if (hooks_.CopySelection) hooks_.CopySelection();
  });
  popupMenu_->addSeparator();
  hooked(popupMenu_, "FileOperations2", "&File operations...", [this] {
    if (hooks_.FileOperations) hooks_.FileOperations();
  });
}

void TForm1::CallHook(const std::function<void()>& hook) {
  RunGuarded([&] {
    BusyScope busy(*this);
    hook();
  });
}

void TForm1::CompareContents(int32_t row) {
  // Not while a run, a report or a file operation is changing the rows.
  if (!state_ || !state_->DisplayIndex || !grid_->isVisible() || Busy() || !CommandEnabled(Command::EditMenu))
    return;
  if (row < 1 || row > grid_->Model().Rows()) return;
  CompareRowContents(*state_, grid_->Model().Entry(row - 1), this);
}

QAction* TForm1::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QToolButton* TForm1::SpeedButton(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

// ---- states of the commands ----

bool TForm1::Busy() const { return busy_ > 0 || runActive_ || reportActive_; }

void TForm1::SetRunActive(bool active) {
  runActive_ = active;
  UpdateCommandStates();
}

void TForm1::SetReportActive(bool active) {
  reportActive_ = active;
  UpdateCommandStates();
}

void TForm1::SetCommandEnabled(Command command, bool enabled) {
  enabled_[command] = enabled;
  UpdateCommandStates();
}

bool TForm1::CommandEnabled(Command command) const {
  switch (command) {
    case Command::DiffBut1: return actions_.at("Compare2")->isEnabled();
    case Command::GenerateList: return actions_.at("Generatelist1")->isEnabled();
    case Command::ResetDiff: return actions_.at("ResetForDiff")->isEnabled();
    case Command::EditMenu: return editMenu_->menuAction()->isEnabled();
    case Command::SaveDiffReport: return actions_.at("SaveDifffile1")->isEnabled();
    case Command::PrintDiffReport: return actions_.at("PrintDifferences1")->isEnabled();
    case Command::SaveNewList: return actions_.at("SaveNewList1")->isEnabled();
    case Command::SaveNewBatch: return actions_.at("SaveNewBatch1")->isEnabled();
    case Command::SaveOldList: return actions_.at("SaveOldList1")->isEnabled();
    case Command::SaveOldBatch: return actions_.at("SaveOldBatch1")->isEnabled();
  }
  return false;
}

void TForm1::UpdateCommandStates() {
  if (actions_.empty()) return;
  const bool idle = !Busy();
  auto on = [&](Command c) { return idle && enabled_[c]; };
  auto set = [&](const char* name, bool enabled) {
    if (QAction* a = Action(name)) a->setEnabled(enabled);
  };
  for (const char* name : {"NewDirBut1", "NewArcBut1", "OldDirBut1", "OldArcBut1"})
    buttons_[name]->setEnabled(idle);
  for (const char* name : {"OpenNewDir1", "OpenNewArc1", "OpenOldDir1", "OpenOldArc1"}) set(name, idle);
  buttons_["DiffBut1"]->setEnabled(on(Command::DiffBut1));
  set("Compare2", on(Command::DiffBut1));
  set("Generatelist1", on(Command::GenerateList));
  set("ResetForDiff", on(Command::ResetDiff));
  set("SaveDifffile1", on(Command::SaveDiffReport));
  set("PrintDifferences1", on(Command::PrintDiffReport) && static_cast<bool>(hooks_.PrintDiffReport));
  set("SaveNewList1", on(Command::SaveNewList));
  set("SaveNewBatch1", on(Command::SaveNewBatch));
  set("SaveOldList1", on(Command::SaveOldList));
  set("SaveOldBatch1", on(Command::SaveOldBatch));

  const bool edit = on(Command::EditMenu);
  editMenu_->menuAction()->setEnabled(edit);
  set("Copy1", edit && static_cast<bool>(hooks_.CopySelection));
  set("Search1", edit && static_cast<bool>(hooks_.Search));
  set("Searchnext1", edit && static_cast<bool>(hooks_.SearchNext));
  set("GetInformation1", edit && static_cast<bool>(hooks_.ShowFileInfo));
  set("FileOperations1", edit && static_cast<bool>(hooks_.FileOperations));
  set("Informations1", idle && static_cast<bool>(hooks_.ShowFileInfo));
  set("Search2", idle && static_cast<bool>(hooks_.Search));
  set("CopyToClipboard1", idle && static_cast<bool>(hooks_.CopySelection));
  set("FileOperations2", idle && static_cast<bool>(hooks_.FileOperations));
  for (const char* name : {"Scanning1", "User1", "Layout1", "Printing1", "Display1", "Batch1", "Filters1"})
    set(name, idle && static_cast<bool>(hooks_.OpenOptions));
}

// ---- texts ----

QLabel* TForm1::StatusLabel(MainText which) const {
  auto it = texts_.find(which);
  return it == texts_.end() ? nullptr : it->second;
}

void TForm1::SetMainText(MainText which, const std::string& text, TextColour colour) {
  QLabel* label = StatusLabel(which);
  if (!label) return;
  label->setText(QString::fromStdString(text));
  SetLabelColour(label, ColourOf(colour));
}

std::string TForm1::MainTextOf(MainText which) const {
  QLabel* label = StatusLabel(which);
  return label ? label->text().toStdString() : std::string();
}

QColor TForm1::MainTextColour(MainText which) const {
  QLabel* label = StatusLabel(which);
  return label ? label->palette().color(QPalette::WindowText) : QColor();
}

void TForm1::SetCaptionSuffix(const std::string& suffix) {
  setWindowTitle(QString::fromStdString(baseCaption_ + suffix));
}

// ---- grid ----

void TForm1::HideGrid() {
  grid_->setVisible(false);
  grid_->Model().SetRows(0);
  area_->update();
}

void TForm1::ShowGrid(int32_t rows) {
  if (!state_) return;
  grid_->ShowRows(rows, state_->Options);
  grid_->setVisible(rows > 0);
}

bool TForm1::GridVisible() const { return !grid_->isHidden(); }

void TForm1::FocusGrid() { grid_->setFocus(); }

void TForm1::BuildCellColours() { grid_->Model().BuildCellColours(); }

void TForm1::LayoutGrid() {
  if (state_) grid_->LayoutGrid(state_->Options);
}

void TForm1::SetGridBackground(uint32_t colour) { grid_->SetOutsideColour(colour); }

void TForm1::RepaintGrid() {
  grid_->viewport()->update();
  grid_->horizontalHeader()->viewport()->update();
  grid_->verticalHeader()->viewport()->update();
}

GridSelection TForm1::Selection() const { return grid_->Selection(); }

void TForm1::SetCurrentRow(int32_t row) {
  const int column = grid_->CurrentColumn() > 0 ? grid_->CurrentColumn() : 1;
  grid_->SetCurrentCell(row, column);
  grid_->scrollTo(grid_->currentIndex());
}

void TForm1::OpenPopup(int x, int y, int32_t row, int column, QPoint screen) {
  popupCell_ = {x, y, row, column};
  EventDispatchScope scope;
  popupMenu_->exec(screen);
}

// ---- placement ----

WindowPlacement TForm1::Placement() const {
  WindowPlacement p;
  p.State = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
  p.Top = y();
  p.Left = x();
  p.Height = height();
  p.Width = width();
  p.Known = true;
  return p;
}

void TForm1::ApplyPlacement(const WindowPlacement& p) {
  if (!p.Known) return;
  move(p.Left, p.Top);
  if (p.Width > 0 && p.Height > 0) resize(p.Width, p.Height);
}

void TForm1::ShowFirstTime(const WindowPlacement& p) {
  ApplyPlacement(p);
  if (p.Known && p.State == 2)
    showMaximized();
  else if (p.Known && p.State == 1)
    showMinimized();
  else
    show();
}

// ---- layout and painting ----

void TForm1::FormResize() {
  const int w = area_->width();
  const int h = area_->height();
  panel1_->setGeometry(0, h - kPanel1Height, w, kPanel1Height);
  panel2_->setGeometry(0, 0, w, kPanel2Height);
  grid_->resize(w - 4, std::max(0, panel1_->y() - kGridTop));
  newLabel_->resize(std::max(0, w - 48), newLabel_->height());
  oldLabel_->resize(std::max(0, w - 48), oldLabel_->height());

  QToolButton* newArc = buttons_["NewArcBut1"];
  QToolButton* diff = buttons_["DiffBut1"];
  QToolButton* oldDir = buttons_["OldDirBut1"];
  QToolButton* oldArc = buttons_["OldArcBut1"];
  const int diffLeft = std::max((w - diff->width()) / 2, newArc->x() + newArc->width() + 2);
  diff->move(diffLeft, 0);
  if (diff->x() + diff->width() < w - 2 * oldArc->width()) {
    oldDir->move(w - 2 * oldArc->width(), 0);
    oldArc->move(w - oldArc->width(), 0);
  } else {
    oldDir->move(diff->x() + diff->width() + 2, 0);
    oldArc->move(oldDir->x() + oldDir->width(), 0);
  }
}

void TForm1::PaintBackground() {
  QPainter p(area_);
  const int w = bkGndSprite_.width();
  const int h = bkGndSprite_.height();
  const int width = frameGeometry().width();
  const int height = frameGeometry().height();
  for (int i = 0; i <= width / w; ++i)
    for (int j = 0; j <= (height - kGridTop) / h; ++j) p.drawPixmap(i * w, kGridTop + j * h, bkGndSprite_);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_) {
    if (event->type() == QEvent::Resize) FormResize();
    if (event->type() == QEvent::Paint && !GridVisible()) {
      PaintBackground();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && forms_ && forms_->ProgressDlg &&
      forms_->ProgressDlg->isVisible()) {
    // The progress dialog stays in front while a comparison runs.
    forms_->ProgressDlg->raise();
    forms_->ProgressDlg->activateWindow();
  }
}

// ---- closing ----

bool TForm1::FormCloseQuery() {
  if (!state_) return true;
  if (!state_->Options.AutoMode && state_->Options.QuitSave && !state_->ResultSaved) {
    const Answer answer = state_->Ui.MessageBox(
        BoxType::Warning,
        "The Diff or List currently in memory\rhas not been saved yet.\rDo you still want to quit ?",
        Buttons::YesCancel);
    return answer != Answer::Cancel;
  }
  return true;
}

void TForm1::FormClose() {
  if (state_) Terminate(*state_, BoxType::Information, "");
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool close = true;
  RunGuarded([&] { close = FormCloseQuery(); });
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  RunGuarded([&] { FormClose(); });
}

// ---- choosing the sets ----

void TForm1::ChooseDirectoryFor(Side side) {
  if (!state_ || !forms_ || !forms_->OpenDirectoryDlg) return;
  FileSet& set = SetOf(*state_, side);
  const auto chosen = forms_->OpenDirectoryDlg->Choose(
      side == Side::New ? "Open NEW directory" : "Open OLD directory", set.LastPath, state_->DirHistory);
  if (!chosen) return;
  BusyScope busy(*this);
  set.LastPath = *chosen;
  AddDirHistory(*state_, *chosen);
  ChooseDirectory(*state_, *chosen, side);
}

void TForm1::ChooseArchiveFor(Side side) {
  if (!state_) return;
  FileSet& set = SetOf(*state_, side);
  openDialog1_->setWindowTitle(side == Side::New ? "Open NEW archive/list" : "Open OLD archive/list");
  const std::string start = set.LastPath.empty() ? state_->Fs.CurrentDirectory() : set.LastPath;
  openDialog1_->setDirectory(QString::fromStdString(start));
  openDialog1_->selectFile(QString());
  QStringList history;
  std::set<std::string> seen;
  for (const std::string& file : state_->FileHistory) {
    std::string dir, name, ext;
    SplitPath(file, dir, name, ext);
    if (!dir.empty() && seen.insert(dir).second) history << QString::fromStdString(dir);
  }
  openDialog1_->setHistory(history);
  if (ExecModal(*openDialog1_) != QDialog::Accepted) return;
  const QStringList files = openDialog1_->selectedFiles();
  if (files.isEmpty()) return;
  const std::string name = files.first().toStdString();
  BusyScope busy(*this);
  std::string dir, base, ext;
  SplitPath(name, dir, base, ext);
  set.LastPath = dir;
  AddFileHistory(*state_, name);
  ChooseArchiveOrList(*state_, name, side);
}

void TForm1::NewDirBut1Click() { ChooseDirectoryFor(Side::New); }
void TForm1::OldDirBut1Click() { ChooseDirectoryFor(Side::Old); }
void TForm1::NewArcBut1Click() { ChooseArchiveFor(Side::New); }
void TForm1::OldArcBut1Click() { ChooseArchiveFor(Side::Old); }

void TForm1::DiffBut1Click() {
  if (!state_) return;
  BusyScope busy(*this);
  state_->ListMode = false;
  RunComparison(*state_);
}

void TForm1::Generatelist1Click() {
  if (!state_) return;
  BusyScope busy(*this);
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
  saveDialog1_->setDefaultSuffix(filters[static_cast<size_t>(filterIndex)].DefaultSuffix);
  if (saveDialog1_->directory().path() == QDir::currentPath() && state_)
    saveDialog1_->setDirectory(QString::fromStdString(state_->Fs.CurrentDirectory()));
  saveDialog1_->selectFile(QString());
  if (ExecModal(*saveDialog1_) != QDialog::Accepted) return std::nullopt;
  const QStringList files = saveDialog1_->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

void TForm1::SaveDifffile1Click() {
  if (!state_) return;
  const auto name = RunSaveDialog("Save Diff file", kDiffFilter);
  if (!name) return;
  BusyScope busy(*this);
  WriteDiffReport(*state_, *name, false);
}

void TForm1::SaveSet(const char* title, int filterIndex, int mode) {
  if (!state_) return;
  const auto name = RunSaveDialog(title, filterIndex);
  if (!name) return;
  BusyScope busy(*this);
  SaveSetAs(*state_, *name, mode);
}

void TForm1::SaveNewList1Click() { SaveSet("Save New List", kListFilter, kSaveNewList); }
void TForm1::SaveOldList1Click() { SaveSet("Save Old List", kListFilter, kSaveOldList); }
void TForm1::SaveNewBatch1Click() { SaveSet("Save New Batch", kBatchFilter, kSaveNewBatch); }
void TForm1::SaveOldBatch1Click() { SaveSet("Save Old Batch", kBatchFilter, kSaveOldBatch); }

void TForm1::PrintDifferences1Click() {
  if (hooks_.PrintDiffReport) CallHook(hooks_.PrintDiffReport);
}

// ---- information ----

void TForm1::Informations1Click() {
  if (hooks_.ShowFileInfo) hooks_.ShowFileInfo(popupCell_.Row);
}

void TForm1::GetInformation1Click() {
  if (!hooks_.ShowFileInfo) return;
  const GridSelection s = Selection();
  popupCell_ = {0, 0, s.Top, s.Left};
  hooks_.ShowFileInfo(s.Top);
}

void TForm1::Index1Click() {
  if (state_) state_->Ui.ShowHelpTopic("");
}

void TForm1::Status1Click() {
  if (state_) state_->Ui.ShowStatusDialog();
}

void TForm1::About1Click() {
  if (forms_ && forms_->AboutBox) ExecModal(*forms_->AboutBox);
}

void TForm1::WebPage1Click() {
  if (!state_) return;
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  const std::string htm = HomePageFileFor(program);
  bool found = IsFile(state_->Fs, htm);
  if (!found) {
    // The page also ships with the help topics.
    const std::string name = htm.substr(htm.rfind('/') + 1);
    for (const std::string& folder : DefaultHelpFolders())
      if (IsFile(state_->Fs, folder + "/" + name)) found = true;
  }
  if (!found) {
    state_->Ui.MessageBox(BoxType::Error,
                          "The following necessary file couldn't be found :\r" + htm + "\r\r" +
                              "Please re-install Vantorel from the original complete\r" +
                              "archive, VANTOREL.ZIP, which can be found at:\r\r" + kHomePageAddress + "\r",
                          Buttons::Ok);
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePageAddress)));
}

}  // namespace vantorel

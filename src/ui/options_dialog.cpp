#include "ui/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/colour_sets.h"
#include "reports/settings_file.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/print_target.h"

namespace vantorel {

namespace {

constexpr int kFiltersPage = 6;
const char* const kFontSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                  "18", "20", "22", "24", "26", "28", "36", "48", "72"};

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }
std::string S(const QString& s) { return s.toStdString(); }

QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

template <typename W>
W* Named(W* widget, const char* name, const char* hint = nullptr) {
  widget->setObjectName(QString::fromLatin1(name));
  if (hint) SetHint(widget, hint);
  return widget;
}

QCheckBox* Box(const char* name, const char* caption, const char* hint, QWidget* parent) {
  return Named(new QCheckBox(Q(caption), parent), name, hint);
}

void FillFontNames(QComboBox* combo, const std::string& wanted) {
  combo->clear();
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  combo->addItems(families);
  int at = combo->findText(Q(wanted));
  // A name the system does not have (the default "Courier", "Arial") is shown as the
  // font that the system puts in its place, which is what prints and displays.
  if (at < 0) at = combo->findText(QFontInfo(QFont(Q(wanted))).family());
  combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void FillFontSizes(QComboBox* combo, int size) {
  combo->clear();
  for (const char* s : kFontSizes) combo->addItem(Q(s));
  combo->setEditText(QString::number(size));
}

// The exclude-view and include-view hints of the nine filter boxes.
struct FilterHint {
  const char* Exclude;
  const char* Include;
};
constexpr FilterHint kIdenticalHint{"Exclude files that are identical - show only differences",
                                    "Include files that are identical"};
constexpr FilterHint kDifferentHint{"Exclude files that have any difference - show only identical files",
                                    "Include files that are different"};
constexpr FilterHint kStatusHints[7] = {
    {"Exclude files that have different CRCs", "Include files that have different CRCs"},
    {"Exclude files that are INSERTED in new set", "Include files that are INSERTED in new set"},
    {"Exclude files that are DELETED in new set", "Include files that are DELETED in new set"},
    {"Exclude files that are NEWER in new set", "Include files that are NEWER in new set"},
    {"Exclude files that are OLDER in new set", "Include files that are OLDER in new set"},
    {"Exclude files that are BIGGER in new set", "Include files that are BIGGER in new set"},
    {"Exclude files that are SMALLER in new set", "Include files that are SMALLER in new set"},
};

}  // namespace

const std::array<const char*, 7>& TOptionsDlg::PageNames() {
  static const std::array<const char*, 7> names = {"Scanning", "User",  "Layout", "Printing",
                                                   "Display",  "Batch", "Filters"};
  return names;
}

TOptionsDlg::TOptionsDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("OptionsDlg"));
  setModal(true);
  resize(620, 380);

  Notebook = Named(new QStackedWidget(this), "Notebook");
  TabSet = Named(new QTabBar(this), "TabSet");
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->setExpanding(false);
  TabSet->setUsesScrollButtons(false);  // every page's tab stays in sight
  QWidget* pages[7];
  for (int i = 0; i < 7; ++i) {
    pages[i] = new QWidget(Notebook);
    pages[i]->setObjectName(Q(PageNames()[i]));
  }
  BuildScanningPage(pages[0]);
  BuildUserPage(pages[1]);
  BuildLayoutPage(pages[2]);
  BuildPrintingPage(pages[3]);
  BuildDisplayPage(pages[4]);
  BuildBatchPage(pages[5]);
  BuildFiltersPage(pages[6]);
  for (int i = 0; i < 7; ++i) {
    Notebook->addWidget(pages[i]);
    TabSet->addTab(Q(PageNames()[i]));  // the tabs are the page names
  }

  ButtonPanel = Named(new QWidget(this), "ButtonPanel");
  ButtonPanel->setFixedWidth(90);
  auto* buttons = new QVBoxLayout(ButtonPanel);
  OKBtn = Named(new QPushButton(QStringLiteral("OK"), ButtonPanel), "OKBtn");
  CancelBtn = Named(new QPushButton(QStringLiteral("Cancel"), ButtonPanel), "CancelBtn");
  SaveBtn = Named(new QPushButton(QStringLiteral("&Save"), ButtonPanel), "SaveBtn",
                  "Save all the options you have*set in this dialog box");
  BitBtn2 = Named(new QPushButton(QStringLiteral("&Help"), ButtonPanel), "BitBtn2");
  SwitchBtn = Named(new QPushButton(QStringLiteral("Switch"), ButtonPanel), "SwitchBtn",
                    "Change the way of specifying filters,*the result is the same");
  SwitchBtn->hide();
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, SaveBtn, BitBtn2, SwitchBtn}) buttons->addWidget(b);
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(Notebook, 1);
  left->addWidget(TabSet);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addWidget(ButtonPanel);

  connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
    RunGuarded([&] {
      Notebook->setCurrentIndex(index);
      PageChanged();
    });
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { OkClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { SaveClick(); }); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([&] { HelpClick(); }); });
  connect(SwitchBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { SwitchClick(); }); });
}

TOptionsDlg::Spin TOptionsDlg::MakeSpin(const char* name, QWidget* parent) {
  Spin spin;
  spin.Frame = Named(new QWidget(parent), name);
  auto* layout = new QVBoxLayout(spin.Frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  spin.Up = new QToolButton(spin.Frame);
  spin.Up->setArrowType(Qt::UpArrow);
  spin.Up->setObjectName(QString::fromLatin1(name) + QStringLiteral("Up"));
  spin.Down = new QToolButton(spin.Frame);
  spin.Down->setArrowType(Qt::DownArrow);
  spin.Down->setObjectName(QString::fromLatin1(name) + QStringLiteral("Down"));
  for (QToolButton* b : {spin.Up, spin.Down}) {
    b->setFixedSize(18, 11);
    layout->addWidget(b);
  }
  return spin;
}

// ---- Pages -------------------------------------------------------------------------

void TOptionsDlg::BuildScanningPage(QWidget* page) {
  auto* group = new QGroupBox(QStringLiteral("Scanning options"), page);
  auto* grid = new QGridLayout(group);
  WildInclude =
      Named(new QLineEdit(group), "WildInclude", "Specifies what files to scan - only one filemask allowed");
  WildExclude = Named(new QLineEdit(group), "WildExclude",
                      "Specifies which files to NOT scan - separate each filemask with ';'");
  WildInclude->setMaxLength(255);
  WildExclude->setMaxLength(255);
  grid->addWidget(new QLabel(QStringLiteral("Include mask :"), group), 0, 0);
  grid->addWidget(WildInclude, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Exclude mask :"), group), 1, 0);
  grid->addWidget(WildExclude, 1, 1, 1, 2);
  CheckSubDir = Box("CheckSubDir", "Scan Subdirectories", "Scan also files found*in subdirectories", group);
  CheckCRC = Box("CheckCRC", "Calculate CRC",
                 "Calculate a unique CRC for each*file to find out binary differences", group);
  CheckIgnorePath = Box("CheckIgnorePath", "Ignore Path",
                        "Strip the path from filenames*that are located in subdirectories", group);
  CheckPause = Box("CheckPause", "Pause", "Wait for user input*before scanning each set of files", group);
  CheckSys = Box("CheckSys", "System files", "Scan also system files", group);
  CheckHid = Box("CheckHid", "Hidden files", "Scan also hidden files", group);
  CheckAlsoArc = Box("CheckAlsoArc", "Apply also to archives",
                     "Apply System/Hidden files options*to archives also", group);
  CheckHidDirs = Box("CheckHidDirs", "Hidden directories", "Scan files into hidden directories", group);
  CheckSkipAll = Box("CheckSkipAll", "Skip file errors", "Skip CRC calculation if*error opening file", group);
  CheckErrExclude =
      Box("CheckErrExclude", "Exclude error files", "Exclude files with errors from comparison", group);
  CheckVol = Box("CheckVol", "Volume label", nullptr, group);
  CheckVol->hide();  // never visible
  QCheckBox* order[] = {CheckSubDir,  CheckSys,   CheckCRC,     CheckHid,     CheckIgnorePath,
                        CheckAlsoArc, CheckPause, CheckHidDirs, CheckSkipAll, CheckErrExclude};
  for (int i = 0; i < 10; ++i) grid->addWidget(order[i], 2 + i / 2, 1 + i % 2);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addStretch();
}

void TOptionsDlg::BuildUserPage(QWidget* page) {
  auto* after = new QGroupBox(QStringLiteral("After reading"), page);
  auto* misc = new QGroupBox(QStringLiteral("Misc"), page);
  auto* filter = new QGroupBox(QStringLiteral("Filter options"), page);
  OptCloseProgress =
      Box("OptCloseProgress", "Close progress dialog",
          "Close automatically the displayed progress*dialog after the comparison is done", after);
  OptShowStatus = Box("OptShowStatus", "Show status dialog",
                      "Display automatically the status dialog*after the comparison is done", after);
  OptStartCmdLine = Box("OptStartCmdLine", "Start comparison if files in command line",
                        "Start the scanning process if*command line parameters are ok", misc);
  OptShowHelpBubbles =
      Box("OptShowHelpBubbles", "Show help bubbles", "Display or hide the yellow*popup help bubbles", misc);
  OptSaveWindowPos = Box("OptSaveWindowPos", "Save Vantorel window position on exit",
                         "Remember window*position newt time you run the program", misc);
  OptSaveHistory =
      Box("OptSaveHistory", "Save directory/archive history list on exit",
          "Remember the last directories*and files you accessed next time you run the program", misc);
  cbConfirmOverwrite = Box("cbConfirmOverwrite", "Confirm before overwriting existing files",
                           "Wait user confirmation*before overwriting any file*(for file operations)", misc);
  cbQuitSave = Box("cbQuitSave", "Prompt for save before quitting", nullptr, misc);
  OptFilterClear = Box("OptFilterClear", "Clear filter when new comparison",
                       "Clear any filter previously defined*before starting a new comparison", filter);
  optFilterSave = Box("optFilterSave", "Saved Diff files",
                      "Saved Diff files are filtered exactly*like on screen", filter);
  OptFilterPrint =
      Box("OptFilterPrint", "Printer", "Printed Diff files are filtered exactly*like on screen", filter);

  auto* a = new QVBoxLayout(after);
  a->addWidget(OptCloseProgress);
  a->addWidget(OptShowStatus);
  auto* m = new QVBoxLayout(misc);
  for (QCheckBox* b : {OptStartCmdLine, OptShowHelpBubbles, OptSaveWindowPos, OptSaveHistory,
                       cbConfirmOverwrite, cbQuitSave})
    m->addWidget(b);
  auto* f = new QGridLayout(filter);
  f->addWidget(OptFilterClear, 0, 0, 1, 3);
  f->addWidget(new QLabel(QStringLiteral("Filter active for :"), filter), 1, 0);
  f->addWidget(optFilterSave, 1, 1);
  f->addWidget(OptFilterPrint, 1, 2);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(after);
  layout->addWidget(misc);
  layout->addWidget(filter);
  layout->addStretch();
}

void TOptionsDlg::BuildLayoutPage(QWidget* page) {
  auto* group = new QGroupBox(QStringLiteral("Diff Saving and Printing layout"), page);
  cbDblColumn = Box("cbDblColumn", "Filenames on 2 columns", "Display both new and old filenames", group);
  cbDatimStatus = Box("cbDatimStatus", "Date/time status", "Output Newer/Older status", group);
  cbShortStatus = Box("cbShortStatus", "Short format status", "Display status as one letter per info", group);
  cbSizeStatus = Box("cbSizeStatus", "Size status", "Output Bigger/Smaller status", group);
  cbIncSize = Box("cbIncSize", "Include Size", "Display size info", group);
  cbIncCRC = Box("cbIncCRC", "Include CRC", "Display CRC info", group);
  cbIncDate = Box("cbIncDate", "Include Date/time", "Display date and time info", group);
  cbAppendStatus = Box("cbAppendStatus", "Append global status information",
                       "Display info at the end*of diff output", group);
  auto* grid = new QGridLayout(group);
  QCheckBox* order[] = {cbDblColumn, cbDatimStatus, cbShortStatus, cbSizeStatus,
                        cbIncSize,   cbIncCRC,      cbIncDate,     cbAppendStatus};
  for (int i = 0; i < 8; ++i) grid->addWidget(order[i], i / 2, i % 2);
  for (QCheckBox* b : order) connect(b, &QCheckBox::toggled, this, [this] { RebuildLayoutSample(); });

  auto* sample = Named(new QFrame(page), "SamplePanel", "This is a sample of*printed or saved output");
  sample->setFrameShape(QFrame::Panel);
  sample->setFrameShadow(QFrame::Sunken);
  sample->setAutoFillBackground(true);
  QPalette white = sample->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  sample->setPalette(white);
  QFont courier(QStringLiteral("Courier New"), 7);
  courier.setStyleHint(QFont::TypeWriter);
  auto* lines = new QVBoxLayout(sample);
  lines->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("[Plexo Diff file]"), sample);
  header->setFont(courier);
  lines->addWidget(header);
  for (int i = 0; i < 6; ++i) {
    LS[i] = new QLabel(sample);
    LS[i]->setObjectName(QStringLiteral("LS%1").arg(10 + i));
    LS[i]->setFont(courier);
    LS[i]->setTextFormat(Qt::PlainText);
    lines->addWidget(LS[i]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addWidget(new QLabel(QStringLiteral("Sample output :"), page));
  layout->addWidget(sample, 1);
}

void TOptionsDlg::BuildPrintingPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  LPrinterName = Named(new QLabel(page), "LPrinterName", "Click Setup to setup printer");
  LOrientation = Named(new QLabel(page), "LOrientation", "Click Setup to change orientation");
  Button1 = Named(new QPushButton(QStringLiteral("Setup"), page), "Button1");
  grid->addWidget(new QLabel(QStringLiteral("Printer:"), page), 0, 0);
  grid->addWidget(LPrinterName, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Orientation :"), page), 1, 0);
  grid->addWidget(LOrientation, 1, 1);
  grid->addWidget(Button1, 1, 2);

  auto* fontGroup = new QGroupBox(QStringLiteral("Printer font"), page);
  auto* fontRow = new QHBoxLayout(fontGroup);
  CBPFontName =
      Named(new QComboBox(fontGroup), "CBPFontName", "Choose in the list the*desired font for printer");
  CBPFontSize =
      Named(new QComboBox(fontGroup), "CBPFontSize", "Choose in the list the*desired font size for printer");
  CBPFontSize->setEditable(true);
  SBPFontSize = MakeSpin("SBPFontSize", fontGroup);
  SetHint(SBPFontSize.Frame, "Click here to change the*font size for printer");
  fontRow->addWidget(CBPFontName, 1);
  fontRow->addWidget(CBPFontSize);
  fontRow->addWidget(SBPFontSize.Frame);
  grid->addWidget(fontGroup, 2, 0, 1, 3);

  grid->addWidget(new QLabel(QStringLiteral("Style for differences :"), page), 3, 0, 1, 3);
  auto* styleSet =
      Named(new QFrame(page), "PnStyleSet", "Choose a style set.*Use Custom to set your*own styles.");
  auto* setColumn = new QVBoxLayout(styleSet);
  rbPNone = Named(new QRadioButton(QStringLiteral("None"), styleSet), "rbPNone");
  rbPStandard = Named(new QRadioButton(QStringLiteral("Standard"), styleSet), "rbPStandard");
  rbPCustom = Named(new QRadioButton(QStringLiteral("Custom"), styleSet), "rbPCustom");
  for (QRadioButton* r : {rbPNone, rbPStandard, rbPCustom}) {
    setColumn->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this] { RunGuarded([&] { StyleSetClick(); }); });
  }
  lbPStyles = Named(new QListWidget(page), "lbPStyles", "This is the different status for a file");
  lbPStyles->addItems(
      {"Identical", "CRC Diff", "Inserted", "Deleted", "Newer", "Older", "Bigger", "Smaller"});
  connect(lbPStyles, &QListWidget::currentRowChanged, this,
          [this] { RunGuarded([&] { PrinterStatusClick(); }); });
  auto* styleBoxes = new QVBoxLayout;
  cbBold = Box("cbBold", "Bold", "Style for selected file status", page);
  cbItalic = Box("cbItalic", "Italic", "Style for selected file status", page);
  cbUnderline = Box("cbUnderline", "Underline", "Style for selected file status", page);
  cbStrikeout = Box("cbStrikeout", "Strike", "Style for selected file status", page);
  const std::pair<QCheckBox*, uint8_t> styles[] = {{cbBold, StyleBold},
                                                   {cbItalic, StyleItalic},
                                                   {cbUnderline, StyleUnderline},
                                                   {cbStrikeout, StyleStrikeout}};
  for (const auto& entry : styles) {
    QCheckBox* box = entry.first;
    const uint8_t style = entry.second;
    styleBoxes->addWidget(box);
    connect(box, &QCheckBox::clicked, this,
            [this, box, style] { RunGuarded([&] { StyleBoxClick(box, style); }); });
  }
  lbPReset = Named(new QPushButton(QStringLiteral("Reset"), page), "lbPReset",
                   "Reset selected status with default style");
  styleBoxes->addWidget(lbPReset);
  connect(lbPReset, &QPushButton::clicked, this, [this] { RunGuarded([&] { StyleResetClick(); }); });
  auto* styleRow = new QHBoxLayout;
  styleRow->addWidget(styleSet);
  styleRow->addWidget(lbPStyles, 1);
  styleRow->addLayout(styleBoxes);
  grid->addLayout(styleRow, 4, 0, 1, 3);
  LPFontSample = Named(new QLabel(QStringLiteral("Font sample 0123 456 789"), page), "LPFontSample",
                       "Sample showing selected style");
  LPFontSample->setFrameShape(QFrame::Panel);
  LPFontSample->setFrameShadow(QFrame::Sunken);
  LPFontSample->setMinimumHeight(36);
  grid->addWidget(LPFontSample, 5, 0, 1, 3);

  connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([&] { PrinterSetupClick(); }); });
  connect(CBPFontName, &QComboBox::currentTextChanged, this, [this] { RefreshPrinterSample(); });
  connect(CBPFontSize, &QComboBox::currentTextChanged, this, [this] { RefreshPrinterSample(); });
  connect(SBPFontSize.Up, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CBPFontSize, true, true); }); });
  connect(SBPFontSize.Down, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CBPFontSize, false, true); }); });
}

void TOptionsDlg::BuildDisplayPage(QWidget* page) {
  CountryGroup1 = Named(new QGroupBox(QStringLiteral("Date format"), page), "CountryGroup1",
                        "Choose a format for displayed dates.**USA=MM/DD/YY*Europe=DD/MM/YY*Japan=YY/MM/DD");
  auto* countries = new QHBoxLayout(CountryGroup1);
  const char* names[3] = {"USA", "Europe", "Japan"};
  for (int i = 0; i < 3; ++i) {
    CountryButtons[i] = new QRadioButton(Q(names[i]), CountryGroup1);
    CountryButtons[i]->setObjectName(QStringLiteral("Country") + Q(names[i]));
    countries->addWidget(CountryButtons[i]);
  }

  auto* fontGroup = new QGroupBox(QStringLiteral("Display font"), page);
  auto* fontRow = new QHBoxLayout(fontGroup);
  CFontName = Named(new QComboBox(fontGroup), "CFontName", "Choose in the list the*desired font for display");
  CFontSize =
      Named(new QComboBox(fontGroup), "CFontSize", "Choose in the list the*desired font size for display");
  CFontSize->setEditable(true);
  SpinButton1 = MakeSpin("SpinButton1", fontGroup);
  SetHint(SpinButton1.Frame, "Choose the font size*for display");
  fontRow->addWidget(CFontName, 1);
  fontRow->addWidget(CFontSize);
  fontRow->addWidget(SpinButton1.Frame);

  auto* colourSet =
      Named(new QFrame(page), "PnColorSet", "Choose a color set.*Use Custom to set your*own colors.");
  auto* setRow = new QHBoxLayout(colourSet);
  setRow->addWidget(new QLabel(QStringLiteral("Color set :"), colourSet));
  cbWindows = Named(new QRadioButton(QStringLiteral("Windows"), colourSet), "cbWindows");
  cbDOS = Named(new QRadioButton(QStringLiteral("DOS"), colourSet), "cbDOS");
  cbCustom = Named(new QRadioButton(QStringLiteral("Custom"), colourSet), "cbCustom");
  for (QRadioButton* r : {cbWindows, cbDOS, cbCustom}) {
    setRow->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this] { RunGuarded([&] { ColourSetClick(); }); });
  }

  auto* choose = Named(new QFrame(page), "PnChooseColor");
  auto* chooseRow = new QHBoxLayout(choose);
  chooseRow->addWidget(new QLabel(QStringLiteral("Choose color :"), choose));
  lbStyles = Named(new QListWidget(choose), "lbStyles", "Choose a file status*to view/change its color");
  lbStyles->addItems({"Identical", "CRC diff", "Inserted", "Deleted", "Newer", "Older", "Bigger", "Smaller"});
  chooseRow->addWidget(lbStyles, 1);
  auto* colourButtons = new QVBoxLayout;
  bnForeColor = Named(new QPushButton(QStringLiteral("Foreground"), choose), "bnForeColor",
                      "Change foreground color for selected status");
  bnBackColor = Named(new QPushButton(QStringLiteral("Background"), choose), "bnBackColor",
                      "Change background color for selected status");
  bnResetColor = Named(new QPushButton(QStringLiteral("Reset"), choose), "bnResetColor",
                       "Reset default color for selected status");
  for (QPushButton* b : {bnForeColor, bnBackColor, bnResetColor}) colourButtons->addWidget(b);
  chooseRow->addLayout(colourButtons);

  LFontSample = Named(new QLabel(QStringLiteral("Font sample 0123 456 789"), page), "LFontSample");
  LFontSample->setAutoFillBackground(true);
  LFontSample->setFrameShape(QFrame::Panel);
  LFontSample->setFrameShadow(QFrame::Sunken);
  LFontSample->setMinimumHeight(36);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(CountryGroup1);
  layout->addWidget(fontGroup);
  layout->addWidget(colourSet);
  layout->addWidget(choose, 1);
  layout->addWidget(LFontSample);

  connect(lbStyles, &QListWidget::currentRowChanged, this, [this] { RefreshDisplaySample(); });
  connect(bnForeColor, &QPushButton::clicked, this, [this] { RunGuarded([&] { ChooseColourClick(true); }); });
  connect(bnBackColor, &QPushButton::clicked, this,
          [this] { RunGuarded([&] { ChooseColourClick(false); }); });
  connect(bnResetColor, &QPushButton::clicked, this, [this] { RunGuarded([&] { ColourResetClick(); }); });
  connect(CFontName, &QComboBox::currentTextChanged, this, [this] { RefreshDisplaySample(); });
  connect(CFontSize, &QComboBox::currentTextChanged, this, [this] { RefreshDisplaySample(); });
  connect(SpinButton1.Up, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CFontSize, true, false); }); });
  connect(SpinButton1.Down, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CFontSize, false, false); }); });
}

void TOptionsDlg::BuildBatchPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  LOutput = Named(new QLineEdit(page), "LOutput", "Default output filename for*generated batch files");
  OBatchBefore = Named(new QLineEdit(page), "OBatchBefore", "This is what is put*just before each filename");
  OBatchAfter = Named(new QLineEdit(page), "OBatchAfter", "This is what is put*just after each filename");
  OBatchBefore->setMaxLength(126);  // one blank is added when stored
  OBatchAfter->setMaxLength(126);
  OBatchDrive = Box("OBatchDrive", "Drive", "Include drive letter before*each filename", page);
  OBatchDrive->setEnabled(false);  // paths have no drive letter here
  OBatchExt = Box("OBatchExt", "Extension", "Include the file extension of each filename", page);
  OBatchPath = Box("OBatchPath", "Path :", "Include path of filenames", page);
  OBatchFull =
      Named(new QRadioButton(QStringLiteral("Full"), page), "OBatchFull", "Include full path of filenames");
  OBatchRelative = Named(new QRadioButton(QStringLiteral("Relative"), page), "OBatchRelative",
                         "Include relative path of filenames*(starting from root of comparison)");
  grid->addWidget(new QLabel(QStringLiteral("Default output file :"), page), 0, 0);
  grid->addWidget(LOutput, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Text to output for each file :"), page), 1, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Before :"), page), 2, 0);
  grid->addWidget(OBatchBefore, 2, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("After :"), page), 3, 0);
  grid->addWidget(OBatchAfter, 3, 1, 1, 3);
  grid->addWidget(OBatchDrive, 4, 0);
  grid->addWidget(OBatchExt, 4, 1);
  grid->addWidget(OBatchPath, 5, 0);
  grid->addWidget(OBatchFull, 5, 1);
  grid->addWidget(OBatchRelative, 5, 2);
  auto* sample = new QGroupBox(QStringLiteral("Sample"), page);
  auto* sampleLayout = new QVBoxLayout(sample);
  OBatchSample = Named(new QLabel(QStringLiteral("COPY /TEST/FILE1.TXT /ARCHIVE"), sample), "OBatchSample");
  OBatchSample->setTextFormat(Qt::PlainText);
  sampleLayout->addWidget(OBatchSample);
  grid->addWidget(sample, 6, 0, 1, 4);
  grid->setRowStretch(7, 1);
  for (QLineEdit* e : {OBatchBefore, OBatchAfter})
    connect(e, &QLineEdit::textChanged, this, [this] { RebuildBatchSample(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{OBatchDrive, OBatchExt, OBatchPath,
                                                                    OBatchFull, OBatchRelative})
    connect(b, &QAbstractButton::toggled, this, [this] { RebuildBatchSample(); });
}

void TOptionsDlg::BuildFiltersPage(QWidget* page) {
  GroupBox6 = Named(new QGroupBox(QStringLiteral("Exclude filter"), page), "GroupBox6");
  auto* boxes = new QVBoxLayout(GroupBox6);
  OIdentical = Box("OIdentical", "All identical", kIdenticalHint.Exclude, GroupBox6);
  ODifferent = Box("ODifferent", "Any difference", kDifferentHint.Exclude, GroupBox6);
  boxes->addWidget(OIdentical);
  boxes->addWidget(ODifferent);
  auto* rule = new QFrame(GroupBox6);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  boxes->addWidget(rule);
  const char* names[7] = {"OCRCDifferent", "OInserted", "ODeleted", "ONewer",
                          "OOlder",        "OBigger",   "OSmaller"};
  const char* captions[7] = {"CRC Different", "Inserted", "Deleted", "Newer", "Older", "Bigger", "Smaller"};
  QCheckBox** targets[7] = {&OCRCDifferent, &OInserted, &ODeleted, &ONewer, &OOlder, &OBigger, &OSmaller};
  for (int i = 0; i < 7; ++i) {
    *targets[i] = Box(names[i], captions[i], kStatusHints[i].Exclude, GroupBox6);
    boxes->addWidget(*targets[i]);
  }
  connect(ODifferent, &QCheckBox::toggled, this, [this] { RunGuarded([&] { DifferentClick(); }); });

  auto* ignore = new QGroupBox(QStringLiteral("Ignore diffs on :"), page);
  auto* ignoreBoxes = new QVBoxLayout(ignore);
  iCRC = Box("iCRC", "CRC", "Ignore CRC differences in filters", ignore);
  iDate = Box("iDate", "Date and time", "Ignore DATE and TIME differences in filters", ignore);
  iSize = Box("iSize", "Size", "Ignore SIZE differences in filters", ignore);
  for (QCheckBox* b : {iCRC, iDate, iSize}) ignoreBoxes->addWidget(b);
  ignoreBoxes->addStretch();

  LNoFilters = Named(new QLabel(QStringLiteral("Filters are not available for LISTS."), page), "LNoFilters");
  QPalette red = LNoFilters->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LNoFilters->setPalette(red);
  QFont italic = LNoFilters->font();
  italic.setItalic(true);
  LNoFilters->setFont(italic);
  LNoFilters->hide();

  auto* row = new QHBoxLayout;
  row->addWidget(GroupBox6);
  row->addWidget(ignore);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(row);
  layout->addWidget(LNoFilters);
  layout->addStretch();
}

// ---- Showing, page change, applying ------------------------------------------------------

void TOptionsDlg::SelectPage(int page) {
  if (page < 0 || page > 6) page = 0;
  TabSet->setCurrentIndex(page);
  Notebook->setCurrentIndex(page);
  PageChanged();
}

int TOptionsDlg::CurrentPage() const { return TabSet->currentIndex(); }

int TOptionsDlg::Execute() {
  LoadControls();
  return ExecModal(*this);
}

void TOptionsDlg::LoadControls() {
  loading_ = true;
  const Settings& o = state_.Options;
  OptionsForm form;
  LoadOptionsForm(state_, form);

  WildInclude->setText(Q(form.WildInclude));
  WildExclude->setText(Q(form.WildExclude));
  const std::pair<QCheckBox*, bool> boxes[] = {
      {CheckSubDir, form.CheckSubDir},
      {CheckCRC, form.CheckCRC},
      {CheckIgnorePath, form.CheckIgnorePath},
      {CheckPause, form.CheckPause},
      {CheckSys, form.CheckSys},
      {CheckHid, form.CheckHid},
      {CheckAlsoArc, form.CheckAlsoArc},
      {CheckHidDirs, form.CheckHidDirs},
      {CheckSkipAll, form.CheckSkipAll},
      {CheckErrExclude, form.CheckErrExclude},
      {CheckVol, form.CheckVol},
      {OptCloseProgress, form.OptCloseProgress},
      {OptShowStatus, form.OptShowStatus},
      {OptStartCmdLine, form.OptStartCmdLine},
      {OptShowHelpBubbles, form.OptShowHelpBubbles},
      {OptSaveWindowPos, form.OptSaveWindowPos},
      {OptSaveHistory, form.OptSaveHistory},
      {cbConfirmOverwrite, form.cbConfirmOverwrite},
      {cbQuitSave, form.cbQuitSave},
      {OptFilterClear, form.OptFilterClear},
      {optFilterSave, form.optFilterSave},
      {OptFilterPrint, form.OptFilterPrint},
      {cbDblColumn, form.cbDblColumn},
      {cbDatimStatus, form.cbDatimStatus},
      {cbShortStatus, form.cbShortStatus},
      {cbSizeStatus, form.cbSizeStatus},
      {cbIncSize, form.cbIncSize},
      {cbIncCRC, form.cbIncCRC},
      {cbIncDate, form.cbIncDate},
      {cbAppendStatus, form.cbAppendStatus},
      {OBatchDrive, form.OBatchDrive},
      {OBatchExt, form.OBatchExt},
      {OBatchPath, form.OBatchPath},
      {iCRC, form.iCRC},
      {iDate, form.iDate},
      {iSize, form.iSize},
  };
  for (auto [box, on] : boxes) box->setChecked(on);
  const int country = static_cast<int>(form.CountryGroup1);
  CountryButtons[country >= 0 && country <= 2 ? country : 2]->setChecked(true);

  // Colours: the working copy of the Custom set, the set in force, the first status.
  workFore_ = form.CustomFore;
  workBack_ = form.CustomBack;
  (form.ColorSet == ColourSetDos      ? cbDOS
   : form.ColorSet == ColourSetCustom ? cbCustom
                                      : cbWindows)
      ->setChecked(true);
  ColourSetClick();

  FillFontNames(CFontName, o.DisplayFontName);
  FillFontSizes(CFontSize, o.DisplayFontSize);

  workStyles_ = form.CustomStyles;

  // The printer, as one block: a printer that cannot be used shows none.
  QPrinter& printer = CurrentPrinter();
  if (printer.isValid()) {
    LPrinterName->setText(CurrentPrinterEntry());
    printer.setPageOrientation(o.PrinterOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    ShowPrinterOrientation();
    FillFontNames(CBPFontName, o.PrinterFontName);
  } else {
    LPrinterName->setText(QStringLiteral("<none>"));
    CBPFontName->clear();
    LOrientation->setText(QStringLiteral("n/a"));
  }
  FillFontSizes(CBPFontSize, o.PrinterFontSize);
  lbPStyles->setCurrentRow(0);
  (form.PrinterStyleSet == StyleSetStandard ? rbPStandard
   : form.PrinterStyleSet == StyleSetCustom ? rbPCustom
                                            : rbPNone)
      ->setChecked(true);
  StyleSetClick();

  // Filters: the status boxes from ShowMask; "Any difference" keeps its state, unless the
  // filter in force no longer excludes every difference (a new comparison may have
  // cleared it).
  FilterBoxes filter = form.Exclude;
  filter.AnyDifference = ODifferent->isChecked();  // kept in the exclude meaning between showings
  FilterBoxes shown = state_.FilterIncludeView ? InvertFilterBoxes(filter) : filter;
  // A ticked "Any difference" locks the seven difference boxes ticked; when the filter in
  // force no longer has them all (a new comparison may have cleared it), it is unticked.
  if (shown.AnyDifference) {
    FilterBoxes locked = shown;
    TickAnyDifference(locked);
    if (locked.Status != shown.Status) shown.AnyDifference = false;
  }
  SetFilterBoxStates(shown);
  for (QCheckBox* b : {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller})
    b->setEnabled(!shown.AnyDifference);
  UpdateFilterTexts();

  LOutput->setText(Q(form.LOutput));
  OBatchBefore->setText(Q(form.OBatchBefore));
  OBatchAfter->setText(Q(form.OBatchAfter));
  (form.OBatchFull ? OBatchFull : OBatchRelative)->setChecked(true);
  RebuildBatchSample();
  RebuildLayoutSample();

  loading_ = false;
  RefreshDisplaySample();
  RefreshPrinterSample();
  PageChanged();
}

void TOptionsDlg::PageChanged() {
  const int page = CurrentPage();
  setWindowTitle(Q(PageNames()[page >= 0 && page < 7 ? page : 0]) + QStringLiteral(" options"));
  QWidget* filters = Notebook->widget(kFiltersPage);
  if (page == kFiltersPage) {
    SaveBtn->setEnabled(false);  // filters are not stored
    SwitchBtn->show();
    filters->setEnabled(!state_.ListMode);
    SwitchBtn->setEnabled(!state_.ListMode);
    LNoFilters->setVisible(state_.ListMode);
    LNoFilters->setEnabled(true);
  } else {
    SaveBtn->setEnabled(true);
    SwitchBtn->hide();
  }
}

void TOptionsDlg::ReadControls(OptionsForm& form) {
  form.WildInclude = S(WildInclude->text());
  form.WildExclude = S(WildExclude->text());
  form.CheckSubDir = CheckSubDir->isChecked();
  form.CheckCRC = CheckCRC->isChecked();
  form.CheckIgnorePath = CheckIgnorePath->isChecked();
  form.CheckPause = CheckPause->isChecked();
  form.CheckSys = CheckSys->isChecked();
  form.CheckHid = CheckHid->isChecked();
  form.CheckAlsoArc = CheckAlsoArc->isChecked();
  form.CheckHidDirs = CheckHidDirs->isChecked();
  form.CheckSkipAll = CheckSkipAll->isChecked();
  form.CheckErrExclude = CheckErrExclude->isChecked();
  form.CheckVol = CheckVol->isChecked();

  form.OptCloseProgress = OptCloseProgress->isChecked();
  form.OptShowStatus = OptShowStatus->isChecked();
  form.OptStartCmdLine = OptStartCmdLine->isChecked();
  form.OptShowHelpBubbles = OptShowHelpBubbles->isChecked();
  form.OptSaveWindowPos = OptSaveWindowPos->isChecked();
  form.OptSaveHistory = OptSaveHistory->isChecked();
  form.cbConfirmOverwrite = cbConfirmOverwrite->isChecked();
  form.cbQuitSave = cbQuitSave->isChecked();
  form.OptFilterClear = OptFilterClear->isChecked();
  form.optFilterSave = optFilterSave->isChecked();
  form.OptFilterPrint = OptFilterPrint->isChecked();

  form.cbDblColumn = cbDblColumn->isChecked();
  form.cbDatimStatus = cbDatimStatus->isChecked();
  form.cbShortStatus = cbShortStatus->isChecked();
  form.cbSizeStatus = cbSizeStatus->isChecked();
  form.cbIncSize = cbIncSize->isChecked();
  form.cbIncCRC = cbIncCRC->isChecked();
  form.cbIncDate = cbIncDate->isChecked();
  form.cbAppendStatus = cbAppendStatus->isChecked();

  form.CBPFontName = S(CBPFontName->currentText());
  form.CBPFontSize = S(CBPFontSize->currentText());
  form.PrinterStyleSet = ChosenStyleSet();
  form.CustomStyles = workStyles_;

  form.CountryGroup1 = CountryButtons[1]->isChecked()   ? DateOrder::Europe
                       : CountryButtons[2]->isChecked() ? DateOrder::Japan
                                                        : DateOrder::USA;
  form.CFontName = S(CFontName->currentText());
  form.CFontSize = S(CFontSize->currentText());
  form.ColorSet = ChosenColourSet();
  form.CustomFore = workFore_;
  form.CustomBack = workBack_;

  form.LOutput = S(LOutput->text());
  form.OBatchBefore = S(OBatchBefore->text());
  form.OBatchAfter = S(OBatchAfter->text());
  form.OBatchDrive = OBatchDrive->isChecked();
  form.OBatchExt = OBatchExt->isChecked();
  form.OBatchPath = OBatchPath->isChecked();
  form.OBatchFull = OBatchFull->isChecked();

  form.Exclude = FilterBoxStates();
  form.iCRC = iCRC->isChecked();
  form.iDate = iDate->isChecked();
  form.iSize = iSize->isChecked();
}

void TOptionsDlg::ApplyControls() {
  loading_ = true;
  if (state_.FilterIncludeView) InvertFilterBoxStates();  // back to the exclude meaning
  OptionsForm form;
  ReadControls(form);
  outcome_ = ApplyOptionsForm(state_, form);
  loading_ = false;
}

void TOptionsDlg::OkClick() {
  ApplyControls();
  accept();
}

void TOptionsDlg::SaveClick() {
  ApplyControls();
  SaveSettings(state_);
  accept();
}

void TOptionsDlg::reject() {
  // The boxes were not turned back to the exclude meaning; "Any difference" is kept
  // between showings in that meaning.
  if (state_.FilterIncludeView) {
    loading_ = true;
    ODifferent->setChecked(!ODifferent->isChecked());
    loading_ = false;
  }
  outcome_ = ApplyOutcome();
  QDialog::reject();
}

void TOptionsDlg::HelpClick() {
  const int page = CurrentPage();
  state_.Ui.ShowHelpTopic(std::string("Options_") + PageNames()[page >= 0 && page < 7 ? page : 0]);
}

// ---- Filters page -------------------------------------------------------------------

FilterBoxes TOptionsDlg::FilterBoxStates() const {
  FilterBoxes boxes;
  const QCheckBox* order[8] = {OIdentical, OCRCDifferent, OInserted, ODeleted,
                               ONewer,     OOlder,        OBigger,   OSmaller};
  for (int i = 0; i < 8; ++i) boxes.Status[i] = order[i]->isChecked();
  boxes.AnyDifference = ODifferent->isChecked();
  return boxes;
}

void TOptionsDlg::SetFilterBoxStates(const FilterBoxes& boxes) {
  QCheckBox* order[8] = {OIdentical, OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller};
  for (int i = 0; i < 8; ++i) order[i]->setChecked(boxes.Status[i]);
  ODifferent->setChecked(boxes.AnyDifference);  // last, so that its handler sees the others
}

void TOptionsDlg::InvertFilterBoxStates() { SetFilterBoxStates(InvertFilterBoxes(FilterBoxStates())); }

void TOptionsDlg::DifferentClick() {
  if (loading_) return;
  const bool on = ODifferent->isChecked();
  for (QCheckBox* b : {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller}) {
    if (on) b->setChecked(true);
    b->setEnabled(!on);
  }
}

void TOptionsDlg::SwitchClick() {
  state_.FilterIncludeView = !state_.FilterIncludeView;
  InvertFilterBoxStates();
  UpdateFilterTexts();
}

void TOptionsDlg::UpdateFilterTexts() {
  const bool include = state_.FilterIncludeView;
  GroupBox6->setTitle(include ? QStringLiteral("Include filter") : QStringLiteral("Exclude filter"));
  SetHint(OIdentical, include ? kIdenticalHint.Include : kIdenticalHint.Exclude);
  SetHint(ODifferent, include ? kDifferentHint.Include : kDifferentHint.Exclude);
  QCheckBox* seven[7] = {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller};
  for (int i = 0; i < 7; ++i) SetHint(seven[i], include ? kStatusHints[i].Include : kStatusHints[i].Exclude);
  if (!state_.Options.ShowHelpBubbles) {
    OIdentical->setToolTip({});
    ODifferent->setToolTip({});
    for (QCheckBox* b : seven) b->setToolTip({});
  }
}

// ---- Samples ------------------------------------------------------------------------

void TOptionsDlg::RebuildLayoutSample() {
  OptionsForm form;
  form.cbDblColumn = cbDblColumn->isChecked();
  form.cbDatimStatus = cbDatimStatus->isChecked();
  form.cbShortStatus = cbShortStatus->isChecked();
  form.cbSizeStatus = cbSizeStatus->isChecked();
  form.cbIncSize = cbIncSize->isChecked();
  form.cbIncCRC = cbIncCRC->isChecked();
  form.cbIncDate = cbIncDate->isChecked();
  const std::array<std::string, 6> lines = LayoutSampleLines(form);
  for (int i = 0; i < 6; ++i) LS[i]->setText(Q(lines[i]));
}

void TOptionsDlg::RebuildBatchSample() {
  OptionsForm form;
  form.OBatchBefore = S(OBatchBefore->text());
  form.OBatchAfter = S(OBatchAfter->text());
  form.OBatchDrive = OBatchDrive->isChecked();
  form.OBatchExt = OBatchExt->isChecked();
  form.OBatchPath = OBatchPath->isChecked();
  form.OBatchFull = OBatchFull->isChecked();
  OBatchSample->setText(Q(BatchSampleText(form)));
  OBatchFull->setEnabled(form.OBatchPath);
  OBatchRelative->setEnabled(form.OBatchPath);
}

void TOptionsDlg::RefreshPrinterSample() {
  if (loading_) return;
  const std::optional<int> size = ParseFontSize(S(CBPFontSize->currentText()));
  if (!size || *size < 1) return;
  QFont font(CBPFontName->currentText(), *size);
  const uint8_t style = SelectedStyle();
  font.setBold(style & StyleBold);
  font.setItalic(style & StyleItalic);
  font.setUnderline(style & StyleUnderline);
  font.setStrikeOut(style & StyleStrikeout);
  LPFontSample->setFont(font);
}

void TOptionsDlg::RefreshDisplaySample() {
  if (loading_) return;
  const std::optional<int> size = ParseFontSize(S(CFontSize->currentText()));
  if (!size || *size < 1) return;
  LFontSample->setFont(QFont(CFontName->currentText(), *size));
  const int index = std::max(0, lbStyles->currentRow());
  const int set = ChosenColourSet();
  const ColourPair pair = set == ColourSetCustom ? ColourPair{workFore_[index], workBack_[index]}
                                                 : StatusPair(state_.Options, set, index);
  QPalette palette = LFontSample->palette();
  palette.setColor(QPalette::WindowText, ToQColor(pair.Fore));
  palette.setColor(QPalette::Window, ToQColor(pair.Back));
  LFontSample->setPalette(palette);
}

// ---- Printing page ------------------------------------------------------------------

int TOptionsDlg::ChosenStyleSet() const {
  return rbPStandard->isChecked() ? StyleSetStandard : rbPCustom->isChecked() ? StyleSetCustom : StyleSetNone;
}

uint8_t TOptionsDlg::SelectedStyle() const {
  const int index = std::max(0, lbPStyles->currentRow());
  const int set = ChosenStyleSet();
  return set == StyleSetCustom ? workStyles_[index] : StatusStyle(state_.Options, set, index);
}

void TOptionsDlg::StyleSetClick() {
  const int set = ChosenStyleSet();
  lbPStyles->setEnabled(set != StyleSetNone);
  for (QWidget* w : std::initializer_list<QWidget*>{cbBold, cbItalic, cbUnderline, cbStrikeout, lbPReset})
    w->setEnabled(set == StyleSetCustom);
  PrinterStatusClick();
}

void TOptionsDlg::PrinterStatusClick() {
  RefreshPrinterSample();
  const uint8_t style = SelectedStyle();
  cbBold->setChecked(style & StyleBold);
  cbItalic->setChecked(style & StyleItalic);
  cbUnderline->setChecked(style & StyleUnderline);
  cbStrikeout->setChecked(style & StyleStrikeout);
}

void TOptionsDlg::StyleBoxClick(QCheckBox* box, uint8_t style) {
  if (ChosenStyleSet() != StyleSetCustom) return;
  uint8_t& work = workStyles_[std::max(0, lbPStyles->currentRow())];
  work = box->isChecked() ? static_cast<uint8_t>(work | style) : static_cast<uint8_t>(work & ~style);
  RefreshPrinterSample();
}

void TOptionsDlg::StyleResetClick() {
  const int index = std::max(0, lbPStyles->currentRow());
  workStyles_[index] = StatusStyle(state_.Options, StyleSetStandard, index);
  PrinterStatusClick();
}

void TOptionsDlg::ShowPrinterOrientation() {
  const bool landscape = CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape;
  LOrientation->setText(landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

void TOptionsDlg::PrinterSetupClick() {
  QPrinter& printer = CurrentPrinter();
  QPrintDialog setup(&printer, this);
  setup.setWindowTitle(QStringLiteral("Printer Setup"));
  ExecModal(setup);
  LPrinterName->setText(CurrentPrinterEntry());
  // Taken at once: a later Cancel of the options dialog keeps it.
  state_.Options.PrinterOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  ShowPrinterOrientation();
}

// ---- Display page -------------------------------------------------------------------

int TOptionsDlg::ChosenColourSet() const {
  return cbDOS->isChecked() ? ColourSetDos : cbCustom->isChecked() ? ColourSetCustom : ColourSetWindows;
}

void TOptionsDlg::ColourSetClick() {
  const bool custom = ChosenColourSet() == ColourSetCustom;
  for (QWidget* w : std::initializer_list<QWidget*>{lbStyles, bnForeColor, bnBackColor, bnResetColor})
    w->setEnabled(custom);
  lbStyles->setCurrentRow(0);
  RefreshDisplaySample();
}

void TOptionsDlg::ChooseColourClick(bool foreground) {
  const int index = std::max(0, lbStyles->currentRow());
  // The sixteen custom colours: the eight foregrounds, then the eight backgrounds.
  for (int i = 0; i < 8; ++i) {
    QColorDialog::setCustomColor(i, ToQColor(workFore_[i]));
    QColorDialog::setCustomColor(8 + i, ToQColor(workBack_[i]));
  }
  uint32_t& work = foreground ? workFore_[index] : workBack_[index];
  QColorDialog dialog(ToQColor(work), this);
  dialog.setObjectName(QStringLiteral("ColorDialog1"));
  if (ExecModal(dialog) != QDialog::Accepted) return;
  work = FromQColor(dialog.selectedColor());
  RefreshDisplaySample();
}

void TOptionsDlg::ColourResetClick() {
  const int index = std::max(0, lbStyles->currentRow());
  const ColourPair windows = StatusPair(state_.Options, ColourSetWindows, index);
  workFore_[index] = windows.Fore;
  workBack_[index] = windows.Back;
  RefreshDisplaySample();
}

void TOptionsDlg::SpinClick(QComboBox* size, bool up, bool printer) {
  const std::optional<std::string> next = SpinFontSize(state_, S(size->currentText()), up);
  if (next) size->setEditText(Q(*next));
  if (printer)
    RefreshPrinterSample();
  else
    RefreshDisplaySample();
}

}  // namespace vantorel

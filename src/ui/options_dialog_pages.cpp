// The seven pages of the options dialog: their controls, laid out as the pages show them.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/colour_sets.h"
#include "reports/settings_file.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/options_dialog.h"
#include "ui/options_dialog_widgets.h"
#include "ui/print_target.h"

namespace vantorel {

using namespace options_widgets;

// ---- Pages -------------------------------------------------------------------------

void TOptionsDlg::BuildScanningPage(QWidget* page) {
  // Two groups: one for the scan itself and one for names and paths left out of every set. As on
  // all pages, nothing is filled in here; LoadControls does that before the dialog is shown.
  auto* group = new QGroupBox(QStringLiteral("Scanning options"), page);
  auto* grid = new QGridLayout(group);
  WildInclude =
      Named(new QLineEdit(group), "WildInclude", "Specifies what files to scan - only one filemask allowed");
  WildExclude = Named(new QLineEdit(group), "WildExclude",
                      "Specifies which files to NOT scan - separate each filemask with ';'");
  // Limits both masks to 255 characters. The limit also holds for text set from code, so a longer
  // stored mask is cut when it is loaded.
  WildInclude->setMaxLength(255);
  WildExclude->setMaxLength(255);
  // Labels go in column 0 and the fields span columns 1 and 2, the two columns that the check
  // boxes below share.
  grid->addWidget(new QLabel(QStringLiteral("Include mask :"), group), 0, 0);
  grid->addWidget(WildInclude, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Exclude mask :"), group), 1, 0);
  grid->addWidget(WildExclude, 1, 1, 1, 2);
  // Box makes the check box with its object name, caption, hint and parent, but puts it in no
  // layout. A box takes its place on the page when it is added to one further down.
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
  // Kept although it is not shown, because LoadControls and ReadControls use it: the stored value
  // goes through the dialog and comes out unchanged.
  CheckVol = Box("CheckVol", "Volume label", nullptr, group);
  CheckMoved =
      Box("CheckMoved", "Pair moved files",
          "An Inserted and a Deleted file of the same*size and CRC are shown as one Moved file", group);
  CheckVol->hide();  // never visible
  // The order on screen, read in pairs from left to right; it differs from the order of creation.
  // CheckVol is left out, so it takes no cell.
  QCheckBox* order[] = {CheckSubDir,     CheckSys,        CheckCRC,   CheckHid,
                        CheckIgnorePath, CheckAlsoArc,    CheckPause, CheckHidDirs,
                        CheckSkipAll,    CheckErrExclude, CheckMoved};
  // Two boxes a row, starting at row 2 below the masks. Index 5, CheckAlsoArc, goes to row 4,
  // column 2, and index 10, CheckMoved, to row 7, column 1. One more box fits in row 7; after that
  // the folder count in row 8 has to move down. The bound 11 must match the array.
  for (int i = 0; i < 11; ++i) grid->addWidget(order[i], 2 + i / 2, 1 + i % 2);
  SpinStrip =
      Named(new QSpinBox(group), "SpinStrip",
            "Leave out this many top folders of the names*in archives and lists, so that an archive of*"
            "project-1.4/... lines up with the project's folder");
  // At 0 no folder is left out. QSpinBox holds setValue to this range, so a stored number above
  // the maximum is shown, and later read back, as the maximum.
  SpinStrip->setRange(0, kMaxStripFolders);
  grid->addWidget(new QLabel(QStringLiteral("Ignore top folders of archives :"), group), 8, 1);
  grid->addWidget(SpinStrip, 8, 2);

  // Paths and directories left out of every set, as --exclude gives them.
  auto* paths = new QGroupBox(QStringLiteral("Names and paths"), page);
  auto* pathsLayout = new QVBoxLayout(paths);
  ExcludePaths =
      Named(new QPlainTextEdit(paths), "ExcludePaths",
            "One pattern a line: * ? [...] and ** (any folders);*with a / the path from the top "
            "of the set,*without one any name; a trailing / only folders,*which are then not read");
  // Tab moves on to the next control instead of putting a tab character into a pattern.
  ExcludePaths->setTabChangesFocus(true);
  // The line is the unit here: a wrapped long pattern would look like two patterns.
  ExcludePaths->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Room for about four lines, whatever the font: with a line spacing of 15 pixels the height is
  // 15 * 4 + 12 = 72. More patterns scroll.
  ExcludePaths->setFixedHeight(ExcludePaths->fontMetrics().lineSpacing() * 4 + 12);
  // These two boxes belong to the second group, so they have paths as parent and not group.
  CheckExcludeVCS = Box("CheckExcludeVCS", "Exclude version-control folders",
                        "Leave out .git, .svn, .hg, CVS*and .bzr folders", paths);
  CheckIgnoreCase = Box("CheckIgnoreCase", "Ignore letter case in names",
                        "Match names like README and readme,*for copies from FAT, NTFS or macOS", paths);
  pathsLayout->addWidget(new QLabel(QStringLiteral("Paths left out, one pattern a line :"), paths));
  pathsLayout->addWidget(ExcludePaths);
  pathsLayout->addWidget(CheckExcludeVCS);
  pathsLayout->addWidget(CheckIgnoreCase);

  // The stretch at the end takes the spare height, so both groups stay at the top at their natural
  // size.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addWidget(paths);
  layout->addStretch();
}

void TOptionsDlg::BuildUserPage(QWidget* page) {
  // The groups are made first because each box needs its group as parent; their layouts follow
  // once all the boxes exist.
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
  // Has no hint text, so a null pointer is passed in its place, as for CheckVol on the Scanning
  // page.
  cbQuitSave = Box("cbQuitSave", "Prompt for save before quitting", nullptr, misc);
  // The three filter boxes say when a filter is dropped and where it applies. The filter itself is
  // set on the Filters page and is not stored.
  OptFilterClear = Box("OptFilterClear", "Clear filter before each comparison",
                       "Clear any filter previously defined*before starting a new comparison", filter);
  optFilterSave = Box("optFilterSave", "Saved Diff files",
                      "Saved Diff files are filtered exactly*like on screen", filter);
  OptFilterPrint =
      Box("OptFilterPrint", "Printer", "Printed Diff files are filtered exactly*like on screen", filter);

  auto* a = new QVBoxLayout(after);
  a->addWidget(OptCloseProgress);
  a->addWidget(OptShowStatus);
  auto* m = new QVBoxLayout(misc);
  // The order in this list is the order on screen.
  for (QCheckBox* b : {OptStartCmdLine, OptShowHelpBubbles, OptSaveWindowPos, OptSaveHistory,
                       cbConfirmOverwrite, cbQuitSave})
    m->addWidget(b);
  auto* f = new QGridLayout(filter);
  // The first box spans all three columns; below it the label and its two boxes take one column
  // each and read as one line.
  f->addWidget(OptFilterClear, 0, 0, 1, 3);
  f->addWidget(new QLabel(QStringLiteral("Filter active for :"), filter), 1, 0);
  f->addWidget(optFilterSave, 1, 1);
  f->addWidget(OptFilterPrint, 1, 2);
  auto* external = new QGroupBox(QStringLiteral("File view"), page);
  ExternalCompare = Named(new QLineEdit(external), "ExternalCompare");
  // A placeholder is shown while the field is empty and is not part of its text, so an untouched
  // field is still read as an empty command.
  ExternalCompare->setPlaceholderText(QStringLiteral("meld %1 %2"));
  // A local pointer is enough, as no other method uses this note; its parent group owns it.
  auto* externalNote =
      new QLabel(QStringLiteral("A program to open instead of the file view: %1 is the New file, "
                                "%2 the Old file. Empty uses the file view."),
                 external);
  // Lets the long note break into several lines, as without it the text would set the minimum
  // width of the page.
  externalNote->setWordWrap(true);
  auto* e = new QFormLayout(external);
  e->addRow(QStringLiteral("External compare command:"), ExternalCompare);
  e->addRow(externalNote);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(after);
  layout->addWidget(misc);
  layout->addWidget(filter);
  layout->addWidget(external);
  layout->addStretch();
}

void TOptionsDlg::BuildLayoutPage(QWidget* page) {
  // The upper half holds the options and the lower half a live sample of the output they give.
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
  // Filled two a row from row 0, so index 5, cbIncCRC, lands in row 2, column 1. The bound 8 below
  // is the length of this list.
  QCheckBox* order[] = {cbDblColumn, cbDatimStatus, cbShortStatus, cbSizeStatus,
                        cbIncSize,   cbIncCRC,      cbIncDate,     cbAppendStatus};
  for (int i = 0; i < 8; ++i) grid->addWidget(order[i], i / 2, i % 2);
  // The toggled signal also comes when code changes a tick, so LoadControls triggers rebuilds
  // while it fills the page. The sample labels are made further down, which works because no box
  // is toggled while the page is being built.
  for (QCheckBox* b : order) connect(b, &QCheckBox::toggled, this, [this] { RebuildLayoutSample(); });

  auto* sample = Named(new QFrame(page), "SamplePanel", "This is a sample of*printed or saved output");
  sample->setFrameShape(QFrame::Panel);
  sample->setFrameShadow(QFrame::Sunken);
  // A plain frame does not paint the window colour by itself; without this the white set below
  // would not be sure to appear.
  sample->setAutoFillBackground(true);
  QPalette white = sample->palette();
  // White and black are set together, so that the sample looks like paper and stays readable under
  // a dark desktop theme.
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  sample->setPalette(white);
  // The sample needs letters of equal width for its columns to line up. If the named font is not
  // installed, the style hint asks Qt for another typewriter font.
  QFont courier(QStringLiteral("Courier New"), 7);
  courier.setStyleHint(QFont::TypeWriter);
  auto* lines = new QVBoxLayout(sample);
  lines->setSpacing(0);
  // This first line is fixed and is not touched by RebuildLayoutSample, which writes the six
  // labels below it.
  auto* header = new QLabel(QStringLiteral("[Vantorel DIFF file]"), sample);  // the report's first line
  header->setObjectName(QStringLiteral("LSampleHeader"));
  header->setFont(courier);
  lines->addWidget(header);
  for (int i = 0; i < 6; ++i) {
    LS[i] = new QLabel(sample);
    // The object names start at 10 while the array starts at 0: LS[0] is "LS10" and LS[5] is
    // "LS15".
    LS[i]->setObjectName(QStringLiteral("LS%1").arg(10 + i));
    LS[i]->setFont(courier);
    // By default a label guesses whether its text is rich text; sample lines have to appear letter
    // for letter.
    LS[i]->setTextFormat(Qt::PlainText);
    lines->addWidget(LS[i]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addWidget(new QLabel(QStringLiteral("Sample output :"), page));
  // The sample takes the spare height of the page, so there is no stretch at the end here.
  layout->addWidget(sample, 1);
}

void TOptionsDlg::BuildPrintingPage(QWidget* page) {
  // All parts sit in one grid three columns wide: printer, orientation, font, style label, style
  // row and font sample, in rows 0 to 5.
  auto* grid = new QGridLayout(page);
  // The printer and orientation labels are made empty. LoadControls fills them, and
  // PrinterSetupClick writes them again after the setup dialog.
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
  // Left not editable, so a font name can only be picked from the list; the size box beside it
  // also takes typed text.
  CBPFontName =
      Named(new QComboBox(fontGroup), "CBPFontName", "Choose in the list the*desired font for printer");
  CBPFontSize =
      Named(new QComboBox(fontGroup), "CBPFontSize", "Choose in the list the*desired font size for printer");
  CBPFontSize->setEditable(true);
  // The arrows step the size in the box beside them. Their clicks are connected at the end of this
  // method, once the sample label they redraw exists.
  SBPFontSize = MakeSpin("SBPFontSize", fontGroup);
  SetHint(SBPFontSize.Frame, "Click here to change the*font size for printer");
  fontRow->addWidget(CBPFontName, 1);
  fontRow->addWidget(CBPFontSize);
  fontRow->addWidget(SBPFontSize.Frame);
  grid->addWidget(fontGroup, 2, 0, 1, 3);

  grid->addWidget(new QLabel(QStringLiteral("Style for differences :"), page), 3, 0, 1, 3);
  // The frame also groups the three buttons: radio buttons with the same parent exclude one
  // another, so they need a parent that holds no others.
  auto* styleSet =
      Named(new QFrame(page), "PnStyleSet", "Choose a style set.*Use Custom to set your*own styles.");
  auto* setColumn = new QVBoxLayout(styleSet);
  rbPNone = Named(new QRadioButton(QStringLiteral("None"), styleSet), "rbPNone");
  rbPStandard = Named(new QRadioButton(QStringLiteral("Standard"), styleSet), "rbPStandard");
  rbPCustom = Named(new QRadioButton(QStringLiteral("Custom"), styleSet), "rbPCustom");
  // Uses clicked and not toggled: changing the choice toggles two buttons but clicks one, so the
  // handler runs once. It also means that a choice made in code has to call StyleSetClick itself,
  // as LoadControls does.
  for (QRadioButton* r : {rbPNone, rbPStandard, rbPCustom}) {
    setColumn->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this] { RunGuarded([&] { StyleSetClick(); }); });
  }
  lbPStyles = Named(new QListWidget(page), "lbPStyles", "This is the different status for a file");
  // The row number is the index into workStyles_ and the status given to StatusStyle, so row 3 has
  // to stay "Deleted". The list on the Display page uses the same order for the colours.
  lbPStyles->addItems(
      {"Identical", "CRC Diff", "Inserted", "Deleted", "Newer", "Older", "Bigger", "Smaller"});
  // Comes for a click, a key press and setCurrentRow alike, so the style boxes follow the
  // selection however it moves.
  connect(lbPStyles, &QListWidget::currentRowChanged, this,
          [this] { RunGuarded([&] { PrinterStatusClick(); }); });
  auto* styleBoxes = new QVBoxLayout;
  cbBold = Box("cbBold", "Bold", "Style for selected file status", page);
  cbItalic = Box("cbItalic", "Italic", "Style for selected file status", page);
  cbUnderline = Box("cbUnderline", "Underline", "Style for selected file status", page);
  cbStrikeout = Box("cbStrikeout", "Strike", "Style for selected file status", page);
  // Ties each box to its style bit. PrinterStatusClick uses the same four pairs when it ticks the
  // boxes, so a new style has to be added in both places.
  const std::pair<QCheckBox*, uint8_t> styles[] = {{cbBold, StyleBold},
                                                   {cbItalic, StyleItalic},
                                                   {cbUnderline, StyleUnderline},
                                                   {cbStrikeout, StyleStrikeout}};
  for (const auto& entry : styles) {
    QCheckBox* box = entry.first;
    // Copied into locals so that the lambda can keep its own box and bit; the array and the loop
    // variable are gone by the time of a click.
    const uint8_t style = entry.second;
    styleBoxes->addWidget(box);
    connect(box, &QCheckBox::clicked, this,
            [this, box, style] { RunGuarded([&] { StyleBoxClick(box, style); }); });
  }
  // Works on the selected status alone, and StyleSetClick enables it just for the Custom set.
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
  // A minimum height leaves room for larger fonts, so that small changes of size do not move the
  // rest of the page.
  LPFontSample->setMinimumHeight(36);
  grid->addWidget(LPFontSample, 5, 0, 1, 3);

  connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([&] { PrinterSetupClick(); }); });
  // Runs while a size is being typed as well as on a choice from the list. It also runs when
  // LoadControls fills the lists, and loading_ then stops the redraw.
  connect(CBPFontName, &QComboBox::currentTextChanged, this, [this] { RefreshPrinterSample(); });
  connect(CBPFontSize, &QComboBox::currentTextChanged, this, [this] { RefreshPrinterSample(); });
  // The first flag is the direction, up or down; the second says that the printer sample, not the
  // display sample, is to be redrawn.
  connect(SBPFontSize.Up, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CBPFontSize, true, true); }); });
  connect(SBPFontSize.Down, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CBPFontSize, false, true); }); });
}

// Holds the date order, the display font and the colours of the eight statuses, with one sample
// label that shows font and colours together.
void TOptionsDlg::BuildDisplayPage(QWidget* page) {
  CountryGroup1 = Named(new QGroupBox(QStringLiteral("Date format"), page), "CountryGroup1",
                        "Choose a format for displayed dates.**USA=MM/DD/YY*Europe=DD/MM/YY*Japan=YY/MM/DD");
  auto* countries = new QHBoxLayout(CountryGroup1);
  // The index has a meaning elsewhere: LoadControls picks the button by the number of the date
  // order, and ReadControls takes button 1 as Europe and button 2 as Japan. Putting the names in
  // another order would change what is stored.
  const char* names[3] = {"USA", "Europe", "Japan"};
  for (int i = 0; i < 3; ++i) {
    CountryButtons[i] = new QRadioButton(Q(names[i]), CountryGroup1);
    // Gives "CountryUSA", "CountryEurope" and "CountryJapan", so the object names follow the
    // captions.
    CountryButtons[i]->setObjectName(QStringLiteral("Country") + Q(names[i]));
    countries->addWidget(CountryButtons[i]);
  }

  auto* fontGroup = new QGroupBox(QStringLiteral("Display font"), page);
  auto* fontRow = new QHBoxLayout(fontGroup);
  CFontName = Named(new QComboBox(fontGroup), "CFontName", "Choose in the list the*desired font for display");
  CFontSize =
      Named(new QComboBox(fontGroup), "CFontSize", "Choose in the list the*desired font size for display");
  // Lets sizes outside the list be typed; text that gives no usable size leaves the sample as it
  // was.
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
  // As with the style set, the handler hangs on clicked, so loading the dialog calls
  // ColourSetClick once by hand and not through these buttons.
  for (QRadioButton* r : {cbWindows, cbDOS, cbCustom}) {
    setRow->addWidget(r);
    connect(r, &QRadioButton::clicked, this, [this] { RunGuarded([&] { ColourSetClick(); }); });
  }

  // A frame around the list and the three buttons. It stays enabled itself; ColourSetClick
  // switches the controls inside it one by one.
  auto* choose = Named(new QFrame(page), "PnChooseColor");
  auto* chooseRow = new QHBoxLayout(choose);
  chooseRow->addWidget(new QLabel(QStringLiteral("Choose color :"), choose));
  // The row is the index into workFore_ and workBack_. The list can be used with the Custom set
  // only, so with the other sets the sample stays on the first status.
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
  // Makes the label paint its background; without this the colour that RefreshDisplaySample puts
  // in the Window role might not be seen.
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

  // Moving through the list changes nothing but the sample, since the colours are read from the
  // working arrays at each redraw.
  connect(lbStyles, &QListWidget::currentRowChanged, this, [this] { RefreshDisplaySample(); });
  // One handler serves both buttons, and the flag tells it which of the two colours of the
  // selected status to edit.
  connect(bnForeColor, &QPushButton::clicked, this, [this] { RunGuarded([&] { ChooseColourClick(true); }); });
  connect(bnBackColor, &QPushButton::clicked, this,
          [this] { RunGuarded([&] { ChooseColourClick(false); }); });
  connect(bnResetColor, &QPushButton::clicked, this, [this] { RunGuarded([&] { ColourResetClick(); }); });
  connect(CFontName, &QComboBox::currentTextChanged, this, [this] { RefreshDisplaySample(); });
  connect(CFontSize, &QComboBox::currentTextChanged, this, [this] { RefreshDisplaySample(); });
  // The same handler as for the printer arrows; the last flag is false here, so the display sample
  // is redrawn.
  connect(SpinButton1.Up, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CFontSize, true, false); }); });
  connect(SpinButton1.Down, &QToolButton::clicked, this,
          [this] { RunGuarded([&] { SpinClick(CFontSize, false, false); }); });
}

// The controls sit straight in a grid of four columns, with the sample group across the bottom.
// Any change to what is put around a filename shows in the sample at once.
void TOptionsDlg::BuildBatchPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  LOutput = Named(new QLineEdit(page), "LOutput", "Default output filename for*generated batch files");
  OBatchBefore = Named(new QLineEdit(page), "OBatchBefore", "This is what is put*just before each filename");
  OBatchAfter = Named(new QLineEdit(page), "OBatchAfter", "This is what is put*just after each filename");
  // With the added blank the longest stored text is 126 + 1 = 127 characters.
  OBatchBefore->setMaxLength(126);  // one blank is added when stored
  OBatchAfter->setMaxLength(126);
  // Although it is greyed, LoadControls sets this box and ReadControls reads it, so the stored
  // setting is carried through unchanged.
  OBatchDrive = Box("OBatchDrive", "Drive", "Include drive letter before*each filename", page);
  OBatchDrive->setEnabled(false);  // paths have no drive letter here
  OBatchExt = Box("OBatchExt", "Extension", "Include the file extension of each filename", page);
  OBatchPath = Box("OBatchPath", "Path :", "Include path of filenames", page);
  // The two buttons exclude each other because they share the page as parent and are its only
  // radio buttons. Another radio button put straight on the page would join them.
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
  // The text given here is a stopgap: RebuildBatchSample replaces it during the first load.
  OBatchSample = Named(new QLabel(QStringLiteral("COPY /TEST/FILE1.TXT /ARCHIVE"), sample), "OBatchSample");
  // The text before and after the name is free input, and a label left to guess could take
  // something like <b> as markup and hide it.
  OBatchSample->setTextFormat(Qt::PlainText);
  sampleLayout->addWidget(OBatchSample);
  grid->addWidget(sample, 6, 0, 1, 4);
  // Row 7 is empty and takes the spare height, which keeps the rows above together.
  grid->setRowStretch(7, 1);
  for (QLineEdit* e : {OBatchBefore, OBatchAfter})
    connect(e, &QLineEdit::textChanged, this, [this] { RebuildBatchSample(); });
  // Choosing the other radio button toggles both, so the sample is built twice and the second pass
  // leaves it right. The path box is in the list because it also decides whether Full and Relative
  // can be used.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{OBatchDrive, OBatchExt, OBatchPath,
                                                                    OBatchFull, OBatchRelative})
    connect(b, &QAbstractButton::toggled, this, [this] { RebuildBatchSample(); });
}

void TOptionsDlg::BuildFiltersPage(QWidget* page) {
  // Title and hints are made in the exclude wording; UpdateFilterTexts replaces them during
  // loading and whenever the view is switched, so the wording here does not decide what the user
  // sees.
  GroupBox6 = Named(new QGroupBox(QStringLiteral("Exclude filter"), page), "GroupBox6");
  auto* boxes = new QVBoxLayout(GroupBox6);
  OIdentical = Box("OIdentical", "All identical", kIdenticalHint.Exclude, GroupBox6);
  ODifferent = Box("ODifferent", "Any difference", kDifferentHint.Exclude, GroupBox6);
  boxes->addWidget(OIdentical);
  boxes->addWidget(ODifferent);
  // The line sets the two general boxes apart from the seven single differences that "Any
  // difference" can lock.
  auto* rule = new QFrame(GroupBox6);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  boxes->addWidget(rule);
  // Three lists run in step: index 2 is the name "OInserted"'s neighbour "ODeleted", the caption
  // "Deleted" and the member ODeleted. The order must also match kStatusHints, which the loop
  // reads with the same index.
  const char* names[7] = {"OCRCDifferent", "OInserted", "ODeleted", "ONewer",
                          "OOlder",        "OBigger",   "OSmaller"};
  const char* captions[7] = {"CRC Different", "Inserted", "Deleted", "Newer", "Older", "Bigger", "Smaller"};
  // Addresses of the members, so that the loop can store each new box in its own member; a list of
  // the pointers themselves would hold copies, and the members would stay unset.
  QCheckBox** targets[7] = {&OCRCDifferent, &OInserted, &ODeleted, &ONewer, &OOlder, &OBigger, &OSmaller};
  for (int i = 0; i < 7; ++i) {
    *targets[i] = Box(names[i], captions[i], kStatusHints[i].Exclude, GroupBox6);
    boxes->addWidget(*targets[i]);
  }
  // Uses toggled and not clicked, so that the locking also follows when SwitchClick inverts the
  // boxes from code. Connected after the loop, since the handler works on the seven boxes made
  // there.
  connect(ODifferent, &QCheckBox::toggled, this, [this] { RunGuarded([&] { DifferentClick(); }); });

  auto* ignore = new QGroupBox(QStringLiteral("Ignore diffs on :"), page);
  auto* ignoreBoxes = new QVBoxLayout(ignore);
  // These three are not part of FilterBoxes: switching the view leaves them alone, and they are
  // read as they stand in both views.
  iCRC = Box("iCRC", "CRC", "Ignore CRC differences in filters", ignore);
  iDate = Box("iDate", "Date and time", "Ignore DATE and TIME differences in filters", ignore);
  iSize = Box("iSize", "Size", "Ignore SIZE differences in filters", ignore);
  for (QCheckBox* b : {iCRC, iDate, iSize}) ignoreBoxes->addWidget(b);
  ignoreBoxes->addStretch();

  // Belongs to the page and not to the group of boxes, so it has a line of its own below both
  // groups.
  LNoFilters = Named(new QLabel(QStringLiteral("Filters are not available for LISTS."), page), "LNoFilters");
  // The label's own palette and font are copied and changed in one point each, so the rest follows
  // the desktop style.
  QPalette red = LNoFilters->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LNoFilters->setPalette(red);
  QFont italic = LNoFilters->font();
  italic.setItalic(true);
  LNoFilters->setFont(italic);
  // Stays hidden until PageChanged finds list mode on as the Filters page is shown.
  LNoFilters->hide();

  // Has no parent when it is made; adding it to the page's layout below gives it one, and the two
  // groups then stand side by side.
  auto* row = new QHBoxLayout;
  row->addWidget(GroupBox6);
  row->addWidget(ignore);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(row);
  layout->addWidget(LNoFilters);
  layout->addStretch();
}

}  // namespace vantorel

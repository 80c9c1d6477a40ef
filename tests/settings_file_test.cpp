/*
 * Drives loading, saving and exit writing of the settings against an in-memory file system, then
 * checks the program state, the message boxes and the text of the ini files. Loading turns the
 * text of Vantorel.ini, plus what an old WIN.INI holds, into options, window placement, history
 * lists and column widths. Saving writes the options back, while exit writing handles placement,
 * histories and widths. The tests share a fixture with one state and one location, and build
 * separate states where a case must start from defaults. Several expectations depend on the exact
 * text of the files, so a change of key order or message wording shows up here.
 */
#include "reports/settings_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/terminate.h"
#include "platform/profile_file.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

constexpr const char* kIni = "/cfg/vantorel/Vantorel.ini";
constexpr const char* kWinIni = "/cfg/vantorel/WIN.INI";

// Compared as a whole by both tests that answer No, so the carriage returns, which separate the
// lines of a box, are part of the expected text.
constexpr const char* kMigrationQuestion =
    "Old Vantorel options found in WIN.INI.\r\r"
    "Vantorel now has its own VANTOREL.INI options file.\r\r"
    "Click [Yes] to move these old options to the\r"
    "new ini file and delete them from your WIN.INI\r\r"
    "Click [No] to do this by yourself later,\r"
    "using a text editor.";

// A scripted interface with a main window whose placement the test sets.
class PlacedUi : public ScriptedUi {
 public:
  // Exit writing takes the window from here, so a test assigns it before calling
  // WriteExitSettings. Left at its default it stands for a program without a window, for which no
  // position is written.
  WindowPlacement Placement;
  WindowPlacement CurrentPlacement() const override { return Placement; }
};

// Members are initialised in the order they are declared, and State is built from Ui, Fs and Clk,
// so it has to stay below them.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The folder exists but neither ini file does, so a test that adds nothing sees the conditions
  // of a first start.
  SettingsFileTest() { Fs.AddDirectory("/cfg/vantorel"); }

  void WriteIni(const std::string& text) { Fs.AddFile(kIni, text); }
  void Load() { LoadSettings(State, Where); }
  // Parses the file's present text again at each call, so it shows what is stored now and not what
  // the state holds. An absent key gives no value, which lets a test tell "not written" from
  // "written with some value".
  std::optional<std::string> IniValue(const char* section, const char* key) {
    ProfileFile ini;
    ini.LoadText(Fs.Contents(kIni));
    return ini.GetString(section, key);
  }

  PlacedUi Ui;
  MemoryFileSystem Fs;
  test::ManualClock Clk;
  AppState State{Ui, Fs, Clk};
  // Japan is the fallback date order. A WIN.INI with iDate=1 gives Europe instead, so the two
  // sources can be told apart.
  SettingsLocation Where{kIni, kWinIni, DateOrder::Japan};
};

TEST_F(SettingsFileTest, MissingFileKeepsEveryDefault) {
  Load();
  const Settings defaults;
  const Settings& o = State.Options;
  // A missing file is the normal first start and not an error, so no box may appear.
  EXPECT_TRUE(Ui.Boxes.empty());
  EXPECT_EQ(o.ColorSet, 0);
  EXPECT_EQ(o.CustomFore, defaults.CustomFore);
  EXPECT_EQ(o.CustomBack, defaults.CustomBack);
  EXPECT_EQ(o.CustomStyles, defaults.CustomStyles);
  EXPECT_EQ(o.DisplayFontName, "Arial");
  EXPECT_EQ(o.PrinterFontName, "Courier");
  EXPECT_TRUE(o.SaveWindowPos && o.SaveHistory && o.StartIfCmdLine && o.ConfirmOverwrite && o.DiffSizeStatus);
  EXPECT_FALSE(o.AutoMode || o.Recurse || o.Quick || o.DiffCRC);
  EXPECT_TRUE(o.BatchBefore.empty() && o.BatchAfter.empty() && o.OutputFile.empty());
  EXPECT_FALSE(State.SavedPlacement.Known);
  EXPECT_TRUE(State.DirHistory.empty() && State.FileHistory.empty());
  // Without WIN.INI the date order is the locale's.
  EXPECT_EQ(o.DateFormat, DateOrder::Japan);
  // Reading writes nothing.
  EXPECT_FALSE(Fs.Exists(kIni));
}

// One key with one value, and the condition the loaded options must meet. Value is a string object
// because some values are built at run time, and Holds is a std::function because one condition
// captures a local variable.
struct ReadCase {
  const char* Section;
  const char* Key;
  std::string Value;
  std::function<bool(const Settings&)> Holds;
  const char* What;
};

// Values that can't be used are dropped without a message and leave the default standing, so a
// damaged line costs one option and not the whole load.
TEST_F(SettingsFileTest, ReadingRules) {
  // Longer than the font name may be: 300 characters go in and the first 249 are kept.
  const std::string longText(300, 'n');
  // A flag is on for a single capital Y and off for another single character; empty or longer text
  // keeps the default. Whole numbers must fit an int, so "12pt" leaves the size at 8. Colours take
  // 2, 4 or 8 hex digits: "0x00FF00" has eight characters, but x is no digit, so Back2 stays
  // 0x00FFFF. Style letters count in capitals and in any order, "SUB" giving 0x0D. The batch texts
  // gain a joining blank after the cut, so 200 letters become 127 and a blank.
  const ReadCase cases[] = {
      {"Vantorel", "AutoMode", "Y", [](const Settings& o) { return o.AutoMode; }, "Y is on"},
      {"vantorel", "recurse", "Y", [](const Settings& o) { return o.Recurse; }, "names in any case"},
      {"Vantorel", "SaveWindowPos", "N", [](const Settings& o) { return !o.SaveWindowPos; }, "N is off"},
      {"Vantorel", "SaveHistory", "y", [](const Settings& o) { return !o.SaveHistory; },
       "lower-case y is off"},
      {"Vantorel", "QuitSave", "x", [](const Settings& o) { return !o.QuitSave; }, "any other char is off"},
      {"Vantorel", "FilterClear", "Yes", [](const Settings& o) { return o.FilterClear; }, "longer keeps"},
      {"Vantorel", "FilterSave", "", [](const Settings& o) { return o.FilterSave; }, "empty keeps"},
      {"Display", "DisplayFontSize", "100", [](const Settings& o) { return o.DisplayFontSize == 100; },
       "100"},
      {"Display", "DisplayFontSize", "12pt", [](const Settings& o) { return o.DisplayFontSize == 8; },
       "not int"},
      {"Display", "DisplayFontSize", "99999999999", [](const Settings& o) { return o.DisplayFontSize == 8; },
       "overflow"},
      {"Printer", "PrinterFontSize", "+12", [](const Settings& o) { return o.PrinterFontSize == 12; },
       "sign"},
      {"Display", "ColorSet", "1", [](const Settings& o) { return o.ColorSet == 1; }, "colour set"},
      {"Display", "ColorSet", "2", [](const Settings& o) { return o.ColorSet == 2; }, "highest colour set"},
      {"Display", "ColorSet", "3", [](const Settings& o) { return o.ColorSet == 0; }, "one past the highest"},
      {"Display", "ColorSet", "-1", [](const Settings& o) { return o.ColorSet == 0; }, "below the lowest"},
      {"Display", "ColorSet", "7", [](const Settings& o) { return o.ColorSet == 0; }, "unknown colour set"},
      {"Display", "DisplayFontName", "DejaVu Sans Mono",
       [](const Settings& o) { return o.DisplayFontName == "DejaVu Sans Mono"; }, "text"},
      {"Display", "DisplayFontName", "", [](const Settings& o) { return o.DisplayFontName == "Arial"; },
       "empty text keeps"},
      {"Display", "DisplayFontName", longText,
       [&](const Settings& o) { return o.DisplayFontName == longText.substr(0, 249); }, "cut to the buffer"},
      {"Display", "Fore0", "FF", [](const Settings& o) { return o.CustomFore[0] == 255; }, "FF is pure red"},
      {"Display", "Fore0", "fFfF", [](const Settings& o) { return o.CustomFore[0] == 0xFFFF; }, "4 digits"},
      {"Display", "Back1", "12345678", [](const Settings& o) { return o.CustomBack[1] == 0x12345678; }, "8"},
      {"Display", "Fore0", "FFFFF", [](const Settings& o) { return o.CustomFore[0] == 0x808080; },
       "5 digits"},
      {"Display", "Fore7", "GG", [](const Settings& o) { return o.CustomFore[7] == 0; }, "not hex"},
      {"Display", "Back2", "0x00FF00", [](const Settings& o) { return o.CustomBack[2] == 0x00FFFF; }, "0x"},
      {"Printer", "St1", "xbu", [](const Settings& o) { return o.CustomStyles[1] == 0; },
       "lower-case: plain"},
      {"Printer", "St1", "", [](const Settings& o) { return o.CustomStyles[1] == StyleBold; }, "empty keeps"},
      {"Printer", "St2", "SUB", [](const Settings& o) { return o.CustomStyles[2] == 0x0D; }, "any order"},
      {"Printer", "St3", "-", [](const Settings& o) { return o.CustomStyles[3] == 0; }, "dash is plain"},
      {"Printer", "St0", "I I", [](const Settings& o) { return o.CustomStyles[0] == StyleItalic; }, "italic"},
      {"Printer", "PrinterStyleSet", "2", [](const Settings& o) { return o.PrinterStyleSet == 2; },
       "style set"},
      {"Printer", "PrinterStyleSet", "3", [](const Settings& o) { return o.PrinterStyleSet == 0; },
       "unknown"},
      {"Printer", "PrinterOrientation", "1", [](const Settings& o) { return o.PrinterOrientation == 1; },
       "1"},
      {"Printer", "PrinterFontName", "Liberation Mono",
       [](const Settings& o) { return o.PrinterFontName == "Liberation Mono"; }, "printer font"},
      {"Vantorel", "SpecialAttr", "6abc", [](const Settings& o) { return o.SpecialAttr == 6; },
       "first digit"},
      {"Vantorel", "SpecialAttr", "x6", [](const Settings& o) { return o.SpecialAttr == 0; }, "not a digit"},
      {"Batch", "BatchBefore", "COPY", [](const Settings& o) { return o.BatchBefore == "COPY "; },
       "blank after"},
      {"Batch", "BatchAfter", "/backup/", [](const Settings& o) { return o.BatchAfter == " /backup/"; },
       "blank before"},
      {"Batch", "BatchBefore", std::string(200, 'c'),
       [](const Settings& o) { return o.BatchBefore == std::string(127, 'c') + " "; }, "127 characters"},
      {"Batch", "OutputFile", "/home/Me/Out Report.DIF",
       [](const Settings& o) { return o.OutputFile == "/home/Me/Out Report.DIF"; }, "path keeps its case"},
      {"Batch", "BatchPath", "N", [](const Settings& o) { return !o.BatchPath; }, "batch flag"},
      {"Layout", "DiffDatimStatus", "N", [](const Settings& o) { return !o.DiffDatimStatus; }, "layout"},
      {"Layout", "DiffCRC", "Y", [](const Settings& o) { return o.DiffCRC; }, "layout on"},
      {"Saving", "ConfirmOverwrite", "N", [](const Settings& o) { return !o.ConfirmOverwrite; }, "saving"},
      {"Vantorel", "ConfirmOverwrite", "N", [](const Settings& o) { return o.ConfirmOverwrite; },
       "wrong section"},
  };
  for (const ReadCase& c : cases) {
    // A new interface, file system and state for each case, so that a value accepted in one row
    // can't pass for the default in the next.
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kIni, "[" + std::string(c.Section) + "]\n" + c.Key + "=" + c.Value + "\n");
    AppState state(ui, fs, Clk);
    LoadSettings(state, Where);
    EXPECT_TRUE(c.Holds(state.Options)) << c.What << ": " << c.Section << "/" << c.Key << "=" << c.Value;
    EXPECT_TRUE(ui.Boxes.empty()) << c.What;
  }
}

// The expected placement after loading one Position text. A field that is not applied must still
// show its preset number.
struct PositionCase {
  std::string Value;
  int Top, Left, Height, Width;
  bool Known;
};

TEST_F(SettingsFileTest, PositionRestoresTheValuesItCan) {
  // Start-up presets the placement with the window's own; absent values leave it.
  const PositionCase cases[] = {
      {"T10L20H300W400", 10, 20, 300, 400, true},
      {"  T10L20H300W400 ", 10, 20, 300, 400, true},
      {"T-20L20H300W400", 1, 20, 300, 400, true},  // top below -9 is not applied
      {"T-9L-9H300W400", -9, -9, 300, 400, true},
      {"T10L20HxxW400", 10, 20, 3, 400, true},
      {"T10L20H300W12000", 10, 20, 300, 12000, true},  // wide screens
      {"T10L20H300W", 10, 20, 300, 4, true},
      {"T10", 1, 2, 3, 4, false},
      {"garbage", 1, 2, 3, 4, false},
  };
  // Each number is judged by itself once the four letters are there: "T10L20HxxW400" sets top,
  // left and width and leaves the height at 3. "T10" lacks the other letters, so even its top is
  // ignored and the placement stays unknown.
  for (const PositionCase& c : cases) {
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kIni, "[WindowPos]\nPosition=" + c.Value + "\n");
    AppState state(ui, fs, Clk);
    // The fields are state, top, left, height, width and known. The four different numbers show
    // which field kept its preset, and none of them is zero, so a field reset to zero would be
    // noticed.
    state.SavedPlacement = {0, 1, 2, 3, 4, false};
    LoadSettings(state, Where);
    const WindowPlacement& p = state.SavedPlacement;
    EXPECT_EQ(p.Top, c.Top) << c.Value;
    EXPECT_EQ(p.Left, c.Left) << c.Value;
    EXPECT_EQ(p.Height, c.Height) << c.Value;
    EXPECT_EQ(p.Width, c.Width) << c.Value;
    EXPECT_EQ(p.Known, c.Known) << c.Value;
  }
}

TEST_F(SettingsFileTest, WindowStateAndSaveWindowPosOff) {
  WriteIni("[WindowPos]\nState=2\nPosition=T10L20H300W400\n");
  Load();
  EXPECT_EQ(State.SavedPlacement.State, 2);
  EXPECT_EQ(State.SavedPlacement.Top, 10);

  // An unusable state falls back to 0, and without a Position line the placement stays unknown.
  for (const char* bad : {"5", "-1", "max"}) {
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kIni, std::string("[WindowPos]\nState=") + bad + "\n");
    AppState state(ui, fs, Clk);
    LoadSettings(state, Where);
    EXPECT_EQ(state.SavedPlacement.State, 0) << bad;
    EXPECT_FALSE(state.SavedPlacement.Known) << bad;
  }

  PlacedUi ui;
  MemoryFileSystem fs;
  // The switch stands in the same file as the placement it turns off, so the loader must know
  // SaveWindowPos before it reads the WindowPos section.
  fs.AddFile(kIni, "[Vantorel]\nSaveWindowPos=N\n[WindowPos]\nState=2\nPosition=T10L20H300W400\n");
  AppState state(ui, fs, Clk);
  LoadSettings(state, Where);
  EXPECT_FALSE(state.SavedPlacement.Known);
  EXPECT_EQ(state.SavedPlacement.Top, 0);
  EXPECT_EQ(state.SavedPlacement.State, 0);
}

// Twelve entries of each kind go in, more than either list holds. Directories stop after Dir8 with
// nine entries and files after File9 with ten.
TEST_F(SettingsFileTest, HistoryListsStopAtTheirLimitOrAGap) {
  std::string text = "[History]\n";
  for (int i = 0; i < 12; ++i) text += "Dir" + std::to_string(i) + "=/d/" + std::to_string(i) + "/\n";
  for (int i = 0; i < 12; ++i) text += "File" + std::to_string(i) + "=/f/" + std::to_string(i) + ".zip\n";
  WriteIni(text);
  Load();
  ASSERT_EQ(State.DirHistory.size(), 9u);
  EXPECT_EQ(State.DirHistory.front(), "/d/0/");
  EXPECT_EQ(State.DirHistory.back(), "/d/8/");
  ASSERT_EQ(State.FileHistory.size(), 10u);
  EXPECT_EQ(State.FileHistory.back(), "/f/9.zip");

  PlacedUi ui;
  MemoryFileSystem fs;
  // Reading counts up from 0 and ends at the first absent key. Dir2 is missing, so Dir3 is never
  // reached, and without File0 the file list is empty although File1 exists.
  fs.AddFile(kIni, "[History]\nDir0=/a/\nDir1=/b/\nDir3=/d/\nFile1=/x.zip\n");
  AppState state(ui, fs, Clk);
  LoadSettings(state, Where);
  EXPECT_EQ(state.DirHistory, (std::vector<std::string>{"/a/", "/b/"}));
  EXPECT_TRUE(state.FileHistory.empty());

  PlacedUi offUi;
  MemoryFileSystem offFs;
  // With SaveHistory off the stored lists are not loaded, though the entries are well formed.
  offFs.AddFile(kIni, "[Vantorel]\nSaveHistory=N\n[History]\nDir0=/a/\nFile0=/x.zip\n");
  AppState off(offUi, offFs, Clk);
  LoadSettings(off, Where);
  EXPECT_TRUE(off.DirHistory.empty() && off.FileHistory.empty());
}

TEST_F(SettingsFileTest, BadHistoryEntryIsReportedAndLoadingGoesOn) {
  // The control character makes Dir1 the bad entry. The slash after it ends the hex escape, as it
  // is no hex digit. Good entries stand on both sides of it, and other sections follow, to show
  // how far the damage reaches.
  WriteIni(std::string("[History]\nDir0=/a/\nDir1=/b\x01/\nDir2=/c/\nFile0=/x.zip\n") +
           "[Batch]\nBatchBefore=COPY\n[Saving]\nConfirmOverwrite=N\n");
  Load();
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(Ui.Boxes[0].Text, "Error while loading history information\rPlease check Vantorel.ini");
  // What was read before the bad entry stays; Dir2 and the file list after it are given up.
  EXPECT_EQ(State.DirHistory, (std::vector<std::string>{"/a/"}));
  EXPECT_TRUE(State.FileHistory.empty());  // the history loading ended
  EXPECT_EQ(State.Options.BatchBefore, "COPY ");
  EXPECT_FALSE(State.Options.ConfirmOverwrite);
}

// The file that default options produce when none existed. Colours have eight digits, since the
// loader refuses six. A plain style is written as a dash, because an empty value would keep the
// default on loading, and St1 would turn bold again. PdfFile has no line here, as it is left out
// while unset. Window placement and history are missing too, because they belong to exit writing.
const char* const kDefaultFile =
    "[Vantorel]\nAutoMode=N\nVersion=1.1\nBatch=N\nCloseProgressDlg=N\nSaveWindowPos=Y\nSaveHistory=Y\n"
    "ShowHelpBubbles=Y\nQuitSave=Y\nFilterClear=Y\nFilterSave=Y\nFilterPrint=Y\nNoPath=N\nPause=N\n"
    "PrintBoth=N\nQuick=N\nSpecialAttr=0\nSpecialAlsoArc=Y\nRecurse=N\nShowStatusDlg=N\nSilent=N\n"
    "StartIfCmdLine=Y\nVerbose=N\nSkipAllFiles=N\nHiddenDirs=N\nExcludeErrFiles=N\nVolumeID=N\nPairMoved="
    "N\nStripComponents=0\n"
    "\n[Saving]\nConfirmOverwrite=Y\n"
    "\n[Display]\nColorSet=0\nDisplayFontSize=8\nDisplayFontName=Arial\n"
    "Fore0=00808080\nBack0=00FFFFFF\nFore1=00000000\nBack1=000000FF\nFore2=00000000\nBack2=0000FFFF\n"
    "Fore3=00000000\nBack3=0000FF00\nFore4=00000000\nBack4=00FFFF00\nFore5=00000000\nBack5=00FF00FF\n"
    "Fore6=00000000\nBack6=00FFFF00\nFore7=00000000\nBack7=00FF00FF\nFore8=00000000\nBack8=00FFC080\n"
    "\n[Printer]\nPrinterFontSize=10\nPrinterFontName=Courier\nPrinterOrientation=0\nPrinterStyleSet=0\n"
    "St0=-\nSt1=B\nSt2=U\nSt3=S\nSt4=B\nSt5=B\nSt6=B\nSt7=B\n"
    "\n[Batch]\nOutputFile=\nBatchBefore=\nBatchAfter=\nBatchDrive=N\nBatchPath=Y\nBatchFull=N\nBatchExt=Y\n"
    "\n[Layout]\nDiffDblColumn=N\nDiffCRC=N\nDiffDate=N\nDiffSize=N\nDiffShortStatus=N\nDiffDatimStatus=Y\n"
    "DiffSizeStatus=Y\nDiffAppendStatus=N\n";

// Compares the complete text, so adding, renaming or moving a key means changing kDefaultFile as
// well.
TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrder) {
  SaveSettings(State, Where);
  EXPECT_TRUE(Ui.Boxes.empty());
  EXPECT_EQ(Fs.Contents(kIni), kDefaultFile);
}

// Every option changed away from its default survives a save and a load.
TEST_F(SettingsFileTest, SaveAndLoadRoundTrip) {
  Settings& o = State.Options;
  // Flipping the defaults matters: a flag that was saved but not loaded would fall back to the
  // opposite value and be seen in the second save.
  for (bool* flag :
       {&o.AutoMode,        &o.Batch,           &o.CloseProgressDlg, &o.SaveWindowPos,   &o.SaveHistory,
        &o.ShowHelpBubbles, &o.QuitSave,        &o.FilterClear,      &o.FilterSave,      &o.FilterPrint,
        &o.NoPath,          &o.Pause,           &o.PrintBoth,        &o.Quick,           &o.SpecialAlsoArc,
        &o.Recurse,         &o.ShowStatusDlg,   &o.Silent,           &o.StartIfCmdLine,  &o.Verbose,
        &o.SkipAllFiles,    &o.HiddenDirs,      &o.ExcludeErrFiles,  &o.VolumeID,        &o.ConfirmOverwrite,
        &o.BatchDrive,      &o.BatchPath,       &o.BatchFull,        &o.BatchExt,        &o.DiffDblColumn,
        &o.DiffCRC,         &o.DiffDate,        &o.DiffSize,         &o.DiffShortStatus, &o.DiffDatimStatus,
        &o.DiffSizeStatus,  &o.DiffAppendStatus}) {
    *flag = !*flag;
  }
  o.SpecialAttr = 6;
  o.ColorSet = 2;
  o.DisplayFontSize = 11;
  o.DisplayFontName = "Noto Sans";
  o.PrinterFontSize = 9;
  o.PrinterFontName = "Courier New";
  o.PrinterOrientation = 1;
  o.PrinterStyleSet = 2;
  o.PdfFile = "/srv/Reports/Diff report.pdf";
  for (size_t n = 0; n < 8; ++n) {
    o.CustomFore[n] = 0x00102030u + static_cast<uint32_t>(n);
    o.CustomBack[n] = 0x00A0B0C0u + static_cast<uint32_t>(n);
  }
  // The zeros at 1, 3 and 6 replace defaults that are not plain, which proves that "plain" is
  // really stored. 15 is the four styles together.
  o.CustomStyles = {StyleItalic, 0, StyleBold | StyleStrikeout, 0, 15, StyleUnderline, 0, StyleBold};
  o.OutputFile = "/srv/Reports/Diff.DIF";
  o.BatchBefore = "cp ";  // as loaded: with the blank the loader added
  o.BatchAfter = " /backup/";
  SaveSettings(State, Where);
  ASSERT_TRUE(Ui.Boxes.empty());
  // The joining blank is taken off for the file and put back by the loader, so "cp " is stored as
  // "cp" and comes back as "cp ".
  EXPECT_EQ(IniValue("Batch", "BatchBefore"), "cp");
  EXPECT_EQ(IniValue("Batch", "BatchAfter"), "/backup/");

  PlacedUi ui;
  // A second state reads the file just written, as the next program start would.
  AppState loaded(ui, Fs, Clk);
  LoadSettings(loaded, Where);
  const std::string first = Fs.Contents(kIni);
  SaveSettings(loaded, Where);
  // Saving the loaded options must give the same text again. This covers the options without a
  // check of their own below, since one that got lost on loading would be written with its
  // default.
  EXPECT_EQ(Fs.Contents(kIni), first);
  const Settings& l = loaded.Options;
  EXPECT_TRUE(l.AutoMode && !l.SaveWindowPos && !l.DiffSizeStatus && l.VolumeID && !l.BatchExt);
  EXPECT_EQ(l.SpecialAttr, 6);
  EXPECT_EQ(l.ColorSet, 2);
  EXPECT_EQ(l.DisplayFontName, "Noto Sans");
  EXPECT_EQ(l.PrinterOrientation, 1);
  EXPECT_EQ(l.PdfFile, "/srv/Reports/Diff report.pdf");
  EXPECT_EQ(l.CustomFore, o.CustomFore);
  EXPECT_EQ(l.CustomBack, o.CustomBack);
  EXPECT_EQ(l.CustomStyles, o.CustomStyles);  // plain styles included
  EXPECT_EQ(l.OutputFile, o.OutputFile);
  EXPECT_EQ(l.BatchBefore, "cp ");
  EXPECT_EQ(l.BatchAfter, " /backup/");
}

// The file belongs partly to the user and to exit writing, so saving edits it in place and doesn't
// build it anew.
TEST_F(SettingsFileTest, SaveKeepsWhatItDoesNotOwn) {
  WriteIni("; my notes\n[WindowPos]\nState=0\nPosition=T1L2H3W4\n[Vantorel]\nQuick=Y\nCustomKey=kept\n");
  SaveSettings(State, Where);
  const std::string text = Fs.Contents(kIni);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // comment, the WindowPos section and the order stay, and Quick changes on its own line.
  EXPECT_EQ(text.rfind("; my notes\n[WindowPos]\nState=0\nPosition=T1L2H3W4\n[Vantorel]\nQuick=N\n", 0), 0u);
  EXPECT_EQ(IniValue("Vantorel", "CustomKey"), "kept");
  EXPECT_EQ(IniValue("Vantorel", "AutoMode"), "N");
}

TEST_F(SettingsFileTest, SaveCreatesTheSettingsFolder) {
  // None of the folders in this path exist in the fixture's file system, so the whole chain has to
  // be made before the file.
  Where.IniPath = "/home/me/.config/vantorel/Vantorel.ini";
  SaveSettings(State, Where);
  EXPECT_TRUE(Ui.Boxes.empty());
  EXPECT_EQ(Fs.Contents(Where.IniPath), kDefaultFile);
}

// A save succeeds completely or leaves the old file as it was. This includes a file that can't be
// read: replacing it would lose the lines that a save has to keep.
TEST_F(SettingsFileTest, FailedSaveReportsOnceAndLeavesTheOldFile) {
  const std::string old = "[Vantorel]\nQuick=Y\n";
  struct Fault {
    const char* What;
    std::function<void(MemoryFileSystem&)> Inject;
  } faults[] = {
      {"disk full", [](MemoryFileSystem& fs) { fs.SetDiskSpace(40); }},
      {"close fails", [](MemoryFileSystem& fs) { fs.FailClose(kIni, 10); }},
      {"unreadable file", [](MemoryFileSystem& fs) { fs.FailOpen(kIni); }},
  };
  for (const Fault& f : faults) {
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kIni, old);
    // Injected after the old file is in place, so the fault hits the save and not the preparation.
    f.Inject(fs);
    AppState state(ui, fs, Clk);
    SaveSettings(state, Where);
    // One box for the whole save, however many keys could not be stored.
    ASSERT_EQ(ui.Boxes.size(), 1u) << f.What;
    EXPECT_EQ(ui.Boxes[0].Type, BoxType::Error);
    EXPECT_EQ(ui.Boxes[0].Text, "Can't write to INI file.");
    EXPECT_EQ(fs.Contents(kIni), old) << f.What;
    // The count shows that no partly written extra file is left in the folder.
    EXPECT_EQ(fs.AllPaths().size(), 4u) << f.What;  // "/", "/cfg", "/cfg/vantorel", the file
  }
}

TEST_F(SettingsFileTest, ExitWritingWithANormalWindow) {
  // Three old directories against two new ones, so one old key is left over that the new list
  // doesn't overwrite.
  WriteIni("[History]\nDir0=/old0/\nDir1=/old1/\nDir2=/old2/\n");
  Ui.Placement = {0, 120, 80, 324, 513, true};
  State.DirHistory = {"/new0/", "/new1/"};
  State.FileHistory = {"/a.zip"};
  WriteExitSettings(State, Where);
  EXPECT_EQ(IniValue("WindowPos", "State"), "0");
  EXPECT_EQ(IniValue("WindowPos", "Position"), "T120L80H324W513");
  EXPECT_EQ(IniValue("History", "Dir0"), "/new0/");
  EXPECT_EQ(IniValue("History", "Dir1"), "/new1/");
  // As reading goes on to the first gap, the next load of this file would list /new0/, /new1/ and
  // /old2/.
  EXPECT_EQ(IniValue("History", "Dir2"), "/old2/");  // higher keys of earlier runs stay
  EXPECT_EQ(IniValue("History", "File0"), "/a.zip");
  EXPECT_TRUE(Ui.Boxes.empty());
}

// The size of a maximised or minimised window is not the one to go back to. The state is therefore
// updated, while the last normal position stays in the file.
TEST_F(SettingsFileTest, ExitWritingWithAMaximisedWindowKeepsThePosition) {
  WriteIni("[WindowPos]\nState=0\nPosition=T10L20H300W400\n");
  Ui.Placement = {2, 0, 0, 1920, 1080, true};
  WriteExitSettings(State, Where);
  EXPECT_EQ(IniValue("WindowPos", "State"), "2");
  EXPECT_EQ(IniValue("WindowPos", "Position"), "T10L20H300W400");

  Ui.Placement = {1, 5, 5, 5, 5, true};  // minimised
  WriteExitSettings(State, Where);
  EXPECT_EQ(IniValue("WindowPos", "State"), "1");
  EXPECT_EQ(IniValue("WindowPos", "Position"), "T10L20H300W400");
}

// An option that is off stops the writing of its part but doesn't remove what an earlier run
// stored.
TEST_F(SettingsFileTest, ExitWritingFollowsTheOptions) {
  Ui.Placement = {0, 1, 2, 3, 4, true};
  State.DirHistory = {"/d/"};
  State.Options.SaveWindowPos = false;
  WriteExitSettings(State, Where);
  EXPECT_FALSE(IniValue("WindowPos", "State").has_value());
  EXPECT_EQ(IniValue("History", "Dir0"), "/d/");

  State.Options.SaveWindowPos = true;
  State.Options.SaveHistory = false;
  State.DirHistory = {"/changed/"};
  WriteExitSettings(State, Where);
  EXPECT_EQ(IniValue("WindowPos", "Position"), "T1L2H3W4");
  // The changed history is not written, and the old entry is not deleted either.
  EXPECT_EQ(IniValue("History", "Dir0"), "/d/");

  // No window (automode): nothing about it is written.
  MemoryFileSystem fs;
  fs.AddDirectory("/cfg/vantorel");
  PlacedUi ui;
  AppState state(ui, fs, Clk);
  // With the history off and no window there is nothing to store, so not even an empty file may
  // appear.
  state.Options.SaveHistory = false;
  WriteExitSettings(state, Where);
  EXPECT_FALSE(fs.Exists(kIni));
}

// Both width lists follow SaveWindowPos in either direction, and are stored as eight numbers
// separated by commas.
TEST_F(SettingsFileTest, GridColumnWidthsAreKeptBesideTheWindowPosition) {
  // Written at exit with the window position, only when the user made some.
  Ui.Placement = {0, 1, 2, 3, 4, true};
  // The widths are still all zero here, which counts as none made, so the key is left out.
  WriteExitSettings(State, Where);
  EXPECT_FALSE(IniValue("WindowPos", "ColumnWidths").has_value());
  // One width that is not zero is enough for the full list to be written, zeros included, because
  // the loader accepts nothing but eight numbers.
  State.ColumnWidths = {300, 0, 0, 0, 300, 0, 0, 1200};
  State.ListColumnWidths = {0, 0, 0, 0, 0, 90, 0, 0};
  WriteExitSettings(State, Where);
  EXPECT_EQ(IniValue("WindowPos", "ColumnWidths"), "300,0,0,0,300,0,0,1200");
  EXPECT_EQ(IniValue("WindowPos", "ListColumnWidths"), "0,0,0,0,0,90,0,0");

  PlacedUi ui;
  AppState loaded(ui, Fs, Clk);
  LoadSettings(loaded, Where);
  EXPECT_EQ(loaded.ColumnWidths, State.ColumnWidths);
  EXPECT_EQ(loaded.ListColumnWidths, State.ListColumnWidths);

  // Without SaveWindowPos they are neither read nor written.
  WriteIni("[Vantorel]\nSaveWindowPos=N\n[WindowPos]\nColumnWidths=1,2,3,4,5,6,7,8\n");
  AppState off(ui, Fs, Clk);
  LoadSettings(off, Where);
  EXPECT_EQ(off.ColumnWidths, (std::array<int, 8>{}));
  // Different from the numbers in the file, so that a write in spite of the option would be seen.
  off.ColumnWidths = {9, 9, 9, 9, 9, 9, 9, 9};
  WriteExitSettings(off, Where);
  EXPECT_EQ(IniValue("WindowPos", "ColumnWidths"), "1,2,3,4,5,6,7,8");

  // A value is taken whole (eight numbers of 0 to 100000) or not at all.
  struct Case {
    const char* Value;
    std::array<int, 8> Widths;
  };
  // Preset before each load. Neither zeros nor a half-read list can be mistaken for it: with
  // 100001 in the last place the result is eight fives, not seven zeros and a five.
  const std::array<int, 8> kept = {5, 5, 5, 5, 5, 5, 5, 5};
  const Case cases[] = {
      {"1,2,3,4,5,6,7,8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {" 1, 2 ,3,4,5,6,7, 8 ", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"0,0,0,0,0,0,0,100000", {0, 0, 0, 0, 0, 0, 0, 100000}},
      {"0,0,0,0,0,0,0,100001", kept},
      {"1,2,3,4,5,6,7", kept},
      {"1,2,3,4,5,6,7,8,9", kept},
      {"1,2,3,4,5,6,7,", kept},
      {"1,2,3,-4,5,6,7,8", kept},
      {"1,2,3,x,5,6,7,8", kept},
      {"", kept},
  };
  for (const Case& c : cases) {
    // SaveWindowPos is not in this text, so its default, on, applies and the widths are read.
    WriteIni(std::string("[WindowPos]\nColumnWidths=") + c.Value + "\n");
    AppState state(ui, Fs, Clk);
    state.ColumnWidths = kept;
    LoadSettings(state, Where);
    EXPECT_EQ(state.ColumnWidths, c.Widths) << c.Value;
  }
}

// Settings are written when the program ends normally and not when it ends with an error, so a
// failed run leaves the file alone.
TEST_F(SettingsFileTest, TerminateWritesOnlyAtANormalEnd) {
  // The writer called with the state alone is given no path, so the location must be set before
  // Terminate runs.
  SetSettingsLocation(Where);
  Ui.Placement = {0, 7, 8, 9, 10, true};
  // Terminate reaches the exit writing through this function of the state. Without it the second
  // half would find no file.
  State.WriteExitSettings = [](AppState& s) { WriteExitSettings(s); };
  EXPECT_THROW(
      {
        try {
          Terminate(State, BoxType::Error, "Fatal");
        } catch (const ProgramExit& e) {
          EXPECT_EQ(e.Code, 1);
          // Thrown again after the code is checked, because the outer macro has to see the
          // exception as well.
          throw;
        }
      },
      ProgramExit);
  // Must come before the second Terminate, which does create the file.
  EXPECT_FALSE(Fs.Exists(kIni));
  EXPECT_THROW(Terminate(State, BoxType::Information, ""), ProgramExit);
  EXPECT_EQ(IniValue("WindowPos", "Position"), "T7L8H9W10");
}

// --- WIN.INI ---

constexpr const char* kOldWinIni = "[intl]\niDate=1\n[Vantorel]\nAutoMode=N\nRecurse=Y\nQuick=Y\nEmpty=\n";

// Answering No changes neither file and records nothing, so the question returns at the next
// start. The old options are not used meanwhile: Recurse stays off although WIN.INI says Y. The
// date order is still taken from WIN.INI, as it is no part of the move.
TEST_F(SettingsFileTest, MigrationAnsweredNoAsksAgainNextTime) {
  Fs.AddFile(kWinIni, kOldWinIni);
  Ui.BoxAnswers = {Answer::No};
  Load();
  ASSERT_EQ(Ui.Boxes.size(), 1u);
  EXPECT_EQ(Ui.Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(Ui.Boxes[0].ButtonSet, Buttons::YesNo);
  EXPECT_EQ(Ui.Boxes[0].Text, kMigrationQuestion);
  EXPECT_EQ(Fs.Contents(kWinIni), kOldWinIni);
  EXPECT_FALSE(Fs.Exists(kIni));
  EXPECT_FALSE(State.Options.Recurse);
  EXPECT_EQ(State.Options.DateFormat, DateOrder::Europe);

  PlacedUi ui;
  ui.BoxAnswers = {Answer::No};
  AppState next(ui, Fs, Clk);
  LoadSettings(next, Where);
  ASSERT_EQ(ui.Boxes.size(), 1u);
  EXPECT_EQ(ui.Boxes[0].Text, kMigrationQuestion);
}

// The old options win over those already in the new file, and their section then disappears from
// WIN.INI.
TEST_F(SettingsFileTest, MigrationAnsweredYesMovesTheOptions) {
  Fs.AddFile(kWinIni, kOldWinIni);
  WriteIni("[Vantorel]\nQuick=N\nPause=Y\n");
  Ui.BoxAnswers = {Answer::Yes};
  Load();
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[1].Type, BoxType::Information);
  EXPECT_EQ(Ui.Boxes[1].Text, "Old Vantorel options moved successfully\rto new Vantorel.ini file.\r");
  EXPECT_EQ(Fs.Contents(kWinIni), "[intl]\niDate=1\n");
  // Quick is overwritten on its own line, Pause is kept, and AutoMode and Recurse are added behind
  // in their old order. Empty has no value and is not carried over.
  EXPECT_EQ(Fs.Contents(kIni), "[Vantorel]\nQuick=Y\nPause=Y\nAutoMode=N\nRecurse=Y\n");
  // The moved options are in force at once.
  EXPECT_TRUE(State.Options.Recurse && State.Options.Quick && State.Options.Pause);
  EXPECT_EQ(State.Options.DateFormat, DateOrder::Europe);

  PlacedUi ui;
  AppState next(ui, Fs, Clk);
  LoadSettings(next, Where);
  // The section is gone from WIN.INI, so nothing is left to ask about.
  EXPECT_TRUE(ui.Boxes.empty());
}

// The move ends at the first option that can't be stored, here AutoMode, and names it in the box.
// WIN.INI must stay whole, since it still has the only copy.
TEST_F(SettingsFileTest, MigrationThatCannotStoreKeepsTheOldOptions) {
  Fs.AddFile(kWinIni, kOldWinIni);
  Fs.AddFile(kIni, "[Vantorel]\nPause=Y\n");
  Fs.FailClose(kIni, 10);  // every close fails, the final one of the write too
  Ui.BoxAnswers = {Answer::Yes};
  Load();
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[1].Type, BoxType::Error);
  EXPECT_EQ(Ui.Boxes[1].Text, "Error while storing option :\rAutoMode");
  EXPECT_EQ(Fs.Contents(kWinIni), kOldWinIni);
  EXPECT_EQ(Fs.Contents(kIni), "[Vantorel]\nPause=Y\n");
}

// The opposite half fails: the options are stored first and deleted afterwards, so a failure here
// leaves them in both files and loses none. AutoMode is still in WIN.INI, so the next start would
// ask again.
TEST_F(SettingsFileTest, MigrationThatCannotRewriteWinIni) {
  Fs.AddFile(kWinIni, kOldWinIni);
  Fs.FailClose(kWinIni, 10);
  Ui.BoxAnswers = {Answer::Yes};
  Load();
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[1].Type, BoxType::Error);
  EXPECT_EQ(Ui.Boxes[1].Text, "Error deleting old options from WIN.INI");
  EXPECT_EQ(Fs.Contents(kWinIni), kOldWinIni);
  EXPECT_EQ(IniValue("Vantorel", "Recurse"), "Y");
}

// Old options are recognised by an AutoMode of exactly one character in the program's own section.
// "YES", an empty value, a missing key or another section's AutoMode start no move, and the
// Recurse=Y beside them is not used.
TEST_F(SettingsFileTest, NoQuestionWithoutAOneCharacterAutoMode) {
  for (const char* winIni : {"[Vantorel]\nAutoMode=YES\nRecurse=Y\n", "[Vantorel]\nAutoMode=\n",
                             "[Vantorel]\nRecurse=Y\n", "[Other]\nAutoMode=Y\n"}) {
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kWinIni, winIni);
    AppState state(ui, fs, Clk);
    LoadSettings(state, Where);
    EXPECT_TRUE(ui.Boxes.empty()) << winIni;
    EXPECT_FALSE(state.Options.Recurse) << winIni;
  }
}

// 0, 1 and 2 choose USA, Europe and Japan; other values, or none, leave the choice to the locale.
// "10" is not cut to its first digit, or it would give Europe.
TEST_F(SettingsFileTest, DateFormatFromWinIniOrTheLocale) {
  const struct {
    const char* WinIni;
    DateOrder Expected;
  } cases[] = {
      {"[intl]\niDate=0\n", DateOrder::USA},    {"[INTL]\nidate = 1\n", DateOrder::Europe},
      {"[intl]\niDate=2\n", DateOrder::Japan},  {"[intl]\niDate=3\n", DateOrder::Japan},
      {"[intl]\niDate=10\n", DateOrder::Japan}, {"[intl]\niDate=\n", DateOrder::Japan},
      {"[intl]\nsDate=/\n", DateOrder::Japan},
  };
  for (const auto& c : cases) {
    PlacedUi ui;
    MemoryFileSystem fs;
    fs.AddFile(kWinIni, c.WinIni);
    AppState state(ui, fs, Clk);
    LoadSettings(state, Where);  // the locale says Japan
    EXPECT_EQ(state.Options.DateFormat, c.Expected) << c.WinIni;
  }
  // The fixture has no WIN.INI, and a second locale shows that the fallback follows the location
  // and is not a fixed Japan.
  Where.LocaleOrder = DateOrder::Europe;
  Load();
  EXPECT_EQ(State.Options.DateFormat, DateOrder::Europe);
}

// Checks the conversions alone, without a file. What the writing functions produce has to be
// readable by the parsing ones.
TEST(SettingsValueForms, ColoursStylesAndPosition) {
  EXPECT_EQ(ColourText(0xFF), "000000FF");
  EXPECT_EQ(ColourText(0x00ABCDEF), "00ABCDEF");
  EXPECT_EQ(ParseColour(ColourText(0x00123456)), 0x00123456u);
  EXPECT_EQ(ParseColour("ab"), 0xABu);
  EXPECT_FALSE(ParseColour("").has_value());
  // Six digits are refused, which is why ColourText pads to eight: 0x00123456 is written as
  // "00123456" and read back unchanged.
  EXPECT_FALSE(ParseColour("123456").has_value());
  EXPECT_FALSE(ParseColour("12 4").has_value());
  // Goes through the sixteen combinations of the four style bits, including 0, whose text must be
  // read back as plain.
  for (uint8_t styles = 0; styles < 16; ++styles) EXPECT_EQ(ParseStyleLetters(StyleLetters(styles)), styles);
  // The letters come out in a fixed order whatever the order of the flags, so the same styles give
  // the same text in the file.
  EXPECT_EQ(StyleLetters(StyleStrikeout | StyleBold | StyleItalic), "BIS");
  EXPECT_EQ(PositionText({0, 120, 80, 324, 513, true}), "T120L80H324W513");
}

}  // namespace
}  // namespace vantorel

/*
 * Runs the program's start-up against an in-memory disk and checks the sets, boxes, files and exit
 * code it leaves behind. StartEnv holds the disk, the recording user interface and the state; its
 * Start calls InitialiseProgram and turns a ProgramExit into a number, so a test can look at the
 * state even after a fatal end. Settings have to be in place before Start. The settings location
 * is shared by the whole process: each StartEnv sets it and blanks it when destroyed. The last
 * tests need no StartEnv and check how the arguments and the settings file decide between a window
 * and the console.
 */
#include "app/initialise.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/comparison_run.h"
#include "engine/set_selection.h"
#include "reports/settings_file.h"
#include "sources/list_file.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

// Records the caption suffix as well as everything ScriptedUi records.
class StartUi : public ScriptedUi {
 public:
  std::string CaptionSuffix;
  // A count instead of a flag, so a test can see that the splash was hidden exactly once.
  int SplashHides = 0;
  void SetCaptionSuffix(const std::string& suffix) override { CaptionSuffix = suffix; }
  void HideSplash() override { ++SplashHides; }
};

// One date for all files, so a pair can differ only in size or contents.
constexpr int64_t kWhen = 1700000000;

// A fresh program on an in-memory disk: two small trees that differ, a ZIP file name, a
// list file and a settings folder.
struct StartEnv {
  StartEnv() : State(Ui, Fs, Clk) {
    Fs.SetCurrentDirectory("/work");
    Fs.AddFile("/work/new/a.txt", "same", kWhen);
    // "changed" here and "altered" on the Old side are both 7 bytes long, so only reading the
    // contents tells the two files apart.
    Fs.AddFile("/work/new/b.TXT", "changed", kWhen);
    Fs.AddFile("/work/new/c.dat", "extra", kWhen);
    Fs.AddFile("/work/old/a.txt", "same", kWhen);
    Fs.AddFile("/work/old/b.TXT", "altered", kWhen);  // same size and date: the CRC differs
    Fs.AddFile("/work/old/c.dat", "extra", kWhen);
    // The contents are no archive. A test can choose this file as a set, but a run would have to
    // read it as a ZIP.
    Fs.AddFile("/work/arch.zip", "not read before the run", kWhen);
    Fs.AddFile("/work/side.lst", "[Plexo LIST]\r\n\r\n.Version 1.1\r\n.Source (DIRECTORY) : /home/me/\r\n",
               kWhen);
    Fs.AddDirectory("/cfg");
    // Only the folder exists, not the settings file. A test that does not call Settings can
    // therefore tell from the file's existence whether the program wrote its settings.
    SetSettingsLocation({"/cfg/Vantorel.ini", "", DateOrder::USA});
  }
  // Blanks the location for the whole process. Once a StartEnv made inside a test is gone, the
  // fixture's own environment has no settings location either.
  ~StartEnv() { SetSettingsLocation({"", "", DateOrder::USA}); }

  // Writes the section header itself, so the argument holds just the lines below it, each with its
  // CR LF. Call it before Start.
  void Settings(const std::string& vantorelSection) {
    Fs.AddFile("/cfg/Vantorel.ini", "[Vantorel]\r\n" + vantorelSection);
  }

  // Runs the start-up; the exit code when it ended the program, -1 when it returned.
  int Start(const std::vector<std::string>& args, bool headless = false) {
    try {
      InitialiseProgram(State, args, Out, headless);
    } catch (const ProgramExit& exit) {
      return exit.Code;
    }
    // Not an exit code the tests expect from the program, which are 0, 1 and 2, so a normal return
    // cannot be mistaken for an end.
    return -1;
  }

  std::string LastBox() const { return Ui.Boxes.empty() ? "" : Ui.Boxes.back().Text; }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    // A fatal end releases the comparison. Tests of refused starts still call this and expect an
    // empty list.
    if (!State.Comparison) return names;
    for (int32_t i = 0; i < State.Comparison->Count(); ++i)
      names.emplace_back(State.Comparison->ItemAt(i)->Name);
    return names;
  }

  StartUi Ui;
  test::ManualClock Clk;
  MemoryFileSystem Fs;
  // Built from the three members above it. Members are constructed in the order of declaration and
  // destroyed in reverse, so State has to stay below Ui, Clk and Fs.
  AppState State;
  std::ostringstream Out;
};

// Deriving from StartEnv lets a test use its members directly. GoogleTest makes a new fixture
// object for each test, so no disk or state is carried from one to the next.
class InitialiseTest : public ::testing::Test, public StartEnv {};

TEST_F(InitialiseTest, FileSpecificationsChooseTheSetsWithoutARun) {
  Settings("StartIfCmdLine=N\r\n");
  // The first specification becomes the New set, the second the Old set and the third the include
  // mask, which is kept in upper case.
  EXPECT_EQ(Start({"new", "/work/arch.zip", "*.txt"}), -1);
  EXPECT_EQ(State.NewSet.Kind, KindDirectory);
  EXPECT_EQ(State.NewSet.Source, "/work/new/");  // made absolute against the current directory
  EXPECT_EQ(State.NewSet.Suffix, "  <Unlabeled>");
  EXPECT_EQ(State.OldSet.Kind, KindZip);
  EXPECT_EQ(State.OldSet.Source, "/work/arch.zip");
  EXPECT_EQ(State.IncludeMask->MaskText, "*.TXT");
  EXPECT_FALSE(State.NewSet.Pending);
  EXPECT_FALSE(State.OldSet.Pending);
  EXPECT_TRUE(Ui.Enabled[Command::DiffBut1]);
  EXPECT_TRUE(RowNames().empty());  // StartIfCmdLine off: nothing was read
  EXPECT_TRUE(State.ResultSaved);
  EXPECT_TRUE(State.WriteExitSettings);
  EXPECT_EQ(Ui.SplashHides, 1);
  EXPECT_TRUE(Ui.CaptionSuffix.empty());
  EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(InitialiseTest, ListSourceGetsItsSuffixAndRelativePathsResolve) {
  Settings("StartIfCmdLine=N\r\n");
  // "new/.." cancels out, which leaves /work/side.lst, and "old/./" becomes /work/old/.
  EXPECT_EQ(Start({"./new/../side.lst", "old/./"}), -1);
  EXPECT_EQ(State.NewSet.Kind, KindList);
  EXPECT_EQ(State.NewSet.Source, "/work/side.lst");
  // Comes from the .Source line inside the list, so choosing a list already reads its header, even
  // with the run switched off.
  EXPECT_EQ(State.NewSet.Suffix, "  [/home/me/]");
  EXPECT_EQ(State.OldSet.Kind, KindDirectory);
  EXPECT_EQ(State.OldSet.Source, "/work/old/");
}

TEST_F(InitialiseTest, ForcedKindIsTakenAsItIs) {
  // A forced kind is never asked about, whatever the path names: here a directory forced
  // to be a ZIP, and a text file forced to be a list; each meets its reader's own error.
  Settings("StartIfCmdLine=N\r\n");
  EXPECT_EQ(Start({"-1ZIP", "new", "old"}), -1);
  EXPECT_TRUE(Ui.FileTypeAnswers.empty());
  EXPECT_EQ(State.NewSet.Kind, KindZip);
  // No slash at the end, because the forced kind is not a directory. The Old set was not forced
  // and gets one on the next line.
  EXPECT_EQ(State.NewSet.Source, "/work/new");
  EXPECT_EQ(State.OldSet.Source, "/work/old/");

  StartEnv list;
  list.Fs.AddFile("/work/notes.txt", "not a list\r\n");
  // This environment has its own disk without a settings file, so the run starts by default and
  // the list reader gets to refuse the file. Above, with StartIfCmdLine off, the wrong kind went
  // unnoticed.
  EXPECT_EQ(list.Start({"-2LST", "new", "notes.txt"}), 1);
  EXPECT_EQ(list.LastBox(), "Can't find Plexo header ([Plexo LIST]) in first line");
}

TEST_F(InitialiseTest, EmptyOrMissingSetsAreRefusedBeforeAnythingIsRead) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"", "old"}, kEmptySetName},
      {{"new", ""}, kEmptySetName},
      {{"-A", "-O/out/r.dif", "--", "", "old"}, kEmptySetName},
      {{"-L"}, kNoNewSetToList},
      {{"-L", "-1ARJ", "new"}, kNoNewSetToList},  // refused kind: the New side stays empty
  };
  for (const auto& c : cases) {
    StartEnv env;
    EXPECT_EQ(env.Start(c.Args), 1) << c.Args.size();
    EXPECT_EQ(env.LastBox(), c.Message);
    EXPECT_EQ(env.State.Comparison, nullptr);  // released by Terminate
    EXPECT_EQ(env.State.FilesRead, 0);
  }
}

TEST_F(InitialiseTest, FilterSwitchesHoldForTheRunTheyStart) {
  // "Clear filter before each comparison" is on by default: choosing both sets clears the
  // filter, but not the one this command line asks for.
  Settings("StartIfCmdLine=N\r\n");
  EXPECT_EQ(Start({"-XI", "-ID", "new", "old"}), -1);
  // The operator ~ works on an int, so the cast brings the value back to the 16 bits of the mask.
  // -XI clears the Inserted bit of ShowMask, and -ID clears Newer and Older in CompareMask.
  EXPECT_EQ(State.Comparison->ShowMask, static_cast<uint16_t>(~Inserted));
  EXPECT_EQ(State.Comparison->CompareMask, static_cast<uint16_t>(~(Newer | Older)));
  // Sets chosen anew afterwards clear it as the option says.
  RearmSets(State);
  ChooseDirectory(State, "/work/old", Side::Old);
  EXPECT_EQ(State.Comparison->ShowMask, 0xFFFF);
  EXPECT_EQ(State.Comparison->CompareMask, 0xFFFF);
}

TEST_F(InitialiseTest, AutomaticRunComparesBothSets) {
  // No settings are written here, so StartIfCmdLine has its default and the run starts. b.TXT is a
  // row and is counted below although its contents differ.
  EXPECT_EQ(Start({"new", "old"}), -1);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.txt", "b.TXT", "c.dat"}));
  EXPECT_FALSE(State.ResultSaved);  // the run's result is not saved yet
  EXPECT_EQ(State.Comparison->MatchingCount, 3);
}

TEST_F(InitialiseTest, OneSetWithoutListModeStartsNothing) {
  // One set is not an error with a window: the start-up returns and the Old side can still be
  // chosen. Headless automode refuses the same situation.
  EXPECT_EQ(Start({"new"}), -1);
  EXPECT_EQ(State.NewSet.Source, "/work/new/");
  EXPECT_EQ(State.OldSet.Source, kEmptySource);
  EXPECT_TRUE(RowNames().empty());
}

TEST_F(InitialiseTest, ListModeTakesTheSecondSpecificationAsMask) {
  // Without -L the second specification would be the Old set. Here it is the mask, the Old side
  // stays empty, and c.dat drops out of the listing.
  EXPECT_EQ(Start({"-L", "new", "*.txt"}), -1);
  EXPECT_TRUE(State.ListMode);
  EXPECT_EQ(State.NewSet.Source, "/work/new/");
  EXPECT_EQ(State.OldSet.Source, kEmptySource);
  EXPECT_EQ(State.IncludeMask->MaskText, "*.TXT");
  // The run listed the New set through the mask, which matches in any letter case.
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.txt", "b.TXT"}));
}

TEST_F(InitialiseTest, ListModeRefusesAThirdSpecification) {
  // List mode has room for a set and a mask. The third specification is refused before the run, so
  // no row exists.
  EXPECT_EQ(Start({"-L", "new", "*.TXT", "old"}), 1);
  EXPECT_EQ(LastBox(), "Too many filespecs specified for generating a list.");
  EXPECT_EQ(Ui.Boxes.back().Type, BoxType::Error);
  EXPECT_TRUE(RowNames().empty());
  EXPECT_FALSE(Fs.Exists("/cfg/Vantorel.ini"));  // a fatal end writes no settings
}

TEST_F(InitialiseTest, SettingsComeFirstAndTheCommandLineOverrides) {
  Settings("Recurse=Y\r\nQuick=Y\r\nStartIfCmdLine=N\r\n");
  // Recurse is Y in the file and turned off by -R-, while Quick is not named on the command line
  // and keeps the file's value.
  EXPECT_EQ(Start({"-R-", "-Z"}), -1);
  EXPECT_FALSE(State.Options.Recurse);
  EXPECT_TRUE(State.Options.Quick);
  EXPECT_EQ(Ui.CaptionSuffix, "   :^)");
}

TEST_F(InitialiseTest, CommandLineErrorIsFatalAndWritesNothing) {
  EXPECT_EQ(Start({"-K", "new", "old"}), 1);
  EXPECT_EQ(LastBox(), "Unknown switch : -K");
  // The sets named after the bad switch were not chosen, so the error ends the start-up before any
  // specification is acted on.
  EXPECT_EQ(State.NewSet.Source, kEmptySource);
  EXPECT_FALSE(Fs.Exists("/cfg/Vantorel.ini"));
}

TEST_F(InitialiseTest, HelpEndsSilently) {
  // Help wins over the sets on the same line. Its text goes to the output stream, not into a box,
  // and the exit code is 0.
  EXPECT_EQ(Start({"--help", "new", "old"}), 0);
  EXPECT_NE(Out.str().find("-A"), std::string::npos);
  EXPECT_TRUE(Ui.Boxes.empty());
  EXPECT_FALSE(Fs.Exists("/cfg/Vantorel.ini"));
}

// Automode: the exit code says whether every shown row is Identical.
TEST_F(InitialiseTest, AutomodeExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string settings;
    std::string output;
    int code;
  };
  // Of the three pairs only b.TXT differs, which gives 2. "*.DAT" leaves just c.dat, equal on both
  // sides, so 0. "B.*" leaves just b.TXT, and -IC makes its difference count for nothing, so 0
  // again, whether FilterClear is off or at its default. List mode has no Old set to differ from
  // and ends with 0.
  const std::vector<Case> cases = {
      {"a changed row", {"-A", "-O/out/r.dif", "new", "old"}, "", "/out/r.dif", 2},
      {"all identical", {"-A", "-O/out/r.dif", "new", "old", "*.DAT"}, "", "/out/r.dif", 0},
      {"differences hidden by the filter",
       {"-A", "-XCIDNOBS", "-O/out/r.dif", "new", "old"},
       "FilterClear=N\r\n",
       "/out/r.dif",
       0},
      {"differences ignored",
       {"-A", "-IC", "-O/out/r.dif", "new", "old", "B.*"},
       "FilterClear=N\r\n",
       "/out/r.dif",
       0},
      {"command-line filter with FilterClear on",
       {"-A", "-IC", "-O/out/r.dif", "new", "old", "B.*"},
       "",
       "/out/r.dif",
       0},
      {"list mode", {"-L", "-A", "-O/out/n.lst", "new"}, "", "/out/n.lst", 0},
  };
  for (const Case& c : cases) {
    StartEnv env;
    // Has to exist for the output to be written; a missing folder makes automode end with 1, as
    // the next test shows.
    env.Fs.AddDirectory("/out");
    if (!c.settings.empty()) env.Settings(c.settings);
    EXPECT_EQ(env.Start(c.args), c.code) << c.name << ": " << env.LastBox();
    const std::string written = env.Fs.Contents(c.output);
    // The first line tells which writer ran: the DIFF header for a comparison, the LIST header for
    // list mode.
    EXPECT_TRUE(written.rfind("[Vantorel DIFF file]\r\n", 0) == 0 ||
                written.rfind("[Plexo LIST]\r\n", 0) == 0)
        << c.name;
    EXPECT_TRUE(env.State.ResultSaved) << c.name;
    EXPECT_TRUE(env.Ui.Boxes.empty()) << c.name << ": " << env.LastBox();
    // A normal end writes the history lists to the settings file.
    EXPECT_TRUE(env.Fs.Exists("/cfg/Vantorel.ini")) << c.name;
  }
}

TEST_F(InitialiseTest, AutomodeOutputFailureEndsWithOne) {
  EXPECT_EQ(Start({"-A", "-O/missing/r.dif", "new", "old"}), 1);
  // The writer names the path it could not write, then automode says that the result was not
  // saved. The exit code is 1 although the sets differ, so a failed write takes precedence over 2.
  ASSERT_EQ(Ui.Boxes.size(), 2u);
  EXPECT_EQ(Ui.Boxes[0].Text, "Error writing to :\r/missing/r.dif");
  EXPECT_EQ(Ui.Boxes[1].Text, "Differences file was not saved");

  StartEnv list;
  EXPECT_EQ(list.Start({"-L", "-A", "-O/missing/n.lst", "new"}), 1);
  EXPECT_EQ(list.LastBox(), "File was not saved.");
}

TEST_F(InitialiseTest, AutomodeRelativeOutputIsInTheCurrentDirectory) {
  // The relative name is resolved against /work, the current directory, and b.TXT makes the exit
  // code 2.
  EXPECT_EQ(Start({"-A", "-Or.dif", "new", "old"}), 2);
  EXPECT_TRUE(Fs.Contents("/work/r.dif").rfind("[Vantorel DIFF file]\r\n", 0) == 0);
}

TEST_F(InitialiseTest, HeadlessStartsWithoutAutomodeAreRefused) {
  EXPECT_EQ(Start({"new", "old"}, true), 1);
  EXPECT_EQ(LastBox(), "No display available : use -A and -O to compare without a window");
  EXPECT_TRUE(RowNames().empty());  // refused before anything was read
}

TEST_F(InitialiseTest, HeadlessAutomodeNeedsItsSets) {
  // Unlike a start with a window, this one has nobody to choose the Old set later, so it ends with
  // an error.
  EXPECT_EQ(Start({"-A", "-O/out/r.dif", "new"}, true), 1);
  EXPECT_EQ(LastBox(), "Automode : nothing to compare : the NEW and the OLD set must both be chosen");

  StartEnv list;
  EXPECT_EQ(list.Start({"-A", "-L", "-O/out/r.lst"}, true), 1);
  EXPECT_EQ(list.LastBox(), kNoNewSetToList);

  StartEnv off;
  // Written directly because Settings covers just the one section and this case needs [Batch] as
  // well. Automode and the output file come from the settings here, not from switches.
  off.Fs.AddFile("/cfg/Vantorel.ini",
                 "[Vantorel]\r\nAutoMode=Y\r\nStartIfCmdLine=N\r\n[Batch]\r\nOutputFile=/r.dif\r\n");
  EXPECT_EQ(off.Start({"new", "old"}, true), 1);
  EXPECT_EQ(off.LastBox(), "Automode : the comparison does not start by itself (StartIfCmdLine is off)");
}

TEST_F(InitialiseTest, StandardInputIsAListReadOnce) {
  // The list of /work/old as another host would send it.
  std::string list = std::string(kListHeaderLine) + "\r\n" + kListDashLine + "\r\n";
  // The first element spells out std::pair to fix the type, which lets the others be plain braces.
  // The entries carry name and size, with zero in the remaining fields.
  for (const auto& [name, text] : {std::pair{"a.txt", "same"}, {"b.TXT", "altered"}, {"c.dat", "extra"}})
    list += ListEntryLine(static_cast<int64_t>(std::string(text).size()), 0, 0, 0, name) + "\r\n";
  list += std::string(kListDashLine) + "\r\n";
  Fs.SetStandardInput(list);
  Settings("StartIfCmdLine=N\r\n");
  // With StartIfCmdLine off, choosing and running are separate steps, so the opens can be counted
  // between them: 0 after the choice, 1 after the run.
  EXPECT_EQ(Start({"-Q", "new", "-"}), -1);
  EXPECT_EQ(State.OldSet.Kind, KindList);
  EXPECT_EQ(State.OldSet.Source, "-");
  EXPECT_EQ(State.OldSet.Suffix, "  [standard input]");
  EXPECT_EQ(Fs.StandardInputOpens(), 0);  // choosing reads nothing of it
  RunComparison(State);
  EXPECT_EQ(Fs.StandardInputOpens(), 1);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.txt", "b.TXT", "c.dat"}));
  EXPECT_TRUE(Ui.Boxes.empty()) << LastBox();
}

TEST_F(InitialiseTest, StandardInputCannotBeBothSets) {
  // Standard input can be read only once, so it cannot serve both sides. The refusal comes before
  // it is opened.
  EXPECT_EQ(Start({"-A", "-Or.dif", "-", "-"}), 1);
  EXPECT_EQ(LastBox(), kStandardInputTwice);
  EXPECT_EQ(Fs.StandardInputOpens(), 0);
}

TEST(ProgramFaceTest, ConsoleForAutomodeHelpAndNoDisplay) {
  using V = std::vector<std::string>;
  struct Case {
    V args;
    bool settingsAuto, display, desktop;
    ProgramFace face;
  };
  // Switches count in any letter case, but after "--" they are names. "-" as the value of -O sends
  // the result to standard output and means the console, while "-" as a set leaves the desktop.
  // AutoMode from the settings counts only when the command line names a set.
  const Case cases[] = {
      {V{}, false, true, true, ProgramFace::Desktop},
      {V{"new", "old"}, false, true, true, ProgramFace::Desktop},
      {V{"-a", "-Oout.dif", "new", "old"}, false, true, true, ProgramFace::Console},
      {V{"-AUTO"}, false, true, true, ProgramFace::Console},
      {V{"--help"}, false, true, true, ProgramFace::Console},
      {V{"-?"}, false, true, true, ProgramFace::Console},
      {V{"-h"}, false, true, true, ProgramFace::Console},
      {V{"--VERSION"}, false, true, true, ProgramFace::Console},
      {V{"--", "-A"}, false, true, true, ProgramFace::Desktop},  // a set named "-A"
      {V{"new"}, true, true, true, ProgramFace::Console},        // AutoMode=Y and a set
      {V{"-R"}, true, true, true, ProgramFace::Desktop},         // AutoMode=Y, no set
      {V{"new", "old"}, false, false, true, ProgramFace::Console},
      {V{"new", "old"}, false, true, false, ProgramFace::Console},
      // A result on standard output is for a pipe: no window.
      {V{"-L", "-O-", "new"}, false, true, true, ProgramFace::Console},
      {V{"-L", "-o", "-", "new"}, false, true, true, ProgramFace::Console},
      {V{"new", "-"}, false, true, true, ProgramFace::Desktop},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseProgramFace(c.args, c.settingsAuto, c.display, c.desktop), c.face)
        << (c.args.empty() ? "" : c.args[0]);
}

TEST(SettingsAutoModeTest, OnlyASingleY) {
  MemoryFileSystem fs;
  SetSettingsLocation({"/cfg/Vantorel.ini", "", DateOrder::USA});
  // Asked before the file exists: a missing settings file means that automode is off.
  EXPECT_FALSE(SettingsFileSetsAutoMode(fs));
  // The key matches in any letter case and spaces around key and value are ignored, but the value
  // has to be the single letter, so "YES" does not switch automode on.
  const std::pair<const char*, bool> cases[] = {{"AutoMode=Y", true},
                                                {"automode = Y ", true},
                                                {"AutoMode=YES", false},
                                                {"AutoMode=N", false},
                                                {"Batch=Y", false}};
  for (const auto& [text, on] : cases) {
    fs.AddFile("/cfg/Vantorel.ini", std::string("[Vantorel]\r\n") + text + "\r\n");
    EXPECT_EQ(SettingsFileSetsAutoMode(fs), on) << text;
  }
  // Blanks the process-wide location again, as the destructor of StartEnv does, so that later
  // tests do not inherit it.
  SetSettingsLocation({"", "", DateOrder::USA});
}

}  // namespace
}  // namespace vantorel

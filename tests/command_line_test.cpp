/*
 * Checks the command-line parser by its effects: the settings, masks, overrides and file
 * specifications it leaves in the state, the message boxes, the printed text and the exit code.
 * The parser ends the program by throwing ProgramExit, which the tests catch: 1 after an error
 * shown in a box, 0 after help or version text written to the stream. Two large tables cover the
 * errors and the effects of the switches, each case on a state of its own; single tests cover
 * rules that span several arguments. The exit codes in the help are also compared with those in
 * README.md.
 */
#include "reports/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/test_env.h"

namespace vantorel {
namespace {

using Args = std::vector<std::string>;

// Code stays -1 when the parser returns normally, so that a normal return is not taken for an end
// with code 0.
struct Outcome {
  bool Ended = false;
  int Code = -1;
  std::string Out;
};

// Runs the parser on a fresh state; an end of the program is caught and reported.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    State().WriteExitSettings = [this](AppState&) { ++exitWrites_; };
  }
  AppState& State() { return *env_.State; }
  ScriptedUi& Ui() { return env_.Ui; }

  // Parses into the fixture's one state, so what a first call sets is still there for a second in
  // the same test. ProgramExit alone is caught; another exception goes on to the test framework
  // and fails the test. Out is filled in both cases, since output written before the end counts
  // too.
  Outcome Parse(const Args& args) {
    Outcome outcome;
    std::ostringstream out;
    try {
      ParseCommandLine(State(), args, out);
    } catch (const ProgramExit& e) {
      outcome.Ended = true;
      outcome.Code = e.Code;
    }
    outcome.Out = out.str();
    return outcome;
  }

  test::TestEnv env_;
  int exitWrites_ = 0;
};

struct ErrorCase {
  Args Arguments;
  std::string Message;
};

TEST(CommandLineErrors, EveryErrorEndsWithItsMessage) {
  // The message must carry both bytes: cutting after one would leave an incomplete UTF-8
  // character.
  const std::string e = "\xC3\xA9";  // é, a two-byte character
  // -F, -I and -X read their value letter by letter and name just the bad one: -FHQ accepts H and
  // then reports Q. -E, -1 and -2 report the whole value instead. Short switches and their values
  // appear in upper case, as -exy gives XY, while long switches keep their spelling. -C10 fails
  // although it begins with a valid digit, so the first digit alone does not decide.
  const ErrorCase cases[] = {
      {{"-C3"}, "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2"},
      {{"-C"}, "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2"},
      {{"-C10"}, "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2"},
      {{"-EY"}, "-E : incorrect value specified : Y"},
      {{"-exy"}, "-E : incorrect value specified : XY"},
      {{"-F"}, "-F : You must specify what file attributes to add (any of HS)."},
      {{"-FHQ"}, "-F : Incorrect value specified : Q"},
      {{"-I"}, "-I : You must specify what to ignore (one of CDS)."},
      {{"-icx"}, "-I : Incorrect value specified : X"},
      {{"-O"}, "You must specify an output filename after -O"},
      {{"-X"}, "-X : You must specify what to exclude."},
      {{"-XIQ"}, "-X : Incorrect value specified : Q"},
      {{"-XI" + e}, "-X : Incorrect value specified : " + e},
      {{"-1TXT"}, "Bad Archive type override for NEW archive : TXT"},
      {{"-1"}, "Bad Archive type override for NEW archive : "},
      {{"-2foo"}, "Bad Archive type override for OLD archive : FOO"},
      {{"-2.ZIP"}, "Bad Archive type override for OLD archive : .ZIP"},
      {{"-K"}, "Unknown switch : -K"},
      {{"-k"}, "Unknown switch : -K"},
      {{"-" + e}, "Unknown switch : -" + e},
      {{"--verbose"}, "Unknown switch : --verbose"},
      {{"--strip-components"}, "--strip-components : no value specified (--strip-components=...)"},
      {{"--Exclude-From"}, "--Exclude-From : no value specified (--Exclude-From=...)"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"--moved="}, "--moved takes no value"},
      {{"a", "b", "c", "d"}, "Too many filenames/wildcards"},
      {{"-L", "a", "*.TXT", "b", "c"}, "Too many filenames/wildcards"},
      {{"-A", "/new/", "/old/"}, "Automode : You didn't specify an output file (-O) for saving result"},
      // The first error stops everything, whatever follows.
      {{"-Q", "-C5", "-K"}, "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2"},
  };
  for (const ErrorCase& c : cases) {
    test::TestEnv env;
    int exitWrites = 0;
    env.State->WriteExitSettings = [&exitWrites](AppState&) { ++exitWrites; };
    std::ostringstream out;
    int code = -1;
    try {
      ParseCommandLine(*env.State, c.Arguments, out);
    } catch (const ProgramExit& exit) {
      code = exit.Code;
    }
    const std::string first = c.Arguments.front();
    EXPECT_EQ(code, 1) << first;
    ASSERT_EQ(env.Ui.Boxes.size(), 1u) << first;
    EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Error) << first;
    EXPECT_EQ(env.Ui.Boxes[0].ButtonSet, Buttons::Ok) << first;
    EXPECT_EQ(env.Ui.Boxes[0].Text, c.Message) << first;
    EXPECT_EQ(exitWrites, 0) << first;  // nothing is written to the settings file
    EXPECT_TRUE(out.str().empty()) << first;
  }
}

TEST_F(CommandLineTest, AutomodeWithAStoredOutputFileIsAccepted) {
  // The settings already name an output file, so -A does not need -O here; without one the same
  // arguments are an error in the table above.
  State().Options.OutputFile = "/srv/report.dif";
  const Outcome o = Parse({"-A", "/new/", "/old/"});
  EXPECT_FALSE(o.Ended);
  EXPECT_TRUE(Ui().Boxes.empty());
}

TEST_F(CommandLineTest, EarlierLettersTakeEffectBeforeABadOne) {
  // H sets attribute 2 and D sets HiddenDirs before Q ends the program; nothing already set, -Q
  // included, is undone.
  const Outcome o = Parse({"-Q", "-FHDQ"});
  EXPECT_TRUE(o.Ended);
  EXPECT_EQ(State().Options.SpecialAttr, 2);
  EXPECT_TRUE(State().Options.HiddenDirs);
  EXPECT_TRUE(State().Options.Quick);
}

struct EffectCase {
  Args Arguments;
  std::function<bool(const AppState&)> Holds;
};

TEST(CommandLineEffects, EverySwitchDoesItsJob) {
  // Cases below capture these two lambdas by reference, so both must outlive the table.
  auto show = [](const AppState& s) { return s.Comparison->ShowMask; };
  auto compare = [](const AppState& s) { return s.Comparison->CompareMask; };
  // The masks start as 0xFFFF and a switch clears bits: -IC takes 0x0002, -ID 0x0030 and -IS
  // 0x00C0 from CompareMask, so -ICDS takes 0x00F2 and leaves 0xFF0D. -M clears 0x000C from
  // ShowMask, the same bits as -XID. SpecialAttr gathers bits instead: H is 2, and H, S and V
  // together make 14; a repeated H leaves 2. -R- turns recursion off, but -R-- turns it on, as -Rx
  // does.
  const EffectCase cases[] = {
      {{"-A", "-Oout.dif"},
       [](const AppState& s) {
         // -Oout.dif is there because automode without an output file is an error. Besides
         // AutoMode, -A switches three more options on and ShowStatusDlg off, which the loop sets
         // to true beforehand.
         const Settings& o = s.Options;
         return o.AutoMode && o.SkipAllFiles && o.StartIfCmdLine && o.CloseProgressDlg && !o.ShowStatusDlg;
       }},
      {{"-B"}, [](const AppState& s) { return s.Options.Batch; }},
      {{"-C0"}, [](const AppState& s) { return s.Options.DateFormat == DateOrder::USA; }},
      {{"-C1"}, [](const AppState& s) { return s.Options.DateFormat == DateOrder::Europe; }},
      {{"-C2"}, [](const AppState& s) { return s.Options.DateFormat == DateOrder::Japan; }},
      {{"-D"}, [&](const AppState& s) { return show(s) == 0xFFFE && compare(s) == 0xFFFF; }},
      {{"-E"}, [](const AppState& s) { return s.Options.SkipAllFiles && !s.Options.ExcludeErrFiles; }},
      {{"-EX"}, [](const AppState& s) { return s.Options.SkipAllFiles && s.Options.ExcludeErrFiles; }},
      {{"-FHSV"}, [](const AppState& s) { return s.Options.SpecialAttr == 14 && !s.Options.HiddenDirs; }},
      {{"-FHH"}, [](const AppState& s) { return s.Options.SpecialAttr == 2; }},  // twice is still hidden
      {{"-fd"}, [](const AppState& s) { return s.Options.HiddenDirs && s.Options.SpecialAttr == 0; }},
      {{"-FA"}, [](const AppState& s) { return s.Options.SpecialAlsoArc; }},
      {{"-IC"}, [&](const AppState& s) { return compare(s) == 0xFFFD && show(s) == 0xFFFF; }},
      {{"-ID"}, [&](const AppState& s) { return compare(s) == 0xFFCF; }},
      {{"-IS"}, [&](const AppState& s) { return compare(s) == 0xFF3F; }},
      {{"-ICDS"}, [&](const AppState& s) { return compare(s) == 0xFF0D; }},
      {{"-L"}, [](const AppState& s) { return s.ListMode && !s.NewSet.Pending && s.OldSet.Pending; }},
      {{"-M"}, [&](const AppState& s) { return show(s) == 0xFFF3; }},
      {{"-N"}, [](const AppState& s) { return s.Options.NoPath; }},
      {{"-OReport.DIF"}, [](const AppState& s) { return s.Options.OutputFile == "Report.DIF"; }},
      {{"-o/srv/Out/r.dif"}, [](const AppState& s) { return s.Options.OutputFile == "/srv/Out/r.dif"; }},
      {{"-OP"}, [](const AppState& s) { return s.Options.OutputFile == "Printer"; }},
      {{"-op"}, [](const AppState& s) { return s.Options.OutputFile == "Printer"; }},
      {{"-OPRN"}, [](const AppState& s) { return s.Options.OutputFile == "PRN"; }},
      {{"-Oprn"}, [](const AppState& s) { return s.Options.OutputFile == "prn"; }},
      {{"-O", "out dir/r.dif"},
       [](const AppState& s) { return s.Options.OutputFile == "out dir/r.dif" && s.FileSpecs.empty(); }},
      {{"-P"}, [](const AppState& s) { return s.Options.Pause; }},
      {{"-Q"}, [](const AppState& s) { return s.Options.Quick; }},
      {{"-q"}, [](const AppState& s) { return s.Options.Quick; }},
      {{"-QUICK"}, [](const AppState& s) { return s.Options.Quick && !s.Options.Recurse; }},
      {{"-R"}, [](const AppState& s) { return s.Options.Recurse; }},
      {{"-Rx"}, [](const AppState& s) { return s.Options.Recurse; }},
      {{"-R", "-R-"}, [](const AppState& s) { return !s.Options.Recurse; }},
      {{"-R--"}, [](const AppState& s) { return s.Options.Recurse; }},
      {{"-V"}, [](const AppState& s) { return s.Options.Verbose && s.Options.DiffAppendStatus; }},
      {{"-X=CIDNOBS"}, [&](const AppState& s) { return show(s) == 0xFF00 && compare(s) == 0xFFFF; }},
      {{"-XID"}, [&](const AppState& s) { return show(s) == 0xFFF3; }},
      {{"-xn", "-Xo"}, [&](const AppState& s) { return show(s) == 0xFFCF; }},
      {{"-Z"}, [](const AppState& s) { return s.DiagnosticMode; }},
      {{"-1LZH"},  // LHA archives are read by the archive reader now
       [](const AppState& s) {
         // An override touches its own side: after -1 the old side must still have no kind and
         // keep Crc32.
         return s.NewKindOverride == KindArchive && s.NewSet.CrcKind == Crc32 &&
                s.OldKindOverride == KindNone && s.OldSet.CrcKind == Crc32;
       }},
      {{"-1TAR"}, [](const AppState& s) { return s.NewKindOverride == KindArchive; }},
      {{"-2tgz"}, [](const AppState& s) { return s.OldKindOverride == KindArchive; }},
      {{"-27z"}, [](const AppState& s) { return s.OldKindOverride == KindArchive; }},
      {{"-1DEB"}, [](const AppState& s) { return s.NewKindOverride == KindArchive; }},
      {{"-1zip"},
       [](const AppState& s) { return s.NewKindOverride == KindZip && s.NewSet.CrcKind == Crc32; }},
      {{"-1ZIPX"}, [](const AppState& s) { return s.NewKindOverride == KindZip; }},  // first 3 count
      {{"-1EXE"}, [](const AppState& s) { return s.NewKindOverride == KindZip; }},
      {{"-1LST"},
       [](const AppState& s) { return s.NewKindOverride == KindList && s.NewSet.CrcKind == Crc32; }},
      {{"-1ARJ"},
       [](const AppState& s) { return s.NewKindOverride == KindArj && s.NewSet.CrcKind == Crc32; }},
      {{"-2PAK"},
       [](const AppState& s) { return s.OldKindOverride == KindLha && s.OldSet.CrcKind == Crc16; }},
      {{"-2lha"}, [](const AppState& s) { return s.OldKindOverride == KindArchive; }},
      {{"-2ZOO"},
       [](const AppState& s) { return s.OldKindOverride == KindZoo && s.OldSet.CrcKind == Crc16; }},
      {{"-2ARC"},
       [](const AppState& s) {
         return s.OldKindOverride == KindArc && s.OldSet.CrcKind == Crc16 && s.NewKindOverride == KindNone;
       }},
  };
  for (const EffectCase& c : cases) {
    test::TestEnv env;
    // Start from the opposite of what the switches set, where it matters.
    env.State->Options.ShowStatusDlg = true;
    env.State->Options.StartIfCmdLine = false;
    env.State->Options.SpecialAlsoArc = false;
    // The starting format must differ from the one the switch selects, or the case would pass
    // without the switch working: -C2 starts from USA, the rest from Japan.
    env.State->Options.DateFormat = c.Arguments.front() == "-C2" ? DateOrder::USA : DateOrder::Japan;
    std::ostringstream out;
    ASSERT_NO_THROW(ParseCommandLine(*env.State, c.Arguments, out)) << c.Arguments.front();
    EXPECT_TRUE(c.Holds(*env.State)) << c.Arguments.front();
    EXPECT_TRUE(env.Ui.Boxes.empty()) << c.Arguments.front();
    EXPECT_TRUE(env.State->FileSpecs.empty()) << c.Arguments.front();
  }
}

TEST_F(CommandLineTest, SwitchesIgnoreTrailingText) {
  // -Bare acts as -B, -Nothing as -N and -Dx as -D, which clears bit 0 of ShowMask.
  const Outcome o = Parse({"-Z9", "-Bare", "-Nothing", "-Dx"});
  EXPECT_FALSE(o.Ended);
  EXPECT_TRUE(State().DiagnosticMode && State().Options.Batch && State().Options.NoPath);
  EXPECT_EQ(State().Comparison->ShowMask, 0xFFFE);
  EXPECT_EQ(State().Options.SpecialAttr, 0);
}

TEST_F(CommandLineTest, LetterValuesAreReadForAtMost98Letters) {
  // The 99th letter is not looked at, so a bad one there is no error.
  Outcome o = Parse({"-X" + std::string(98, 'I') + "Q"});
  EXPECT_FALSE(o.Ended);
  EXPECT_EQ(State().Comparison->ShowMask, 0xFFFB);

  test::TestEnv env;
  std::ostringstream out;
  // Here Q is letter 98, the last one read, so it is an error.
  EXPECT_THROW(ParseCommandLine(*env.State, {"-X" + std::string(97, 'I') + "Q"}, out), ProgramExit);
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "-X : Incorrect value specified : Q");
}

TEST_F(CommandLineTest, FileSpecificationsKeepTheirCaseAndTheMaskIsUpperCased) {
  EXPECT_FALSE(Parse({"/Home/New Dir", "-Q", "Old.Zip", "*.txt"}).Ended);
  // Of three specifications the third is the mask, and it alone is upper-cased; -Q between them is
  // not counted.
  EXPECT_EQ(State().FileSpecs, (Args{"/Home/New Dir", "Old.Zip", "*.TXT"}));
  EXPECT_TRUE(State().Options.Quick);
}

TEST_F(CommandLineTest, DashAloneIsStandardInputAndDashOutputIsAutomode) {
  EXPECT_FALSE(Parse({"-O-", "/new", "-"}).Ended);
  EXPECT_EQ(State().FileSpecs, (Args{"/new", "-"}));
  EXPECT_EQ(State().Options.OutputFile, "-");
  // -A was not given: naming - as the output turns on automode and SkipAllFiles by itself.
  EXPECT_TRUE(State().Options.AutoMode);
  EXPECT_TRUE(State().Options.SkipAllFiles);
}

TEST_F(CommandLineTest, InListModeTheSecondSpecificationIsTheMask) {
  // -L may come after the mask.
  EXPECT_FALSE(Parse({"/Data/Set", "*.txt", "-L"}).Ended);
  // When *.txt is read the parser has not yet seen -L, so which specification is the mask can be
  // settled only after the last argument.
  EXPECT_EQ(State().FileSpecs, (Args{"/Data/Set", "*.TXT"}));
  EXPECT_TRUE(State().ListMode);
}

TEST_F(CommandLineTest, DoubleDashEndsTheSwitches) {
  EXPECT_FALSE(Parse({"-R", "--", "-Q", "--help", "x.txt"}).Ended);
  // After -- even --help is a file specification, and the third one is upper-cased as the mask.
  // The -R before it still counts.
  EXPECT_EQ(State().FileSpecs, (Args{"-Q", "--help", "X.TXT"}));
  EXPECT_TRUE(State().Options.Recurse);
  EXPECT_FALSE(State().Options.Quick);
}

TEST(CommandLineHelp, PrintsTheSyntaxAndEndsWithZero) {
  for (const char* help : {"--help", "--HELP", "-h", "-H", "-?", "-hx"}) {
    test::TestEnv env;
    int exitWrites = 0;
    env.State->WriteExitSettings = [&exitWrites](AppState&) { ++exitWrites; };
    env.State->Options.AutoMode = true;  // from the settings file, without an output file
    std::ostringstream out;
    int code = -1;
    try {
      // -K would be an error if it were read, so help must end the parse at once. It must also
      // come before the check that automode has an output file, as AutoMode is already on.
      ParseCommandLine(*env.State, {"-Q", help, "-K"}, out);
    } catch (const ProgramExit& e) {
      code = e.Code;
    }
    EXPECT_EQ(code, 0) << help;
    EXPECT_EQ(out.str(), SyntaxHelpText()) << help;
    EXPECT_TRUE(env.Ui.Boxes.empty()) << help;
    EXPECT_EQ(exitWrites, 0) << help;  // no window position or history written
  }
}

TEST(CommandLineHelp, VersionIsPrinted) {
  test::TestEnv env;
  std::ostringstream out;
  int code = -1;
  try {
    ParseCommandLine(*env.State, {"--version"}, out);
  } catch (const ProgramExit& e) {
    code = e.Code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.str(), std::string("Vantorel ") + VANTOREL_VERSION + "\n");
}

TEST(CommandLineHelp, SyntaxTextNamesEverySwitchAndTheExitCodes) {
  const std::string& text = SyntaxHelpText();
  // The blank or < after a letter matters: -E without it would also be found inside -EX.
  for (const char* item :
       {"-A ",    "-B ",       "-C0",       "-D ",      "-E ",        "-EX",   "-F<",   "-H",
        "-?",     "-I<",       "-L ",       "-M ",      "-N ",        "-O<",   "-OP",   "-P ",
        "-Q ",    "-R ",       "-R-",       "-V ",      "-X<",        "-Z ",   "-1<",   "-2<",
        "--help", "--version", "--\" ends", "Automode", "Exit codes", "  0  ", "  1  ", "  2  "}) {
    EXPECT_NE(text.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(text.back(), '\n');
}

// The exit codes of the syntax help, by code: each entry's text with its continuation
// lines joined by one blank.
std::map<std::string, std::string> HelpExitCodes() {
  std::map<std::string, std::string> codes;
  // If the heading is missing, find gives npos and substr throws std::out_of_range, which fails
  // the test.
  std::istringstream in(SyntaxHelpText().substr(SyntaxHelpText().find("Exit codes:\n")));
  std::string line, current;
  std::getline(in, line);  // the heading
  // rfind with position 0 looks only at the start of the line, so the list ends at the first line
  // not indented by two blanks.
  while (std::getline(in, line) && line.rfind("  ", 0) == 0) {
    if (line.size() > 4 && line[2] != ' ') {
      // For "  0  text" the code is the one character at index 2; the search for the text starts
      // at 3 and stops at 5.
      current = line.substr(2, line.find(' ', 2) - 2);
      codes[current] = line.substr(line.find_first_not_of(' ', 2 + current.size()));
    } else {
      codes[current] += " " + line.substr(line.find_first_not_of(' '));
    }
  }
  return codes;
}

// The exit-code table of README.md ("| 0 | text |" rows), with the Markdown code marks
// removed.
std::map<std::string, std::string> ReadmeExitCodes() {
  // README.md lies one folder above the one holding this source. If it cannot be opened the map
  // stays empty and the comparison with the help fails.
  const std::filesystem::path readme =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "README.md";
  std::ifstream in(readme);
  std::map<std::string, std::string> codes;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line == "| Exit code | Meaning |") inTable = true;
    if (!inTable) continue;
    if (line.empty()) break;
    // Skips the heading row and the dashes below it, whose third character is no digit.
    if (line.size() < 4 || line[2] < '0' || line[2] > '9') continue;
    // Worked on "| 0 | text |": bar is 4, so the code is 1 character from index 2; the last bar is
    // at 11, so the text is 11 - 4 - 3 = 4 characters from index 6.
    const size_t bar = line.find('|', 1);
    const std::string code = line.substr(2, bar - 3);
    std::string text = line.substr(bar + 2, line.rfind('|') - bar - 3);
    std::erase(text, '`');
    codes[code] = text;
  }
  return codes;
}

TEST(CommandLineHelp, ReadmeExitCodesAreTheHelpText) {
  const std::map<std::string, std::string> help = HelpExitCodes();
  // Makes sure the help was really split into entries, since two empty maps would compare equal.
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(ReadmeExitCodes(), help);
}

TEST(CommandLineRobustness, TenThousandArguments) {
  {
    test::TestEnv env;
    Args args(10000, "-XN");
    args[5000] = "-QUICK";
    args.push_back("/a/");
    args.push_back("/b/");
    std::ostringstream out;
    ASSERT_NO_THROW(ParseCommandLine(*env.State, args, out));
    EXPECT_EQ(env.State->Comparison->ShowMask, 0xFFEF);
    EXPECT_TRUE(env.State->Options.Quick);
    EXPECT_EQ(env.State->FileSpecs.size(), 2u);
  }
  {
    test::TestEnv env;
    Args args(10000, "name");
    std::ostringstream out;
    int code = -1;
    try {
      ParseCommandLine(*env.State, args, out);
    } catch (const ProgramExit& e) {
      code = e.Code;
    }
    EXPECT_EQ(code, 1);
    ASSERT_EQ(env.Ui.Boxes.size(), 1u);
    EXPECT_EQ(env.Ui.Boxes[0].Text, "Too many filenames/wildcards");
  }
  {
    // A huge value.
    test::TestEnv env;
    std::ostringstream out;
    ASSERT_NO_THROW(ParseCommandLine(*env.State, {"-O/" + std::string(1 << 20, 'f')}, out));
    // 1,048,576 letters and the slash: the value is stored uncut.
    EXPECT_EQ(env.State->Options.OutputFile.size(), (1u << 20) + 1);
  }
}

}  // namespace
}  // namespace vantorel

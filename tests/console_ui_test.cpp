// The console interface of automode and the command line, on string streams: what each
// message box, the file error prompt, the pause prompt and the progress line write, and
// which answer each typed line gives on a terminal and without one.
#include "engine/console_ui.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace vantorel {
namespace {

// A console interface over string streams; input is what the user types.
struct Console {
  Console(const std::string& input, bool interactive, bool showProgress = false)
      : In(input), Ui(In, Messages, Progress, interactive, showProgress) {}

  // The input the interface has not read.
  std::string Unread() { return std::string(std::istreambuf_iterator<char>(In), {}); }

  std::istringstream In;
  std::ostringstream Messages;
  std::ostringstream Progress;
  ConsoleUi Ui;
};

const char* ButtonsName(Buttons b) {
  switch (b) {
    case Buttons::Ok: return "Ok";
    case Buttons::OkCancel: return "OkCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::YesCancel: return "YesCancel";
  }
  return "?";
}

// The prompt of a question with these buttons.
const char* PromptOf(Buttons b) {
  switch (b) {
    case Buttons::Ok: return "[O]k? ";
    case Buttons::OkCancel: return "[O]k / [c]ancel? ";
    case Buttons::YesNo: return "[y]es / [n]o? ";
    case Buttons::YesCancel: return "[y]es / [c]ancel? ";
  }
  return "";
}

TEST(ConsoleUi, MessageLinesOfTheFourBoxTypes) {
  struct Case {
    BoxType Type;
    const char* Text;
    const char* Written;
  };
  const Case cases[] = {
      {BoxType::Warning, "1 subdirectory not compared; use -R",
       "vantorel: Warning: 1 subdirectory not compared; use -R\n"},
      {BoxType::Error, "Error writing to :\r/x/out.dif", "vantorel: Error: Error writing to :\n/x/out.dif\n"},
      {BoxType::Information, "a.lst\r\rhas been saved succesfully.\r",
       "vantorel: a.lst\n\nhas been saved succesfully.\n\n"},
      {BoxType::Confirmation, "Abort operation : are you sure ?",
       "vantorel: Abort operation : are you sure ?\n"},
  };
  for (const Case& c : cases) {
    Console console("", false);
    EXPECT_EQ(console.Ui.MessageBox(c.Type, c.Text, Buttons::Ok), Answer::Ok);
    EXPECT_EQ(console.Messages.str(), c.Written) << c.Text;
    EXPECT_EQ(console.Progress.str(), "");
  }
}

// Without a terminal nothing is read and every question takes the answer that changes
// nothing.
TEST(ConsoleUi, UnattendedAnswers) {
  const std::pair<Buttons, Answer> cases[] = {{Buttons::Ok, Answer::Ok},
                                              {Buttons::OkCancel, Answer::Cancel},
                                              {Buttons::YesNo, Answer::No},
                                              {Buttons::YesCancel, Answer::Cancel}};
  for (const auto& [buttons, answer] : cases) {
    for (BoxType type : {BoxType::Warning, BoxType::Error, BoxType::Information, BoxType::Confirmation}) {
      Console console("y\no\n", false);
      EXPECT_EQ(console.Ui.MessageBox(type, "Question ?", buttons), answer) << ButtonsName(buttons);
      EXPECT_EQ(console.Unread(), "y\no\n") << ButtonsName(buttons);
      EXPECT_EQ(console.Messages.str().find('['), std::string::npos) << "no prompt: " << ButtonsName(buttons);
    }
  }
}

// On a terminal each question shows its prompt and reads one line; OK is the default of
// OK/Cancel, so an empty line takes it.
TEST(ConsoleUi, AnswersTypedOnATerminal) {
  struct Case {
    Buttons Set;
    const char* Typed;
    Answer Expected;
  };
  const Case cases[] = {
      {Buttons::OkCancel, "\n", Answer::Ok},
      {Buttons::OkCancel, "o\n", Answer::Ok},
      {Buttons::OkCancel, "OK\n", Answer::Ok},
      {Buttons::OkCancel, "c\n", Answer::Cancel},
      {Buttons::OkCancel, "x\n", Answer::Cancel},
      {Buttons::OkCancel, "", Answer::Cancel},  // end of the input
      {Buttons::YesNo, "y\n", Answer::Yes},
      {Buttons::YesNo, "Yes\n", Answer::Yes},
      {Buttons::YesNo, "n\n", Answer::No},
      {Buttons::YesNo, "\n", Answer::No},
      {Buttons::YesNo, "", Answer::No},
      {Buttons::YesCancel, "Y\n", Answer::Yes},
      {Buttons::YesCancel, "c\n", Answer::Cancel},
      {Buttons::YesCancel, "\n", Answer::Cancel},
      {Buttons::YesCancel, "", Answer::Cancel},
  };
  for (const Case& c : cases) {
    const std::string typed = c.Typed;
    Console console(typed + "next\n", true);
    EXPECT_EQ(console.Ui.MessageBox(BoxType::Confirmation, "Go on ?", c.Set), c.Expected)
        << ButtonsName(c.Set) << " typed \"" << typed << "\"";
    EXPECT_EQ(console.Messages.str(), std::string("vantorel: Go on ?\n") + PromptOf(c.Set));
    EXPECT_EQ(console.Unread(), typed.empty() ? "" : "next\n") << "one line is read";
  }
}

// The pause prompt (a confirmation with only OK) waits for a line on a terminal; other OK
// boxes, such as a fatal message, never wait.
TEST(ConsoleUi, PausePromptWaitsOnATerminalOnly) {
  Console terminal("\nrest\n", true);
  EXPECT_EQ(
      terminal.Ui.MessageBox(BoxType::Confirmation, "Press a key before reading /data/new/", Buttons::Ok),
      Answer::Ok);
  EXPECT_EQ(terminal.Messages.str(),
            std::string("vantorel: Press a key before reading /data/new/\n") + PromptOf(Buttons::Ok));
  EXPECT_EQ(terminal.Unread(), "rest\n");

  Console ended("", true);
  EXPECT_EQ(ended.Ui.MessageBox(BoxType::Confirmation, "Press a key before reading /a.zip", Buttons::Ok),
            Answer::Ok);

  for (BoxType type : {BoxType::Warning, BoxType::Error, BoxType::Information}) {
    Console console("rest\n", true);
    EXPECT_EQ(console.Ui.MessageBox(type, "Done", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(console.Unread(), "rest\n");
  }

  Console unattended("rest\n", false);
  unattended.Ui.MessageBox(BoxType::Confirmation, "Press a key before reading /n/", Buttons::Ok);
  EXPECT_EQ(unattended.Messages.str(), "vantorel: Press a key before reading /n/\n");
  EXPECT_EQ(unattended.Unread(), "rest\n");
}

TEST(ConsoleUi, FileErrorPromptWithoutATerminalSkips) {
  Console console("r\n", false);
  EXPECT_EQ(console.Ui.Ask("Error reading :\r", "/data/new/locked.txt", "&Retry", false),
            FileErrorAnswer::Skip);
  EXPECT_EQ(console.Messages.str(), "vantorel: Error reading :\n\n  /data/new/locked.txt\n");
  EXPECT_EQ(console.Unread(), "r\n");
}

// Each button by its letter; a line that names no button asks again, and the end of the
// input aborts. "Replace all" answers only when the caller shows it.
TEST(ConsoleUi, FileErrorPromptAnswers) {
  const std::string plain = "[r]etry / [s]kip / skip [a]ll / a[b]ort? ";
  const std::string withReplaceAll = "[r]etry / replace a[l]l / [s]kip / skip [a]ll / a[b]ort? ";
  struct Case {
    const char* Typed;
    bool ShowReplaceAll;
    FileErrorAnswer Expected;
    int Prompts;
  };
  const Case cases[] = {
      {"r\n", false, FileErrorAnswer::Retry, 1},   {"Retry\n", false, FileErrorAnswer::Retry, 1},
      {"s\n", false, FileErrorAnswer::Skip, 1},    {"a\n", false, FileErrorAnswer::SkipAll, 1},
      {"b\n", false, FileErrorAnswer::Abort, 1},   {"l\n", true, FileErrorAnswer::ReplaceAll, 1},
      {"l\ns\n", false, FileErrorAnswer::Skip, 2}, {"\nx\nS\n", false, FileErrorAnswer::Skip, 3},
      {"", false, FileErrorAnswer::Abort, 1},      {"?\n", true, FileErrorAnswer::Abort, 2},
  };
  for (const Case& c : cases) {
    // A line after the answer is not read (when the answer ends the input, there is none).
    const bool toTheEnd = c.Expected == FileErrorAnswer::Abort;
    Console console(toTheEnd ? std::string(c.Typed) : std::string(c.Typed) + "next\n", true);
    EXPECT_EQ(console.Ui.Ask("Destination file already exists : overwrite ? ", "/old/a.txt", "Replace",
                             c.ShowReplaceAll),
              c.Expected)
        << "typed \"" << c.Typed << "\"";
    std::string expected = "vantorel: Destination file already exists : overwrite ? \n  /old/a.txt\n";
    for (int i = 0; i < c.Prompts; ++i) expected += c.ShowReplaceAll ? withReplaceAll : plain;
    EXPECT_EQ(console.Messages.str(), expected) << "typed \"" << c.Typed << "\"";
    if (!toTheEnd) {
      EXPECT_EQ(console.Unread(), "next\n");
    }
  }
}

// The progress line is drawn over itself at each refresh (the elapsed time is the last
// text of one) and ended before a message or when the dialog is hidden.
TEST(ConsoleUi, ProgressLine) {
  Console console("", false, true);
  ConsoleUi& ui = console.Ui;
  ui.SetProgressText(ProgressText::StatusLabel, "Scanning NEW");
  ui.SetProgressText(ProgressText::NewLabel, "/data/new/");
  ui.SetProgressText(ProgressText::LNbFiles, "12");
  ui.SetProgressText(ProgressText::LKbRead, "345");
  EXPECT_EQ(console.Progress.str(), "");
  ui.SetProgressText(ProgressText::LElapsed, "00:00:01");
  ui.SetProgressText(ProgressText::LNbFiles, "20");
  ui.SetProgressText(ProgressText::LElapsed, "00:00:02");
  std::string expected =
      "\r\033[KScanning NEW 12 files, 345 KB, 00:00:01"
      "\r\033[KScanning NEW 20 files, 345 KB, 00:00:02";
  EXPECT_EQ(console.Progress.str(), expected);

  ui.MessageBox(BoxType::Warning, "1 file could not be read", Buttons::Ok);
  expected += "\n";
  EXPECT_EQ(console.Progress.str(), expected);
  EXPECT_EQ(console.Messages.str(), "vantorel: Warning: 1 file could not be read\n");
  ui.ShowProgressDialog(DialogShow::Hidden);  // the line is already ended
  EXPECT_EQ(console.Progress.str(), expected);

  ui.SetProgressText(ProgressText::StatusLabel, std::string(120, 'x'));
  ui.SetProgressText(ProgressText::LElapsed, "00:00:03");
  ui.ShowProgressDialog(DialogShow::Modeless);
  ui.ShowProgressDialog(DialogShow::Hidden);
  expected += "\r\033[K" + std::string(100, 'x') + "\n";  // cut to 100 characters
  EXPECT_EQ(console.Progress.str(), expected);

  ui.SetProgressText(ProgressText::LElapsed, "00:00:04");
  ui.Ask("Error reading :\r", "/data/new/b", "&Retry", false);
  EXPECT_EQ(console.Progress.str(), expected + "\r\033[K" + std::string(100, 'x') + "\n");
}

TEST(ConsoleUi, NoProgressWhenNotWanted) {
  Console console("", false, false);
  console.Ui.SetProgressText(ProgressText::StatusLabel, "Scanning NEW");
  console.Ui.SetProgressText(ProgressText::LElapsed, "00:00:01");
  console.Ui.ShowProgressDialog(DialogShow::Hidden);
  console.Ui.MessageBox(BoxType::Error, "Stop", Buttons::Ok);
  EXPECT_EQ(console.Progress.str(), "");
  EXPECT_EQ(console.Messages.str(), "vantorel: Error: Stop\n");
}

TEST(ConsoleUi, EndProcessThrowsTheExitCode) {
  Console console("", false);
  try {
    console.Ui.EndProcess(2);
    FAIL() << "EndProcess returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.Code, 2);
  }
}

TEST(HostLineBreaks, EachBreakBecomesOneLineBreak) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\r\r\nb\r", "a\n\nb\n"}, {"a\nb", "a\nb"}, {"", ""}};
  for (const auto& [text, shown] : cases) EXPECT_EQ(HostLineBreaks(text), shown) << text;
}

}  // namespace
}  // namespace vantorel

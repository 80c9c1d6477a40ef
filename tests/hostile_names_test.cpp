// Names that try to break the files the program writes: control characters that would
// end a line early or drive a terminal, and paths from a ZIP or list that lead out of
// their tree. The report and the clipboard show each control character as "?", lists and
// batch files leave such names out and say so, and no batch line ever names a path
// outside the tree.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/clipboard_text.h"
#include "engine/comparison_engine.h"
#include "engine/filter.h"
#include "model/text_forms.h"
#include "reports/diff_report.h"
#include "sources/batch_writer.h"
#include "sources/list_file.h"
#include "sources/zip_reader.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "support/zip_builder.h"

namespace vantorel {
namespace {

using test::AddRow;

// A name whose line break would forge a report row, and one that clears the screen.
const std::string kForging = "evil\nSame                         forged.txt";
// Only the line feed differs from kForging. The run of spaces must stay the same length in both,
// because the tests search for the whole string.
const std::string kForgingShown = "evil?Same                         forged.txt";
// The hex escape ends before "[", which is no hex digit. Only the ESC byte is a control character,
// so the shown form keeps "[2J", which a terminal prints as plain text once ESC is gone.
const std::string kEscape = "esc\x1b[2J.txt";
const std::string kEscapeShown = "esc?[2J.txt";

// A state on an in-memory file system, recursing, never asking before overwriting.
struct MemoryEnv {
  MemoryEnv() {
    auto memory = std::make_unique<MemoryFileSystem>();
    // Taken before the move, which leaves the local pointer null. From then on the TestEnv holds
    // the file system, so this raw pointer is good only as long as env lives.
    fs = memory.get();
    env = std::make_unique<test::TestEnv>(std::move(memory));
    // The one folder that exists here. Nothing is created under /new/ or /old/, because the rows
    // are put straight into the comparison instead of being read from a disk.
    fs->AddDirectory("/out");
    State().Options.Recurse = true;
    State().Options.ConfirmOverwrite = false;
    State().NewSet.Kind = KindDirectory;
    State().NewSet.Source = "/new/";
    State().OldSet.Kind = KindDirectory;
    State().OldSet.Source = "/old/";
  }
  AppState& State() { return *env->State; }
  ScriptedUi& Ui() { return env->Ui; }
  // Adds rows to the New side alone, so none has an Old partner. The comparison is settled before
  // the filter is applied, and the rows then come in sorted order: the tests add "evil", "plain",
  // "esc" and expect "esc", "evil", "plain".
  void NewRows(const std::vector<std::string>& names) {
    for (const std::string& name : names) AddRow(State(), Side::New, name, 1, 0, 1);
    SettleComparison(State());
    ApplyFilter(State());
  }

  MemoryFileSystem* fs = nullptr;
  std::unique_ptr<test::TestEnv> env;
};

// The lines of a text with CR LF line ends; a bare CR or LF, or any other control
// character, fails the test.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the pair CR LF ends a line. A CR at the very end of the text, or one followed by
    // another byte, falls through to the control check below and fails there.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    // The C1 controls take two bytes in UTF-8, C2 80 to C2 9F, so a check of one byte misses them.
    // At a C2 byte the pair is looked at too; at the end of the text substr gives the lone C2,
    // which does not count as a control.
    const bool control = HasControlCharacters(text.substr(i, 1)) ||
                         (text[i] == '\xC2' && HasControlCharacters(text.substr(i, 2)));
    // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value. The
    // loop therefore goes on and reports further bad bytes as well.
    EXPECT_FALSE(control) << "a raw control character at byte " << i;
    line += text[i];
  }
  // Text still held here never met its CR LF and would be missing from the returned lines, so a
  // file that stops in the middle of a line fails.
  EXPECT_TRUE(line.empty()) << "text after the last line end";
  return lines;
}

// Detection and replacement run over the same table, so they must agree: where Has is false, the
// text comes back unchanged. A C1 control of two bytes becomes one question mark, not two.
TEST(ControlCharacters, EachIsShownAsOneQuestionMark) {
  struct Case {
    std::string Text;
    bool Has;
    std::string Shown;
  };
  // The nul case gives its length, 3 + 1 + 4 = 8, since a plain literal would stop at the nul.
  // Literals are split after \x9B and \xBC because the "2" and the "b" that follow are hex digits
  // and would be read into the escape. C2 A0 is the first code after the C1 range and must stay as
  // it is.
  const Case cases[] = {
      {"plain name.txt", false, "plain name.txt"},
      {"", false, ""},
      {"a\nb", true, "a?b"},
      {"\r\n", true, "??"},
      {std::string("nul\0byte", 8), true, "nul?byte"},
      {"tab\there", true, "tab?here"},
      {"\x1b[31mred", true, "?[31mred"},
      {"del\x7f", true, "del?"},
      {"\xC2\x9B"
       "2J",
       true, "?2J"},  // the C1 control CSI in UTF-8
      {"\xC2\xA0no-break", false, "\xC2\xA0no-break"},
      {"\xC3\xBC"
       "ber ~ \xE2\x82\xAC",
       false,
       "\xC3\xBC"
       "ber ~ \xE2\x82\xAC"},
      {"\xC2", false, "\xC2"},  // a cut sequence is no control
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasControlCharacters(c.Text), c.Has) << c.Shown;
    EXPECT_EQ(ControlCharactersShown(c.Text), c.Shown);
  }
}

TEST(HostileNamesReport, ControlCharactersShowAsQuestionMarksAndACountLineEndsTheReport) {
  struct Case {
    const char* What;
    // A lambda without captures converts to this plain function pointer, so each case can carry
    // its own change to the options.
    void (*Layout)(Settings& o);
    std::string LineBeforeCount;  // the line the count line follows
  };
  const Case cases[] = {
      {"default layout", [](Settings&) {}, "-----------  -----  -------  ---------"},
      {"with the summary", [](Settings& o) { o.DiffAppendStatus = true; },
       "                           Deleted     :     0       Smaller     :     0"},
      {"bare names", [](Settings& o) { o.Batch = true; }, "plain.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryEnv m;
    c.Layout(m.State().Options);
    m.NewRows({kForging, "plain.txt", kEscape});
    ASSERT_TRUE(WriteDiffReport(m.State(), "/out/r.dif", false));
    const std::vector<std::string> lines = CrLfLines(m.fs->Contents("/out/r.dif"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "2 names with control characters shown with ?");
    // The count line comes after everything else the layout writes: after the closing dashes,
    // after the summary, or straight after the last bare name.
    EXPECT_EQ(lines[lines.size() - 2], c.LineBeforeCount);
    // Each name keeps its one line; the forged row never stands on its own.
    int shown = 0;
    for (const std::string& line : lines) {
      // rfind with position 0 matches only at the start of the line. The text behind the line feed
      // in kForging begins with "Same ", so an unaltered name would produce just such a line.
      EXPECT_NE(line.rfind("Same ", 0), 0u) << line;
      const bool holdsShown =
          line.find(kForgingShown) != std::string::npos || line.find(kEscapeShown) != std::string::npos;
      // Adds 0 or 1 for the line, so two names run together on one line would count once and the
      // total would miss 2.
      shown += holdsShown;
    }
    EXPECT_EQ(shown, 2);
  }
}

TEST(HostileNamesReport, TwoColumnLayoutShowsTheNameAndItsDirectoryAltered) {
  MemoryEnv m;
  m.State().Options.DiffDblColumn = true;
  // Three control characters, ESC and BEL in the directory and a tab in the file name, yet the
  // count line below says "1 name": it counts names, not characters replaced.
  m.NewRows({"dir\x1b]0;x\x07/na\tme.txt"});
  ASSERT_TRUE(WriteDiffReport(m.State(), "/out/r.dif", false));
  const std::vector<std::string> lines = CrLfLines(m.fs->Contents("/out/r.dif"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 3], "Inserted                        na?me.txt                dir?]0;x?/");
  EXPECT_EQ(lines.back(), "1 name with control characters shown with ?");
}

TEST(HostileNamesReport, PlainNamesGetNoCountLineAndAHostileSourcePathIsShownNotCounted) {
  MemoryEnv m;
  // The line feed would start a second "New DIRECTORY" header line. The path is altered like a
  // name, but only row names are counted, so the report ends with its dashes.
  m.State().NewSet.Source = "/new\nNew DIRECTORY    : /elsewhere/";
  m.NewRows({"plain.txt"});
  ASSERT_TRUE(WriteDiffReport(m.State(), "/out/r.dif", false));
  const std::vector<std::string> lines = CrLfLines(m.fs->Contents("/out/r.dif"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3].rfind("New DIRECTORY    : /new?New DIRECTORY    : /elsewhere/", 0), 0u) << lines[3];
  EXPECT_EQ(lines.back(), "-----------  -----  -------  ---------");
}

TEST(HostileNamesList, NamesWithControlCharactersAreLeftOutWithAWarningAndTheRestReadsBack) {
  MemoryEnv m;
  // Unaltered, this source path would put a line of dashes, shaped like the list's own, into the
  // header.
  m.State().NewSet.Source = "/new\n---------- -------- -------- ---- -------- ------------\n/";
  m.NewRows({kForging, "plain.txt", kEscape, "tab\tname"});
  ASSERT_TRUE(SaveSetAs(m.State(), "/out/x.lst", kSaveNewList));
  const std::vector<std::string> lines = CrLfLines(m.fs->Contents("/out/x.lst"));
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3], ".Source (DIRECTORY) : /new?---------- -------- -------- ---- -------- ------------?/");
  // The first 28 characters are the size (10), a space, the date (8), a space and the time (8).
  // Skipping them keeps the check independent of how the date and time are written.
  EXPECT_EQ(lines[14].substr(28), " 0000 00000001 plain.txt") << lines[14];
  EXPECT_EQ(lines[16], "1 files listed.");
  ASSERT_EQ(m.Ui().Boxes.size(), 2u);  // the warning, then the success box
  EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(m.Ui().Boxes[0].Text,
            "3 files were left out of the list: a list line cannot hold a name with control characters or "
            "a backslash.\r" +
                kEscapeShown + "\r" + kForgingShown + "\rtab?name");

  // Read back, the list gives the one name it holds.
  test::TestEnv back(std::make_unique<MemoryFileSystem>());
  // The cast holds because this TestEnv was built with a MemoryFileSystem one line earlier. It is
  // a second, empty environment, so the only thing carried over is the text of the list.
  auto& backFs = static_cast<MemoryFileSystem&>(*back.Fs);
  backFs.AddFile("/x.lst", m.fs->Contents("/out/x.lst"));
  back.State->Options.Recurse = true;
  back.State->NewSet.Kind = KindList;
  back.State->NewSet.Source = "/x.lst";
  test::ReadListIntoComparison(*back.State, Side::New);
  SettleComparison(*back.State);
  // One row, so neither the altered source line nor the names left out have turned into entries.
  ASSERT_EQ(back.State->Comparison->Count(), 1);
  EXPECT_EQ(back.State->Comparison->ItemAt(0)->Name, "plain.txt");
}

TEST(HostileNamesClipboard, EachControlCharacterIsCopiedAsAQuestionMark) {
  MemoryEnv m;
  m.NewRows({kForging, "plain.txt", kEscape});
  const ClipboardText text = BuildClipboardText(m.State(), 1, 3);
  EXPECT_EQ(text.Text, kEscapeShown + "\n" + kForgingShown + "\nplain.txt\n");
  EXPECT_EQ(text.RowsCopied, 3);
  // Counted exceeds the bytes of the text by one for each row copied, here 3.
  EXPECT_EQ(text.Counted, static_cast<int64_t>(text.Text.size()) + 3);
}

TEST(BatchRefusal, RefusesControlCharactersAbsoluteNamesAndParentComponents) {
  struct Case {
    std::string Name;
    const char* Refusal;  // nullptr: written
  };
  // ".." is refused only as a whole path component, so "..hidden", "dots..in..name" and "..."
  // pass. Where the path would end up does not matter: "a/.." names the tree itself and is refused
  // all the same.
  const Case cases[] = {
      {"plain.txt", nullptr},
      {"sub/dir/file", nullptr},
      {"..hidden", nullptr},
      {"dots..in..name", nullptr},
      {"sub/.../x", nullptr},
      {"./here", nullptr},
      {"line\nbreak", "the name holds control characters"},
      {"esc\x1b", "the name holds control characters"},
      {"/etc/passwd", "the name is an absolute path"},
      {"../x", "the name leads out of its tree (\"..\")"},
      {"..", "the name leads out of its tree (\"..\")"},
      {"a/../../b", "the name leads out of its tree (\"..\")"},
      {"a/..", "the name leads out of its tree (\"..\")"},
  };
  for (const Case& c : cases) {
    const char* refusal = BatchRefusal(c.Name);
    if (c.Refusal)
      EXPECT_STREQ(refusal, c.Refusal) << c.Name;
    else
      EXPECT_EQ(refusal, nullptr) << c.Name << ": " << refusal;
  }
}

TEST(HostileNamesBatch, RefusedNamesBecomeCommentsAndAWarningNamesThem) {
  MemoryEnv m;
  AppState& s = m.State();
  s.Options.BatchBefore = "cp ";
  s.Options.BatchAfter = " /backup/";
  m.NewRows({kForging, "plain.txt", kEscape, "../up.txt", "/etc/passwd", "sub/../../x"});
  ASSERT_TRUE(SaveSetAs(s, "/out/b.sh", kSaveNewBatch));
  // A refused name is written into its comment in the altered form. With its line feed intact,
  // kForging would end the comment early and the rest of the name would stand as a command of its
  // own.
  EXPECT_EQ(m.fs->Contents("/out/b.sh"),
            "# Left out, the name holds control characters: " + kEscapeShown +
                "\n"
                "# Left out, the name holds control characters: " +
                kForgingShown +
                "\n"
                "cp plain.txt /backup/\n"
                "# Left out, the name leads out of its tree (\"..\"): ../up.txt\n"
                "# Left out, the name is an absolute path: /etc/passwd\n"
                "# Left out, the name leads out of its tree (\"..\"): sub/../../x\n");
  ASSERT_EQ(m.Ui().Boxes.size(), 2u);
  EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(m.Ui().Boxes[0].Text,
            "5 files were left out of the batch file: a command line never holds a name with control "
            "characters, an absolute name or a \"..\" component.\r" +
                kEscapeShown + "\r" + kForgingShown + "\r../up.txt\r/etc/passwd\rsub/../../x");
  EXPECT_EQ(m.Ui().Boxes[1].Type, BoxType::Information);
  // Leaving names out is no failure: the save returns true and the result counts as saved.
  EXPECT_TRUE(s.ResultSaved);
}

// Names a ZIP archive or a list may hold that lead out of the tree never reach a batch
// line, whatever the batch options. (Both readers make a name that starts with "/"
// relative: it names a file inside the tree.)
TEST(HostileNamesBatch, EscapingNamesFromAZipOrAListAreNeverWritten) {
  test::ZipBuilder zip;
  // The reader turns "/etc/x" into "etc/x", which is written. "../x", "a/../../z" and "..\w" are
  // refused, the last showing that a backslash separates components too: 3 refused, 2 written.
  for (const char* name : {"../x", "/etc/x", "good/y", "a/../../z", "..\\w"}) zip.Add(name, 1, 1);
  const std::string list = std::string(kListHeaderLine) + "\r\n" + kListDashLine + "\r\n" +
                           "         1 80.01.01 00:00:00 0000 00000001 ../x\r\n" +
                           "         1 80.01.01 00:00:00 0000 00000001 good/y\r\n" +
                           "         1 80.01.01 00:00:00 0000 00000001 a\\..\\..\\z\r\n" + kListDashLine +
                           "\r\n";
  struct Case {
    const char* What;
    uint8_t Kind;
    std::string Bytes;
    size_t Refused;
    // Without paths only the last component is written. Refused is the same for both, because the
    // whole name is judged: "a/../../z" does not become "rm z".
    std::vector<std::string> WithPaths, WithoutPaths;
  };
  const Case cases[] = {
      {"zip", KindZip, zip.Build(), 3, {"rm etc/x", "rm good/y"}, {"rm x", "rm y"}},
      {"list", KindList, list, 2, {"rm good/y"}, {"rm y"}},
  };
  for (const Case& c : cases) {
    for (const bool path : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (path ? " with paths" : " without paths"));
      MemoryEnv m;
      AppState& s = m.State();
      s.Options.AutoMode = true;
      s.Options.BatchBefore = "rm ";
      s.Options.BatchPath = path;
      s.Options.BatchFull = true;
      m.fs->AddFile("/in/set", c.Bytes);
      s.NewSet.Kind = c.Kind;
      s.NewSet.Source = "/in/set";
      if (c.Kind == KindZip)
        test::ReadZipIntoComparison(s, Side::New);
      else
        test::ReadListIntoComparison(s, Side::New);
      SettleComparison(s);
      // The refused names are still rows of the comparison, for the ZIP 3 + 2 = 5. They are held
      // back when the batch file is written, not when the set is read.
      ASSERT_EQ(s.Comparison->Count(), static_cast<int32_t>(c.Refused + c.WithPaths.size()));
      ASSERT_TRUE(SaveSetAs(s, "/out/b.sh", kSaveNewBatch));
      std::istringstream lines(m.fs->Contents("/out/b.sh"));
      std::string line;
      size_t comments = 0;
      std::vector<std::string> commands;
      while (std::getline(lines, line)) {
        // A line without this prefix counts as a command, so a name that slipped through would
        // show up as an extra entry in the comparison of commands.
        if (line.rfind("# Left out, ", 0) == 0)
          ++comments;
        else
          commands.push_back(line);
      }
      EXPECT_EQ(comments, c.Refused);
      EXPECT_EQ(commands, path ? c.WithPaths : c.WithoutPaths);
      ASSERT_EQ(m.Ui().Boxes.size(), 1u);  // automode: only the warning, on standard error
      EXPECT_EQ(m.Ui().Boxes[0].Type, BoxType::Warning);
    }
  }
}

}  // namespace
}  // namespace vantorel

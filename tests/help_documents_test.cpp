/*
 * Tests the functions that turn the program's plain help text into manual page sections in roff
 * and into an HTML help topic. Small made-up inputs are compared with literal expected output,
 * while the real help text is checked piece by piece. For the latter, the helpers at the top work
 * backwards: the roff is stripped to its readable words, the help is cut into blocks, and the
 * words of a block must occur as one unbroken run in the page.
 */
#include "reports/help_documents.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "reports/command_line.h"

namespace vantorel {
namespace {

// A final newline adds no extra line and empty lines in between are kept, so "a\n\nb\n" gives "a",
// "", "b". An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The words a reader of the manual page sees: requests dropped (the section titles
// too), font changes removed, escapes turned back into their characters.
std::vector<std::string> ReadableWords(const std::string& roff) {
  std::string text;
  for (const std::string& line : Lines(roff)) {
    if (!line.empty() && line[0] == '.') continue;
    for (size_t i = 0; i < line.size(); ++i) {
      // A backslash that ends the line has no escape letter after it and is kept as plain text.
      if (line[i] != '\\' || i + 1 == line.size()) {
        text += line[i];
        continue;
      }
      // The increment consumes the escape letter, and a font change consumes one more character.
      // "\fB\-A\fR" thus leaves "-A".
      const char next = line[++i];
      if (next == '-') text += '-';
      if (next == 'e') text += '\\';
      if (next == 'f' && i + 1 < line.size()) ++i;  // \fB, \fR: font changes
      // "\&" adds nothing.
    }
    // Lines() removed the newline; without it here, the last word of a line would merge with the
    // first word of the next.
    text += '\n';
  }
  return Words(text);
}

bool ContainsRun(const std::vector<std::string>& haystack, const std::vector<std::string>& needle) {
  if (needle.empty()) return true;
  // Adding to i, rather than subtracting the sizes, keeps the unsigned arithmetic from wrapping
  // when the needle is longer than the haystack.
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), haystack.begin() + static_cast<std::ptrdiff_t>(i)))
      return true;
  }
  return false;
}

// Comparing find with rfind allows at most one space: both are npos for "Usage:" and both are 4
// for "Exit codes:". A sentence of three or more words that ends in a colon is therefore ordinary
// text.
bool IsHeadingLine(const std::string& line) {
  return !line.empty() && line[0] != ' ' && line.back() == ':' && line.find(' ') == line.rfind(' ');
}

// The blocks of the help text: runs of lines between empty lines and headings.
std::vector<std::string> Blocks(const std::string& text) {
  // The list starts with one empty block so that back() is valid. A separator opens a new block
  // only if the current one has text, so a heading next to empty lines leaves no empty blocks, and
  // the check after the loop drops an unused last one.
  std::vector<std::string> blocks(1);
  for (const std::string& line : Lines(text)) {
    if (line.empty() || IsHeadingLine(line)) {
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    blocks.back() += line + "\n";
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

TEST(HelpDocuments, RoffAndHtmlEscapes) {
  const struct {
    const char* Text;
    const char* Roff;
    const char* Html;
  } cases[] = {
      {"-R-", "\\-R\\-", "-R-"},
      {"a\\b", "a\\eb", "a\\b"},
      {".EXE file", "\\&.EXE file", ".EXE file"},
      {"'quoted'", "\\&'quoted'", "'quoted'"},
      {"x.y 'z'", "x.y 'z'", "x.y 'z'"},  // only a leading "." or "'" is a request
      {"-F<letters> & more", "\\-F<letters> & more", "-F&lt;letters&gt; &amp; more"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoffEscaped(c.Text), c.Roff) << c.Text;
    EXPECT_EQ(HtmlEscaped(c.Text), c.Html) << c.Text;
  }
}

TEST(HelpDocuments, SectionsOfASmallHelpText) {
  const std::string help =
      "Tool does things.\n"
      "\n"
      "Usage:\n"
      "  tool [switches] FILE\n"
      "\n"
      "FILE is .TXT or a-b.\n"
      "\n"
      "Switches:\n"
      "  -A        first switch, described\n"
      "            on two lines\n"
      "  -B, -?    second\n"
      "  --longer-term  reaches the column\n"
      "\n"
      "A closing note.\n"
      "\n"
      "Exit codes:\n"
      "  0  fine\n"
      "  1  failed, with a longer\n"
      "     explanation\n"
      "Notes:\n"
      "  Indented paragraph\n"
      "  in two lines.\n";
  // The text before "Usage:" and the unindented paragraph after it both land in DESCRIPTION,
  // behind the synopsis. "Switches:" and "Exit codes:" get the customary manual titles, other
  // headings are put in capitals, and continuation lines lose their indentation.
  EXPECT_EQ(ManSectionsFromSyntax(help),
            ".SH SYNOPSIS\n"
            ".nf\n"
            "\\fBtool\\fR [switches] FILE\n"
            ".fi\n"
            ".SH DESCRIPTION\n"
            "Tool does things.\n"
            ".PP\n"
            "FILE is .TXT or a\\-b.\n"
            ".SH OPTIONS\n"
            ".TP\n"
            "\\fB\\-A\\fR\n"
            "first switch, described\n"
            "on two lines\n"
            ".TP\n"
            "\\fB\\-B, \\-?\\fR\n"
            "second\n"
            ".TP\n"
            "\\fB\\-\\-longer\\-term\\fR\n"
            "reaches the column\n"
            ".PP\n"
            "A closing note.\n"
            ".SH EXIT STATUS\n"
            ".TP\n"
            "\\fB0\\fR\n"
            "fine\n"
            ".TP\n"
            "\\fB1\\fR\n"
            "failed, with a longer\n"
            "explanation\n"
            ".SH NOTES\n"
            "Indented paragraph\n"
            "in two lines.\n");
}

TEST(HelpDocuments, TheManualPageSaysWhatTheHelpSays) {
  const std::string& help = SyntaxHelpText();
  const std::string man = ManSectionsFromSyntax(help);
  const std::vector<std::string> words = ReadableWords(man);

  // Every paragraph and list of the help reads, word for word, in the manual page.
  const std::vector<std::string> blocks = Blocks(help);
  // Without a minimum, a help text that yielded no blocks would pass the loop below unchecked.
  ASSERT_GE(blocks.size(), 5u);
  for (const std::string& block : blocks) EXPECT_TRUE(ContainsRun(words, Words(block))) << block;

  // Every switch of the help is a term of its own in OPTIONS.
  const std::vector<std::string> manLines = Lines(man);
  int switches = 0;
  for (const std::string& line : Lines(help)) {
    // rfind with position 0 is a prefix test. Continuation lines are indented deeper, so their
    // third character is a space and they are skipped.
    if (line.rfind("  -", 0) != 0) continue;
    ++switches;
    // For "  -B, -?    second" the term is "-B,", cut at the first space after the indentation.
    // The page's term line holds both names in bold, which is why only its beginning is compared
    // below.
    const std::string term = line.substr(2, line.find(' ', 2) - 2);  // "-A", "-F<letters>"
    const std::string bold = "\\fB" + RoffEscaped(term);
    bool found = false;
    for (size_t i = 1; i < manLines.size(); ++i) {
      if (manLines[i - 1] == ".TP" && manLines[i].rfind(bold, 0) == 0) found = true;
    }
    EXPECT_TRUE(found) << term;
  }
  EXPECT_GE(switches, 20);
  for (const char* title : {".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH EXIT STATUS"})
    EXPECT_NE(man.find(std::string(title) + "\n"), std::string::npos) << title;
}

TEST(HelpDocuments, TemplateFilledIn) {
  // Covers both uses of the version on one line, a help text without headings, which becomes
  // DESCRIPTION, and example lines, which are escaped so that ".Version" is not taken as a
  // request. The second example has no @END@ and is closed at the end of the template.
  const std::string page = ManPageFromTemplate(
      ".TH T 1 \"\" \"T @VERSION@ (@VERSION@)\"\n"
      "@SYNTAX@\n"
      ".SH FILES\n"
      "@EXAMPLE@\n"
      "[Plexo LIST]\n"
      ".Version 1.1\n"
      "---- a\\b\n"
      "\n"
      "@END@\n"
      "after\n"
      "@EXAMPLE@\n"
      "-left open\n",
      "9.8.7", "Help.\n");
  EXPECT_EQ(page,
            ".TH T 1 \"\" \"T 9.8.7 (9.8.7)\"\n"
            ".SH DESCRIPTION\n"
            "Help.\n"
            ".SH FILES\n"
            ".RS 4\n.nf\n"
            "[Plexo LIST]\n"
            "\\&.Version 1.1\n"
            "\\-\\-\\-\\- a\\eb\n"
            "\n"
            ".fi\n.RE\n"
            "after\n"
            ".RS 4\n.nf\n"
            "\\-left open\n"
            ".fi\n.RE\n");
}

TEST(HelpDocuments, SyntaxTopicCarriesEveryLineOfTheHelp) {
  const std::string topic = "<html><body><h1>Command line</h1>\n<!--SYNTAX-->\n</body></html>\n";
  const std::string filled = SyntaxTopicWithText(topic, SyntaxHelpText());
  EXPECT_EQ(filled.find("<!--SYNTAX-->"), std::string::npos);
  // The prefix test shows that the <pre> element begins exactly where the marker stood.
  EXPECT_EQ(filled.rfind("<html><body><h1>Command line</h1>\n<pre>", 0), 0u);
  for (const std::string& line : Lines(SyntaxHelpText()))
    EXPECT_NE(filled.find(HtmlEscaped(line) + "\n"), std::string::npos) << line;
  EXPECT_NE(filled.find("-F&lt;letters&gt;"), std::string::npos);

  // A topic written out in full is left as it is.
  const std::string written = "<html><body><pre>-A automode</pre></body></html>";
  EXPECT_EQ(SyntaxTopicWithText(written, SyntaxHelpText()), written);
}

}  // namespace
}  // namespace vantorel

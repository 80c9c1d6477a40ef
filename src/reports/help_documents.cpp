/*
 * Builds man page sections and an HTML help topic from one plain syntax text, so both describe the
 * same usage. The text is cut into lines, then into sections at its headings, and BodyWriter tells
 * paragraphs from option entries by indentation alone. ManPageFromTemplate copies a template and
 * puts the converted sections at its syntax marker, while SyntaxTopicWithText places the whole
 * text, escaped, in a preformatted block. Ordinary template lines are copied as they stand, so
 * they may hold roff requests.
 */
#include "reports/help_documents.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace vantorel {

namespace {

constexpr const char* kSyntaxMark = "<!--SYNTAX-->";

// Lines keep their indentation, because BodyWriter needs it to recognise entries.
struct Section {
  std::string Heading;  // without the ":"; "" for the text before the first heading
  std::vector<std::string> Lines;
};

// A line of blanks only returns its full length, which is what IsBlank tests for. Tabs count as
// text.
size_t Indent(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsBlank(const std::string& line) { return Indent(line) == line.size(); }

// A heading: at the left margin, a capital first, a ":" last, and a few words at most.
bool IsHeading(const std::string& line) {
  // The length test must come first: back() and line[0] need a line that is not empty.
  if (line.size() < 2 || line.back() != ':' || line[0] < 'A' || line[0] > 'Z') return false;
  // Two blanks allow three words, so "Exit codes:" is a heading while a longer sentence ending in
  // ":" stays text.
  return std::count(line.begin(), line.end(), ' ') <= 2;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the "\r" of a CRLF ending; kept, it would hide the ":" from IsHeading and
    // make empty lines look filled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<Section> SplitSections(const std::string& text) {
  // Starting with one section without a heading gives the opening lines a place and keeps back()
  // and front() valid even for an empty text.
  std::vector<Section> sections(1);
  for (const std::string& line : SplitLines(text)) {
    if (IsHeading(line)) {
      sections.push_back({line.substr(0, line.size() - 1), {}});
    } else {
      sections.back().Lines.push_back(line);
    }
  }
  return sections;
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Bold(const std::string& text) { return "\\fB" + RoffEscaped(text) + "\\fR"; }

// Writes section lines as roff: paragraphs, and entries when the section has
// continuation lines (their indentation is the column of the descriptions).
class BodyWriter {
 public:
  explicit BodyWriter(std::string& out) : out_(out) {}

  void Write(const std::vector<std::string>& lines) {
    // The first pass finds the description column as the smallest indentation above 2:
    // indentations of 2, 20 and 22 give 20. It stays 0 without such lines, and lines indented by 2
    // are then plain paragraph text.
    size_t column = 0;
    for (const std::string& line : lines) {
      const size_t indent = Indent(line);
      if (!IsBlank(line) && indent > 2 && (column == 0 || indent < column)) column = indent;
    }
    for (const std::string& line : lines) {
      if (IsBlank(line)) {
        // A blank line writes nothing and only notes a break, so repeated or trailing blank lines
        // leave no empty paragraphs, and leading ones are ignored.
        if (state_ != State::Fresh) state_ = State::Break;
        continue;
      }
      const size_t indent = Indent(line);
      if (indent == 2 && column > 0) {
        Entry(line, column);
      } else if (indent > 2 && state_ == State::List) {
        // Inside an entry, a deeper line continues the description. After a blank line the state
        // is Break, so the same line would start a paragraph instead.
        Text(Trimmed(line));
      } else {
        if (state_ != State::Paragraph) {
          // .PP also ends the hanging indentation of a preceding .TP entry; the first paragraph
          // after a section heading needs none.
          if (state_ != State::Fresh) out_ += ".PP\n";
          state_ = State::Paragraph;
        }
        Text(Trimmed(line));
      }
    }
  }

 private:
  enum class State { Fresh, Paragraph, List, Break };

  void Entry(const std::string& line, size_t column) {
    std::string term, description;
    // A blank just before the column means the term ended in time. With column 10, "  -x
    // Text" splits into "-x" and "Text". The size test guards the index and sends short lines to
    // the other branch.
    if (line.size() > column && line[column - 1] == ' ') {
      term = Trimmed(line.substr(0, column));
      description = Trimmed(line.substr(column));
    } else {
      // A term that reaches into the description column ends at the first double blank.
      const size_t gap = line.find("  ", 2);
      // The search started at 2 to pass over the indentation. Without a gap, the whole line is the
      // term and the description stays empty.
      term = Trimmed(line.substr(0, gap));
      description = gap == std::string::npos ? "" : Trimmed(line.substr(gap));
    }
    if (state_ == State::Break || state_ == State::Paragraph) out_ += ".PP\n";
    // .TP takes the next line as the tag, so the term must stand on a line of its own.
    out_ += ".TP\n" + Bold(term) + "\n";
    if (!description.empty()) Text(description);
    state_ = State::List;
  }

  void Text(const std::string& text) { out_ += RoffEscaped(text) + "\n"; }

  // Refers to the caller's string, which must outlive the writer. Each section uses a new writer,
  // so state_ starts Fresh every time.
  std::string& out_;
  State state_ = State::Fresh;
};

std::string SectionTitle(const std::string& heading) {
  if (heading == "Switches") return "OPTIONS";
  if (heading == "Exit codes") return "EXIT STATUS";
  return UpperCase(heading);
}

}  // namespace

std::string RoffEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  // At the start of a line, "." or "'" would be read as a roff request; the zero-width "\&"
  // prevents that. Only the first character is checked, so pass one line at a time.
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out += "\\&";
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Quotes are left alone, so the result suits element content but not attribute values.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ManSectionsFromSyntax(const std::string& syntaxText) {
  const std::vector<Section> sections = SplitSections(syntaxText);

  // The usage lines make the synopsis; the opening text and the usage section's own
  // paragraphs make the description.
  std::vector<std::string> synopsis;
  std::vector<std::string> description = sections.front().Lines;
  for (const Section& section : sections) {
    if (section.Heading != "Usage") continue;
    // The added blank line keeps the usage section's paragraphs from running into the opening
    // text.
    description.push_back("");
    for (const std::string& line : section.Lines) {
      // Indented lines are usage lines; flush ones are prose. Blank lines go to the description,
      // where they separate paragraphs.
      if (!IsBlank(line) && Indent(line) > 0) {
        synopsis.push_back(Trimmed(line));
      } else {
        description.push_back(line);
      }
    }
  }

  std::string out;
  if (!synopsis.empty()) {
    out += ".SH SYNOPSIS\n.nf\n";
    for (const std::string& line : synopsis) {
      // The first word is set in bold and the rest plain; a line of one word is bold throughout.
      const size_t blank = line.find(' ');
      out += Bold(line.substr(0, blank));
      if (blank != std::string::npos) out += RoffEscaped(line.substr(blank));
      out += "\n";
    }
    out += ".fi\n";
  }
  out += ".SH DESCRIPTION\n";
  BodyWriter(out).Write(description);
  for (const Section& section : sections) {
    if (section.Heading.empty() || section.Heading == "Usage") continue;
    out += ".SH " + SectionTitle(section.Heading) + "\n";
    BodyWriter(out).Write(section.Lines);
  }
  return out;
}

std::string ManPageFromTemplate(const std::string& manTemplate, const std::string& version,
                                const std::string& syntaxText) {
  std::string out;
  bool example = false;
  for (std::string line : SplitLines(manTemplate)) {
    // Until "@END@", lines are escaped and copied literally, so "@SYNTAX@" and "@VERSION@" are not
    // replaced inside an example.
    if (example) {
      if (line == "@END@") {
        out += ".fi\n.RE\n";
        example = false;
      } else {
        out += RoffEscaped(line) + "\n";
      }
      continue;
    }
    if (line == "@EXAMPLE@") {
      out += ".RS 4\n.nf\n";
      example = true;
      continue;
    }
    if (line == "@SYNTAX@") {
      out += ManSectionsFromSyntax(syntaxText);
      continue;
    }
    for (size_t at = line.find("@VERSION@"); at != std::string::npos; at = line.find("@VERSION@", at)) {
      line.replace(at, 9, version);
      // Searching on from behind the inserted text keeps the loop finite even if version itself
      // contained the marker.
      at += version.size();
    }
    out += line + "\n";
  }
  if (example) out += ".fi\n.RE\n";  // an example left open ends with the page
  return out;
}

std::string SyntaxTopicWithText(const std::string& topicHtml, const std::string& syntaxText) {
  const size_t mark = topicHtml.find(kSyntaxMark);
  // A topic without the mark comes back unchanged; otherwise only the first mark is replaced.
  if (mark == std::string::npos) return topicHtml;
  std::string html = topicHtml;
  html.replace(mark, std::string(kSyntaxMark).size(), "<pre>" + HtmlEscaped(syntaxText) + "</pre>");
  return html;
}

}  // namespace vantorel

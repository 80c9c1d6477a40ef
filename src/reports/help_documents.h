// The documents made from the program's own syntax help (SyntaxHelpText): the vantorel(1)
// manual page and the installed "Syntax" help topic. Both are generated at build time so
// that --help, the manual page and the help topic always say the same.
//
// The syntax help is read as plain text with a simple shape: a heading is a line at the
// left margin that ends with ":" ("Switches:"); inside a section, a line indented by two
// blanks starts an entry ("  -A          automode: ...") when the section has deeper
// indented continuation lines, whose column is where the entry's description starts;
// other lines at the left margin are paragraphs; an empty line ends a paragraph or list.
#pragma once

#include <string>

namespace vantorel {

// The roff text (man macros) of the syntax help: SYNOPSIS from the usage lines,
// DESCRIPTION from the opening text, OPTIONS from the switches, AUTOMODE, EXIT STATUS,
// and any other heading as a section of its own name in capitals.
std::string ManSectionsFromSyntax(const std::string& syntaxText);

// The manual page: manTemplate with "@VERSION@" replaced by version, the line "@SYNTAX@"
// by the sections above, and the lines between a line "@EXAMPLE@" and a line "@END@"
// shown as they are (indented, not filled, roff characters escaped), so that samples of
// files can be written in the template as the program writes them.
std::string ManPageFromTemplate(const std::string& manTemplate, const std::string& version,
                                const std::string& syntaxText);

// Text as it reads in roff: "\" and "-" escaped, a leading "." or "'" guarded.
std::string RoffEscaped(const std::string& text);

// Text as it reads in HTML: "&", "<" and ">" escaped.
std::string HtmlEscaped(const std::string& text);

// The Syntax help topic with the syntax help filled in: the mark "<!--SYNTAX-->" is
// replaced by the text in a <pre> block; a topic without the mark is returned unchanged.
std::string SyntaxTopicWithText(const std::string& topicHtml, const std::string& syntaxText);

}  // namespace vantorel

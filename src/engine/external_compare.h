// The setting "External compare command" ("meld %1 %2"): split into a program and its
// arguments the way a shell would split words (blanks separate, quotes group, a backslash
// takes the next character), but never run through a shell. %1 is the New file's path and
// %2 the Old file's, each put in as a whole argument whatever it holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The words of command; nullopt when a quote is not closed.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command);

struct ExternalCommand {
  std::string Program;
  std::vector<std::string> Arguments;
};

// What is wrong with command as a setting, as a message for the user; empty when it can
// be used (an empty command is fine: it means the file view). Refused: an unclosed quote,
// no program, and a command that names one of %1 and %2 but not the other (one file would
// be left out).
std::string ExternalCommandProblem(std::string_view command);

// The program and arguments for comparing newPath with oldPath. A word that is exactly
// %1 or %2 becomes the path; %1 / %2 inside a longer word ("--left=%1") is replaced in
// place. A command naming neither gets the two paths appended. nullopt when the command
// is empty or a quote is not closed.
std::optional<ExternalCommand> BuildExternalCommand(std::string_view command, const std::string& newPath,
                                                    const std::string& oldPath);

}  // namespace vantorel

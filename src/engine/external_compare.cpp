/*
 * Turns the command setting into a program and an argument list. The command is split into words
 * first and the paths are put in afterwards, so blanks or quotes inside a path cannot change the
 * word boundaries. The check of the setting and the building of the command share the same
 * splitter, and so agree on what a word is.
 */
#include "engine/external_compare.h"

namespace vantorel {

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that a quoted empty word ("") still counts as a word.
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && i + 1 < command.size() &&
                 (command[i + 1] == '"' || command[i + 1] == '\\')) {
        word.push_back(command[++i]);
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it must be cleared before the next word
      // is collected.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"' || c == '\'') {
      // A quote does not end the word: --left="a b"c becomes the single word --left=a bc.
      quote = c;
    } else if (c == '\\' && i + 1 < command.size()) {
      word.push_back(command[++i]);
    } else {
      word.push_back(c);
    }
  }
  if (quote) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

namespace {

// Replaces every %1 and %2 of word by the paths (one pass, so a path holding "%2" stays).
std::string Substitute(const std::string& word, const std::string& newPath, const std::string& oldPath,
                       bool& used) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == '1' || word[i + 1] == '2')) {
      out += word[i + 1] == '1' ? newPath : oldPath;
      used = true;
      ++i;
    } else {
      out.push_back(word[i]);
    }
  }
  return out;
}

}  // namespace

std::string ExternalCommandProblem(std::string_view command) {
  const auto words = SplitCommandWords(command);
  if (!words) return "The external compare command has an unclosed quote.";
  if (words->empty()) return {};
  // Reached by a command starting with a quoted empty word, such as "" %1 %2.
  if (words->front().empty()) return "The external compare command names no program.";
  bool names[2] = {false, false};
  for (const std::string& word : *words)
    for (size_t i = 0; i + 1 < word.size(); ++i)
      if (word[i] == '%' && (word[i + 1] == '1' || word[i + 1] == '2')) names[word[i + 1] - '1'] = true;
  if (names[0] != names[1])
    return std::string("The external compare command names ") +
           (names[0] ? "%1 but not %2" : "%2 but not %1") +
           ". Give both (%1 is the New file, %2 the Old file), or neither to have the two files added after "
           "the command.";
  return {};
}

std::optional<ExternalCommand> BuildExternalCommand(std::string_view command, const std::string& newPath,
                                                    const std::string& oldPath) {
  const auto words = SplitCommandWords(command);
  if (!words || words->empty()) return std::nullopt;
  ExternalCommand result;
  // Shared by the program and all arguments: one placeholder anywhere stops the paths from being
  // appended. "meld" with /n and /o gives the arguments /n, /o; "meld %2 %1" gives /o, /n.
  bool used = false;
  result.Program = Substitute(words->front(), newPath, oldPath, used);
  for (size_t i = 1; i < words->size(); ++i)
    result.Arguments.push_back(Substitute((*words)[i], newPath, oldPath, used));
  if (!used) {
    result.Arguments.push_back(newPath);
    result.Arguments.push_back(oldPath);
  }
  return result;
}

}  // namespace vantorel

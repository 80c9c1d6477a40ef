/*
 * Writes a shell command line for each row saved for a side, with the row's path between two
 * configured texts. WriteBatchFile works out the prefix once, then puts each name to BatchRefusal
 * before BatchLine builds and quotes the path. A refused name becomes a "#" line and is added to
 * leftOut. Only the path is quoted; the configured texts go out as they stand.
 */
#include "sources/batch_writer.h"

#include "model/saved_rows.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {

// A character not listed here, such as a space, "$" or a byte of a non-ASCII UTF-8 character,
// makes ShellQuote quote the whole text.
bool PlainShellCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_':
    case '.':
    case '/':
    case '+':
    case '-':
    case ',':
    case ':':
    case '@':
    case '%':
    case '=': return true;
    default: return false;
  }
}

// True when a "/"-separated component of name is "..".
bool HasParentComponent(std::string_view name) {
  // Whole components are compared, so "a/../b" is caught at its second one while "a..b" passes.
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const size_t stop = slash == std::string_view::npos ? name.size() : slash;
    if (name.substr(start, stop - start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

}  // namespace

const char* BatchRefusal(std::string_view name) {
  if (HasControlCharacters(name)) return "the name holds control characters";
  if (!name.empty() && name.front() == '/') return "the name is an absolute path";
  if (HasParentComponent(name)) return "the name leads out of its tree (\"..\")";
  return nullptr;
}

std::string BatchPrefix(const AppState& state, Side side) {
  const FileSet& set = SetOf(state, side);
  // Without BatchPath the name loses its directories, and Source in front of it would point to the
  // wrong place.
  if (state.Options.BatchPath && state.Options.BatchFull && set.Kind == KindDirectory) return set.Source;
  return {};
}

std::string BatchName(const AppState& state, const std::string& prefix, std::string_view name) {
  const size_t slash = name.rfind('/');
  const size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t start = state.Options.BatchPath ? 0 : componentStart;
  size_t stop = name.size();
  if (!state.Options.BatchExt) {
    const size_t dot = name.rfind('.');
    // With both options off "src/lib.d/main.cpp" has componentStart 10 and its dot at 14, giving
    // "main". A dot that starts the component is no extension, so ".profile" stays whole.
    if (dot != std::string_view::npos && dot > componentStart) stop = dot;
  }
  if (start > stop) start = stop;
  return prefix + std::string(name.substr(start, stop - start));
}

std::string ShellQuote(std::string_view text) {
  // Empty text is quoted too, as '' keeps it an argument.
  bool plain = !text.empty();
  for (const char c : text)
    if (!PlainShellCharacter(c)) {
      plain = false;
      break;
    }
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";  // close the quotes, an escaped quote, open them again
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::string BatchLine(const AppState& state, const std::string& prefix, std::string_view name) {
  std::string path = BatchName(state, prefix, name);
  // Quotes would not stop a command from taking "-x" as an option, since the shell removes them;
  // "./-x" does.
  if (!path.empty() && path.front() == '-') path.insert(0, "./");
  return state.Options.BatchBefore + ShellQuote(path) + state.Options.BatchAfter;
}

bool WriteBatchFile(const AppState& state, OutputFile& out, Side side, std::vector<std::string>& leftOut) {
  const std::string prefix = BatchPrefix(state, side);
  const ComparisonList& rows = *state.Comparison;
  std::string line;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const FileEntry& row = *rows.ItemAt(i);
    if (!RowSavedFor(state, row, side)) continue;
    if (const char* refusal = BatchRefusal(row.Name)) {
      leftOut.emplace_back(row.Name);
      // A raw line feed in the name would end the comment and leave the rest as a command.
      line = "# Left out, " + std::string(refusal) + ": " + ControlCharactersShown(row.Name);
    } else {
      line = BatchLine(state, prefix, row.Name);
    }
    line += '\n';
    if (!out.Write(line)) return false;
  }
  return true;
}

}  // namespace vantorel

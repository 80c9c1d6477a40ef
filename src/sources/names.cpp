/*
 * Turns full paths and stored names into row names by plain string work on "/" separators.
 * EntryName runs the stages in order: separators, stripping, excludes, then NormaliseName, which
 * wraps NormaliseNameInto. An empty result stands for an entry that is left out. The only state
 * written is PathsStripped, set when a directory part is cut off; options and excludes are just
 * read.
 */
#include "sources/names.h"

#include "model/app_state.h"

namespace vantorel {

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory).append(1, '/').append(name);
  return path;
}

// Compares lengths only, so the caller must pass a path that really starts with root. The view
// points into fullPath and lives no longer than it.
std::string_view RelativePart(std::string_view fullPath, std::string_view root) {
  if (fullPath.size() <= root.size()) return {};
  return fullPath.substr(root.size());
}

std::string RelativeName(std::string_view fullPath, std::string_view root) {
  return std::string(RelativePart(fullPath, root));
}

std::string NormaliseName(AppState& state, std::string_view name, bool backslashIsSeparator) {
  std::string result;
  NormaliseNameInto(state, name, backslashIsSeparator, result);
  return result;
}

std::string EntryName(AppState& state, std::string_view stored, bool backslashIsSeparator) {
  if (state.Options.StripComponents <= 0 && state.Excludes.Empty())
    return NormaliseName(state, stored, backslashIsSeparator);
  std::string name(stored);
  // Separators come first because stripping and excludes look for "/": with one part stripped,
  // "a\b\c" becomes "a/b/c", then "b/c".
  if (backslashIsSeparator)
    for (char& c : name)
      if (c == '\\') c = '/';
  if (state.Options.StripComponents > 0 && !StripLeadingComponents(name, state.Options.StripComponents))
    return {};
  // Excludes see the stripped path with its directories, before NormaliseName may cut it to the
  // last component.
  if (state.Excludes.ExcludesFile(name)) return {};
  return NormaliseName(state, name, false);
}

void NormaliseNameInto(AppState& state, std::string_view name, bool backslashIsSeparator,
                       std::string& result) {
  result.assign(name);
  if (backslashIsSeparator)
    for (char& c : result)
      if (c == '\\') c = '/';
  if (!state.Options.Recurse || state.Options.NoPath) {
    const size_t slash = result.rfind('/');
    if (slash != std::string::npos) {
      result.erase(0, slash + 1);
      state.PathsStripped = true;
    }
  }
}

bool HasHiddenFileName(std::string_view name) {
  const size_t slash = name.rfind('/');
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  return start < name.size() && name[start] == '.';
}

bool UnderHiddenDirectory(std::string_view name) {
  // Only parts followed by "/" are tested, so the file's own name is not; slash > start skips
  // empty parts, as in "a//b".
  for (size_t start = 0, slash; (slash = name.find('/', start)) != std::string_view::npos; start = slash + 1)
    if (slash > start && name[start] == '.') {
      const std::string_view part = name.substr(start, slash - start);
      if (part != "." && part != "..") return true;  // "." and ".." are no names of their own
    }
  return false;
}

bool StripLeadingComponents(std::string& name, int count) {
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    const size_t slash = name.find('/', start);
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
  // A trailing "/" leaves nothing to name: "a/" with count 1 gives start 2, equal to the size.
  if (start >= name.size()) return false;
  name.erase(0, start);
  return true;
}

}  // namespace vantorel

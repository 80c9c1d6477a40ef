#include "sources/names.h"

#include "model/app_state.h"

namespace vantorel {

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory).append(1, '/').append(name);
  return path;
}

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

}  // namespace vantorel

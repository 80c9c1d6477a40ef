#include "sources/names.h"

#include "core/app_state.h"

namespace vantorel {

std::string RelativeName(std::string_view fullPath, std::string_view root) {
  if (fullPath.size() <= root.size()) return {};
  return std::string(fullPath.substr(root.size()));
}

std::string NormaliseName(AppState& state, std::string_view name, bool backslashIsSeparator) {
  std::string result(name);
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
  return result;
}

}  // namespace vantorel

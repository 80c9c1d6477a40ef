#include "model/masks.h"

#include "model/app_state.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {

// The last component of a relative path: the text after its last "/".
std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PassesMasks(const AppState& state, std::string_view name) {
  // The usual case, asked for every file of a scan: nothing to test.
  if (state.ExcludeCount == 0 && state.IncludeMask->TakesEveryName()) return true;
  // Masks are upper case; the name is upper-cased so that they match regardless of case.
  const std::string component = UpperCaseText(LastComponent(name));
  for (int i = 0; i < state.ExcludeCount && i < kMaxExcludeMasks; ++i)
    if (state.ExcludeMasks[static_cast<size_t>(i)]->Matches(component)) return false;
  return state.IncludeMask->Matches(component);
}

std::string ExcludeMasksText(const AppState& state) {
  std::string text;
  for (int i = 0; i < state.ExcludeCount && i < kMaxExcludeMasks; ++i) {
    if (i > 0) text += ';';
    text += state.ExcludeMasks[static_cast<size_t>(i)]->MaskText;
  }
  return text;
}

bool SetIncludeMask(AppState& state, std::string_view text) {
  return state.IncludeMask->SetMask(UpperCaseText(TrimBlanks(text)));
}

std::vector<std::string> SetExcludeMasks(AppState& state, std::string_view text) {
  std::vector<std::string> errors;
  state.ExcludeCount = 0;
  const std::string trimmed = TrimBlanks(text);
  std::string_view rest = trimmed;
  while (!rest.empty()) {
    if (state.ExcludeCount == kMaxExcludeMasks) {
      errors.push_back("Only the first " + std::to_string(kMaxExcludeMasks) + " exclude wildcards are used.");
      break;
    }
    const size_t semicolon = rest.find(';');
    const std::string_view piece = rest.substr(0, semicolon);
    TWild& mask = *state.ExcludeMasks[state.ExcludeCount];
    ++state.ExcludeCount;
    if (mask.SetMask(UpperCaseText(piece)))
      errors.push_back("Incorrect Exclude wildcard : " + std::string(piece));
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  return errors;
}

}  // namespace vantorel

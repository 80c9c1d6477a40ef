#include "sources/wild.h"

#include "core/app_state.h"
#include "sources/text_forms.h"

namespace vantorel {

namespace {

constexpr size_t kMaxMaskLength = 255;

// Length of part without its trailing run of "*" and "?".
int MinimumLength(std::string_view part) {
  size_t n = part.size();
  while (n > 0 && (part[n - 1] == '*' || part[n - 1] == '?')) --n;
  return static_cast<int>(n);
}

// The last component of a relative path: the text after its last "/".
std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool TWild::SetMask(std::string_view text) {
  if (text.empty()) {
    // Matches nothing; the other fields keep their values.
    MaskText.clear();
    return false;
  }
  const bool invalid = text.size() > kMaxMaskLength || text.find('/') != std::string_view::npos;
  // Name and extension split at the last ".", as for the names the mask is tested on.
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    NamePart = std::string(text);
    ExtPart.assign(1, '*');  // not = "*": GCC 12 warns wrongly on that assignment
  } else {
    NamePart = std::string(text.substr(0, dot));
    ExtPart = std::string(text.substr(dot + 1));
  }
  NameMinLen = MinimumLength(NamePart);
  ExtMinLen = MinimumLength(ExtPart);
  NameAny = NameMinLen == 0;
  ExtAny = ExtMinLen == 0 && !ExtPart.empty();
  MaskText = NamePart + "." + ExtPart;
  return invalid;
}

bool TWild::Matches(std::string_view name) const {
  if (MaskText.empty()) return false;
  const size_t dot = name.rfind('.');
  const std::string_view namePart = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extPart = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return (NameAny || MatchPart(namePart, NamePart, NameMinLen)) &&
         (ExtAny || MatchPart(extPart, ExtPart, ExtMinLen));
}

bool TWild::MatchPart(std::string_view s, std::string_view p, int minLength) {
  if (static_cast<int>(s.size()) < minLength || s.empty() || p.empty()) return s.empty() && p.empty();
  size_t i = 0;
  for (;;) {
    if (p[i] == '*') return true;  // the rest of s matches
    // Positions of p beyond the end of s hold only "*" and "?" (see minLength), but a
    // literal is never compared past the end of s all the same.
    if (p[i] != '?' && (i >= s.size() || p[i] != s[i])) return false;
    ++i;
    if (i >= p.size()) return i >= s.size();  // false when s is longer than p
  }
}

bool PassesMasks(const AppState& state, std::string_view name) {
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

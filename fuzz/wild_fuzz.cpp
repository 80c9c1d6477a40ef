// Fuzzes the wildcard masks: TWild::SetMask and Matches, and the include / exclude filter
// (SetIncludeMask, SetExcludeMasks, PassesMasks). The input is NUL-separated: the include
// text, the exclude text, then names to test.
//
// Checked besides memory safety: the stored mask is its two parts joined by "."; a mask is
// invalid exactly when it is longer than 255 characters or holds "/"; a mask made from a
// name without wildcards matches that name; "?" in place of any character of the name
// part still matches; an empty mask matches nothing; Matches agrees with a model written
// from the matching rules (name and extension split at the last ".", "*" matches the rest
// of a part, "?" one character or a missing one at the end, the minimum length); no more
// than 32 exclude masks are ever in force; PassesMasks agrees with the masks it is made of.
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "model/masks.h"
#include "model/text_forms.h"

namespace vantorel::fuzz {
namespace {

// The part test, written as a scan up to the first "*": "?" is one character, or none
// once the part has ended.
bool ModelPart(std::string_view s, std::string_view p, int minLength) {
  if (static_cast<int>(s.size()) < minLength) return false;
  if (p.empty()) return s.empty();
  const size_t star = p.find('*');
  const size_t limit = star == std::string_view::npos ? p.size() : star;
  for (size_t i = 0; i < limit; ++i) {
    if (p[i] == '?') continue;
    if (i >= s.size() || p[i] != s[i]) return false;
  }
  return star != std::string_view::npos || s.size() <= p.size();
}

bool ModelMatches(const TWild& mask, std::string_view name) {
  if (mask.MaskText.empty()) return false;
  const size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // An empty name part passes every name part; nothing else needs the mask's shortcuts.
  return (mask.NamePart.empty() || ModelPart(base, mask.NamePart, mask.NameMinLen)) &&
         ModelPart(ext, mask.ExtPart, mask.ExtMinLen);
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void CheckStoredMask(const TWild& mask, std::string_view text, bool invalid) {
  if (text.empty()) {
    FUZZ_CHECK(mask.MaskText.empty(), mask.MaskText);
    FUZZ_CHECK(!invalid, "empty mask reported invalid");
    return;
  }
  FUZZ_CHECK(mask.MaskText == mask.NamePart + "." + mask.ExtPart, mask.MaskText);
  const bool expectInvalid = text.size() > 255 || text.find('/') != std::string_view::npos;
  FUZZ_CHECK(invalid == expectInvalid, std::string(text));
  FUZZ_CHECK(mask.NameMinLen >= 0 && mask.NameMinLen <= static_cast<int>(mask.NamePart.size()),
             mask.NamePart);
  FUZZ_CHECK(mask.ExtMinLen >= 0 && mask.ExtMinLen <= static_cast<int>(mask.ExtPart.size()), mask.ExtPart);
}

void CheckNameAgainstMask(const TWild& mask, std::string_view name) {
  const bool got = mask.Matches(name);
  FUZZ_CHECK(got == ModelMatches(mask, name), std::string(mask.MaskText) + " vs " + std::string(name));
}

// A name without wildcards makes a mask that matches it, also with one character of the
// name part replaced by "?".
void CheckLiteralMask(std::string_view name) {
  if (name.empty() || name.find_first_of("*?/") != std::string_view::npos) return;
  TWild literal;
  literal.SetMask(name);
  FUZZ_CHECK(literal.Matches(name), std::string(name));
  const size_t dot = name.rfind('.');
  const size_t baseLength = dot == std::string_view::npos ? name.size() : dot;
  if (baseLength == 0) return;
  std::string withQuestion(name);
  withQuestion[baseLength / 2] = '?';
  TWild wild;
  wild.SetMask(withQuestion);
  FUZZ_CHECK(wild.Matches(name), withQuestion + " vs " + std::string(name));
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    pieces.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view include = pieces[0];
  const std::string_view exclude = pieces.size() > 1 ? pieces[1] : std::string_view();

  // One mask on its own, as typed.
  TWild mask;
  CheckStoredMask(mask, "*.*", mask.SetMask("*.*"));
  const bool invalid = mask.SetMask(include);
  CheckStoredMask(mask, include, invalid);
  TWild empty;
  empty.SetMask("");

  FuzzEnv env;
  AppState& state = *env.State;
  SetIncludeMask(state, include);
  SetExcludeMasks(state, exclude);
  FUZZ_CHECK(state.ExcludeCount <= kMaxExcludeMasks, std::to_string(state.ExcludeCount));
  const std::string joined = ExcludeMasksText(state);
  FUZZ_CHECK(state.ExcludeCount > 0 || joined.empty(), joined);

  for (size_t i = 2; i < pieces.size(); ++i) {
    const std::string_view name = pieces[i];
    CheckNameAgainstMask(mask, name);
    FUZZ_CHECK(!empty.Matches(name), std::string(name));
    TWild all;
    FUZZ_CHECK(all.Matches(name), std::string(name));
    CheckLiteralMask(name);

    const std::string component = UpperCaseText(LastComponent(name));
    bool expected = state.IncludeMask->Matches(component);
    for (int k = 0; k < state.ExcludeCount; ++k)
      if (state.ExcludeMasks[static_cast<size_t>(k)]->Matches(component)) expected = false;
    FUZZ_CHECK(PassesMasks(state, name) == expected, std::string(name));
  }
  return 0;
}

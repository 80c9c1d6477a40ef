#include "model/wild.h"

#include "model/text_forms.h"

namespace vantorel {

namespace {

constexpr size_t kMaxMaskLength = 255;

// Length of part without its trailing run of "*" and "?".
int MinimumLength(std::string_view part) {
  size_t n = part.size();
  while (n > 0 && (part[n - 1] == '*' || part[n - 1] == '?')) --n;
  return static_cast<int>(n);
}

// True when a mask part lets every part of a name through: it is made only of wildcards
// and holds a "*". A part of "?" only is no such part: "?" narrows to exactly one
// character, or none at the end of the part.
bool TakesEveryPart(std::string_view part, int minLength) {
  return minLength == 0 && part.find('*') != std::string_view::npos;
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
  // An empty name part (".TXT") passes every name part; an empty extension part
  // ("README.") passes only names without an extension.
  NameAny = NamePart.empty() || TakesEveryPart(NamePart, NameMinLen);
  ExtAny = TakesEveryPart(ExtPart, ExtMinLen);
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
  // Fewer characters than the literals of p (up to its trailing wildcards) never match.
  if (static_cast<int>(s.size()) < minLength) return false;
  if (p.empty()) return s.empty();
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*') return true;  // the rest of s matches
    // s has ended: what is left of p matches nothing when it is only "*" and "?".
    if (i >= s.size()) return p.find_first_not_of("*?", i) == std::string_view::npos;
    if (p[i] != '?' && p[i] != s[i]) return false;
  }
  return s.size() == p.size();  // false when s is longer than p
}

}  // namespace vantorel

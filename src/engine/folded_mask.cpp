#include "engine/folded_mask.h"

namespace vantorel {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

FoldedMask::FoldedMask(const TWild& mask)
    : none_(mask.MaskText.empty()),
      name_(MakePart(mask.NamePart, mask.NameAny, mask.NameMinLen)),
      ext_(MakePart(mask.ExtPart, mask.ExtAny, mask.ExtMinLen)) {}

FoldedMask::Part FoldedMask::MakePart(std::string_view part, bool any, int minLength) {
  Part p;
  p.Any = any;
  p.MinLength = static_cast<size_t>(minLength);
  const size_t star = part.find('*');
  p.Star = star != std::string_view::npos;
  p.Head = std::string(part.substr(0, star));
  return p;
}

bool FoldedMask::Matches(std::string_view name) const {
  if (none_) return false;
  const size_t dot = name.rfind('.');
  const std::string_view namePart = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extPart = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return (name_.Any || MatchPart(namePart, name_)) && (ext_.Any || MatchPart(extPart, ext_));
}

bool FoldedMask::MatchPart(std::string_view s, const Part& p) {
  if (s.size() < p.MinLength) return false;
  // Past MinLength a part holds only "*" and "?", so a name that ends inside Head passes
  // (it has at least MinLength characters); a part without a "*" must be used up exactly.
  const size_t n = p.Head.size();
  for (size_t i = 0; i < n; ++i) {
    if (i >= s.size()) return true;
    if (p.Head[i] != '?' && p.Head[i] != UpperAscii(s[i])) return false;
  }
  return p.Star || s.size() == n;
}

}  // namespace vantorel

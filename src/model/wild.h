// A wildcard mask: a DOS-style pattern of a name part and an extension part with "*"
// and "?", matched against a name split at its last ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class TWild {
 public:
  // Parses text into the mask; returns true when the text is invalid (the mask is
  // stored all the same).
  bool SetMask(std::string_view text);
  bool Matches(std::string_view name) const;
  // True when the mask lets every name through ("*.*", "*").
  bool TakesEveryName() const { return !MaskText.empty() && NameAny && ExtAny; }
  static bool MatchPart(std::string_view s, std::string_view p, int minLength);

  std::string NamePart;
  std::string ExtPart;
  bool NameAny = true;
  bool ExtAny = true;
  int NameMinLen = 0;
  int ExtMinLen = 0;
  std::string MaskText = "*.*";
};

inline constexpr int kMaxExcludeMasks = 32;

}  // namespace vantorel

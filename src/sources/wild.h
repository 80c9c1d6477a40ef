// Wildcard masks: one include mask and up to 32 exclude masks, each a DOS-style pattern
// of a name part and an extension part with "*" and "?". A file passes when no exclude
// mask matches its name and the include mask does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct AppState;

class TWild {
 public:
  // Parses text into the mask; returns true when the text is invalid (the mask is
  // stored all the same).
  bool SetMask(std::string_view text);
  bool Matches(std::string_view name) const;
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

// The filter every source applies to a file name or relative path.
bool PassesMasks(const AppState& state, std::string_view name);
// The exclude masks in force joined with ";".
std::string ExcludeMasksText(const AppState& state);

// Sets the include mask from text (trimmed); true when it is invalid.
bool SetIncludeMask(AppState& state, std::string_view text);
// Sets the exclude masks from a ";"-separated text. Returns the error texts to show:
// "Incorrect Exclude wildcard : " + piece for an invalid piece, and one message when
// pieces beyond the 32nd were not used.
std::vector<std::string> SetExcludeMasks(AppState& state, std::string_view text);

}  // namespace vantorel

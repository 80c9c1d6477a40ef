// A wildcard mask made ready for matching many names of either letter case: it answers
// for a name exactly as TWild answers for the name with a-z made A-Z, without making that
// upper-cased copy of every name, and with each mask part cut to what TWild reads of it
// (the characters before its first "*").
#pragma once

#include <string>
#include <string_view>

#include "model/wild.h"

namespace vantorel {

class FoldedMask {
 public:
  FoldedMask() = default;
  // mask holds upper-cased parts, as masks are set.
  explicit FoldedMask(const TWild& mask);

  bool Matches(std::string_view name) const;

 private:
  struct Part {
    bool Any = true;       // every part passes
    size_t MinLength = 0;  // fewer characters never pass
    std::string Head;      // the part up to its first "*"
    bool Star = false;     // a "*" follows Head: anything may follow
  };
  static Part MakePart(std::string_view part, bool any, int minLength);
  static bool MatchPart(std::string_view s, const Part& p);

  bool none_ = true;  // an empty mask passes nothing
  Part name_;
  Part ext_;
};

}  // namespace vantorel

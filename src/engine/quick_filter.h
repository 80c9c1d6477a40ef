// The quick filter of the shown rows: a row passes when its path (directory and name)
// holds the typed text, or, when the text holds "*" or "?", when the text as a mask
// matches the row's file name or its whole path. Letters A-Z match a-z either way, as
// the grid's search folds them; other bytes (accented and non-Latin letters included)
// match only themselves, since the names are UTF-8 and the filter does not depend on the
// locale.
#pragma once

#include <string>
#include <string_view>

#include "engine/folded_mask.h"

namespace vantorel {

class QuickFilter {
 public:
  explicit QuickFilter(std::string_view text);

  // True when the filter lets every row through (no text).
  bool PassesAll() const { return empty_; }
  bool IsMask() const { return mask_; }
  bool Matches(std::string_view path) const;

  // True when every path this filter passes also passes wider: wider is empty, or both
  // are texts and this one holds wider's (letters folded), as when a word is typed on.
  bool Narrows(const QuickFilter& wider) const;

 private:
  bool ContainsText(std::string_view path) const;
  bool MatchesMask(std::string_view path) const;

  bool empty_ = true;
  bool mask_ = false;
  std::string folded_;      // the text with A-Z made a-z
  size_t anchor_ = 0;       // the byte of folded_ the search looks for first
  FoldedMask folded_mask_;  // the mask, upper-cased as masks are, matched with letters folded
};

}  // namespace vantorel

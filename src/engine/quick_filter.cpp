/*
 * Tests paths against the quick filter's text, ignoring the case of A-Z. The constructor settles
 * the kind of test once: empty text passes every path, text with "*" or "?" becomes a wildcard
 * mask, and other text is lower-cased and sought anywhere in the path. Matches follows that choice
 * for each path.
 */
#include "engine/quick_filter.h"

#include <cstring>

#include "model/text_forms.h"

namespace vantorel {

namespace {

constexpr std::array<unsigned char, 256> MakeLowerTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'A' + 'a');
  return table;
}
constexpr std::array<unsigned char, 256> kLower = MakeLowerTable();

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
unsigned char Lower(char c) { return kLower[static_cast<unsigned char>(c)]; }

}  // namespace

QuickFilter::QuickFilter(std::string_view text) {
  empty_ = text.empty();
  if (empty_) return;
  mask_ = text.find_first_of("*?") != std::string_view::npos;
  if (mask_) {
    TWild wild;
    wild.SetMask(UpperCaseText(text));  // a mask holding "/" is tested on whole paths
    folded_mask_ = FoldedMask(wild);
    return;
  }
  folded_.reserve(text.size());
  for (char c : text) folded_.push_back(static_cast<char>(Lower(c)));
  // The search looks for one byte of the text with memchr and compares the rest around
  // it: the last byte that is no letter (one case to look for), else the last letter.
  anchor_ = folded_.size() - 1;
  // "a.txt" anchors on the "." at 1, "readme" on its last "e" at 5.
  for (size_t i = folded_.size(); i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(folded_[i]);
    if (!(c >= 'a' && c <= 'z')) {
      anchor_ = i;
      break;
    }
  }
}

bool QuickFilter::Matches(std::string_view path) const {
  if (empty_) return true;
  return mask_ ? MatchesMask(path) : ContainsText(path);
}

bool QuickFilter::Narrows(const QuickFilter& wider) const {
  if (wider.empty_) return true;
  if (empty_ || mask_ || wider.mask_) return false;
  // A path that holds "main.cpp" also holds "main". Masks are not compared, so they give false
  // above.
  return folded_.find(wider.folded_) != std::string::npos;
}

bool QuickFilter::ContainsText(std::string_view path) const {
  const size_t m = folded_.size();
  // Also keeps path.size() - m below from wrapping around.
  if (m > path.size()) return false;
  const char* needle = folded_.data();
  const char lower = needle[anchor_];
  const char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
  // The anchor byte may stand at anchor_ .. path.size() - m + anchor_.
  const char* end = path.data() + (path.size() - m + anchor_ + 1);
  for (const char* at = path.data() + anchor_; at < end; ++at) {
    const auto* found = static_cast<const char*>(std::memchr(at, lower, static_cast<size_t>(end - at)));
    if (upper != lower) {
      // The other case is sought only ahead of the first hit, so the earlier of the two is tried
      // and no place is skipped.
      const size_t before = static_cast<size_t>((found ? found : end) - at);
      if (const void* other = std::memchr(at, upper, before)) found = static_cast<const char*>(other);
    }
    if (!found) return false;
    at = found;
    const char* start = at - anchor_;
    size_t i = 0;
    while (i < m && Lower(start[i]) == static_cast<unsigned char>(needle[i])) ++i;
    if (i == m) return true;
  }
  return false;
}

bool QuickFilter::MatchesMask(std::string_view path) const {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return folded_mask_.Matches(path);
  // For "src/a.h" the name "a.h" is tried first; the whole path lets a mask with a folder in it
  // match.
  return folded_mask_.Matches(path.substr(slash + 1)) || folded_mask_.Matches(path);
}

}  // namespace vantorel

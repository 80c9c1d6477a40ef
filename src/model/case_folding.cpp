/*
 * Folds UTF-8 text so that names differing only in case compare equal. FoldCase walks the bytes,
 * lowers ASCII itself and passes other sequences through DecodeAt, FoldCodePoint and Encode. A
 * byte that starts no valid sequence is copied unchanged, so malformed names still get a usable
 * key.
 */
#include "model/case_folding.h"

#include <algorithm>

namespace vantorel {

char32_t FoldCodePoint(char32_t c) {
  using case_folding::kFoldRunCount;
  using case_folding::kFoldRuns;
  if (c < 0x41) return c;
  if (c < 0x80) return c <= 'Z' ? c + 32 : c;
  const auto* end = kFoldRuns + kFoldRunCount;
  // The last run that starts at or before c is the only one that can hold it.
  const auto* run =
      std::upper_bound(kFoldRuns, end, static_cast<uint32_t>(c),
                       [](uint32_t code, const case_folding::FoldRun& r) { return code < r.First; });
  // No run starts at or before c; stepping back would leave the table.
  if (run == kFoldRuns) return c;
  --run;
  // With First 0x100 and Stride 2, 0x102 belongs to the run but 0x103 does not and stays as it is.
  if (c > run->Last || (c - run->First) % run->Stride != 0) return c;
  return static_cast<char32_t>(static_cast<int64_t>(c) + run->Delta);
}

namespace {

// The code point of the UTF-8 sequence at text[i], and its length; length 0 when the
// bytes there are not a valid sequence (overlong forms and surrogates included).
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  length = 0;
  size_t n;
  char32_t c;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to n - 1 bytes past the lead.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // E0 81 81 decodes to 0x41, below 0x800, so it is refused as overlong.
  if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return 0;
  length = n;
  return c;
}

// Expects a valid code point, as nothing is checked here: 0xE9 becomes C3 A9.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {  // the common case: ASCII
      out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
      ++i;
      continue;
    }
    size_t length;
    const char32_t c = DecodeAt(text, i, length);
    // Only one byte is skipped, so a valid sequence right after it is still folded.
    if (length == 0) {
      out += text[i];
      ++i;
      continue;
    }
    // The folded form may differ in length, so i moves by the source's length.
    Encode(FoldCodePoint(c), out);
    i += length;
  }
  return out;
}

}  // namespace vantorel

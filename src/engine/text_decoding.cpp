/*
 * Probes raw bytes for NUL and turns text into UTF-8: a strict validity check decides whether the
 * bytes are copied unchanged or each is converted as one Latin-1 character, so decoding cannot
 * fail.
 */
#include "engine/text_decoding.h"

#include <cstdint>

namespace vantorel {

bool LooksBinary(std::string_view contents) {
  // substr clamps the count, so contents shorter than the probe, even empty, are fine.
  return contents.substr(0, kBinaryProbeBytes).find('\0') != std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t value = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      value = c & 0x07;
    } else {
      // A continuation byte (0x80 to 0xBF) cannot start a character, nor can 0xF8 and above.
      return false;
    }
    // Keeps the loop below inside text when the last character is cut short.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: C0 80 decodes to 0, below 0x80, and fails.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

DecodedText DecodeText(std::string_view bytes) {
  DecodedText decoded;
  if (IsValidUtf8(bytes)) {
    decoded.Utf8.assign(bytes);
    return decoded;
  }
  decoded.Encoding = TextEncoding::Latin1;
  decoded.Utf8.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 0x80) {
      decoded.Utf8.push_back(ch);
    } else {
      // A Latin-1 byte is its own code point, so two bytes suffice: E9 becomes C3 A9.
      decoded.Utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      decoded.Utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return decoded;
}

const char* EncodingName(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? "UTF-8" : "Latin-1";
}

}  // namespace vantorel

// How the file view tells text from binary contents and turns text into UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel {

// The first block of a file that the binary test looks at.
inline constexpr size_t kBinaryProbeBytes = 8000;

// True when the first kBinaryProbeBytes of contents hold a NUL byte.
bool LooksBinary(std::string_view contents);

bool IsValidUtf8(std::string_view text);

enum class TextEncoding { Utf8, Latin1 };

struct DecodedText {
  std::string Utf8;
  TextEncoding Encoding = TextEncoding::Utf8;
};

// The text as it is when it is valid UTF-8, else read as Latin-1 and converted.
DecodedText DecodeText(std::string_view bytes);

const char* EncodingName(TextEncoding encoding);  // "UTF-8", "Latin-1"

}  // namespace vantorel

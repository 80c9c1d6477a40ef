// Text files as users' editors save them: some (Notepad on Windows did, for every UTF-8
// file) put a UTF-8 byte-order mark in front, which is not part of the text.
#pragma once

#include <string_view>

namespace vantorel {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// text without the byte-order mark it may begin with.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    text.remove_prefix(kUtf8ByteOrderMark.size());
  return text;
}

}  // namespace vantorel

/*
 * Converts between packed or plain values and fixed-width text. Date forms start from a template
 * of zeros and separators, and digits are written over it by position, so the length stays the
 * same whatever the values. Hex output is built from nibbles, while hex input is lenient and never
 * fails. The remaining helpers pad, trim and split text, and replace control characters in names.
 */
#include "model/text_forms.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vantorel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the two digits of value mod 100 over text[pos] and text[pos + 1].
void PutTwoDigits(std::string& text, size_t pos, int value) {
  // The remainder of a negative value is negative in C++, so it is shifted into 0 to 99: 1997
  // gives 97 and -3 also gives 97. Both characters are therefore digits.
  value %= 100;
  if (value < 0) value += 100;
  text[pos] = static_cast<char>('0' + value / 10);
  text[pos + 1] = static_cast<char>('0' + value % 10);
}

// Writes the four digits of value mod 10000 over text[pos .. pos + 3].
void PutFourDigits(std::string& text, size_t pos, int value) {
  value %= 10000;
  if (value < 0) value += 10000;
  PutTwoDigits(text, pos, value / 100);
  PutTwoDigits(text, pos + 2, value % 100);
}

// The value of one hexadecimal digit, any case; every other character counts 0.
unsigned HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 0;
}

// The value of the first `digits` characters of text (fewer when the text is shorter).
uint32_t HexValue(std::string_view text, size_t digits) {
  // Each character moves the value up four bits, also one that is no digit: "1G" gives 0x10.
  uint32_t value = 0;
  const size_t n = text.size() < digits ? text.size() : digits;
  for (size_t i = 0; i < n; ++i) value = (value << 4) | HexDigitValue(text[i]);
  return value;
}

// Pads with blanks on the left; a number wider than width is kept whole, so it pushes its column
// out rather than losing digits.
std::string RightAligned(std::string digits, int width) {
  if (width > 0 && digits.size() < static_cast<size_t>(width))
    digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  return digits;
}

}  // namespace

// The date word holds the years since 1980 above 4 bits of month and 5 of day; the time word holds
// the hour above 6 bits of minute and 5 of half seconds. Date 8805 is 17 * 512 + 3 * 32 + 5, that
// is 1997-03-05. Fields aren't checked, so a month of 0 or 15 comes out as it is.
DosDateTime UnpackDosDateTime(int32_t packed) {
  // Dates from 2044 on set the top bit; unsigned, the shift brings in no sign bits.
  const uint32_t bits = static_cast<uint32_t>(packed);
  const uint32_t date = bits >> 16;
  const uint32_t time = bits & 0xFFFF;
  DosDateTime t;
  t.Year = static_cast<int>(date / 512 + 1980);
  t.Month = static_cast<int>((date / 32) % 16);
  t.Day = static_cast<int>(date % 32);
  t.Hour = static_cast<int>(time / 2048);
  t.Minute = static_cast<int>((time / 32) % 64);
  t.Second = static_cast<int>((time % 32) * 2);
  return t;
}

int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  // 16-bit arithmetic: each word wraps modulo 65536.
  const uint16_t date = static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
  // Seconds are stored halved: 14:07:09 packs as 28672 + 224 + 4 = 28900 and unpacks as 14:07:08.
  const uint16_t time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}

// Only the year is tested. Without the clamp the 7-bit year field would wrap, and 2108 would read
// back as 1980.
int32_t PackClampedDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return PackDosDateTime(2107, 12, 31, 23, 59, 58);
  return PackDosDateTime(year, month, day, hour, minute, second);
}

std::string ShortDateTimeText(int32_t packed, DateOrder order) {
  const DosDateTime t = UnpackDosDateTime(packed);
  // All orders share this template, so only the positions of the fields change.
  std::string text = "00/00/00 00:00";
  switch (order) {
    case DateOrder::USA:
      PutTwoDigits(text, 0, t.Month);
      PutTwoDigits(text, 3, t.Day);
      PutTwoDigits(text, 6, t.Year);
      break;
    case DateOrder::Europe:
      PutTwoDigits(text, 0, t.Day);
      PutTwoDigits(text, 3, t.Month);
      PutTwoDigits(text, 6, t.Year);
      break;
    default:  // Japan, and any unknown order
      PutTwoDigits(text, 0, t.Year);
      PutTwoDigits(text, 3, t.Month);
      PutTwoDigits(text, 6, t.Day);
      break;
  }
  PutTwoDigits(text, 9, t.Hour);
  PutTwoDigits(text, 12, t.Minute);
  return text;
}

void DateAndTimeTexts(int32_t packed, DateOrder order, std::string& date, std::string& time) {
  const DosDateTime t = UnpackDosDateTime(packed);
  date = "00/00/0000";
  switch (order) {
    case DateOrder::USA:
      PutTwoDigits(date, 0, t.Month);
      PutTwoDigits(date, 3, t.Day);
      PutFourDigits(date, 6, t.Year);
      break;
    case DateOrder::Europe:
      PutTwoDigits(date, 0, t.Day);
      PutTwoDigits(date, 3, t.Month);
      PutFourDigits(date, 6, t.Year);
      break;
    default:  // Japan, and any unknown order: "yyyy/mm/dd"
      date = "0000/00/00";
      PutFourDigits(date, 0, t.Year);
      PutTwoDigits(date, 5, t.Month);
      PutTwoDigits(date, 8, t.Day);
      break;
  }
  time = "00:00:00";
  PutTwoDigits(time, 0, t.Hour);
  PutTwoDigits(time, 3, t.Minute);
  PutTwoDigits(time, 6, t.Second);
}

std::string ListDateTimeText(int32_t packed) {
  std::string text;
  AppendListDateTime(text, packed);
  return text;
}

void AppendListDateTime(std::string& text, int32_t packed) {
  const DosDateTime t = UnpackDosDateTime(packed);
  // Text may already hold earlier columns, so the positions count from its old end.
  const size_t at = text.size();
  text += "00.00.00 00:00:00";
  PutTwoDigits(text, at, t.Year);
  PutTwoDigits(text, at + 3, t.Month);
  PutTwoDigits(text, at + 6, t.Day);
  PutTwoDigits(text, at + 9, t.Hour);
  PutTwoDigits(text, at + 12, t.Minute);
  PutTwoDigits(text, at + 15, t.Second);
}

// The month comes first here whatever date order the user has.
std::string GeneratedOnText(int year, int month, int day, int hour, int minute, int second) {
  std::string text = "00/00/00 00:00:00";
  PutTwoDigits(text, 0, month);
  PutTwoDigits(text, 3, day);
  PutTwoDigits(text, 6, year);
  PutTwoDigits(text, 9, hour);
  PutTwoDigits(text, 12, minute);
  PutTwoDigits(text, 15, second);
  return text;
}

// Part seconds are dropped, so 65999 ms gives "00:01:05". Hours aren't wrapped at 24 and can take
// more than two digits: the largest argument gives "1193:02:47".
std::string ElapsedTimeText(uint32_t elapsedMs) {
  const uint32_t seconds = elapsedMs / 1000;
  return TwoDigitText(seconds / 3600) + ":" + TwoDigitText((seconds / 60) % 60) + ":" +
         TwoDigitText(seconds % 60);
}

std::string TwoDigitText(int64_t n) {
  std::string text = std::to_string(n);
  // A negative number gets no zero: 5 gives "05", -5 stays "-5".
  if (n >= 0 && n < 10) text.insert(0, 1, '0');
  return text;
}

std::string HexByte(uint8_t v) {
  std::string text(2, '0');
  text[0] = kHexDigits[v >> 4];
  text[1] = kHexDigits[v & 0xF];
  return text;
}

std::string HexWord(uint16_t v) {
  return HexByte(static_cast<uint8_t>(v >> 8)) + HexByte(static_cast<uint8_t>(v & 0xFF));
}

std::string HexLong(uint32_t v) {
  return HexWord(static_cast<uint16_t>(v >> 16)) + HexWord(static_cast<uint16_t>(v & 0xFFFF));
}

void AppendHex(std::string& text, uint32_t v, int digits) {
  // Put together first and appended once: a list or report appends two for every row.
  char hex[8];
  // The clamp keeps the count within the buffer; zero or less appends nothing.
  const size_t count = static_cast<size_t>(std::clamp(digits, 0, 8));
  // Filled from the last place backwards, so zeros lead a small value and high digits that don't
  // fit are lost: 0x1234 in two digits gives "34".
  for (size_t i = count; i-- > 0; v >>= 4) hex[i] = kHexDigits[v & 0xF];
  text.append(hex, count);
}

// Only the first four characters count: "12345" gives 0x1234, and an empty text 0.
uint16_t HexToWord(std::string_view text) { return static_cast<uint16_t>(HexValue(text, 4)); }

uint32_t HexToLong(std::string_view text) { return HexValue(text, 8); }

std::string UpperCaseText(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

int16_t TextToIntOrZero(std::string_view text) {
  // std::from_chars takes a minus but no plus, so a leading plus is removed first.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0;  // "+-5" is not a number
  }
  if (text.empty()) return 0;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12a" and " 12" both give 0.
  if (ec != std::errc() || ptr != end) return 0;
  // Out of range gives 0 instead of a wrapped value: 32767 is kept, 32768 is not.
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return 0;
  return static_cast<int16_t>(value);
}

std::string WordText(uint16_t value, int width) { return RightAligned(std::to_string(value), width); }

std::string LongText(int64_t value, int width) { return RightAligned(std::to_string(value), width); }

int LastPos(char c, std::string_view text) {
  const size_t pos = text.rfind(c);
  // In "a/b/c" the last "/" is at index 3, so the result is 4.
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

// Only the blank character is trimmed; tabs stay. A text of blanks alone gives an empty one.
std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void SplitPath(std::string_view path, std::string& directory, std::string& name, std::string& extension) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  directory = std::string(path.substr(0, nameStart));
  const std::string_view last = path.substr(nameStart);
  // Searched in the last part only, so a dot in a folder name doesn't count. "a/b.tar.gz" splits
  // into "a/", "b.tar" and ".gz"; ".profile" has an empty name and is all extension.
  const size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) {
    name = std::string(last);
    extension.clear();
  } else {
    name = std::string(last.substr(0, dot));
    extension = std::string(last.substr(dot));
  }
}

namespace {

// The length of the control character at text[i], or 0 when there is none there.
size_t ControlLengthAt(std::string_view text, size_t i) {
  // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20.
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  // 0xC2 also begins printable characters, so the next byte decides: C2 85 is a control, C2 A0 is
  // not. A lone 0xC2 at the end counts as none.
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

bool HasControlCharacters(std::string_view text) {
  // Looked for in every name a list or report writes: the bytes that may begin a control
  // character are found first, and only they are looked at closely.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 || c == 0x7F || c == 0xC2) && ControlLengthAt(text, i) != 0) return true;
  }
  return false;
}

std::string ControlCharactersShown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t control = ControlLengthAt(text, i);
    if (control == 0) {
      shown += text[i++];
    } else {
      shown += '?';
      // A two-byte control is skipped whole and leaves a single "?", so the text may get shorter.
      i += control;
    }
  }
  return shown;
}

}  // namespace vantorel

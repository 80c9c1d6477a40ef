// Text forms shared by the whole program: dates and times in the user's date order and
// in the fixed list-file form, the DOS packed date and time, hexadecimal checksums,
// number columns, path splitting and trimming. Every form is exact to the character:
// list files, Diff reports, the grid and the dialogs line their columns up on them.
// Two-digit years are the year mod 100.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/settings.h"

namespace vantorel {

struct DosDateTime {
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

DosDateTime UnpackDosDateTime(int32_t packed);
int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);
// A host broken-down local time packed, clamped to the DOS range: before 1980 gives
// 1980-01-01 00:00:00, after 2107 gives 2107-12-31 23:59:58.
int32_t PackClampedDosDateTime(int year, int month, int day, int hour, int minute, int second);

std::string ShortDateTimeText(int32_t packed, DateOrder order);  // "03/05/97 14:07"
void DateAndTimeTexts(int32_t packed, DateOrder order, std::string& date,
                      std::string& time);      // "03/05/1997", "14:07:08"
std::string ListDateTimeText(int32_t packed);  // "97.03.05 14:07:08"
// The same appended to text (no string of its own: a list writes one for every file).
void AppendListDateTime(std::string& text, int32_t packed);
// "mm/dd/yy hh:mm:ss" of a local time, for the "Generated on" lines.
std::string GeneratedOnText(int year, int month, int day, int hour, int minute, int second);

std::string ElapsedTimeText(uint32_t elapsedMs);  // "HH:MM:SS"
std::string TwoDigitText(int64_t n);

std::string HexByte(uint8_t v);
std::string HexWord(uint16_t v);
std::string HexLong(uint32_t v);
// v as digits hex digits (upper case), appended to text.
void AppendHex(std::string& text, uint32_t v, int digits);
uint16_t HexToWord(std::string_view text);  // lenient: a non-digit counts as 0
uint32_t HexToLong(std::string_view text);

std::string UpperCaseText(std::string_view text);  // a..z only
int16_t TextToIntOrZero(std::string_view text);
std::string WordText(uint16_t value, int width);  // right-aligned in at least width
std::string LongText(int64_t value, int width);

int LastPos(char c, std::string_view text);  // 1-based, 0 when absent
std::string TrimBlanks(std::string_view text);

// Directory up to and including the last "/", the name, and the extension from
// the last "." of the name on (with the dot; empty when none). Nothing is cut.
void SplitPath(std::string_view path, std::string& directory, std::string& name, std::string& extension);

// Control characters in names: the C0 bytes 0x00 to 0x1F, DEL 0x7F, and the C1 controls
// U+0080 to U+009F in their UTF-8 form (a terminal acts on those too). A name that holds
// one could end a line of a written file early or drive the terminal that shows it.
bool HasControlCharacters(std::string_view text);
// text with each control character shown as "?"; the same text when it holds none.
std::string ControlCharactersShown(std::string_view text);

}  // namespace vantorel

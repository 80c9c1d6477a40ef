#include "model/text_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

constexpr int32_t kMarch5th1997 = (17 * 512 + 3 * 32 + 5) << 16 | (14 * 2048 + 7 * 32 + 4);  // 14:07:08

TEST(DosDateTimeTest, PackAndUnpackAreInverse) {
  struct Case {
    int Y, Mo, D, H, Mi, S;
  };
  const std::vector<Case> cases = {
      {1980, 1, 1, 0, 0, 0},   {1997, 3, 5, 14, 7, 8},     {1999, 12, 31, 23, 59, 58},
      {2026, 6, 15, 8, 0, 30}, {2107, 12, 31, 23, 59, 58},  // the high bit of the date word set
  };
  for (const Case& c : cases) {
    const int32_t packed = PackDosDateTime(c.Y, c.Mo, c.D, c.H, c.Mi, c.S);
    const DosDateTime t = UnpackDosDateTime(packed);
    EXPECT_EQ(t.Year, c.Y);
    EXPECT_EQ(t.Month, c.Mo);
    EXPECT_EQ(t.Day, c.D);
    EXPECT_EQ(t.Hour, c.H);
    EXPECT_EQ(t.Minute, c.Mi);
    EXPECT_EQ(t.Second, c.S);
  }
  EXPECT_EQ(PackDosDateTime(1997, 3, 5, 14, 7, 8), kMarch5th1997);
  EXPECT_EQ(PackDosDateTime(1980, 1, 1, 0, 0, 0), 33 << 16);
  // Odd seconds round down to the even DOS second.
  EXPECT_EQ(PackDosDateTime(1997, 3, 5, 14, 7, 9), kMarch5th1997);
}

TEST(DosDateTimeTest, ClampedPackingKeepsTheDosRange) {
  EXPECT_EQ(PackClampedDosDateTime(1970, 1, 1, 0, 0, 0), PackDosDateTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackClampedDosDateTime(1979, 12, 31, 23, 59, 59), PackDosDateTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackClampedDosDateTime(2108, 1, 1, 0, 0, 0), PackDosDateTime(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(PackClampedDosDateTime(2107, 6, 1, 1, 2, 4), PackDosDateTime(2107, 6, 1, 1, 2, 4));
  EXPECT_EQ(PackClampedDosDateTime(1980, 1, 1, 0, 0, 1), PackDosDateTime(1980, 1, 1, 0, 0, 0));
}

TEST(DateTextTest, ThreeDateOrdersAndTheListForm) {
  struct Case {
    DateOrder Order;
    const char* Short;
    const char* Date;
  };
  const std::vector<Case> cases = {
      {DateOrder::USA, "03/05/97 14:07", "03/05/1997"},
      {DateOrder::Europe, "05/03/97 14:07", "05/03/1997"},
      {DateOrder::Japan, "97/03/05 14:07", "1997/03/05"},
      {static_cast<DateOrder>(7), "97/03/05 14:07", "1997/03/05"},  // unknown order is Japan
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortDateTimeText(kMarch5th1997, c.Order), c.Short);
    std::string date, time;
    DateAndTimeTexts(kMarch5th1997, c.Order, date, time);
    EXPECT_EQ(date, c.Date);
    EXPECT_EQ(time, "14:07:08");
  }
  EXPECT_EQ(ListDateTimeText(kMarch5th1997), "97.03.05 14:07:08");
}

TEST(DateTextTest, EdgeDates) {
  const int32_t first = PackDosDateTime(1980, 1, 1, 0, 0, 0);
  EXPECT_EQ(ShortDateTimeText(first, DateOrder::USA), "01/01/80 00:00");
  std::string date, time;
  DateAndTimeTexts(first, DateOrder::USA, date, time);
  EXPECT_EQ(date, "01/01/1980");
  EXPECT_EQ(time, "00:00:00");
  EXPECT_EQ(ListDateTimeText(first), "80.01.01 00:00:00");

  EXPECT_EQ(ShortDateTimeText(PackDosDateTime(1997, 12, 31, 23, 59, 58), DateOrder::Europe),
            "31/12/97 23:59");

  // Years from 2000 on show as the year mod 100.
  const int32_t later = PackDosDateTime(2005, 11, 9, 7, 3, 2);
  EXPECT_EQ(ShortDateTimeText(later, DateOrder::USA), "11/09/05 07:03");
  EXPECT_EQ(ListDateTimeText(later), "05.11.09 07:03:02");
  DateAndTimeTexts(later, DateOrder::Japan, date, time);
  EXPECT_EQ(date, "2005/11/09");
  EXPECT_EQ(time, "07:03:02");
}

TEST(DateTextTest, GeneratedOnIsMonthDayYear) {
  EXPECT_EQ(GeneratedOnText(2026, 12, 22, 9, 30, 5), "12/22/26 09:30:05");
  EXPECT_EQ(GeneratedOnText(1999, 1, 2, 23, 0, 59), "01/02/99 23:00:59");
}

TEST(NumberTextTest, ElapsedAndTwoDigits) {
  EXPECT_EQ(TwoDigitText(0), "00");
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(12), "12");
  EXPECT_EQ(TwoDigitText(123), "123");
  EXPECT_EQ(ElapsedTimeText(0), "00:00:00");
  EXPECT_EQ(ElapsedTimeText(999), "00:00:00");
  EXPECT_EQ(ElapsedTimeText(61'000), "00:01:01");
  EXPECT_EQ(ElapsedTimeText((3 * 3600 + 25 * 60 + 9) * 1000u + 500), "03:25:09");
  EXPECT_EQ(ElapsedTimeText(123u * 3600 * 1000), "123:00:00");
}

TEST(NumberTextTest, HexForms) {
  EXPECT_EQ(HexByte(0xA5), "A5");
  EXPECT_EQ(HexByte(0x0F), "0F");
  EXPECT_EQ(HexWord(0xBB3D), "BB3D");
  EXPECT_EQ(HexWord(0x0001), "0001");
  EXPECT_EQ(HexLong(0xCBF43926u), "CBF43926");
  EXPECT_EQ(HexLong(0), "00000000");
  EXPECT_EQ(HexLong(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(HexToLong("ffffffff"), 0xFFFFFFFFu);
  EXPECT_EQ(HexToLong("CBF43926"), 0xCBF43926u);
  EXPECT_EQ(HexToLong("12G4ZZ78"), 0x12040078u);
  EXPECT_EQ(HexToLong("0000000A99"), 0xAu);  // positions beyond 8 ignored
  EXPECT_EQ(HexToWord("bb3d"), 0xBB3D);
  EXPECT_EQ(HexToWord("x1y2"), 0x0102);
  EXPECT_EQ(HexToWord("12345"), 0x1234);
  EXPECT_EQ(HexToWord(""), 0);
}

TEST(NumberTextTest, DecimalForms) {
  struct Case {
    const char* Text;
    int16_t Value;
  };
  const std::vector<Case> cases = {
      {"0", 0},           {"42", 42}, {"-17", -17}, {"+5", 5},          {"32767", 32767},
      {"-32768", -32768}, {"", 0},    {"32768", 0}, {"12a", 0},         {" 12", 0},
      {"abc", 0},         {"-", 0},   {"+-3", 0},   {"99999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToIntOrZero(c.Text), c.Value) << c.Text;

  EXPECT_EQ(WordText(65535, 0), "65535");
  EXPECT_EQ(WordText(7, 5), "    7");
  EXPECT_EQ(WordText(12345, 3), "12345");
  EXPECT_EQ(LongText(-42, 6), "   -42");
  EXPECT_EQ(LongText(5'000'000'000LL, 10), "5000000000");
  EXPECT_EQ(LongText(5'000'000'000LL, 12), "  5000000000");
  EXPECT_EQ(LongText(0, 0), "0");
}

TEST(PlainTextTest, UpperCaseTrimAndLastPos) {
  EXPECT_EQ(UpperCaseText("abc-XYZ_09 z"), "ABC-XYZ_09 Z");
  EXPECT_EQ(UpperCaseText("caf\xc3\xa9"), "CAF\xc3\xa9");  // bytes above 127 unchanged
  EXPECT_EQ(UpperCaseText("`{@["), "`{@[");                // neighbours of the letter ranges
  EXPECT_EQ(TrimBlanks("  A B  "), "A B");
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("X"), "X");
  EXPECT_EQ(LastPos('/', "A/B/C"), 4);
  EXPECT_EQ(LastPos('/', "ABC"), 0);
  EXPECT_EQ(LastPos('A', "A"), 1);
}

TEST(PlainTextTest, SplitPathUsesTheLastDotOfTheLastComponent) {
  struct Case {
    const char* Path;
    const char* Dir;
    const char* Name;
    const char* Ext;
  };
  const std::vector<Case> cases = {
      {"/dir/File.txt", "/dir/", "File", ".txt"},
      {"/dir.x/file", "/dir.x/", "file", ""},
      {"archive.tar.gz", "", "archive.tar", ".gz"},
      {"/a/averylongfilename.document", "/a/", "averylongfilename", ".document"},
      {"README.", "", "README", "."},
      {"/only/dir/", "/only/dir/", "", ""},
      {"a:b.txt", "", "a:b", ".txt"},  // ":" is an ordinary character on this host
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string dir = "junk", name = "junk", ext = "junk";
    SplitPath(c.Path, dir, name, ext);
    EXPECT_EQ(dir, c.Dir) << c.Path;
    EXPECT_EQ(name, c.Name) << c.Path;
    EXPECT_EQ(ext, c.Ext) << c.Path;
  }
}

}  // namespace
}  // namespace vantorel

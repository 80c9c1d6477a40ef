/*
 * Builds one row by hand and checks the size, date and checksum texts RowFactsOf gives for a half,
 * as the run's CRC kind changes and when the half is absent.
 */
#include "engine/row_facts.h"

#include <gtest/gtest.h>

#include "model/text_forms.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

TEST(RowFacts, SizeDateAndCrcOfEachHalf) {
  test::TestEnv env;
  FileEntry row;
  row.NewSize = 1234567;
  row.NewCrc = 0x00ABCDEF;
  row.NewTime = test::LocalSeconds(1997, 3, 5, 14, 7, 8);
  row.OldSize = 1;
  row.OldCrc = 0x1234BEEF;
  row.OldTime = test::LocalSeconds(2026, 12, 24, 0, 0, 0);
  const struct {
    uint8_t CrcKind;
    Side Half;
    const char* Size;
    const char* Date;
    const char* Crc;
  } cases[] = {
      {Crc32, Side::New, "1,234,567 bytes", "1997-03-05 14:07:08", "00ABCDEF"},
      {Crc32, Side::Old, "1 byte", "2026-12-24 00:00:00", "1234BEEF"},
      {Crc16, Side::Old, "1 byte", "2026-12-24 00:00:00", "BEEF"},
      {CrcNone, Side::New, "1,234,567 bytes", "1997-03-05 14:07:08", "-"},
  };
  for (const auto& c : cases) {
    // The CRC kind belongs to the run, not the row: OldCrc 0x1234BEEF reads 1234BEEF under Crc32,
    // but only its low 16 bits, BEEF, under Crc16.
    env.State->RunCrcKind = c.CrcKind;
    const RowFacts facts = RowFactsOf(*env.State, row, c.Half, true);
    EXPECT_EQ(facts.SizeText, c.Size);
    EXPECT_EQ(facts.DateText, c.Date);
    EXPECT_EQ(facts.CrcText, c.Crc);
  }
  // The row still holds New values, so the empty size comes from the last argument.
  const RowFacts absent = RowFactsOf(*env.State, row, Side::New, false);
  EXPECT_FALSE(absent.Present);
  EXPECT_EQ(absent.SizeText, "");
}

}  // namespace
}  // namespace vantorel

/*
 * Checks the texts and bold flags that DescribeFileInfo gives for one comparison row, and the
 * helpers AttributeText and StatusWords on their own. The row tests add a file on one side or on
 * both, fetch the row by name and compare the description field by field. Where both sides exist,
 * ApplyFilter runs before the row is read. The last test covers rows with one side only and list
 * mode.
 */
#include "engine/file_info.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "model/text_forms.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;
using test::FindRow;

class FileInfoTest : public ::testing::Test {
 protected:
  AppState& state() { return *env.State; }
  test::TestEnv env;
};

// 0x20 shows as A and 0x01 as R, so 0x21 gives both and 0x27 fills all four places. 0x10 has no
// letter. 0x08 replaces the letters altogether: 0x29 is 0x08 with 0x21 and yields no R or A.
TEST(FileInfoTextTest, AttributeAndStatusTexts) {
  struct Case {
    uint8_t attr;
    const char* text;
  } cases[] = {{0x00, "- - - -"}, {0x21, "R - - A"}, {0x02, "- H - -"},      {0x04, "- - S -"},
               {0x27, "R H S A"}, {0x10, "- - - -"}, {0x08, "Volume label"}, {0x29, "Volume label"}};
  for (const Case& c : cases) EXPECT_EQ(AttributeText(c.attr), c.text) << int(c.attr);
  // The spaces after each word belong to the text, two after Identical and three after the others,
  // so a comparison must include them.
  EXPECT_EQ(StatusWords(Newer | Bigger), "Newer   Bigger   ");
  EXPECT_EQ(StatusWords(Identical), "Identical  ");
  EXPECT_EQ(StatusWords(0xFF),
            "Identical  CRC-different   Inserted   Deleted   Newer   Older   Bigger   Smaller   ");
}

TEST_F(FileInfoTest, NewerAndBiggerMarksTheSizesAndOnlyTheTimeThatDiffers) {
  state().Options.DateFormat = DateOrder::Europe;
  AddRow(state(), Side::New, "docs/report.txt", 0xCBF43926, test::LocalSeconds(1997, 3, 5, 14, 7, 8), 2048,
         0x20);
  AddRow(state(), Side::Old, "docs/report.txt", 0xCBF43926, test::LocalSeconds(1997, 3, 5, 9, 0, 0), 1000,
         0x20);
  ApplyFilter(state());  // the filter pass settles Identical
  const FileEntry& row = *FindRow(state(), "docs/report.txt");
  ASSERT_EQ(row.Status, Newer | Bigger);
  const FileInfoTexts info = DescribeFileInfo(state(), row);
  EXPECT_EQ(info.Name, "report.txt");
  EXPECT_EQ(info.Status, "Newer   Bigger   ");
  EXPECT_EQ(info.New.Size, "2048");
  EXPECT_EQ(info.Old.Size, "1000");
  EXPECT_EQ(info.New.Date, "05/03/1997");
  EXPECT_EQ(info.New.Time, "14:07:08");
  EXPECT_EQ(info.Old.Time, "09:00:00");
  EXPECT_EQ(info.New.Crc, "CBF43926");
  EXPECT_EQ(info.New.Attr, "- - - A");
  EXPECT_TRUE(info.New.Enabled && info.Old.Enabled);
  EXPECT_TRUE(info.BoldSize);
  EXPECT_TRUE(info.BoldTime);
  // Both times fall on 5 March, so only the time of day is bold.
  EXPECT_FALSE(info.BoldDate);
  EXPECT_FALSE(info.BoldCrc);
  EXPECT_FALSE(info.BoldAttr);
}

TEST_F(FileInfoTest, AnAttributeOnlyDifferenceIsIdenticalWithBoldAttributes) {
  const int64_t when = test::LocalSeconds(2020, 1, 2, 3, 4, 6);
  // The attributes differ by 0x20 alone, which must not cost the row its Identical status.
  AddRow(state(), Side::New, "a.bin", 7, when, 10, 0x21);
  AddRow(state(), Side::Old, "a.bin", 7, when, 10, 0x01);
  ApplyFilter(state());
  const FileEntry& row = *FindRow(state(), "a.bin");
  ASSERT_EQ(row.Status, Identical);
  const FileInfoTexts info = DescribeFileInfo(state(), row);
  EXPECT_EQ(info.Status, "Identical  ");
  EXPECT_EQ(info.New.Attr, "R - - A");
  EXPECT_EQ(info.Old.Attr, "R - - -");
  EXPECT_TRUE(info.BoldAttr);
  EXPECT_FALSE(info.BoldSize || info.BoldDate || info.BoldTime || info.BoldCrc);
}

TEST_F(FileInfoTest, MissingSidesAndListMode) {
  AddRow(state(), Side::Old, "gone/old.txt", 1, test::LocalSeconds(2001, 1, 1, 0, 0, 0), 5, 0x01);
  AddRow(state(), Side::New, "fresh", 1, test::LocalSeconds(2001, 1, 1, 0, 0, 0), 5, 0x00);
  // Neither row went through ApplyFilter: Deleted and Inserted are there as soon as the rows are
  // added.
  const FileInfoTexts deleted = DescribeFileInfo(state(), *FindRow(state(), "gone/old.txt"));
  EXPECT_EQ(deleted.Status, "Deleted   ");
  EXPECT_FALSE(deleted.New.Enabled);
  for (const std::string* t :
       {&deleted.New.Size, &deleted.New.Date, &deleted.New.Time, &deleted.New.Crc, &deleted.New.Attr})
    EXPECT_EQ(*t, "<n/a>");
  EXPECT_TRUE(deleted.Old.Enabled);
  EXPECT_EQ(deleted.Old.Attr, "R - - -");
  EXPECT_FALSE(deleted.BoldAttr);  // only one side has attributes

  const FileInfoTexts inserted = DescribeFileInfo(state(), *FindRow(state(), "fresh"));
  EXPECT_EQ(inserted.Status, "Inserted   ");
  EXPECT_FALSE(inserted.Old.Enabled);
  EXPECT_EQ(inserted.Old.Crc, "<n/a>");

  // In list-generation mode the status word holds a CRC-16; the row is a New file alone.
  FileEntry listed = *FindRow(state(), "fresh");
  // Read as flags, 0xFFFF would print all the status words, and the 99 would show as an Old size.
  // Working on a copy keeps both values out of the stored row.
  listed.Status = 0xFFFF;
  listed.OldSize = 99;
  state().ListMode = true;
  const FileInfoTexts inList = DescribeFileInfo(state(), listed);
  EXPECT_EQ(inList.Status, "(n/a)");
  EXPECT_TRUE(inList.New.Enabled);
  EXPECT_EQ(inList.Old.Size, "<n/a>");
  EXPECT_FALSE(inList.BoldCrc || inList.BoldSize || inList.BoldDate || inList.BoldTime || inList.BoldAttr);
}

}  // namespace
}  // namespace vantorel

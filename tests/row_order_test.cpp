#include "engine/row_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// Five rows in comparison order (directory part first, then the file name, byte order),
// each known by the first letter of its file name. Two rows tie on the New size and time
// and on the directory, so a sort that does not keep the comparison order among ties shows.
std::vector<FileEntry> ComparisonRows() {
  auto row = [](const char* name, int64_t newSize, int64_t newTime, uint32_t newCrc, int64_t oldSize,
                int64_t oldTime, uint32_t oldCrc, uint16_t status) {
    FileEntry e;
    e.Name = name;
    e.NewSize = newSize;
    e.NewTime = newTime;
    e.NewCrc = newCrc;
    e.OldSize = oldSize;
    e.OldTime = oldTime;
    e.OldCrc = oldCrc;
    e.Status = status;
    return e;
  };
  return {
      row("Beta.txt", 30, 300, 0xC0, 30, 300, 0xC0, Identical),
      row("alpha.txt", 0, 0, 0, 10, 100, 0xA0, Deleted),  // no New half
      row("sub/Zed.txt", 20, 200, 0xF0, 20, 900, 0xF0, Older | Identical),
      row("sub/zed.txt", 20, 200, 0xB0, 0, 0, 0, Inserted),  // no Old half
      row("sub/deeper/Yak.txt", 5000000000, -5, 0x10, 40, 400, 0x20, CrcDiffers | Newer | Bigger),
  };
}

std::string Letters(const std::vector<FileEntry*>& rows) {
  std::string letters;
  for (const FileEntry* row : rows) {
    const size_t slash = row->Name.rfind('/');
    letters += row->Name[slash == std::string_view::npos ? 0 : slash + 1];
  }
  return letters;
}

std::string Sorted(SortKey key, bool descending, bool listMode) {
  std::vector<FileEntry> storage = ComparisonRows();
  std::vector<FileEntry*> rows;
  for (FileEntry& e : storage) rows.push_back(&e);
  SortRows(rows, {key, descending}, listMode);
  return Letters(rows);
}

TEST(RowOrderTest, SortsByEachKeyBothWays) {
  struct Case {
    SortKey Key;
    bool Descending;
    const char* Expected;
  };
  const Case cases[] = {
      {SortKey::None, false, "BaZzY"},
      // File names in byte order (capitals first); the row without the half goes last.
      {SortKey::NewName, false, "BYZza"},
      {SortKey::NewName, true, "zZYBa"},
      {SortKey::OldName, false, "BYZaz"},
      {SortKey::NewSize, false, "ZzBYa"},  // 20 = 20 keep comparison order; 5e9 > 32 bits
      {SortKey::NewSize, true, "YBZza"},   // ties keep comparison order descending too
      {SortKey::NewTime, false, "YZzBa"},  // -5 first: times are signed
      {SortKey::NewCrc, false, "YzBZa"},
      {SortKey::OldSize, false, "aZBYz"},
      {SortKey::OldSize, true, "YBZaz"},
      {SortKey::OldTime, true, "ZYBaz"},
      {SortKey::OldCrc, false, "YaBZz"},
      {SortKey::Status, false, "BzaZY"},  // 0x01, 0x04, 0x08, 0x21, 0x52
      {SortKey::Status, true, "YZazB"},
      {SortKey::Directory, false, "BaZzY"},
      {SortKey::Directory, true, "YZzBa"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sorted(c.Key, c.Descending, false), c.Expected)
        << "key " << static_cast<int>(c.Key) << (c.Descending ? " descending" : " ascending");
}

TEST(RowOrderTest, ListModeRowsAlwaysHaveTheirNewHalf) {
  // In list mode the status word is a CRC-16: its Deleted bit says nothing.
  EXPECT_EQ(Sorted(SortKey::NewName, false, true), "BYZaz");
  EXPECT_EQ(Sorted(SortKey::NewSize, false, true), "aZzBY");
}

TEST(RowOrderTest, LongNamesSharingTheirFirstBytesCompareWhole) {
  // The first eight bytes are a precomputed key; names equal there are told apart after.
  std::vector<FileEntry> storage(4);
  const char* names[] = {"d/common_prefix_2", "d/common_prefix_10", "d/common_prefix_1", "d/common_p"};
  for (size_t i = 0; i < 4; ++i) storage[i].Name = names[i];
  std::vector<FileEntry*> rows;
  for (FileEntry& e : storage) rows.push_back(&e);
  SortRows(rows, {SortKey::NewName, false}, false);
  std::vector<std::string_view> got;
  for (const FileEntry* row : rows) got.push_back(row->Name);
  EXPECT_EQ(got, (std::vector<std::string_view>{"d/common_p", "d/common_prefix_1", "d/common_prefix_10",
                                                "d/common_prefix_2"}));
  SortRows(rows, {SortKey::NewName, true}, false);
  EXPECT_EQ(rows.front()->Name, "d/common_prefix_2");
  EXPECT_EQ(rows.back()->Name, "d/common_p");
}

TEST(RowOrderTest, ColumnClicksCycleAscendingDescendingAndBack) {
  SortOrder order;
  order = NextSortOrder(order, 2, false);
  EXPECT_EQ(order, (SortOrder{SortKey::NewSize, false}));
  order = NextSortOrder(order, 2, false);
  EXPECT_EQ(order, (SortOrder{SortKey::NewSize, true}));
  order = NextSortOrder(order, 2, false);
  EXPECT_EQ(order, SortOrder{});
  // Another column starts over ascending; the separator changes nothing.
  order = NextSortOrder(SortOrder{SortKey::NewSize, true}, 7, false);
  EXPECT_EQ(order, (SortOrder{SortKey::OldTime, false}));
  EXPECT_EQ(NextSortOrder(order, 4, false), order);
}

TEST(RowOrderTest, ColumnsAndKeysMapBothWays) {
  struct Case {
    int Column;
    bool ListMode;
    SortKey Key;
  };
  const Case cases[] = {
      {1, false, SortKey::NewName}, {2, false, SortKey::NewSize},   {3, false, SortKey::NewTime},
      {4, false, SortKey::None},    {5, false, SortKey::OldName},   {6, false, SortKey::OldSize},
      {7, false, SortKey::OldTime}, {8, false, SortKey::Directory}, {5, true, SortKey::Status},
      {6, true, SortKey::NewCrc},   {7, true, SortKey::None},       {8, true, SortKey::Directory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortKeyOfColumn(c.Column, c.ListMode), c.Key) << c.Column << " " << c.ListMode;
    if (c.Key != SortKey::None) {
      EXPECT_EQ(ColumnOfSortKey(c.Key, c.ListMode), c.Column);
    }
  }
  // Keys no compare-mode column shows.
  EXPECT_EQ(ColumnOfSortKey(SortKey::Status, false), 0);
  EXPECT_EQ(ColumnOfSortKey(SortKey::OldCrc, false), 0);
}

}  // namespace
}  // namespace vantorel

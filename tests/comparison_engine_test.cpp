/*
 * Checks how files of a New and an Old side become comparison rows, and what the counters, the CRC
 * agreement and the clearing do around that. Tests feed files in with AddRow, New side before Old,
 * look the row up by name and check its status bits and the figures in AppState. Each test or
 * table case builds its own TestEnv, so no row, option or counter carries over.
 */
#include "engine/comparison_engine.h"

#include <gtest/gtest.h>

#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;
using test::FindRow;

// One New and Old pair with the status it must give. The expected bits add up: 0x01 is Identical,
// 0x02 CRC differs, 0x10 Newer, 0x20 Older, 0x40 Bigger and 0x80 Smaller, all seen from the New
// file. So CRC 7 against 8, date 101 against 100 and size 4 against 5 give 0x02 + 0x10 + 0x80 =
// 0x92.
struct StatusCase {
  const char* what;
  uint32_t newCrc, oldCrc;
  int32_t newDate, oldDate;
  int64_t newSize, oldSize;
  bool quick;
  uint16_t expected;
};

TEST(AddFileToComparison, StatusBitsOfMatchedRows) {
  const StatusCase cases[] = {
      {"same everything", 7, 7, 100, 100, 5, 5, false, 0x01},
      {"crc differs, newer, smaller", 7, 8, 101, 100, 4, 5, false, 0x92},
      {"same crc, new 2 seconds earlier", 7, 7, 99, 100, 5, 5, false, 0x21},
      {"different crcs with Quick", 7, 8, 100, 100, 5, 5, true, 0x01},
      {"older and bigger", 7, 7, 50, 100, 9, 5, false, 0x61},
      {"sizes above 32 bits", 1, 1, 0, 0, int64_t{5} << 32, int64_t{4} << 32, false, 0x41},
  };
  for (const StatusCase& c : cases) {
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.Quick = c.quick;
    // The New file makes the row and the Old file completes it, so the order matters. The
    // attributes differ on purpose in every case, yet no expected status reflects that.
    AddRow(s, Side::New, "dir/file.txt", c.newCrc, c.newDate, c.newSize, 0x20);
    AddRow(s, Side::Old, "dir/file.txt", c.oldCrc, c.oldDate, c.oldSize, 0x01);
    FileEntry* row = FindRow(s, "dir/file.txt");
    ASSERT_NE(row, nullptr) << c.what;
    EXPECT_EQ(row->Status, c.expected) << c.what;
    EXPECT_EQ(row->NewCrc, c.newCrc) << c.what;
    EXPECT_EQ(row->OldSize, c.oldSize) << c.what;
    EXPECT_EQ(row->NewAttr, 0x20) << c.what;
    EXPECT_EQ(row->OldAttr, 0x01) << c.what;  // copied, never compared
    EXPECT_EQ(s.Comparison->Count(), 1) << c.what;
  }
}

TEST(AddFileToComparison, OneSidedRowsAndAccounting) {
  test::TestEnv env;
  AppState& s = *env.State;
  AddRow(s, Side::New, "only-new", 1, 2, 3);
  AddRow(s, Side::Old, "only-old", 4, 5, 6);
  FileEntry* inserted = FindRow(s, "only-new");
  FileEntry* deleted = FindRow(s, "only-old");
  ASSERT_TRUE(inserted && deleted);
  EXPECT_EQ(inserted->Status, Inserted);
  // The OR of the three fields is zero just when each of them is, so one check covers the whole
  // empty side.
  EXPECT_EQ(inserted->OldCrc | inserted->OldTime | inserted->OldSize, 0);
  EXPECT_EQ(deleted->Status, Deleted);
  EXPECT_EQ(deleted->NewCrc | deleted->NewTime | deleted->NewSize, 0);
  EXPECT_EQ(deleted->OldSize, 6);
  EXPECT_EQ(s.FilesRead, 2);
  // A row costs 34 bytes plus the length of its name; both names have 8 characters, which makes
  // 84.
  EXPECT_EQ(s.MemoryUsed, (34 + 8) + (34 + 8));
}

TEST(AddFileToComparison, IgnorePathDuplicates) {
  test::TestEnv env;
  AppState& s = *env.State;
  // Two New files of the same name: the first read is the row.
  AddRow(s, Side::New, "X.TXT", 0x111, 10, 1);
  AddRow(s, Side::New, "X.TXT", 0x222, 10, 2);
  // Two Old files of that name: each completes the row; the last one decides.
  AddRow(s, Side::Old, "X.TXT", 0x333, 10, 1);
  AddRow(s, Side::Old, "X.TXT", 0x111, 10, 1);
  // Two Old files without a New partner: the first is the Deleted row.
  AddRow(s, Side::Old, "Y.TXT", 0x444, 10, 7);
  AddRow(s, Side::Old, "Y.TXT", 0x555, 10, 8);
  EXPECT_EQ(s.FilesRead, 6);
  FileEntry* x = FindRow(s, "X.TXT");
  FileEntry* y = FindRow(s, "Y.TXT");
  ASSERT_TRUE(x && y);
  EXPECT_EQ(s.Comparison->Count(), 2);
  EXPECT_EQ(x->NewCrc, 0x111u);
  EXPECT_EQ(x->Status, Identical);  // compared anew against the second Old file
  EXPECT_EQ(y->Status, Deleted);
  EXPECT_EQ(y->OldCrc, 0x444u);
}

TEST(AddFileToComparison, ListModeKeepsTheReadersStatus) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.ListMode = true;
  // Set before the row is added, because in list mode the row takes over this value instead of
  // getting comparison bits.
  s.Scratch->Status = 0xBB3D;  // the file's CRC-16
  AddRow(s, Side::New, "a", 0xCBF43926);
  FileEntry* row = FindRow(s, "a");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Status, 0xBB3D);
}

TEST(CreateEntry, StopsOneFileBeforeTheLimit) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.Comparison->MaxFiles = 2;
  AddRow(s, Side::New, "a");
  AddRow(s, Side::New, "b");
  try {
    // The third file exceeds MaxFiles = 2 and must throw ProgramExit; FAIL is reached just when it
    // returns normally.
    AddRow(s, Side::New, "c");
    FAIL() << "no termination";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.Code, 1);
  }
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "Maximum file count reached, 3 files read.");
}

TEST(AgreeCrcWidths, Table) {
  struct Case {
    uint8_t newKind, newCrc, oldKind, oldCrc;
    uint8_t runCrc;
    bool quick;
  } cases[] = {
      {KindDirectory, Crc32, KindZip, Crc32, Crc32, false},
      {KindList, Crc32, KindLha, Crc16, Crc16, false},  // a list holds both widths
      {KindLha, Crc16, KindList, Crc32, Crc16, false},
      {KindDirectory, Crc32, KindZoo, Crc16, CrcNone, true},
      {KindLha, Crc16, KindArc, Crc16, Crc16, false},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    AppState& s = *env.State;
    s.NewSet.Kind = c.newKind;
    s.NewSet.CrcKind = c.newCrc;
    s.OldSet.Kind = c.oldKind;
    s.OldSet.CrcKind = c.oldCrc;
    // Two sides with a common width use it. A directory with CRC-32 against a Zoo archive with
    // CRC-16 has none, so the run gets CrcNone and Quick is switched on to leave CRCs out.
    AgreeCrcWidths(s);
    EXPECT_EQ(s.RunCrcKind, c.runCrc);
    EXPECT_EQ(s.Options.Quick, c.quick);
    EXPECT_EQ(s.NewSet.CrcKind, c.newCrc);  // the sides keep what they supply
    EXPECT_EQ(s.OldSet.CrcKind, c.oldCrc);
  }
}

TEST(ClearComparison, ResetsRowsAndCounters) {
  test::TestEnv env;
  AppState& s = *env.State;
  AddRow(s, Side::New, "a", 0, 0, 10);
  s.BytesRead = 10;
  s.ErrorFiles = 3;
  SettleComparison(s);
  ClearComparison(s);
  EXPECT_EQ(s.Comparison->Count(), 0);
  EXPECT_EQ(s.FilesRead, 0);
  EXPECT_EQ(s.MemoryUsed, 0);
  EXPECT_EQ(s.BytesRead, 0);
  EXPECT_EQ(s.ErrorFiles, 3);  // kept: the status dialog shows the run's value
}

}  // namespace
}  // namespace vantorel

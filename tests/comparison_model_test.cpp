// The comparison engine against a plain model of what it must produce, on random sets
// with duplicate names on both sides, empty sides and exact and coarse times.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/row_time.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

struct File {
  std::string Name;
  uint32_t Crc;
  int64_t Time;
  int64_t Size;
  uint8_t Flags;
  bool operator==(const File&) const = default;
};

struct ModelRow {
  uint16_t Status = 0;
  File New{}, Old{};
  bool operator==(const ModelRow&) const = default;
};

// What the rows must be: the first New file of a name makes the row; every Old file of
// a name with a New file completes the row anew; the first Old file of a name without
// one makes a Deleted row, later ones are only counted.
std::map<std::string, ModelRow> Model(const std::vector<File>& news, const std::vector<File>& olds,
                                      bool quick) {
  std::map<std::string, ModelRow> rows;
  for (const File& f : news)
    if (!rows.count(f.Name)) rows[f.Name] = {Inserted, f, File{}};
  for (const File& f : olds) {
    auto it = rows.find(f.Name);
    if (it == rows.end()) {
      rows[f.Name] = {Deleted, File{}, f};
      continue;
    }
    ModelRow& row = it->second;
    if (row.Status == Deleted) continue;
    row.Old = f;
    row.Status = Identical;
    if (!quick && row.New.Crc != f.Crc) row.Status = CrcDiffers;
    // The time rule written out on its own: one second of slack only between an exact
    // and a coarse time.
    const bool oneCoarse = (row.New.Flags & TimeCoarse) != (f.Flags & TimeCoarse);
    const int64_t d = row.New.Time - f.Time;
    if (d > (oneCoarse ? 1 : 0)) row.Status |= Newer;
    if (d < (oneCoarse ? -1 : 0)) row.Status |= Older;
    if (row.New.Size > f.Size) row.Status |= Bigger;
    if (row.New.Size < f.Size) row.Status |= Smaller;
  }
  return rows;
}

std::vector<File> RandomFiles(std::mt19937& rng, int count, int names) {
  std::vector<File> files;
  const int64_t base = 1700000000;
  for (int i = 0; i < count; ++i) {
    const std::string dir = rng() % 3 == 0 ? "d" + std::to_string(rng() % 3) + "/" : "";
    files.push_back({dir + "f" + std::to_string(rng() % names), static_cast<uint32_t>(rng() % 3),
                     base + static_cast<int64_t>(rng() % 5) + (rng() % 4 == 0 ? int64_t{700000000} : 0),
                     static_cast<int64_t>(rng() % 3), static_cast<uint8_t>(rng() % 2 ? TimeCoarse : 0)});
  }
  return files;
}

TEST(ComparisonModel, RandomSetsWithDuplicatesAndEmptySidesMatchTheModel) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 400; ++round) {
    const int newCount = round % 5 == 0 ? 0 : static_cast<int>(rng() % 30);
    const int oldCount = round % 7 == 0 ? 0 : static_cast<int>(rng() % 30);
    const int names = 1 + static_cast<int>(rng() % 12);
    const std::vector<File> news = RandomFiles(rng, newCount, names);
    const std::vector<File> olds = RandomFiles(rng, oldCount, names);
    const bool quick = rng() % 4 == 0;
    SCOPED_TRACE("round " + std::to_string(round));

    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.Quick = quick;
    for (const File& f : news) test::AddRow(s, Side::New, f.Name, f.Crc, f.Time, f.Size, 0, f.Flags);
    SettleComparison(s);
    for (const File& f : olds) test::AddRow(s, Side::Old, f.Name, f.Crc, f.Time, f.Size, 0, f.Flags);
    SettleComparison(s);

    const std::map<std::string, ModelRow> expected = Model(news, olds, quick);
    EXPECT_EQ(s.FilesRead, newCount + oldCount);
    ASSERT_EQ(s.Comparison->Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < s.Comparison->Count(); ++i) {
      const FileEntry& row = *s.Comparison->ItemAt(i);
      const auto it = expected.find(std::string(row.Name));
      ASSERT_NE(it, expected.end()) << row.Name;
      const ModelRow& m = it->second;
      const ModelRow got{row.Status,
                         {m.New.Name, row.NewCrc, row.NewTime, row.NewSize, row.NewFlags},
                         {m.Old.Name, row.OldCrc, row.OldTime, row.OldSize, row.OldFlags}};
      EXPECT_EQ(got.Status, m.Status) << row.Name;
      EXPECT_TRUE(got == m) << row.Name;
    }
  }
}

// The case that went wrong: no New files, and a name twice among the Old ones.
TEST(ComparisonModel, DuplicateOldFileAgainstAnEmptyNewSideStaysDeleted) {
  test::TestEnv env;
  AppState& s = *env.State;
  SettleComparison(s);
  test::AddRow(s, Side::Old, "a", 1, 100, 1);
  test::AddRow(s, Side::Old, "b", 2, 100, 2);
  test::AddRow(s, Side::Old, "a", 3, 200, 3);
  SettleComparison(s);
  ASSERT_EQ(s.Comparison->Count(), 2);
  const FileEntry* a = test::FindRow(s, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Status, Deleted);
  EXPECT_EQ(a->OldCrc, 1u);
  EXPECT_EQ(a->OldSize, 1);
  EXPECT_EQ(s.FilesRead, 3);
}

}  // namespace
}  // namespace vantorel

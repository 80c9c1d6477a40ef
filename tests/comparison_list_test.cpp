#include "model/comparison_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/scripted_ui.h"

namespace vantorel {
namespace {

TEST(CompareNames, OrdersFilesBeforeSubdirectories) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"A.TXT", "A.TXT", 0},
      {"ZZZ.TXT", "A/B.TXT", -1},   // root files before anything in a subdirectory
      {"A/B/C.TXT", "A/Z.TXT", 1},  // a directory's files before its subdirectories
      {"a.txt", "A.TXT", 1},        // by character code: case-sensitive
      {"A/B", "A/B/C", -1},
      {"AB", "A/B", -1},
      {"A", "AB", -1},               // a prefix is smaller
      {"dir/\xC3\xA9", "dir/z", 1},  // bytes above 127 compare unsigned
      {"x/y", "x-y", 1},             // "x-y" is a root file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNames(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareNames(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

class ComparisonListTest : public ::testing::Test {
 protected:
  ScriptedUi ui;
  ComparisonList list{&ui, 16380, 16380};
};

TEST_F(ComparisonListTest, InsertSortedKeepsOrderAndRefusesEqualKeys) {
  for (const char* n : {"B", "A/X", "C", "A"}) ASSERT_TRUE(list.InsertSorted(list.NewEntry(n)));
  EXPECT_FALSE(list.InsertSorted(list.NewEntry("C")));
  ASSERT_EQ(list.Count(), 4);
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.emplace_back(list.ItemAt(i)->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "A/X"}));
  int32_t pos;
  EXPECT_TRUE(list.FindKey("C", pos));
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(list.FindKey("BB", pos));
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(list.IndexOf(list.ItemAt(3)), 3);
}

// Bulk merging must give exactly what one sorted insertion per entry gives, including
// which of several equal names is kept: with a few large directories (sorted as a whole)
// and with many small ones (sorted in place), their files arriving interleaved.
TEST_F(ComparisonListTest, MergePendingMatchesSequentialInsertion) {
  for (const int directories : {0, 300}) {
    SCOPED_TRACE(directories == 0 ? "few large directories" : "many small directories");
    ComparisonList merged{&ui, 16380, 16380};
    ComparisonList reference{&ui, 16380, 16380};
    std::mt19937 rng(42);
    auto randomName = [&] {
      std::string s;
      if (directories > 0) s = "d" + std::to_string(rng() % directories) + "/";
      const int parts = directories > 0 ? 1 : 1 + rng() % 3;
      for (int p = 0; p < parts; ++p) {
        if (p) s += '/';
        s += static_cast<char>('a' + rng() % 4);
        if (rng() % 2) s += static_cast<char>('A' + rng() % 3);
      }
      return s;
    };
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 2000; ++i) {
        const std::string name = randomName();
        const uint32_t tag = static_cast<uint32_t>(round * 10000 + i);
        FileEntry* a = merged.NewEntry(name);
        a->NewCrc = tag;
        merged.AddPending(a);
        FileEntry* b = reference.NewEntry(name);
        b->NewCrc = tag;
        reference.InsertSorted(b);
      }
      merged.MergePending();
      ASSERT_FALSE(merged.HasPending());
      ASSERT_EQ(merged.Count(), reference.Count());
      for (int32_t i = 0; i < merged.Count(); ++i) {
        ASSERT_EQ(merged.ItemAt(i)->Name, reference.ItemAt(i)->Name) << i;
        ASSERT_EQ(merged.ItemAt(i)->NewCrc, reference.ItemAt(i)->NewCrc) << i;
      }
    }
  }
}

// Looking names up, in whatever order they come (the row after the last one found is
// tried first), always gives the row of exactly that name, and nothing for a name no
// row has: also after rows were inserted before the last one found.
TEST_F(ComparisonListTest, FindExactGivesTheRowOfTheNameInAnyOrder) {
  std::vector<std::string> names;
  for (const char* dir : {"", "a/", "a/b/", "c/"})
    for (const char* file : {"f1", "f2", "f3", "g", "h.txt"}) names.push_back(std::string(dir) + file);
  for (const std::string& name : names) list.AddPending(list.NewEntry(name));
  list.MergePending();
  std::vector<std::string> inListOrder;
  for (int32_t i = 0; i < list.Count(); ++i) inListOrder.emplace_back(list.ItemAt(i)->Name);
  std::vector<std::string> reversed(inListOrder.rbegin(), inListOrder.rend());
  std::vector<std::string> shuffled = inListOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<std::string> withStrangers;
  for (const std::string& name : inListOrder) {
    withStrangers.push_back(name);
    withStrangers.push_back(name + "x");  // sorts right after it: no row has it
  }
  for (const auto* order : {&inListOrder, &reversed, &shuffled, &withStrangers}) {
    for (const std::string& name : *order) {
      const FileEntry* row = list.FindExact(name);
      const bool known = std::find(names.begin(), names.end(), name) != names.end();
      ASSERT_EQ(row != nullptr, known) << name;
      if (row) {
        EXPECT_EQ(row->Name, name);
      }
    }
  }
  // A row inserted before the last one found moves the rows after it on by one.
  ASSERT_NE(list.FindExact("a/f2"), nullptr);
  ASSERT_TRUE(list.InsertSorted(list.NewEntry("a/f1b")));
  for (const char* name : {"a/f3", "a/f1b", "a/g", "a/f2"}) {
    const FileEntry* row = list.FindExact(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->Name, name);
  }
}

TEST_F(ComparisonListTest, ClearEmptiesAndAcceptsNewRows) {
  std::string longName(300000, 'n');  // longer than a name block share
  list.InsertSorted(list.NewEntry(longName));
  list.InsertSorted(list.NewEntry("short"));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  FileEntry* e = list.NewEntry(longName + "x");
  list.InsertSorted(e);
  EXPECT_EQ(list.ItemAt(0)->Name.size(), longName.size() + 1);
}

}  // namespace
}  // namespace vantorel

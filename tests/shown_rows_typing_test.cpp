#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filter.h"
#include "engine/shown_rows.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;

std::vector<const FileEntry*> ShownRows(const AppState& s) {
  std::vector<const FileEntry*> rows;
  for (int32_t i = 0; i < s.DisplayIndex->Count(); ++i) rows.push_back(s.DisplayIndex->ItemAt(i));
  return rows;
}

// Many sorted rows (enough to be matched in the comparison list's order, on threads):
// typing a text or mask on gives the rows a rebuild with that text gives, in the same
// order, and no row the status filter hides.
TEST(ShownRowsTypingTest, TypingOnManySortedRowsGivesTheRowsOfARebuild) {
  test::TestEnv env;
  AppState& s = *env.State;
  for (int i = 0; i < 200000; ++i) {
    const std::string name =
        "d" + std::to_string(i % 13) + "/f" + std::to_string(i) + (i % 5 == 0 ? ".x" : "");
    AddRow(s, Side::New, name, 1, 0, i % 997);
    if (i % 3 != 0) AddRow(s, Side::Old, name, i % 4 == 0 ? 2 : 1, 0, i % 997);
  }
  s.Comparison->ShowMask = static_cast<uint16_t>(~CrcDiffers);  // some rows hidden
  s.Arrangement.Order = {SortKey::NewSize, true};
  ApplyFilter(s);
  const std::vector<std::vector<const char*>> typings = {
      {"f?7*"}, {"*.X"}, {"d1?/*"}, {"*"}, {"f1", "f12", "F123"}, {"7", "77", "f777"},
  };
  for (const auto& typing : typings) {
    for (size_t k = 0; k < typing.size(); ++k) {
      const char* text = typing[k];
      s.Arrangement.QuickFilter = text;
      RefreshShownRows(s);
      const std::vector<const FileEntry*> rebuilt = ShownRows(s);
      ASSERT_GT(rebuilt.size(), 0u) << text;
      // From no text, type the texts before this one, then this one on.
      SetQuickFilter(s, "");
      for (size_t j = 0; j < k; ++j) SetQuickFilter(s, typing[j]);
      EXPECT_EQ(SetQuickFilter(s, text), static_cast<int32_t>(rebuilt.size())) << text;
      EXPECT_TRUE(ShownRows(s) == rebuilt) << text;
      for (const FileEntry* row : ShownRows(s)) ASSERT_EQ(row->Status & CrcDiffers, 0) << text;
    }
  }
}

}  // namespace
}  // namespace vantorel

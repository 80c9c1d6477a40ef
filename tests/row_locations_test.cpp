// Where a row's files lie on disk for "Open containing folder" and "Open with default
// application", by the kind of each side and the sides the row has.
#include "engine/row_locations.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vantorel {
namespace {

// One set, one row status and the two paths expected. Kind and Source go to the set of side Which
// only; the other set keeps what TestEnv gave it.
struct LocationCase {
  const char* Name;
  uint8_t Kind;
  // A directory source ends in a slash, so the row's name can follow it directly. For a zip or
  // archive it is the path of the container itself, and the folder is that path cut after its last
  // slash: "/data/sets/a.zip" gives "/data/sets/".
  const char* Source;
  // Inserted leaves the row without an Old file and Deleted without a New one; Moved set beside
  // Inserted does not change that.
  uint16_t Status;
  Side Which;
  const char* File;    // "" for none
  const char* Folder;  // "" for none
};

class RowLocationCases : public testing::TestWithParam<LocationCase> {};

TEST_P(RowLocationCases, FileAndFolder) {
  const LocationCase& c = GetParam();
  test::TestEnv env;
  AppState& state = *env.State;
  FileSet& set = SetOf(state, c.Which);
  set.Kind = c.Kind;
  set.Source = c.Source;
  FileEntry row;
  // The space and the accented letters must come through unchanged, and the directory part must
  // end up in the folder too.
  row.Name = "sub dir/r\u00e9sum\u00e9.txt";
  row.Status = c.Status;
  const auto file = RowFileOnDisk(state, row, c.Which);
  const auto folder = RowContainingFolder(state, row, c.Which);
  EXPECT_EQ(file.value_or(""), c.File);
  EXPECT_EQ(folder.value_or(""), c.Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RowLocationCases,
    testing::Values(
        LocationCase{"directory_new", KindDirectory, "/data/new/", Identical, Side::New,
                     "/data/new/sub dir/r\u00e9sum\u00e9.txt", "/data/new/sub dir/"},
        LocationCase{"directory_old", KindDirectory, "/data/old/", CrcDiffers, Side::Old,
                     "/data/old/sub dir/r\u00e9sum\u00e9.txt", "/data/old/sub dir/"},
        LocationCase{"inserted_has_no_old", KindDirectory, "/data/old/", Inserted, Side::Old, "", ""},
        LocationCase{"deleted_has_no_new", KindDirectory, "/data/new/", Deleted, Side::New, "", ""},
        LocationCase{"moved_inserted_has_no_old", KindDirectory, "/data/old/", Inserted | Moved, Side::Old,
                     "", ""},
        LocationCase{"zip_opens_its_folder", KindZip, "/data/sets/a.zip", Identical, Side::New, "",
                     "/data/sets/"},
        LocationCase{"archive_opens_its_folder", KindArchive, "/data/sets/a.tar.gz", Newer, Side::Old, "",
                     "/data/sets/"},
        LocationCase{"list_has_nothing_on_disk", KindList, "/data/sets/a.lst", Identical, Side::New, "", ""},
        LocationCase{"nothing_chosen", KindNone, "<Empty>", Identical, Side::Old, "", ""}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.Name); });

TEST(RowLocationsTest, ListModeHasOnlyTheNewSide) {
  test::TestEnv env;
  AppState& state = *env.State;
  state.ListMode = true;
  state.NewSet.Kind = KindDirectory;
  state.NewSet.Source = "/data/new/";
  // The Old set is a directory with a source of its own, so its kind cannot be why the Old file is
  // missing.
  state.OldSet.Kind = KindDirectory;
  state.OldSet.Source = "/data/old/";
  FileEntry row;
  row.Name = "a.txt";
  row.Status = 0x1234;  // the CRC-16 in list mode, not status bits
  EXPECT_EQ(RowFileOnDisk(state, row, Side::New).value_or(""), "/data/new/a.txt");
  EXPECT_FALSE(RowFileOnDisk(state, row, Side::Old));
}

}  // namespace
}  // namespace vantorel

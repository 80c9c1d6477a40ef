// Pairing moved files: which Inserted and Deleted rows become one Moved pair, and which
// stay as they are.
#include "engine/moved_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/options_apply.h"
#include "reports/settings_file.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;
using test::FindRow;

// One row to add to a comparison: the side it is on, its name, and the CRC and size that pairing
// goes by.
struct Row {
  Side side;
  std::string name;
  uint32_t crc;
  int64_t size;
  uint8_t flags = 0;
};

// A pair needs exactly one New and one Old candidate with the same size and CRC. With a second
// candidate on either side there is no telling which file moved where, so the whole group is left
// alone, while other groups still pair.
TEST(PairMovedFiles, OnlyUniqueEqualSizeAndCrcPair) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    uint8_t runCrcKind;
    bool listMode;
    std::set<std::string> moved;  // the rows marked Moved afterwards
  };
  const std::vector<Case> cases = {
      {"one pair",
       {{Side::New, "b/new.txt", 7, 10}, {Side::Old, "old.txt", 7, 10}},
       Crc32,
       false,
       {"b/new.txt", "old.txt"}},
      {"same size, other CRC", {{Side::New, "n", 7, 10}, {Side::Old, "o", 8, 10}}, Crc32, false, {}},
      {"same CRC, other size", {{Side::New, "n", 7, 10}, {Side::Old, "o", 7, 11}}, Crc32, false, {}},
      {"two New candidates",
       {{Side::New, "n1", 7, 10}, {Side::New, "n2", 7, 10}, {Side::Old, "o", 7, 10}},
       Crc32,
       false,
       {}},
      {"two Old candidates",
       {{Side::New, "n", 7, 10}, {Side::Old, "o1", 7, 10}, {Side::Old, "o2", 7, 10}},
       Crc32,
       false,
       {}},
      {"an ambiguous group beside a clear pair",
       {{Side::New, "n1", 7, 10},
        {Side::New, "n2", 7, 10},
        {Side::Old, "o1", 7, 10},
        {Side::New, "x", 9, 3},
        {Side::Old, "y", 9, 3}},
       Crc32,
       false,
       {"x", "y"}},
      {"an unreadable half never pairs",
       {{Side::New, "n", 0, 10, Unreadable}, {Side::Old, "o", 0, 10}},
       Crc32,
       false,
       {}},
      {"no CRCs (quick run)", {{Side::New, "n", 0, 10}, {Side::Old, "o", 0, 10}}, CrcNone, false, {}},
      {"a row on both sides is no candidate",
       {{Side::New, "same", 7, 10}, {Side::Old, "same", 7, 10}, {Side::Old, "o", 7, 10}},
       Crc32,
       false,
       {}},
  };
  for (const Case& c : cases) {
    // A fresh environment for each case keeps the rows of one out of the candidates of the next.
    test::TestEnv env;
    AppState& s = *env.State;
    // The rows get the same value of 100 here, so only the side, name, CRC, size and flags can
    // make a difference.
    for (const Row& r : c.rows) AddRow(s, r.side, r.name, r.crc, 100, r.size, 0, r.flags);
    SettleComparison(s);
    // Equal CRCs mean something only if the run computed them. In the quick run case both are 0
    // and the sizes agree, yet nothing may pair.
    s.RunCrcKind = c.runCrcKind;
    const int32_t pairs = PairMovedFiles(s);
    // The set names both halves of a pair, so {"x", "y"} stands for one pair.
    EXPECT_EQ(pairs, static_cast<int32_t>(c.moved.size() / 2)) << c.what;
    for (const Row& r : c.rows) {
      const FileEntry* row = FindRow(s, r.name);
      ASSERT_NE(row, nullptr) << c.what;
      // Checked for the rows that must stay unmarked as well, so a stray mark in an ambiguous
      // group fails the test.
      EXPECT_EQ((row->Status & Moved) != 0, c.moved.count(r.name) == 1) << c.what << " " << r.name;
      // The Inserted or Deleted bit stays: each row keeps the side it has.
      if (c.moved.count(r.name)) {
        EXPECT_NE(row->Status & (Inserted | Deleted), 0) << c.what;
      }
    }
    // The map leads both ways: one pair gives two entries, each row pointing to the other. Looking
    // up the partner must therefore lead back to the row.
    const MovedPartnerMap partners = MovedPartners(*s.Comparison);
    EXPECT_EQ(partners.size(), c.moved.size()) << c.what;
    for (const auto& [row, partner] : partners) EXPECT_EQ(partners.at(partner), row) << c.what;
  }
}

TEST(PairMovedFiles, ListModeStatusIsLeftAlone) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.ListMode = true;
  AddRow(s, Side::New, "n", 7, 100, 10);
  SettleComparison(s);
  FileEntry* row = FindRow(s, "n");
  ASSERT_NE(row, nullptr);
  // In list mode this field holds a checksum and not flags. With these sixteen bits set, the value
  // looks as if it were marked Inserted, Deleted and Moved at once, and clearing one of them would
  // show.
  row->Status = 0xFFFF;  // a CRC-16 in list mode
  EXPECT_EQ(PairMovedFiles(s), 0);
  EXPECT_EQ(row->Status, 0xFFFF);
}

// The moved-file option and the Moved colours of the Custom set in the settings file: they
// survive a save and a load, and a file written before they existed reads as the defaults.
TEST(MovedFilesSettings, OptionAndColoursInTheSettingsFile) {
  constexpr const char* kIni = "/cfg/vantorel/Vantorel.ini";
  const SettingsLocation where{kIni, "/cfg/vantorel/WIN.INI", DateOrder::USA};
  // Expected values for missing or bad keys come from a default object, so the test still holds
  // when the default colours change.
  const Settings defaults;
  struct Case {
    const char* what;
    std::string file;
    bool pairMoved;
    uint32_t fore, back;
  };
  // The older file has colours numbered 7 but none numbered 8, and the Moved colours must not be
  // taken from the former. In the last case "zz" is no hexadecimal number, and only that key falls
  // back; the missing keys read as defaults anyway.
  const std::vector<Case> cases = {
      {"older file", "[Vantorel]\nQuick=Y\n[Display]\nFore7=00000000\nBack7=00FF00FF\n", false,
       defaults.CustomMovedFore, defaults.CustomMovedBack},
      {"keys set", "[Vantorel]\nPairMoved=Y\n[Display]\nFore8=00112233\nBack8=00445566\n", true, 0x112233,
       0x445566},
      {"bad colour keeps the default", "[Display]\nFore8=zz\n", false, defaults.CustomMovedFore,
       defaults.CustomMovedBack},
  };
  for (const Case& c : cases) {
    ScriptedUi ui;
    MemoryFileSystem fs;
    test::ManualClock clock;
    fs.AddDirectory("/cfg/vantorel");
    fs.AddFile(kIni, c.file);
    AppState state(ui, fs, clock);
    LoadSettings(state, where);
    EXPECT_EQ(state.Options.PairMoved, c.pairMoved) << c.what;
    EXPECT_EQ(state.Options.CustomMovedFore, c.fore) << c.what;
    EXPECT_EQ(state.Options.CustomMovedBack, c.back) << c.what;
    // What was loaded is saved and read back unchanged.
    SaveSettings(state, where);
    // A second state starts out with defaults but shares the file system, so the values checked
    // below can only match the set keys if the save wrote them to the file.
    AppState again(ui, fs, clock);
    LoadSettings(again, where);
    EXPECT_EQ(again.Options.PairMoved, c.pairMoved) << c.what;
    EXPECT_EQ(again.Options.CustomMovedFore, c.fore) << c.what;
    EXPECT_EQ(again.Options.CustomMovedBack, c.back) << c.what;
  }
}

// The Scanning page's "Pair moved files" box shows and sets the option.
TEST(MovedFilesSettings, OptionsWindowBox) {
  // Both starting values are tried and the box is flipped each time, so a form that ignored the
  // option, or an apply that wrote a fixed value, would fail in one of the two rounds.
  for (const bool on : {false, true}) {
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.PairMoved = on;
    OptionsForm form;
    LoadOptionsForm(s, form);
    EXPECT_EQ(form.CheckMoved, on);
    form.CheckMoved = !on;
    ApplyOptionsForm(s, form);
    EXPECT_EQ(s.Options.PairMoved, !on);
  }
}

}  // namespace
}  // namespace vantorel

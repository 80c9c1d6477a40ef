/*
 * Checks the way of the options from the settings into an OptionsForm and back. LoadOptionsForm
 * fills the form from AppState, a test edits it, and ApplyOptionsForm writes it back, reports bad
 * entries as message boxes and returns what the caller has to redraw. The remaining tests cover
 * the helpers around the form: the conversion between filter boxes and the status mask, the font
 * size buttons, the sample texts and the decision to filter again. Tests of the fixture share its
 * TestEnv only within one test, as GoogleTest builds a new fixture for each.
 */
#include "engine/options_apply.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "model/masks.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

class OptionsApplyTest : public ::testing::Test {
 protected:
  AppState& state() { return *env.State; }
  // Starts from the current settings, so a test that changes a few fields applies the others with
  // the values they already had.
  OptionsForm Loaded() {
    OptionsForm form;
    LoadOptionsForm(state(), form);
    return form;
  }
  // The texts in the order in which they were shown. They add up over several calls until a test
  // clears env.Ui.Boxes.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> t;
    for (const RecordedBox& b : env.Ui.Boxes) t.push_back(b.Text);
    return t;
  }
  test::TestEnv env;
};

TEST_F(OptionsApplyTest, LoadingAndApplyingChangesNothing) {
  Settings& o = state().Options;
  o.Recurse = true;
  o.Quick = true;
  o.SpecialAttr = 6;
  o.DiffDblColumn = true;
  o.DiffDatimStatus = false;
  o.PrinterStyleSet = 2;
  o.CustomStyles[3] = StyleItalic | StyleUnderline;
  o.ColorSet = 2;
  o.CustomBack[5] = 0x123456;
  o.DateFormat = DateOrder::Japan;
  o.OutputFile = "out.bat";
  o.BatchBefore = "COPY ";
  o.BatchAfter = " /backup";
  o.BatchFull = true;
  o.FilterPrint = false;
  SetIncludeMask(state(), "*.TXT");
  SetExcludeMasks(state(), "A*.*;B*.*");
  // A cleared bit hides that status. Identical and Deleted therefore come back below as ticked
  // exclude boxes 0 and 3.
  state().Comparison->ShowMask = 0xFFFF & ~(Identical | Deleted);
  state().Comparison->CompareMask = 0xFFFF & ~(Newer | Older);
  // A copy, because o refers to the live settings that applying the form writes to.
  const Settings before = o;

  const OptionsForm form = Loaded();
  EXPECT_FALSE(form.CheckCRC);
  EXPECT_TRUE(form.CheckHid && form.CheckSys);
  EXPECT_EQ(form.WildExclude, "A*.*;B*.*");
  EXPECT_EQ(form.OBatchBefore, "COPY");  // shown without the stored blank
  EXPECT_TRUE(form.Exclude.Status[0] && form.Exclude.Status[3] && !form.Exclude.Status[1]);
  // One box stands for both directions of a difference: iDate is ticked because Newer and Older
  // are both missing from CompareMask.
  EXPECT_TRUE(form.iDate && !form.iCRC && !form.iSize);

  const ApplyOutcome outcome = ApplyOptionsForm(state(), form);
  EXPECT_FALSE(outcome.LayoutGrid);
  EXPECT_FALSE(outcome.HintsChanged);
  EXPECT_TRUE(env.Ui.Boxes.empty());
  // The form held "COPY", so applying has to put the separating blank back. Without it the command
  // would run into the file name. The blank before "/backup" is restored in the same way.
  EXPECT_EQ(o.BatchBefore, "COPY ");
  EXPECT_EQ(o.BatchAfter, " /backup");
  EXPECT_EQ(o.SpecialAttr, 6);
  EXPECT_EQ(o.CustomStyles, before.CustomStyles);
  EXPECT_EQ(o.CustomBack, before.CustomBack);
  EXPECT_EQ(o.DateFormat, DateOrder::Japan);
  EXPECT_TRUE(o.BatchFull && o.Recurse && o.Quick && o.DiffDblColumn && !o.DiffDatimStatus && !o.FilterPrint);
  EXPECT_EQ(state().Comparison->ShowMask, 0xFFFF & ~(Identical | Deleted));
  EXPECT_EQ(state().Comparison->CompareMask, 0xFFFF & ~(Newer | Older));
  EXPECT_EQ(state().IncludeMask->MaskText, "*.TXT");
  EXPECT_EQ(ExcludeMasksText(state()), "A*.*;B*.*");
}

TEST_F(OptionsApplyTest, MasksAndFontSizesAreCheckedAndReported) {
  OptionsForm form = Loaded();
  form.WildExclude = "*.BAK;;*.TMP";
  form.CFontSize = "0";
  form.CBPFontSize = "abc";
  // Flipped from the current value, so that the change, and with it HintsChanged, does not depend
  // on the default.
  form.OptShowHelpBubbles = !state().Options.ShowHelpBubbles;
  const ApplyOutcome outcome = ApplyOptionsForm(state(), form);
  EXPECT_EQ(state().ExcludeCount, 3);  // the middle mask is empty and matches nothing
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Incorrect font size specified for display : 0",
                                               "Incorrect font size specified for printer : abc"}));
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Custom);
  EXPECT_EQ(state().Options.DisplayFontSize, 8);
  EXPECT_EQ(state().Options.PrinterFontSize, 10);
  // A refused size asks for no new grid layout. The accepted size of 100 further down does.
  EXPECT_FALSE(outcome.LayoutGrid);
  EXPECT_TRUE(outcome.HintsChanged);

  env.Ui.Boxes.clear();
  form.CFontSize = "100";
  form.CBPFontSize = " 12 ";
  // One bad entry does not stop the rest: the include mask is reported, yet both font sizes of the
  // same form are applied. The blanks around " 12 " are ignored.
  form.WildInclude = "TOO/MANY";
  EXPECT_TRUE(ApplyOptionsForm(state(), form).LayoutGrid);
  EXPECT_EQ(state().Options.DisplayFontSize, 100);
  EXPECT_EQ(state().Options.PrinterFontSize, 12);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Incorrect Include wildcard : TOO/MANY"});
}

TEST_F(OptionsApplyTest, FilterBoxViews) {
  // Include view with only Inserted ticked: back in the exclude view every other status
  // is excluded, so only Inserted rows stay.
  FilterBoxes include;
  include.Status[2] = true;
  // Inverting turns the single tick at index 2 into ticks on the seven others, and ShowMaskOf
  // clears the bit of each ticked box. Of the low byte only Inserted is left, while the high byte
  // stays set whatever is ticked.
  EXPECT_EQ(ShowMaskOf(InvertFilterBoxes(include)), 0xFF00 | Inserted);

  // "Any difference" ticks the seven difference boxes: only identical rows stay.
  FilterBoxes exclude;
  exclude.AnyDifference = true;
  // Setting AnyDifference alone does not tick the status boxes; this call does, and ShowMaskOf
  // then sees them.
  TickAnyDifference(exclude);
  EXPECT_EQ(ShowMaskOf(exclude), 0xFF00 | Identical);
  EXPECT_EQ(InvertFilterBoxes(InvertFilterBoxes(exclude)), exclude);
  // Only Status is compared after the trip through the mask.
  EXPECT_EQ(ExcludeBoxesOf(ShowMaskOf(exclude)).Status, exclude.Status);
}

TEST_F(OptionsApplyTest, SpinButtons) {
  // The sizes stop at 1 and 100: a step up from 99 gives 100, and a step beyond either end returns
  // the same text.
  EXPECT_EQ(SpinFontSize(state(), "100", true), "100");
  EXPECT_EQ(SpinFontSize(state(), "99", true), "100");
  EXPECT_EQ(SpinFontSize(state(), "2", false), "1");
  EXPECT_EQ(SpinFontSize(state(), "1", false), "1");
  EXPECT_EQ(SpinFontSize(state(), "", true), std::nullopt);
  // Must come before the "x1" call: an empty text gives no result and no message, while a text
  // that is not a number gives no result and one box.
  EXPECT_TRUE(env.Ui.Boxes.empty());
  EXPECT_EQ(SpinFontSize(state(), "x1", true), std::nullopt);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"'x1' is not a valid integer value"});
}

TEST_F(OptionsApplyTest, LayoutAndBatchSamples) {
  OptionsForm form;
  form.cbDatimStatus = form.cbSizeStatus = true;
  auto lines = LayoutSampleLines(form);
  EXPECT_EQ(lines[0], "CRC Newer Bigger   /DIRECTORY/FILENAME.EXT");
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[5], lines[0]);

  form.cbShortStatus = true;
  form.cbDatimStatus = false;
  form.cbDblColumn = true;
  form.cbIncSize = true;
  lines = LayoutSampleLines(form);
  // One half of a double column line, 19 characters long. Where a side has no file its half is
  // filled with blanks: 19 for a missing right half, and 19 + 2 with the gap for a missing left
  // one. That keeps "/DIRECTORY" in the same place on each line.
  const std::string x = "12345 FILENAME.EXT ";
  EXPECT_EQ(lines[0], "xB " + x + "  " + x + " /DIRECTORY");
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(lines[2], "xB " + x + "  " + std::string(x.size(), ' ') + " /DIRECTORY");
  EXPECT_EQ(lines[4], "xB " + std::string(x.size() + 2, ' ') + x + " /DIRECTORY");

  OptionsForm batch;
  batch.OBatchBefore = "COPY";
  batch.OBatchAfter = "/ARCHIVE";
  batch.OBatchPath = batch.OBatchExt = true;
  EXPECT_EQ(BatchSampleText(batch), "COPY PATH/FILENAME.EXT /ARCHIVE");
  // The full path replaces the "PATH/" form although OBatchPath is still ticked, and OBatchDrive
  // adds nothing visible to this sample.
  batch.OBatchFull = true;
  batch.OBatchExt = false;
  batch.OBatchDrive = true;
  EXPECT_EQ(BatchSampleText(batch), "COPY /FULL/PATH/FILENAME /ARCHIVE");
}

TEST_F(OptionsApplyTest, RefilterOnlyWhenAMaskChangedAndRowsExist) {
  // The masks from before the change. RefilterAfterOptions compares them with the current ones, so
  // a caller must save them before it applies the options.
  const uint16_t compare = state().Comparison->CompareMask, show = state().Comparison->ShowMask;
  state().Comparison->CompareMask &= ~CrcDiffers;
  EXPECT_FALSE(RefilterAfterOptions(state(), compare, show));  // no rows
  test::AddRow(state(), Side::New, "a", 1);
  test::AddRow(state(), Side::Old, "a", 2);
  test::FindRow(state(), "a");
  EXPECT_TRUE(RefilterAfterOptions(state(), compare, show));
  EXPECT_EQ(state().MatchingCounts[0], 1);  // the CRC difference is ignored: Identical
  // Passing the current masks as the old ones means nothing changed, so the rows are not filtered
  // again.
  EXPECT_FALSE(RefilterAfterOptions(state(), state().Comparison->CompareMask, show));
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// The Scanning page's top folders of archives: loaded, applied within 0..99, and kept in
// the settings file.
TEST(StripFoldersOption, LoadedAppliedAndKept) {
  test::TestEnv env;
  AppState& s = *env.State;
  s.Options.StripComponents = 2;
  OptionsForm form;
  LoadOptionsForm(s, form);
  EXPECT_EQ(form.StripFolders, 2);
  for (const auto& [given, kept] : {std::pair{1, 1}, std::pair{-3, 0}, std::pair{500, kMaxStripFolders}}) {
    // The same form is applied three times with only this field changed; a value out of range is
    // moved to the nearest limit, so -3 becomes 0.
    form.StripFolders = given;
    ApplyOptionsForm(s, form);
    EXPECT_EQ(s.Options.StripComponents, kept) << given;
  }
}

}  // namespace
}  // namespace vantorel

/*
 * Checks how Terminate ends the program: the exit code, whether a box appears, whether the exit
 * settings are written and whether the state's objects are released. ScriptedUi throws ProgramExit
 * instead of ending the process, and Ended turns that into a number the tests compare.
 */
#include "model/terminate.h"

#include <gtest/gtest.h>

#include "engine/filter.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

// Only ProgramExit is caught, so an unscripted box would surface as a runtime_error. Should
// Terminate return, the failure is recorded and -1 matches none of the expected codes.
int Ended(AppState& s, BoxType type, const std::string& message) {
  try {
    Terminate(s, type, message);
  } catch (const ProgramExit& e) {
    return e.Code;
  }
  ADD_FAILURE() << "Terminate returned";
  return -1;
}

TEST(Terminate, NormalEndWritesExitSettingsAndGivesZero) {
  test::TestEnv env;
  int writes = 0;
  env.State->WriteExitSettings = [&](AppState&) { ++writes; };
  EXPECT_EQ(Ended(*env.State, BoxType::Information, ""), 0);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(env.Ui.Boxes.empty());
  // The objects must already be released when the exception reaches the test.
  EXPECT_FALSE(env.State->Comparison);
  EXPECT_FALSE(env.State->IncludeMask);
  EXPECT_FALSE(env.State->ExcludeMasks[31]);
}

TEST(Terminate, FatalMessageShowsBoxSavesNothingGivesOne) {
  test::TestEnv env;
  int writes = 0;
  env.State->WriteExitSettings = [&](AppState&) { ++writes; };
  EXPECT_EQ(Ended(*env.State, BoxType::Error, "Error opening /x.zip"), 1);
  EXPECT_EQ(writes, 0);
  ASSERT_EQ(env.Ui.Boxes.size(), 1u);
  EXPECT_EQ(env.Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(env.Ui.Boxes[0].Text, "Error opening /x.zip");
}

// Custom with an empty text gives 0 like Information, but writes no settings.
TEST(Terminate, SilentEndAfterHelp) {
  test::TestEnv env;
  int writes = 0;
  env.State->WriteExitSettings = [&](AppState&) { ++writes; };
  EXPECT_EQ(Ended(*env.State, BoxType::Custom, ""), 0);
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(env.Ui.Boxes.empty());
}

TEST(Terminate, BeforeAnyObjectExists) {
  ScriptedUi ui;
  test::ManualClock clock;
  auto fs = CreateHostFileSystem();
  // CreateLongLivedObjects is not called here, so Terminate has to cope with objects that were
  // never made.
  AppState s(ui, *fs, clock);
  EXPECT_EQ(Ended(s, BoxType::Error, "Not enough memory for basic allocations !"), 1);
}

// Automode exit codes: 0 when every shown row is Identical (or list mode), else 2.
TEST(Terminate, AutomodeExitCodes) {
  struct Case {
    const char* what;
    uint16_t excludeMask;  // bits cleared in ShowMask
    bool extraInserted;
    bool listMode;
    bool withMessage;
    int expected;
  } cases[] = {
      {"all identical", 0, false, false, false, 0},
      {"one inserted row shown", 0, true, false, false, 2},
      {"filter hides the difference", Inserted, true, false, false, 0},
      {"list mode", 0, true, true, false, 0},
      {"fatal message in automode", 0, false, false, true, 1},
      {"fatal message with a difference", 0, true, false, true, 1},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    AppState& s = *env.State;
    s.Options.AutoMode = true;
    s.ListMode = c.listMode;
    // The same name and values on both sides make one Identical row; the extra "b" exists on the
    // New side only.
    test::AddRow(s, Side::New, "a", 1, 1, 1);
    test::AddRow(s, Side::Old, "a", 1, 1, 1);
    if (c.extraInserted) test::AddRow(s, Side::New, "b", 1, 1, 1);
    s.Comparison->ShowMask &= ~c.excludeMask;
    // Applied after the mask change, so that the shown rows follow it before the exit code is
    // worked out.
    ApplyFilter(s);
    EXPECT_EQ(Ended(s, BoxType::Error, c.withMessage ? "boom" : ""), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vantorel

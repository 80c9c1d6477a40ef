// The whole run's progress: the rate smoothed over the last seconds of a fake clock, the
// time left at that rate, the texts before and after the totals are known, and the
// counts a real run reports to the user interface.
#include "model/run_progress.h"

#include <gtest/gtest.h>

#include "engine/comparison_run.h"
#include "engine/run_totals.h"
#include "engine/set_selection.h"
#include "model/masks.h"
#include "model/state_setup.h"
#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

// A double, so that products such as 1.5 * kMb keep their fraction and large byte counts do not
// overflow an int.
constexpr double kMb = 1024.0 * 1024.0;

// The limit is a full 1000 ms between the first and last sample: 10'000 to 10'999 is 999 ms and
// gives no rate, while 11'000 gives 50 files over one second.
TEST(RateMeterTest, NothingUntilTheSamplesSpanASecond) {
  RateMeter meter;
  EXPECT_FALSE(meter.FilesPerSecond());
  meter.Add(10'000, 0, 0);
  EXPECT_FALSE(meter.BytesPerSecond());
  meter.Add(10'999, 50, 50 * kMb);
  EXPECT_FALSE(meter.BytesPerSecond());
  meter.Add(11'000, 50, 50 * kMb);
  // Stops the test before an empty optional is dereferenced below.
  ASSERT_TRUE(meter.BytesPerSecond());
  EXPECT_DOUBLE_EQ(*meter.BytesPerSecond(), 50 * kMb);
  EXPECT_DOUBLE_EQ(*meter.FilesPerSecond(), 50);
}

TEST(RateMeterTest, SmoothsOverTheLastFiveSecondsOnly) {
  RateMeter meter;
  // 10 MB/s for 10 seconds, then 2 MB/s for 10 seconds, a sample every 500 ms.
  uint32_t tick = 1000;
  // A running total, like the file count: Add takes what has been done so far, not what was done
  // since the last sample.
  double bytes = 0;
  // 5 MB every 500 ms is 10 MB/s. The tick and the byte total are separate variables, so it does
  // not matter which argument is evaluated first.
  for (int i = 0; i < 20; ++i) meter.Add(tick += 500, i, bytes += 5 * kMb);
  EXPECT_NEAR(*meter.BytesPerSecond() / kMb, 10.0, 1e-9);
  for (int i = 0; i < 6; ++i) meter.Add(tick += 500, 20 + i, bytes += 1 * kMb);
  // Three seconds of the slow part in the window of five: between the two rates.
  const double mixed = *meter.BytesPerSecond() / kMb;
  // A plain average over the window would be (2 s * 10 + 3 s * 2) / 5 s = 5.2 MB/s. The test asks
  // only that the rate lies between the two speeds, so the smoothing may weigh samples otherwise.
  EXPECT_GT(mixed, 2.0);
  EXPECT_LT(mixed, 10.0);
  // Seven more seconds make ten at the slow speed, so no fast sample is left in the window and the
  // rate must be exactly the slow one.
  for (int i = 0; i < 14; ++i) meter.Add(tick += 500, 26 + i, bytes += 1 * kMb);
  EXPECT_NEAR(*meter.BytesPerSecond() / kMb, 2.0, 1e-9);
}

// A difference taken across the step back would be meaningless, so the older samples are dropped.
// The new one stands alone, and a rate needs a second of samples again.
TEST(RateMeterTest, ATickThatGoesBackStartsAgain) {
  RateMeter meter;
  meter.Add(5000, 0, 0);
  meter.Add(7000, 10, 10 * kMb);
  ASSERT_TRUE(meter.BytesPerSecond());
  meter.Add(100, 11, 11 * kMb);  // the 32-bit tick counter wrapped
  EXPECT_FALSE(meter.BytesPerSecond());
}

// A meter that has seen a steady rate of files and bytes per second for two seconds.
RateMeter SteadyMeter(double filesPerSecond, double bytesPerSecond) {
  // Two samples 2000 ms apart, hence the totals of twice the rate: SteadyMeter(15, 1.5 * kMb)
  // records 30 files and 3 MB. The file count is cut to a whole number, so a rate below half a
  // file per second would record none.
  RateMeter meter;
  meter.Add(1000, 0, 0);
  meter.Add(3000, static_cast<int64_t>(2 * filesPerSecond), 2 * bytesPerSecond);
  return meter;
}

struct TextCase {
  const char* Name;
  // In order: whether the totals are known, the files, the bytes, and the files listed so far.
  // While the totals are unknown, the Done line shows that last count when nothing is done yet
  // (1200), or the files done when it is zero (30).
  RunTotals Totals;
  int64_t FilesDone;
  double BytesDone;
  RateMeter Meter;
  const char* Done;
  const char* Rate;
  // What is left divided by the rate, rounded up: 900 bytes at 400 bytes/s is 2.25 s and shows as
  // 00:00:03. It goes by bytes, or by files when the total is zero bytes: 75 files at 5 files/s is
  // 15 s. A dash stands for unknown totals or no usable rate, but finished work shows 00:00:00
  // even without a rate.
  const char* TimeLeft;
  // The share of bytes, so 40 of 100 MB is 40 although only 10 of 40 files are done. With zero
  // bytes in total it is the share of files, which also avoids a division by zero. It is -1 while
  // the totals are unknown.
  int Percent;
};

class WholeRunTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(WholeRunTextCases, Lines) {
  const TextCase& c = GetParam();
  // The text depends on these four values alone, so no state or clock is needed here.
  const RunProgressText text = WholeRunText(c.Totals, c.FilesDone, c.BytesDone, c.Meter);
  EXPECT_EQ(text.Done, c.Done);
  EXPECT_EQ(text.Rate, c.Rate);
  EXPECT_EQ(text.TimeLeft, c.TimeLeft);
  EXPECT_EQ(text.Percent, c.Percent);
}

// A tree can grow after it was counted. The last case has 6 files and 9000 bytes done of 4 and
// 4096, and the counts are held at the totals so that the share stops at 100.
INSTANTIATE_TEST_SUITE_P(Texts, WholeRunTextCases,
                         testing::Values(TextCase{"listing",
                                                  {false, 0, 0, 1200},
                                                  0,
                                                  0,
                                                  {},
                                                  "1200 files so far, total not known yet",
                                                  "\u2014",
                                                  "\u2014",
                                                  -1},
                                         TextCase{"unknown_total_with_rate",
                                                  {false, 0, 0, 0},
                                                  30,
                                                  3 * kMb,
                                                  SteadyMeter(15, 1.5 * kMb),
                                                  "30 files so far, total not known yet",
                                                  "1.5 MB/s, 15 files/s",
                                                  "\u2014",
                                                  -1},
                                         TextCase{"known_no_rate_yet",
                                                  {true, 40, 8 * static_cast<int64_t>(kMb), 40},
                                                  10,
                                                  2 * kMb,
                                                  {},
                                                  "10 of 40 files, 2.0 MB of 8.0 MB (25 %)",
                                                  "\u2014",
                                                  "\u2014",
                                                  25},
                                         TextCase{"time_left_by_bytes",
                                                  {true, 40, 100 * static_cast<int64_t>(kMb), 40},
                                                  10,
                                                  40 * kMb,
                                                  SteadyMeter(4, 2 * kMb),
                                                  "10 of 40 files, 40.0 MB of 100.0 MB (40 %)",
                                                  "2.0 MB/s, 4 files/s",
                                                  "00:00:30",
                                                  40},
                                         TextCase{"time_left_rounds_up",
                                                  {true, 3, 1000, 3},
                                                  1,
                                                  100,
                                                  SteadyMeter(1, 400),
                                                  "1 of 3 files, 100 bytes of 1000 bytes (10 %)",
                                                  "0.0 MB/s, 1 files/s",
                                                  "00:00:03",
                                                  10},
                                         TextCase{"empty_files_by_count",
                                                  {true, 100, 0, 100},
                                                  25,
                                                  0,
                                                  SteadyMeter(5, 0),
                                                  "25 of 100 files, 0 bytes of 0 bytes (25 %)",
                                                  "0.0 MB/s, 5 files/s",
                                                  "00:00:15",
                                                  25},
                                         TextCase{"stalled",
                                                  {true, 4, 4096, 4},
                                                  1,
                                                  1024,
                                                  SteadyMeter(0, 0),
                                                  "1 of 4 files, 1.0 KB of 4.0 KB (25 %)",
                                                  "\u2014",
                                                  "\u2014",
                                                  25},
                                         TextCase{"done",
                                                  {true, 4, 4096, 4},
                                                  4,
                                                  4096,
                                                  SteadyMeter(2, 2048),
                                                  "4 of 4 files, 4.0 KB of 4.0 KB (100 %)",
                                                  "0.0 MB/s, 2 files/s",
                                                  "00:00:00",
                                                  100},
                                         TextCase{"more_than_listed_is_capped",
                                                  {true, 4, 4096, 4},
                                                  6,
                                                  9000,
                                                  {},
                                                  "4 of 4 files, 4.0 KB of 4.0 KB (100 %)",
                                                  "\u2014",
                                                  "00:00:00",
                                                  100}),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           // The name becomes part of the test's name, so it must be unique within
                           // the suite and free of spaces.
                           return std::string(info.param.Name);
                         });

TEST(ByteCountTextTest, Units) {
  EXPECT_EQ(ByteCountText(0), "0 bytes");
  // The step to the next unit is at 1024, so 1023 is still written in bytes, without a decimal.
  EXPECT_EQ(ByteCountText(1023), "1023 bytes");
  EXPECT_EQ(ByteCountText(1536), "1.5 KB");
  // 12.25 is exactly halfway between two decimals and is expected as 12.2, not 12.3.
  EXPECT_EQ(ByteCountText(12.25 * kMb), "12.2 MB");
  EXPECT_EQ(ByteCountText(4.0 * 1024 * kMb), "4.0 GB");
}

// A scripted interface that keeps every whole-run line it is given.
class RunLinesUi : public ScriptedUi {
 public:
  // Kept in the order they arrive, so a test can look at the first and last lines and at how the
  // share moves between them.
  std::vector<RunProgressText> Lines;
  void SetRunProgress(const RunProgressText& text) override { Lines.push_back(text); }
  // Decides whether a run counts its totals beforehand; with false they stay unknown.
  bool ShowsRunShare() const override { return Shown; }
  bool Shown = true;
};

// A clock that moves on by Step ms each time it is read.
class RunningClock : public test::ManualClock {
 public:
  // At 0 the clock stands still, so a test that needs time to pass must set it.
  uint32_t Step = 0;
  // Moves on first and then returns, so two reads in a row are Step ms apart.
  uint32_t TickMs() override { return Tick += Step; }
};

class RunProgressRunTest : public testing::Test {
 protected:
  // The state is built from the interface, file system and clock, so those must be declared before
  // it: members are constructed in that order and destroyed in reverse.
  RunProgressRunTest() : state(ui, fs, clock) {
    CreateLongLivedObjects(state);
    state.Options.CloseProgressDlg = true;
  }
  // The tests add their files first, so both directories exist by the time they are chosen.
  void ChooseBoth() {
    ChooseDirectory(state, "/new", Side::New);
    ChooseDirectory(state, "/old", Side::Old);
  }
  RunLinesUi ui;
  MemoryFileSystem fs;
  RunningClock clock;
  AppState state;
};

TEST_F(RunProgressRunTest, ARunOfTwoDirectoriesKnowsItsTotalsAndEndsAtTheWhole) {
  fs.AddFile("/new/a.txt", std::string(3000, 'a'));
  fs.AddFile("/new/sub/b.txt", std::string(1000, 'b'));
  fs.AddFile("/old/a.txt", std::string(2000, 'a'));
  // Without this, sub/b.txt would be left out and the totals would be 2 files and 5000 bytes.
  state.Options.Recurse = true;
  clock.Step = 400;  // every refresh is due
  ChooseBoth();
  RunComparison(state);
  ASSERT_FALSE(ui.Lines.empty());
  // The first line reaches the interface before the count is finished, so it cannot have a share
  // yet.
  EXPECT_EQ(ui.Lines.front().Done, "0 files so far, total not known yet");
  EXPECT_EQ(ui.Lines.front().Percent, -1);
  EXPECT_TRUE(state.Totals.Known);
  // Files are counted per side, so a.txt counts twice: 3000 + 1000 + 2000 = 6000 bytes, which
  // shows as 5.9 KB.
  EXPECT_EQ(state.Totals.Files, 3);
  EXPECT_EQ(state.Totals.Bytes, 6000);
  const RunProgressText& last = ui.Lines.back();
  EXPECT_EQ(last.Done, "3 of 3 files, 5.9 KB of 5.9 KB (100 %)");
  EXPECT_EQ(last.TimeLeft, "00:00:00");
  // The share only grows.
  int percent = -1;
  // Starting from -1 lets the lines without a total pass. Once a share has been shown, a later
  // line may neither fall below it nor go back to unknown.
  for (const RunProgressText& line : ui.Lines) {
    EXPECT_GE(line.Percent, percent) << line.Done;
    percent = line.Percent;
  }
}

TEST_F(RunProgressRunTest, NobodySeesTheShareNoCount) {
  fs.AddFile("/new/a.txt", "12345");
  fs.AddFile("/old/a.txt", "12345");
  // Counting walks both trees before the comparison does, which is wasted work when the share is
  // not displayed. The run itself still reads both files, as the last line shows.
  ui.Shown = false;  // automode, or a console that is not a terminal
  ChooseBoth();
  RunComparison(state);
  EXPECT_FALSE(state.Totals.Known);
  EXPECT_EQ(ui.Lines.back().Done, "2 files so far, total not known yet");
}

TEST_F(RunProgressRunTest, CountTakesWhatTheScanTakes) {
  fs.AddFile("/new/a.txt", "12345");
  fs.AddFile("/new/b.dat", "123");
  fs.AddFile("/new/.hidden.txt", "1");
  fs.AddFile("/new/sub/c.txt", "1234567");
  fs.AddFile("/new/.git/d.txt", "12");
  fs.AddFile("/old/e.txt", "1");
  ChooseBoth();
  struct Case {
    bool Recurse, HiddenDirs, HiddenFiles;
    const char* Mask;
    int64_t Files, Bytes;  // both sides
  };
  // The first case takes a.txt, b.dat and e.txt: 5 + 3 + 1 = 9 bytes. Hidden files add .hidden.txt
  // (1), recursion adds sub/c.txt (7), and hidden directories add .git/d.txt (2), which needs
  // recursion as well. The last mask drops b.dat, 18 - 3 = 15, and matches .txt although it is
  // written in capitals.
  for (const Case& c : {Case{false, false, false, "*.*", 3, 9}, Case{false, false, true, "*.*", 4, 10},
                        Case{true, false, false, "*.*", 4, 16}, Case{true, true, false, "*.*", 5, 18},
                        Case{true, true, false, "*.TXT", 4, 15}}) {
    state.Options.Recurse = c.Recurse;
    state.Options.HiddenDirs = c.HiddenDirs;
    state.Options.SpecialAttr = c.HiddenFiles ? 2 : 0;
    SetIncludeMask(state, c.Mask);
    // Called again and again on one state, so it must start from zero each time; adding to the
    // earlier result would make the second case 7 files instead of 4.
    CountRunTotals(state);
    EXPECT_TRUE(state.Totals.Known) << c.Mask;
    EXPECT_EQ(state.Totals.Files, c.Files) << c.Recurse << c.HiddenDirs << c.Mask;
    EXPECT_EQ(state.Totals.Bytes, c.Bytes) << c.Recurse << c.HiddenDirs << c.Mask;
  }
}

TEST_F(RunProgressRunTest, NoTotalsWithoutContentsOrBesideAnArchive) {
  fs.AddFile("/new/a.txt", "12345");
  fs.AddFile("/old/a.txt", "12345");
  // An empty zip is just its 22-byte end record: the four-byte signature and 18 zero bytes.
  fs.AddFile("/data/set.zip", "PK\x05\x06" + std::string(18, '\0'));
  ChooseBoth();
  // Both sides are plain directories here, so Quick alone keeps the totals unknown. It is switched
  // off again below so that the archive is the only reason there.
  state.Options.Quick = true;
  CountRunTotals(state);
  EXPECT_FALSE(state.Totals.Known);
  state.Options.Quick = false;
  ChooseArchiveOrList(state, "/data/set.zip", Side::Old);
  CountRunTotals(state);
  EXPECT_FALSE(state.Totals.Known);
}

TEST_F(RunProgressRunTest, AbortDuringTheCountReadsNothing) {
  for (int i = 0; i < 5; ++i) fs.AddFile("/new/d" + std::to_string(i) + "/f.txt", "x");
  fs.AddFile("/old/a.txt", "x");
  state.Options.Recurse = true;
  clock.Step = 400;
  ChooseBoth();
  // Queued before the run starts, because the question is asked from inside RunComparison.
  ui.BoxAnswers.push_back(Answer::Ok);  // " Interrupted : Click Ok to abort ..."
  // Presses the abort button whenever the run lets the interface handle its events, which first
  // happens during the count.
  ui.OnPump = [&] { AbortButtonClick(state); };
  RunComparison(state);
  EXPECT_TRUE(state.AbortRequested);
  // A count that was cut short must not pass for a total, and the abort must also keep the
  // comparison from opening files afterwards.
  EXPECT_FALSE(state.Totals.Known);
  EXPECT_EQ(state.FilesRead, 0);
}

}  // namespace
}  // namespace vantorel

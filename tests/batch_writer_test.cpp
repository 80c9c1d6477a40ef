/*
 * Checks how the files of one side of a comparison become a shell script. Options, the prefix from
 * BatchPrefix and the quoting of ShellQuote make up a line, which the first tests examine alone.
 * The saving tests settle a comparison, call SaveSetAs and look at the file, the message box and
 * ResultSaved. The last one writes to the real disk and has sh run the script, so a real shell
 * judges the quoting.
 */
#include "sources/batch_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/text_forms.h"
#include "sources/list_file.h"
#include "support/memory_file_system.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

using test::AddRow;
using test::TestEnv;

struct Options {
  bool Drive, Path, Full, Ext;
};

TEST(BatchName, FollowsThePathFullAndExtensionOptions) {
  struct Case {
    Options Opt;
    uint8_t Kind;
    const char* Name;
    const char* Expected;
  };
  // With Ext off, the name is cut at the last dot of its last path part: archive.tar.gz loses only
  // .gz, and v1.0/README nothing, as its dot is in the directory. A leading dot starts no
  // extension, so .bashrc stays whole.
  const Case cases[] = {
      {{false, false, false, false}, KindDirectory, "sub/file1.txt", "file1"},
      {{false, true, false, true}, KindDirectory, "sub/file1.txt", "sub/file1.txt"},
      {{false, true, true, true}, KindDirectory, "sub/file1.txt", "/test/sub/file1.txt"},
      {{true, true, true, true}, KindDirectory, "sub/file1.txt", "/test/sub/file1.txt"},  // no drive to add
      {{true, false, false, true}, KindDirectory, "file1.txt", "file1.txt"},
      {{false, false, true, true}, KindDirectory, "sub/file1.txt", "file1.txt"},  // Full only with Path
      {{false, false, false, false}, KindDirectory, "v1.0/README", "README"},
      {{false, true, false, false}, KindDirectory, "v1.0/README", "v1.0/README"},
      {{false, true, false, false}, KindDirectory, "sub/archive.tar.gz", "sub/archive.tar"},
      {{false, false, false, false}, KindDirectory, ".bashrc", ".bashrc"},
      {{false, false, false, false}, KindDirectory, "conf/.profile.bak", ".profile"},
      {{false, false, false, false}, KindDirectory, "name.", "name"},
      {{false, true, true, true},
       KindZip,
       "sub/file1.txt",
       "sub/file1.txt"},  // entries do not lie under the path
      {{false, true, true, true}, KindList, "sub/file1.txt", "sub/file1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " drive " + std::to_string(c.Opt.Drive) + " path " +
                 std::to_string(c.Opt.Path) + " full " + std::to_string(c.Opt.Full) + " ext " +
                 std::to_string(c.Opt.Ext) + " kind " + std::to_string(c.Kind));
    TestEnv env;
    AppState& s = *env.State;
    s.Options.BatchDrive = c.Opt.Drive;
    s.Options.BatchPath = c.Opt.Path;
    s.Options.BatchFull = c.Opt.Full;
    s.Options.BatchExt = c.Opt.Ext;
    s.NewSet.Kind = c.Kind;
    // The directory source ends in a slash, so prefix and name join directly: /test/ and
    // sub/file1.txt give /test/sub/file1.txt. The other kinds have a file as source, which never
    // becomes part of the name.
    s.NewSet.Source = c.Kind == KindDirectory ? "/test/" : "/test/set.zip";
    EXPECT_EQ(BatchName(s, BatchPrefix(s, Side::New), c.Name), c.Expected);
  }
}

TEST(BatchLine, BeforeAndAfterTextsFrameTheQuotedName) {
  struct Case {
    const char* Before;  // as held: with its blank when not empty
    const char* After;
    const char* Name;
    const char* Line;
  };
  // Only the name is quoted, together with its path. The framing texts go in as they are, so >>
  // log still redirects. The quote in it's.txt closes the quoting, is escaped and reopens it.
  const Case cases[] = {
      {"cp ", " /archive/", "file1.txt", "cp /test/file1.txt /archive/"},
      {"", "", "file1.txt", "/test/file1.txt"},
      {"rm ", "", "a b.txt", "rm '/test/a b.txt'"},
      {"", " >> log", "it's.txt", "'/test/it'\\''s.txt' >> log"},
  };
  for (const Case& c : cases) {
    TestEnv env;
    AppState& s = *env.State;
    s.Options.BatchBefore = c.Before;
    s.Options.BatchAfter = c.After;
    s.Options.BatchPath = s.Options.BatchFull = s.Options.BatchExt = true;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/test/";
    EXPECT_EQ(BatchLine(s, BatchPrefix(s, Side::New), c.Name), c.Line);
  }
}

TEST(BatchLine, NameThatLooksLikeAnOptionIsMadeAPath) {
  TestEnv env;
  AppState& s = *env.State;
  s.Options.BatchBefore = "rm ";
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = "/test/";
  // A command would take a leading - as the start of an option; ./ names the same file in the
  // current directory. With Full on the argument begins with /test/, so it needs no ./.
  EXPECT_EQ(BatchLine(s, BatchPrefix(s, Side::New), "-rf"), "rm ./-rf");
  EXPECT_EQ(BatchLine(s, BatchPrefix(s, Side::New), "--no-preserve-root x"), "rm './--no-preserve-root x'");
  s.Options.BatchFull = true;
  EXPECT_EQ(BatchLine(s, BatchPrefix(s, Side::New), "-rf"), "rm /test/-rf");
}

TEST(ShellQuote, QuotesEverythingButPlainCharacters) {
  struct Case {
    const char* Text;
    const char* Quoted;
  };
  // An empty text becomes '' so that the argument does not vanish. The literal is split after \xBC
  // because the b and e that follow would be read as further hex digits.
  const Case cases[] = {
      {"Plain/path_1.2+x-y,z:w@v%u=t", "Plain/path_1.2+x-y,z:w@v%u=t"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"$(touch x)", "'$(touch x)'"},
      {"`id`", "'`id`'"},
      {"a;b|c&d", "'a;b|c&d'"},
      {"line\nbreak", "'line\nbreak'"},
      {"*.txt", "'*.txt'"},
      {"~user", "'~user'"},
      {"#comment", "'#comment'"},
      {"back\\slash", "'back\\slash'"},
      {"\"dq\"", "'\"dq\"'"},
      {"\xC3\xBC"
       "ber",
       "'\xC3\xBC"
       "ber'"},
      {"''", "''\\'''\\'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuote(c.Text), c.Quoted) << c.Text;
}

// New files a and c (changed), old-only d, identical i.
struct BatchEnv {
  BatchEnv() {
    auto memory = std::make_unique<MemoryFileSystem>();
    // Taken before the move, which leaves memory null; the tests look through it into the file
    // system handed to env.
    fs = memory.get();
    env = std::make_unique<TestEnv>(std::move(memory));
    fs->AddDirectory("/out");
    AppState& s = *env->State;
    s.Options.Recurse = true;
    s.Options.BatchBefore = "cp ";
    s.Options.BatchAfter = " /backup/";
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/new/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = "/old/";
    // The rows of sub/c.txt differ in one number, 2 here and 9 on the Old side, which makes it
    // changed; those of i.txt agree.
    AddRow(s, Side::New, "a.txt", 1, 0, 1);
    AddRow(s, Side::New, "sub/c.txt", 2, 0, 2);
    AddRow(s, Side::New, "i.txt", 3, 0, 3);
    SettleComparison(s);
    AddRow(s, Side::Old, "sub/c.txt", 9, 0, 2);
    AddRow(s, Side::Old, "d.txt", 4, 0, 4);
    AddRow(s, Side::Old, "i.txt", 3, 0, 3);
    SettleComparison(s);
    // Cleared last, so that a true value seen after a save was set by that save.
    s.ResultSaved = false;
  }
  AppState& State() { return *env->State; }
  MemoryFileSystem* fs = nullptr;
  std::unique_ptr<TestEnv> env;
};

TEST(SaveBatch, EachSideListsOnlyItsOwnFilesOneLineEach) {
  struct Case {
    int Mode;
    uint16_t ShowMask;
    const char* Text;
  };
  // Lines come out ordered by name, though sub/c.txt was added before i.txt. Without Identical in
  // the mask i.txt goes; without Deleted d.txt goes too, which leaves the changed sub/c.txt.
  const Case cases[] = {
      {kSaveNewBatch, 0xFFFF, "cp a.txt /backup/\ncp i.txt /backup/\ncp sub/c.txt /backup/\n"},
      {kSaveOldBatch, 0xFFFF, "cp d.txt /backup/\ncp i.txt /backup/\ncp sub/c.txt /backup/\n"},
      {kSaveNewBatch, static_cast<uint16_t>(~Identical), "cp a.txt /backup/\ncp sub/c.txt /backup/\n"},
      {kSaveOldBatch, static_cast<uint16_t>(~(Identical | Deleted)), "cp sub/c.txt /backup/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    BatchEnv b;
    b.State().Comparison->ShowMask = c.ShowMask;
    SaveSetAs(b.State(), "/out/x.sh", c.Mode);
    EXPECT_EQ(b.fs->Contents("/out/x.sh"), c.Text);
    EXPECT_TRUE(b.State().ResultSaved);
    ASSERT_EQ(b.env->Ui.Boxes.size(), 1u);
    EXPECT_EQ(b.env->Ui.Boxes[0].Text, "/out/x.sh\r\rhas been saved succesfully.\r");
  }
}

TEST(SaveBatch, FullPathsComeFromTheSavedSide) {
  BatchEnv b;
  b.State().Options.BatchFull = true;
  SaveSetAs(b.State(), "/out/old.sh", kSaveOldBatch);
  EXPECT_EQ(b.fs->Contents("/out/old.sh"),
            "cp /old/d.txt /backup/\ncp /old/i.txt /backup/\ncp /old/sub/c.txt /backup/\n");
}

TEST(SaveBatch, WriteFailureIsReportedAndNotSaved) {
  BatchEnv b;
  // The three lines need 18 + 18 + 22 = 58 bytes, so 20 hold the first and only the start of the
  // second. No half-written script may stay behind after the failure.
  b.fs->SetDiskSpace(20);
  EXPECT_FALSE(SaveSetAs(b.State(), "/out/x.sh", kSaveNewBatch));
  ASSERT_EQ(b.env->Ui.Boxes.size(), 1u);
  EXPECT_EQ(b.env->Ui.Boxes[0].Type, BoxType::Error);
  EXPECT_EQ(b.env->Ui.Boxes[0].Text, "Error writing :\r/out/x.sh\rNo space left on device");
  EXPECT_FALSE(b.State().ResultSaved);
  EXPECT_FALSE(b.fs->Exists("/out/x.sh"));
}

// The written file run by sh: every hostile name is one argument and nothing else runs; a
// name with a line break is left out.
TEST(SaveBatch, ShellRunsEveryNameAsOneArgumentAndNothingElse) {
  if (std::system("command -v sh >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sh";
  namespace fsys = std::filesystem;
  const fsys::path dir = fsys::temp_directory_path() / ("vantorel-batch-" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  fsys::create_directories(dir / "run");
  fsys::create_directories(dir / "run" / "sub dir");
  const std::vector<std::string> names = {
      "$(touch x)",
      "a b;rm c",
      "it's \"quoted\"",
      "line\nbreak",
      "`touch y`",
      "-n",
      "semi;colon&amp",
      "star*",
      "~tilde",
      "#hash",
      "back\\slash",
      "sub dir/in $HOME",
      "trailing ",
      "\xC3\xBC"
      "ber",
      "plain.txt",
  };
  // The name a b;rm c would delete this file if its semicolon reached the shell unquoted.
  std::ofstream(dir / "run" / "c") << "must survive";

  TestEnv env;
  AppState& s = *env.State;
  s.Options.Recurse = true;
  // touch creates a file named as its argument, so the files found afterwards show what the shell
  // passed on. It makes no directories, hence sub dir above.
  s.Options.BatchBefore = "touch ";
  s.Options.ConfirmOverwrite = false;
  s.NewSet.Kind = KindDirectory;
  s.NewSet.Source = (dir / "run").string() + "/";
  for (const std::string& name : names) AddRow(s, Side::New, name);
  SettleComparison(s);
  // Kept beside run, not in it, so that the script is not counted among the files found there
  // after it has run.
  const std::string batch = (dir / "batch.sh").string();
  SaveSetAs(s, batch, kSaveNewBatch);
  ASSERT_TRUE(s.ResultSaved);

  const std::string command = "cd '" + (dir / "run").string() + "' && sh ../batch.sh 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);

  std::set<std::string> found;
  for (const auto& entry : fsys::recursive_directory_iterator(dir / "run"))
    if (entry.is_regular_file()) found.insert(fsys::relative(entry.path(), dir / "run").string());
  std::set<std::string> expected;
  for (const std::string& name : names)
    if (!HasControlCharacters(name)) expected.insert(name);
  expected.insert("c");
  // Equality works both ways: a missing name was split or expanded, and an extra x or y means a
  // touch inside a name was run.
  EXPECT_EQ(found, expected);
  fsys::remove_all(dir);
}

}  // namespace
}  // namespace vantorel

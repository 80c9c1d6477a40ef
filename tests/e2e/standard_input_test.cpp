// "-" as a set is a list read from standard input, and -O- writes to standard output: a
// list made on one side of a pipe is compared on the other, a damaged list on standard
// input ends the run with its message and no report, and "-" can be only one set.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::WriteAll;

// Wraps the text in single quotes so that sh takes it as one word, blanks included. A single quote
// inside the text would end the quoting early, so the text must have none.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Two small trees that between them hold one equal file, one changed file and one file found on a
// single side. As Old and New sets they give four rows: Inserted, Deleted, Same and CRC differs.
class StandardInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X letters in place, so this must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/vantorel-e2e-stdin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    WriteAll(Root / "remote/same.txt", "same");
    WriteAll(Root / "remote/sub/changed.txt", "remote text");
    WriteAll(Root / "remote/gone.txt", "only remote");
    WriteAll(Root / "local/same.txt", "same");
    // Both texts of changed.txt are 11 bytes long, so the size cannot tell them apart and the
    // contents must.
    WriteAll(Root / "local/sub/changed.txt", "local text!");
    WriteAll(Root / "local/added.txt", "only local");
    // One time for all six files: without it, files written a moment apart could count as newer or
    // older, and the rows would depend on the speed of the run.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* name : {"remote/same.txt", "local/same.txt", "remote/sub/changed.txt",
                             "local/sub/changed.txt", "remote/gone.txt", "local/added.txt"})
      fs::last_write_time(Root / name, when);
  }
  void TearDown() override { fs::remove_all(Root); }

  // Pipes need a shell, so the whole command goes to sh -c. The Code that comes back is that of
  // the last command in the pipe: in these tests the comparing program, not the list maker or cat
  // before it.
  test::ProgramResult Shell(const std::string& command) {
    return test::RunProgram("sh", {"-c", command}, Root.string(), (Root / "cfg").string());
  }
  test::ProgramResult Vantorel(const std::vector<std::string>& args) {
    return test::RunProgram(VANTOREL_BINARY, args, Root.string(), (Root / "cfg").string());
  }
  const std::string V = Quoted(VANTOREL_BINARY);
  fs::path Root;
};

TEST_F(StandardInputTest, ListToStandardOutputNeedsNoWindowAndNoFile) {
  const test::ProgramResult list = Vantorel({"-L", "-R", "-O-", "remote"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  // With 0 as the start position, rfind can match only at the very beginning, so nothing may be
  // printed before the header.
  EXPECT_EQ(list.Out.rfind("[Plexo LIST]\r\n", 0), 0u) << list.Out;
  for (const char* name : {"same.txt", "gone.txt", "sub/changed.txt"})
    EXPECT_NE(list.Out.find(name), std::string::npos) << name;
  // The program runs in Root, so a "-" taken as a file name would have left a file of that name
  // here.
  EXPECT_FALSE(fs::exists(Root / "-"));
}

TEST_F(StandardInputTest, ListThroughAPipeIsComparedWithATree) {
  // The second set is the Old one, so the piped list of remote is Old and local is New: added.txt
  // is Inserted and gone.txt is Deleted.
  const test::ProgramResult run = Shell(V + " -L -R -O- remote | " + V + " -A -R -O r.txt local -");
  EXPECT_EQ(run.Code, 2) << run.Err;
  EXPECT_EQ(run.Out, "");
  const std::vector<std::string> rows = test::ReportRowLinesOf(Root / "r.txt");
  // The status takes the first 11 columns of a row, padded with blanks, and the name starts at
  // column 29. Files at the top of the tree come before those in sub, which puts sub/changed.txt
  // last.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(0, 11), "Inserted   ");
  EXPECT_EQ(rows[0].substr(29), "added.txt");
  EXPECT_EQ(rows[1].substr(0, 11), "Deleted    ");
  EXPECT_EQ(rows[1].substr(29), "gone.txt");
  EXPECT_EQ(rows[2].substr(0, 11), "Same       ");
  EXPECT_EQ(rows[3].substr(0, 11), "CRC differs");
  EXPECT_EQ(rows[3].substr(29), "sub/changed.txt");

  // The same tree on both ends of the pipe: nothing differs; "-" may be the New set too.
  const test::ProgramResult same = Shell(V + " -L -R -O- remote | " + V + " -A -R -O s.txt - remote");
  // Exit code 0 means no differences, against 2 in the run above. Rows for equal files are still
  // written, so the three files of remote give three rows.
  EXPECT_EQ(same.Code, 0) << same.Err;
  EXPECT_EQ(test::ReportRowLinesOf(Root / "s.txt").size(), 3u);
}

TEST_F(StandardInputTest, DamagedListOnStandardInputEndsWithoutAReport) {
  // The inputs break off at successive points: no header at all, a header with no table after it,
  // and a table whose opening line of dashes has no closing one. The last two messages say OLD
  // because "-" is given as the second set.
  const struct {
    const char* Name;
    const char* Input;
    const char* Message;
  } cases[] = {
      {"empty", "", "Can't find Vantorel header ([Plexo LIST]) in first line"},
      {"not a list", "just some text\n", "Can't find Vantorel header ([Plexo LIST]) in first line"},
      {"no table", "[Plexo LIST]\r\n.Version 1.1\r\n", "Error in OLD listing.\n(no file ?)"},
      {"table never closed", "[Plexo LIST]\r\n---------- -------- -------- ---- -------- ------------\r\n",
       "Error in OLD listing (no ending line)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(Root / "input", c.Input);
    const test::ProgramResult run = Shell("cat input | " + V + " -A -R -O bad.txt local -");
    // Code 1 stands for a failed run. It must not be mixed up with 2, which means that the sets
    // were compared and differ.
    EXPECT_EQ(run.Code, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Root / "bad.txt"));
  }
}

TEST_F(StandardInputTest, StandardInputIsOnlyOneSet) {
  // The input is /dev/null, so a program that did start to read would meet the end at once instead
  // of waiting.
  const test::ProgramResult run = Shell("cat /dev/null | " + V + " -A -O r.txt - -");
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("Standard input (-) can be only one of the two sets"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(Root / "r.txt"));
}

}  // namespace
}  // namespace vantorel

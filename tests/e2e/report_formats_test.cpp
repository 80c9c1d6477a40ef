// End-to-end tests of the machine-readable reports, moved files and --quiet: the built
// program compares trees made here; the CSV, JSON and JSON Lines reports are parsed by
// Python's csv and json modules and checked against the rows of the text report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_rows.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using RunResult = vantorel::test::ProgramResult;

using vantorel::test::ReadAll;

// Reads a report's rows as "status<TAB>name" lines, in the order written. The text
// report's status words become the words of the machine-readable reports.
const char* const kParseCsv = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
assert rows[0] == ['status', 'path', 'old_path', 'new_size', 'new_mtime', 'new_crc32',
                   'old_size', 'old_mtime', 'old_crc32'], rows[0]
for r in rows[1:]:
    name = r[2] + ' -> ' + r[1] if r[2] else r[1]
    sizes = r[3] + '/' + r[6]
    print(r[0] + '\t' + name + '\t' + sizes)
)PY";

const char* const kParseJson = R"PY(
import json, sys
text = open(sys.argv[1], encoding='utf-8').read()
if sys.argv[2] == 'json':
    doc = json.loads(text)
    rows, summary = doc['rows'], doc['summary']
else:
    lines = [json.loads(l) for l in text.splitlines()]
    rows, summary = lines[:-1], lines[-1]['summary']
for r in rows:
    name = r['old_path'] + ' -> ' + r['path'] if 'old_path' in r else r['path']
    sizes = '/'.join('' if r[s] is None else str(r[s]['size']) for s in ('new', 'old'))
    for s in ('new', 'old'):
        if r[s] is not None:
            assert len(r[s]['crc32']) == 8 and r[s]['mtime'].endswith('Z'), r
    print(' '.join(r['status']) + '\t' + name + '\t' + sizes)
counts = summary['counts']
assert summary['rows'] == len(rows), summary
for word, n in counts.items():
    assert n == sum(1 for r in rows if word in r['status']), (word, n)
print('summary\t' + str(summary['exit_code']) + '\t' + summary['sets']['new']['kind'] + '\t' +
      str(summary['options']['moved']).lower())
)PY";

class ReportFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-formats-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
  }
  void TearDown() override { fs::remove_all(Root); }

  void File(const std::string& relative, const std::string& contents) {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative, std::ios::binary) << contents;
  }

  // new/ and old/: identical, changed, a moved file (same contents, other name), an
  // ambiguous pair (two new files and one old file of the same contents), and a name
  // that needs quoting in CSV and escaping in JSON.
  void MakeTrees() {
    File("new/same.txt", "same contents");
    File("old/same.txt", "same contents");
    File("new/changed.txt", "new text, longer");
    File("old/changed.txt", "old text");
    File("new/docs/renamed.txt", "the file that moved");
    File("old/original.txt", "the file that moved");
    File("new/copy1.bin", "twin");
    File("new/copy2.bin", "twin");
    File("old/twin.bin", "twin");
    File("new/odd, \"name\".txt", "odd");
  }

  RunResult Spawn(std::vector<std::string> args) {
    const std::string program = args.front();
    args.erase(args.begin());
    return vantorel::test::RunProgram(program, args, Root.string(), (Root / "cfg").string(),
                                      {{"LC_ALL=C.UTF-8"}, {}});
  }

  RunResult Vantorel(std::vector<std::string> args) {
    args.insert(args.begin(), VANTOREL_BINARY);
    return Spawn(args);
  }

  // The rows of a text report with size columns as "status<TAB>name<TAB>new/old sizes".
  std::vector<std::string> TextRows(const std::string& report) {
    static const std::map<std::string, std::string> kWords = {
        {"Same", "identical"},    {"CRC differs", "crc-differs"},
        {"Inserted", "inserted"}, {"Deleted", "deleted"},
        {"Moved", "moved"},       {"Newer", "newer"},
        {"Older", "older"},       {"Bigger", "bigger"},
        {"Smaller", "smaller"}};
    std::vector<std::string> rows;
    for (const std::string& line : vantorel::test::ReportRowLines(report)) {
      // Status columns (11 + 7 + 9 + 2), then New size, Old size, then the name.
      std::string words;
      for (const auto& [from, length] : std::vector<std::pair<size_t, size_t>>{{0, 11}, {11, 7}, {18, 9}}) {
        std::string word = line.substr(from, length);
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        if (!word.empty()) words += (words.empty() ? "" : " ") + kWords.at(word);
      }
      const std::string newSize = line.substr(29, 10), oldSize = line.substr(41, 10);
      auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        return s.substr(0, s.find_last_not_of(' ') + 1);
      };
      rows.push_back(words + "\t" + line.substr(53) + "\t" + trimmed(newSize) + "/" + trimmed(oldSize));
    }
    return rows;
  }

  std::vector<std::string> Parsed(const fs::path& report, const std::string& format) {
    const RunResult r =
        Spawn({"python3", "-c", format == "csv" ? kParseCsv : kParseJson, report.string(), format});
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> rows;
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }

  fs::path Root;
};

TEST_F(ReportFormatsTest, MachineReadableReportsHoldTheTextReportsRows) {
  MakeTrees();
  // Size columns in the text report, so that both sides' sizes can be checked.
  File("cfg/vantorel/Vantorel.ini", "[Layout]\nDiffSize=Y\n");
  for (const bool moved : {false, true}) {
    std::vector<std::string> common = {"-A", "-R", "new", "old"};
    if (moved) common.push_back("--moved");
    auto with = [&](std::vector<std::string> extra) {
      extra.insert(extra.end(), common.begin(), common.end());
      return extra;
    };
    const RunResult text = Vantorel(with({"-Oreport.dif"}));
    ASSERT_EQ(text.Code, 2) << text.Err;
    const std::vector<std::string> expected = TextRows(ReadAll(Root / "report.dif"));
    ASSERT_EQ(expected.size(), moved ? 7u : 8u);
    if (moved) {
      EXPECT_NE(std::find(expected.begin(), expected.end(), "moved\toriginal.txt -> docs/renamed.txt\t19/19"),
                expected.end());
    }
    // The ambiguous candidates stay Inserted and Deleted.
    for (const char* row : {"inserted\tcopy1.bin\t4/", "inserted\tcopy2.bin\t4/", "deleted\ttwin.bin\t/4"})
      EXPECT_NE(std::find(expected.begin(), expected.end(), row), expected.end()) << row;

    for (const std::string format : {"csv", "json", "jsonl"}) {
      SCOPED_TRACE(format + (moved ? " --moved" : ""));
      const RunResult r = Vantorel(with({"--report-format=" + format, "-Oreport." + format}));
      ASSERT_EQ(r.Code, 2) << r.Err;
      std::vector<std::string> rows = Parsed(Root / ("report." + format), format);
      if (format != "csv") {
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), std::string("summary\t2\tdirectory\t") + (moved ? "true" : "false"));
        rows.pop_back();
      }
      EXPECT_EQ(rows, expected);
    }
  }
}

TEST_F(ReportFormatsTest, TextReportIsUnchangedByTheTextFormat) {
  MakeTrees();
  ASSERT_EQ(Vantorel({"-A", "-R", "-Oplain.dif", "new", "old"}).Code, 2);
  ASSERT_EQ(Vantorel({"-A", "-R", "--report-format=text", "-Otext.dif", "new", "old"}).Code, 2);
  std::string plain = ReadAll(Root / "plain.dif"), text = ReadAll(Root / "text.dif");
  // Only the time of the "Generated on" line may differ.
  auto withoutTime = [](std::string s) { return s.erase(s.find("Generated on"), 40); };
  EXPECT_EQ(withoutTime(plain), withoutTime(text));
}

TEST_F(ReportFormatsTest, BareListKeepsBothNamesOfAMovedPair) {
  File("new/docs/renamed.txt", "the file that moved");
  File("old/original.txt", "the file that moved");
  ASSERT_EQ(Vantorel({"-A", "-R", "-B", "--moved", "-Onames.txt", "new", "old"}).Code, 2);
  EXPECT_EQ(ReadAll(Root / "names.txt"), "original.txt\r\ndocs/renamed.txt\r\n");
}

TEST_F(ReportFormatsTest, BadValuesAndQuietRuns) {
  MakeTrees();
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Err;  // what standard error must be ("" for nothing at all)
  };
  const std::vector<Case> cases = {
      {{"-A", "-Or.dif", "--report-format=xml", "new", "old"},
       1,
       "vantorel: Error: --report-format : incorrect value specified : xml\n"},
      {{"-A", "-Or.dif", "--report-format", "new", "old"},
       1,
       "vantorel: Error: --report-format : no value specified (--report-format=...)\n"},
      {{"-A", "-Or.dif", "--moved=yes", "new", "old"}, 1, "vantorel: Error: --moved takes no value\n"},
      // Without -R the subdirectories are left out with a warning, which --quiet drops.
      {{"-A", "-Or.dif", "new", "old"}, 2, "vantorel: Warning: 1 subdirectory not compared; use -R\n"},
      {{"-A", "--quiet", "-Or.dif", "new", "old"}, 2, ""},
      {{"-A", "--quiet", "-Or.dif", "new", "missing"}, 1, "vantorel: Error: "},
  };
  for (const Case& c : cases) {
    const RunResult r = Vantorel(c.Args);
    SCOPED_TRACE(c.Args[2]);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    if (c.Err.empty())
      EXPECT_EQ(r.Err, "");
    else
      EXPECT_EQ(r.Err.substr(0, c.Err.size()), c.Err);
  }
}

}  // namespace

// End-to-end: the built program in automode on trees, archives made by the system's zip
// and lists made by the program itself, each case one fault that made rows wrong: UTF-8
// names from Linux zips, odd seconds that zip rounds, dates from 2038 on, and a name
// twice on the Old side with nothing on the New side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

const std::time_t kOdd = LocalSeconds(2023, 4, 5, 6, 7, 9);
const std::time_t k2024 = LocalSeconds(2024, 3, 4, 5, 6, 7);
const std::time_t k2044 = LocalSeconds(2044, 5, 6, 7, 8, 9);

// One scratch folder per case: files are made in it, the program runs in it.
class Workspace {
 public:
  Workspace() {
    char pattern[] = "/tmp/vantorel-e2e-zip-XXXXXX";
    if (mkdtemp(pattern)) root_ = pattern;
    fs::create_directories(root_ / "cfg");
  }
  ~Workspace() { fs::remove_all(root_); }

  void File(const std::string& relative, const std::string& contents, std::time_t when) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    Touch(relative, when);
  }
  void Touch(const std::string& relative, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, (root_ / relative).c_str(), times, 0), 0) << relative;
  }
  void Directory(const std::string& relative) { fs::create_directories(root_ / relative); }

  // Runs a shell command in the folder (zip and the like); true when it succeeded.
  bool Shell(const std::string& command) {
    return std::system(("cd '" + root_.string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
  }

  // Runs the program in automode; the exit code.
  int Program(std::vector<std::string> args) {
    const test::ProgramResult r =
        test::RunProgram(VANTOREL_BINARY, args, root_.string(), (root_ / "cfg").string());
    output_ = r.Out + r.Err;
    return r.Code;
  }

  std::string Output() const { return output_; }
  std::string Text(const std::string& relative) const { return ReadAll(root_ / relative); }

 private:
  fs::path root_;
  std::string output_;  // what the last run printed, standard output then standard error
};

// The status words of every row of a report in the default layout, by file name: the
// text before the name column, blanks squeezed.
std::map<std::string, std::string> ReportRows(const std::string& report) {
  std::map<std::string, std::string> rows;
  std::istringstream in(report);
  std::string line;
  int dashes = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("-----------  ", 0) == 0) {
      ++dashes;
      continue;
    }
    if (dashes != 1 || line.size() < 29) continue;
    std::string status;
    for (const char c : line.substr(0, 29))
      if (c != ' ' || (!status.empty() && status.back() != ' ')) status += c;
    while (!status.empty() && status.back() == ' ') status.pop_back();
    rows[line.substr(29)] = status;
  }
  return rows;
}

struct Case {
  const char* What;
  std::function<bool(Workspace&)> Make;  // false: a tool the case needs is missing
  std::vector<std::string> Args;         // after -A and -Oout.dif
  int ExitCode;
  std::map<std::string, std::string> Rows;
};

TEST(ZipFromLinux, EachFaultAsTheProgramShowsIt) {
  const std::string cafe = "caf\xC3\xA9.txt";
  const std::string naive = "sub/na\xC3\xAFve.txt";
  auto utf8Tree = [&](Workspace& w) {
    w.File("tree/" + cafe, "coffee", k2024);
    w.File("tree/" + naive, "naive", k2024);
    w.File("tree/plain.txt", "plain", k2024);
  };
  // Every file at an odd second; zip stores the DOS time rounded up.
  auto oddTree = [](Workspace& w) {
    w.File("tree/a.txt", "a", kOdd);
    w.File("tree/sub/b.txt", "bb", kOdd + 2);
    w.File("tree/c.txt", "ccc", kOdd + 60);
  };
  const std::vector<Case> cases = {
      {"UTF-8 names of a Linux zip match the tree",
       [&](Workspace& w) {
         utf8Tree(w);
         return w.Shell("cd tree && zip -qr ../set.zip .");
       },
       {"-R", "set.zip", "tree"},
       0,
       {{cafe, "Same"}, {naive, "Same"}, {"plain.txt", "Same"}}},
      {"UTF-8 names of a Linux zip without extra fields match the tree",
       [&](Workspace& w) {
         utf8Tree(w);
         return w.Shell("cd tree && zip -qrX ../set.zip .");
       },
       {"-R", "tree", "set.zip"},
       0,
       {{cafe, "Same"}, {naive, "Same"}, {"plain.txt", "Same"}}},
      {"odd seconds: the zip's exact times",
       [&](Workspace& w) {
         oddTree(w);
         return w.Shell("cd tree && zip -qr ../set.zip .");
       },
       {"-R", "tree", "set.zip"},
       0,
       {{"a.txt", "Same"}, {"sub/b.txt", "Same"}, {"c.txt", "Same"}}},
      {"odd seconds: DOS times only (zip -X)",
       [&](Workspace& w) {
         oddTree(w);
         return w.Shell("cd tree && zip -qrX ../set.zip .");
       },
       {"-R", "set.zip", "tree"},
       0,
       {{"a.txt", "Same"}, {"sub/b.txt", "Same"}, {"c.txt", "Same"}}},
      {"exact times still tell one second",
       [&](Workspace& w) {
         oddTree(w);
         const bool made = w.Shell("cd tree && zip -qr ../set.zip .");
         w.Touch("tree/a.txt", kOdd + 1);
         return made;
       },
       {"-R", "tree", "set.zip"},
       2,
       {{"a.txt", "Same Newer"}, {"sub/b.txt", "Same"}, {"c.txt", "Same"}}},
      {"DOS times tell a change beyond their slot",
       [&](Workspace& w) {
         oddTree(w);
         const bool made = w.Shell("cd tree && zip -qrX ../set.zip .");
         w.Touch("tree/a.txt", kOdd - 4);
         return made;
       },
       {"-R", "tree", "set.zip"},
       2,
       {{"a.txt", "Same Older"}, {"sub/b.txt", "Same"}, {"c.txt", "Same"}}},
      {"2044 is newer than 2024",
       [](Workspace& w) {
         w.File("new/late.txt", "same", k2044);
         w.File("old/late.txt", "same", k2024);
         w.File("new/early.txt", "same", k2024);
         w.File("old/early.txt", "same", k2044);
         return true;
       },
       {"new", "old"},
       2,
       {{"late.txt", "Same Newer"}, {"early.txt", "Same Older"}}},
      {"a zip of files dated 2044 matches the tree",
       [](Workspace& w) {
         w.File("tree/late.txt", "late", k2044);
         w.File("tree/later.txt", "later", k2044 + 1);
         return w.Shell("cd tree && zip -qr ../set.zip .");
       },
       {"tree", "set.zip"},
       0,
       {{"late.txt", "Same"}, {"later.txt", "Same"}}},
      {"a list of the tree reads back as the same times",
       [](Workspace& w) {
         w.File("tree/late.txt", "late", k2044);
         w.File("tree/odd.txt", "odd", kOdd);
         w.File("tree/older.txt", "older", LocalSeconds(1999, 12, 31, 23, 59, 59));
         return w.Program({"-A", "-L", "-Oset.lst", "tree"}) == 0;
       },
       {"tree", "set.lst"},
       0,
       {{"late.txt", "Same"}, {"odd.txt", "Same"}, {"older.txt", "Same"}}},
      {"empty New side, a name twice on the Old side",
       [](Workspace& w) {
         w.Directory("new");
         w.File("old/a/x.txt", "first", k2024);
         w.File("old/b/x.txt", "second one", k2044);
         return true;
       },
       {"-R", "-N", "new", "old"},
       2,
       {{"x.txt", "Deleted"}}},
  };
  const bool haveZip = std::system("command -v zip >/dev/null 2>&1") == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Workspace w;
    const bool made = c.Make(w);
    if (!made && !haveZip) {
      std::cerr << "skipped (zip is not installed): " << c.What << "\n";
      continue;
    }
    ASSERT_TRUE(made);
    std::vector<std::string> args{"-A", "-Oout.dif"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    EXPECT_EQ(w.Program(args), c.ExitCode) << w.Output();
    EXPECT_EQ(ReportRows(w.Text("out.dif")), c.Rows) << w.Text("out.dif");
  }
}

}  // namespace
}  // namespace vantorel

// Trees on the real file system holding what a DOS tree never held: links that loop, a
// FIFO and a socket, names with line breaks, backslashes, quotes, shell syntax and bytes
// that are not UTF-8, a path of 4,000 characters, dates outside the DOS range and a
// sparse file of 5 GiB. The scan must finish and show every file; a list saved from it
// must read back as the same rows (or say which names no list line can hold), and a
// batch file saved from it must be safe to run with sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "engine/comparison_run.h"
#include "model/comparison_list.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "sources/crc.h"
#include "sources/list_file.h"
#include "support/read_sets.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSparseSize = int64_t{5} << 30;
constexpr int64_t kYear2200 = 7258118400;  // 2200-01-01 00:00:00 UTC

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-odd-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good()) << path;
}

void SetTime(const std::string& path, int64_t seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The names that DOS never had, as files at the root of the tree.
const std::vector<std::string>& OddNames() {
  static const std::vector<std::string> names = {
      "plain.txt",
      "new\nline.txt",
      "carriage\rreturn.txt",
      "back\\slash.txt",
      "it's \"quoted\".txt",
      "$(touch PWNED).txt",
      "`touch PWNED2`.txt",
      "semi;colon & amp | pipe > gt.txt",
      "star*question?.txt",
      "tab\there.txt",
      "-starts-with-dash.txt",
      " blanks around ",
      "\xFF\xFE not utf-8 \xE9.bin",
  };
  return names;
}

// Names that a line of a list cannot carry back unchanged, or not show as they are.
bool ListCanHold(const std::string& name) {
  return name.find('\\') == std::string::npos && !HasControlCharacters(name);
}

struct OddTree {
  std::string Root;                             // ends with "/"
  std::string LongName;                         // relative name of the file at the end of the deep path
  std::map<std::string, std::string> Contents;  // relative name -> contents
};

OddTree MakeOddTree(const std::string& base) {
  OddTree tree;
  tree.Root = base + "/tree/";
  const std::string root = base + "/tree";
  EXPECT_EQ(mkdir(root.c_str(), 0755), 0);
  for (const std::string& name : OddNames()) {
    WriteFile(root + "/" + name, "contents of " + name);
    tree.Contents[name] = "contents of " + name;
  }

  // Links: to the directory itself, up out of a subdirectory, to itself, to nothing.
  EXPECT_EQ(symlink(".", (root + "/loop").c_str()), 0);
  EXPECT_EQ(mkdir((root + "/cycle").c_str(), 0755), 0);
  EXPECT_EQ(symlink("../cycle", (root + "/cycle/back").c_str()), 0);
  WriteFile(root + "/cycle/inside.txt", "inside");
  tree.Contents["cycle/inside.txt"] = "inside";
  EXPECT_EQ(symlink("selfloop", (root + "/selfloop").c_str()), 0);
  EXPECT_EQ(symlink("missing-target", (root + "/broken").c_str()), 0);

  // A FIFO and a socket: a reader that opened them would wait for ever.
  EXPECT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = root + "/sock";
  EXPECT_LT(sockPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", sockPath.c_str());
  EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);

  // A path of about 4,000 characters.
  std::string relative;
  std::string dir = root;
  while (dir.size() < 3700) {
    const std::string component(240, static_cast<char>('a' + relative.size() % 26));
    dir += "/" + component;
    relative += component + "/";
    EXPECT_EQ(mkdir(dir.c_str(), 0755), 0) << dir.size();
  }
  const std::string longFile(4000 - dir.size() - 1, 'z');
  WriteFile(dir + "/" + longFile, "deep");
  tree.LongName = relative + longFile;
  tree.Contents[tree.LongName] = "deep";

  // And about 4,000 characters as some 2,000 nested one-letter directories.
  std::string nested;
  std::string nestedDir = root;
  while (nestedDir.size() + 2 < 3990) {
    nestedDir += "/n";
    nested += "n/";
    EXPECT_EQ(mkdir(nestedDir.c_str(), 0755), 0) << nestedDir.size();
  }
  WriteFile(nestedDir + "/bottom.txt", "bottom");
  tree.Contents[nested + "bottom.txt"] = "bottom";

  // Dates DOS cannot hold, and a sparse file of 5 GiB.
  WriteFile(root + "/old1970.txt", "old");
  SetTime(root + "/old1970.txt", 0);
  tree.Contents["old1970.txt"] = "old";
  WriteFile(root + "/future2200.txt", "future");
  SetTime(root + "/future2200.txt", kYear2200);
  tree.Contents["future2200.txt"] = "future";
  const int fd = open((root + "/sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, kSparseSize), 0);
  close(fd);
  return tree;
}

uint32_t ZeroCrc(int64_t size) {
  std::vector<uint8_t> zeros(1 << 20, 0);
  uint32_t crc = 0xFFFFFFFF;
  for (int64_t done = 0; done < size; done += static_cast<int64_t>(zeros.size()))
    crc = Crc32Update(crc, zeros.data(), zeros.size());
  return ~crc;
}

std::map<std::string, const FileEntry*> RowsByName(AppState& state) {
  std::map<std::string, const FileEntry*> rows;
  for (int32_t i = 0; i < state.Comparison->Count(); ++i) {
    const FileEntry* row = state.Comparison->ItemAt(i);
    rows[std::string(row->Name)] = row;
  }
  return rows;
}

class OddTreesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    tree_ = new OddTree(MakeOddTree(dir_->Path()));
    // One scan for every test of the suite: reading 5 GiB takes a moment.
    env_ = new test::TestEnv;
    AppState& state = *env_->State;
    state.Options.Recurse = true;
    state.NewSet.Kind = KindDirectory;
    state.NewSet.Source = tree_->Root;
    const std::string old = dir_->Path() + "/old";
    mkdir(old.c_str(), 0755);
    state.OldSet.Kind = KindDirectory;
    state.OldSet.Source = old + "/";
    // The two links that cannot be opened are asked about; both are skipped.
    env_->Ui.AskAnswers = {FileErrorAnswer::Skip, FileErrorAnswer::Skip};
    RunComparison(state);
  }
  static void TearDownTestSuite() {
    delete env_;
    delete tree_;
    delete dir_;
  }
  AppState& State() { return *env_->State; }

  static TempDir* dir_;
  static OddTree* tree_;
  static test::TestEnv* env_;
};

TempDir* OddTreesTest::dir_ = nullptr;
OddTree* OddTreesTest::tree_ = nullptr;
test::TestEnv* OddTreesTest::env_ = nullptr;

TEST_F(OddTreesTest, ScanFinishesAndShowsEveryFileAndNothingElse) {
  std::set<std::string> expected;
  for (const auto& [name, contents] : tree_->Contents) expected.insert(name);
  expected.insert("sparse.bin");
  expected.insert("broken");  // links that cannot be opened keep their rows
  expected.insert("selfloop");
  std::set<std::string> shown;
  for (const auto& [name, row] : RowsByName(State())) shown.insert(name);
  EXPECT_EQ(shown, expected);

  // The links that cannot be opened were asked about; FIFO, socket and directory links
  // were neither opened nor asked about.
  std::set<std::string> asked;
  for (const RecordedAsk& ask : env_->Ui.Asks) asked.insert(ask.Message);
  EXPECT_EQ(asked, (std::set<std::string>{"Error opening : broken", "Error opening : selfloop"}));
  EXPECT_EQ(State().ErrorFiles, 2);
}

TEST_F(OddTreesTest, ChecksumsSizesAndClampedDates) {
  const auto rows = RowsByName(State());
  for (const auto& [name, contents] : tree_->Contents) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rows.count(name), 1u);
    EXPECT_EQ(rows.at(name)->NewCrc, ~Crc32Update(0xFFFFFFFF, contents.data(), contents.size()));
    EXPECT_EQ(rows.at(name)->NewSize, static_cast<int64_t>(contents.size()));
  }
  EXPECT_EQ(PackedLocalTime(rows.at("old1970.txt")->NewTime), PackDosDateTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(PackedLocalTime(rows.at("future2200.txt")->NewTime), PackDosDateTime(2107, 12, 31, 23, 59, 58));
  ASSERT_EQ(rows.count("sparse.bin"), 1u);
  EXPECT_EQ(rows.at("sparse.bin")->NewSize, kSparseSize);
  EXPECT_EQ(rows.at("sparse.bin")->NewCrc, ZeroCrc(kSparseSize));
  EXPECT_EQ((tree_->Root + tree_->LongName).size(), 4000u);
}

// The list of the scanned tree, read back by a fresh program.
std::map<std::string, const FileEntry*> SaveAndReadBack(AppState& state, test::TestEnv& back,
                                                        const std::string& list) {
  state.Options.ConfirmOverwrite = false;
  EXPECT_TRUE(SaveSetAs(state, list, kSaveNewList));
  AppState& again = *back.State;
  again.Options.Recurse = true;
  again.NewSet.Kind = KindList;
  again.NewSet.Source = list;
  test::ReadListIntoComparison(again, Side::New);
  SettleComparison(again);
  return RowsByName(again);
}

TEST_F(OddTreesTest, ListSavedFromTheTreeReadsBackAsTheSameRows) {
  test::TestEnv back;
  const auto after = SaveAndReadBack(State(), back, dir_->Path() + "/tree.lst");
  for (const auto& [name, row] : RowsByName(State())) {
    SCOPED_TRACE(name);
    if (!ListCanHold(name)) continue;
    ASSERT_EQ(after.count(name), 1u);
    EXPECT_EQ(after.at(name)->NewSize, row->NewSize);
    EXPECT_EQ(after.at(name)->NewCrc, row->NewCrc);
    // The two-digit year of a list tells 1980 to 2079 apart; the clamped 2107 of a file
    // dated 2200 reads back as 2007.
    if (UnpackDosDateTime(PackedLocalTime(row->NewTime)).Year <= 2079)
      EXPECT_EQ(PackedLocalTime(after.at(name)->NewTime), PackedLocalTime(row->NewTime));
    else
      EXPECT_EQ(UnpackDosDateTime(PackedLocalTime(after.at(name)->NewTime)).Year, 2007);
  }
}

// Names with control characters or a backslash cannot come back from a list line
// unchanged (the reader takes a backslash for a directory separator): they are left out,
// and the save says so.
TEST_F(OddTreesTest, NamesTheListCannotHoldAreLeftOutWithAWarningAndNeverComeBackChanged) {
  env_->Ui.Boxes.clear();
  test::TestEnv back;
  const auto after = SaveAndReadBack(State(), back, dir_->Path() + "/names.lst");
  const auto before = RowsByName(State());
  for (const auto& [name, row] : after) EXPECT_EQ(before.count(name), 1u) << name;
  EXPECT_EQ(after.size(), before.size() - 4);

  ASSERT_EQ(env_->Ui.Boxes.size(), 2u);
  EXPECT_EQ(env_->Ui.Boxes[0].Type, BoxType::Warning);
  EXPECT_EQ(env_->Ui.Boxes[0].Text,
            "4 files were left out of the list: a list line cannot hold a name with control characters or a "
            "backslash.\rback\\slash.txt\rcarriage?return.txt\rnew?line.txt\rtab?here.txt");
  EXPECT_EQ(env_->Ui.Boxes[1].Type, BoxType::Information);
}

TEST_F(OddTreesTest, BatchFileRunsWithShAndMakesExactlyTheFilesItNames) {
  const std::string batch = dir_->Path() + "/touch.sh";
  const std::string run = dir_->Path() + "/run";
  ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
  Settings& o = State().Options;
  o.ConfirmOverwrite = false;
  o.BatchBefore = "touch ";
  o.BatchAfter = "";
  o.BatchPath = false;
  o.BatchExt = true;
  ASSERT_TRUE(SaveSetAs(State(), batch, kSaveNewBatch));

  const std::string command = "cd '" + run + "' && sh '" + batch + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::set<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(run))
    made.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (const auto& [name, row] : RowsByName(State())) {
    if (HasControlCharacters(name)) continue;  // left out of the batch file
    const size_t slash = name.rfind('/');
    expected.insert(slash == std::string::npos ? name : name.substr(slash + 1));
  }
  EXPECT_EQ(made, expected);
  for (const char* bad : {"PWNED", "PWNED2"}) {
    EXPECT_FALSE(fs::exists(run + "/" + bad)) << bad;
    EXPECT_FALSE(fs::exists(tree_->Root + bad)) << bad;
  }
}

}  // namespace
}  // namespace vantorel

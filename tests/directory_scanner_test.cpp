#include "sources/directory_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/comparison_engine.h"
#include "model/masks.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "sources/crc.h"
#include "support/collecting_sink.h"
#include "support/memory_file_system.h"
#include "support/read_sets.h"
#include "support/rows.h"
#include "support/test_env.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;
using test::FindRow;
using test::TestEnv;

// The host file system, recording the path of every file opened for reading.
class RecordingFileSystem : public FileSystem {
 public:
  std::vector<std::string> Opened;
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    Opened.push_back(path);
    return host_->OpenRead(path);
  }
  std::unique_ptr<OutputFile> Create(const std::string& p, CreateMode m) override {
    return host_->Create(p, m);
  }
  std::string LastError() const override { return host_->LastError(); }
  bool Stat(const std::string& p, FileInfo& i) override { return host_->Stat(p, i); }
  bool ListDirectory(const std::string& p, std::vector<DirEntry>& e) override {
    return host_->ListDirectory(p, e);
  }
  bool Remove(const std::string& p) override { return host_->Remove(p); }
  bool MakeDirectory(const std::string& p) override { return host_->MakeDirectory(p); }
  bool SetModifiedTime(const std::string& p, int64_t s) override { return host_->SetModifiedTime(p, s); }
  std::string CurrentDirectory() override { return host_->CurrentDirectory(); }
  std::string VolumeLabel(const std::string& p) override { return host_->VolumeLabel(p); }
  std::string NetworkPath(const std::string& p) override { return host_->NetworkPath(p); }

 private:
  std::unique_ptr<FileSystem> host_ = CreateHostFileSystem();
};

// A temporary tree on the host, removed with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (fsys::temp_directory_path() / "vantorel-scan-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    std::error_code ec;
    fsys::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  void File(const std::string& rel, const std::string& contents = "x") {
    fsys::create_directories(fsys::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << contents;
  }
  void Dir(const std::string& rel) { fsys::create_directories(Path(rel)); }
  void Link(const std::string& target, const std::string& rel) { fsys::create_symlink(target, Path(rel)); }

 private:
  std::string root_;
};

// A test state over a recording host file system.
struct HostScan : ::testing::Test {
  HostScan() : env(std::make_unique<RecordingFileSystem>()), fs(static_cast<RecordingFileSystem&>(*env.Fs)) {}
  AppState& state() { return *env.State; }
  void Scan(Side side = Side::New) {
    SetOf(state(), side).Source = tree.Root() + "/";
    test::ScanIntoComparison(state(), tree.Root() + "/", side);
    SettleComparison(state());
  }
  // The names of the rows, sorted.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < state().Comparison->Count(); ++i)
      names.emplace_back(state().Comparison->ItemAt(i)->Name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> OpenedRelative() {
    std::vector<std::string> rel;
    for (const std::string& p : fs.Opened) rel.push_back(p.substr(tree.Root().size() + 1));
    return rel;
  }

  TempTree tree;
  TestEnv env;
  RecordingFileSystem& fs;
};

std::string DirOf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? "" : rel.substr(0, slash);
}

bool IsUnder(const std::string& rel, const std::string& dir) {
  return dir.empty() || rel.compare(0, dir.size() + 1, dir + "/") == 0;
}

// Every directory's subtrees come before its own files, and each subtree is read in one
// contiguous run (depth first).
void ExpectSubdirectoriesFirstDepthFirst(const std::vector<std::string>& order) {
  std::set<std::string> dirs;
  for (const std::string& rel : order)
    for (std::string d = DirOf(rel);; d = DirOf(d)) {
      dirs.insert(d);
      if (d.empty()) break;
    }
  for (const std::string& d : dirs) {
    // Own files of d after every file deeper under d.
    size_t lastDeeper = 0, firstOwn = order.size();
    bool anyDeeper = false;
    for (size_t i = 0; i < order.size(); ++i) {
      if (!IsUnder(order[i], d)) continue;
      if (DirOf(order[i]) == d) {
        firstOwn = std::min(firstOwn, i);
      } else {
        lastDeeper = i;
        anyDeeper = true;
      }
    }
    if (anyDeeper && firstOwn < order.size()) {
      EXPECT_LT(lastDeeper, firstOwn) << "directory '" << d << "'";
    }
    // Contiguous: between the first and last file under d only files under d.
    size_t first = order.size(), last = 0;
    for (size_t i = 0; i < order.size(); ++i)
      if (IsUnder(order[i], d)) {
        first = std::min(first, i);
        last = i;
      }
    for (size_t i = first; i <= last && first < order.size(); ++i)
      EXPECT_TRUE(IsUnder(order[i], d)) << order[i] << " inside the run of '" << d << "'";
  }
}

TEST_F(HostScan, SubdirectoriesBeforeFilesDepthFirst) {
  for (const char* f : {"A.TXT", "Z.TXT", "SUB1/B.TXT", "SUB1/B2.TXT", "SUB2/C.TXT", "SUB2/SUB3/D.TXT",
                        "SUB2/SUB3/E.TXT", "SUB2/SUB4/F.TXT", "SUB5/SUB6/SUB7/G.TXT", "SUB5/H.TXT"})
    tree.File(f, f);
  tree.Dir("EMPTY");
  state().Options.Recurse = true;
  Scan();
  const std::vector<std::string> order = OpenedRelative();
  ASSERT_EQ(order.size(), 10u);
  ExpectSubdirectoriesFirstDepthFirst(order);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "SUB1/B.TXT", "SUB1/B2.TXT", "SUB2/C.TXT",
                                               "SUB2/SUB3/D.TXT", "SUB2/SUB3/E.TXT", "SUB2/SUB4/F.TXT",
                                               "SUB5/H.TXT", "SUB5/SUB6/SUB7/G.TXT", "Z.TXT"}));
  EXPECT_EQ(state().FilesRead, 10);
  EXPECT_EQ(state().ErrorFiles, 0);
  EXPECT_FALSE(state().PathsStripped);
  // The contents were read: each row holds the CRC-32 of its file (the file holds its name).
  FileEntry* d = FindRow(state(), "SUB2/SUB3/D.TXT");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->NewCrc, ~Crc32Bytewise(0xFFFFFFFFu, "SUB2/SUB3/D.TXT", 15));
  EXPECT_EQ(d->NewSize, 15);
  EXPECT_EQ(d->Status, Inserted);
}

TEST_F(HostScan, RecurseOffReadsOnlyTheRootFiles) {
  tree.File("A.TXT");
  tree.File("SUB1/B.TXT");
  Scan();
  EXPECT_EQ(Names(), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(OpenedRelative(), std::vector<std::string>{"A.TXT"});
  EXPECT_FALSE(state().PathsStripped);
}

TEST_F(HostScan, NoPathKeepsOnlyFileNames) {
  tree.File("SUB1/A.TXT", "one");
  tree.File("SUB2/A.TXT", "two");
  tree.File("SUB2/b.txt", "b");
  state().Options.Recurse = true;
  state().Options.NoPath = true;
  Scan();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "b.txt"}));  // names keep their case
  EXPECT_EQ(state().FilesRead, 3);                                   // both A.TXT reached the comparison
  EXPECT_TRUE(state().PathsStripped);
}

TEST_F(HostScan, HiddenFilesAndDirectories) {
  tree.File("a.txt");
  tree.File(".hidden");
  tree.File(".hdir/x.txt");
  tree.File(".hdir/.y");
  tree.File("sub/.z");
  struct Case {
    bool hiddenDirs;
    uint8_t specialAttr;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {false, 0, {"a.txt"}},
      {true, 0, {".hdir/x.txt", "a.txt"}},
      {true, 4, {".hdir/x.txt", "a.txt"}},  // nothing on this host has the system bit
      {false, 2, {".hidden", "a.txt", "sub/.z"}},
      {true, 2, {".hdir/.y", ".hdir/x.txt", ".hidden", "a.txt", "sub/.z"}},
  };
  for (const Case& c : cases) {
    ClearComparison(state());
    state().Options.Recurse = true;
    state().Options.HiddenDirs = c.hiddenDirs;
    state().Options.SpecialAttr = c.specialAttr;
    Scan();
    EXPECT_EQ(Names(), c.names) << c.hiddenDirs << " " << int(c.specialAttr);
  }
  FileEntry* h = FindRow(state(), ".hidden");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->NewAttr, kAttrHidden);
}

TEST_F(HostScan, LinksLoopsAndSpecialFiles) {
  tree.File("A.TXT", "123456789");
  tree.File("SUB/B.TXT", "b");
  tree.Link("..", "SUB/up");         // a loop back to the root
  tree.Link(".", "self");            // a loop onto itself
  tree.Link("SUB", "sublink");       // a second way into SUB
  tree.Link("A.TXT", "link.txt");    // a link to a file is read through
  tree.Link("nowhere", "dangling");  // a broken link is a file that cannot be opened
  tree.Link("ping", "pong");
  tree.Link("pong", "ping");  // links pointing at each other
  ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(tree.Path("SUB/fifo2").c_str(), 0644), 0);
  state().Options.Recurse = true;
  env.Ui.AskAnswers = {FileErrorAnswer::Skip, FileErrorAnswer::Skip, FileErrorAnswer::Skip};
  ::alarm(60);  // opening a FIFO would block: end the test program rather than hang
  Scan();
  ::alarm(0);
  // Links that cannot be opened keep their rows, marked unreadable.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"A.TXT", "SUB/B.TXT", "dangling", "link.txt", "ping", "pong"}));
  for (const char* name : {"dangling", "ping", "pong"})
    EXPECT_EQ(FindRow(state(), name)->NewFlags, Unreadable);
  EXPECT_EQ(FindRow(state(), "A.TXT")->NewFlags, 0);
  FileEntry* link = FindRow(state(), "link.txt");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->NewCrc, 0xCBF43926u);
  EXPECT_EQ(link->NewSize, 9);
  // The broken links were offered to the error prompt and counted; the FIFOs never opened.
  std::vector<std::string> asked;
  for (const auto& a : env.Ui.Asks) asked.push_back(a.Message);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"Error opening : dangling", "Error opening : ping",
                                             "Error opening : pong"}));
  EXPECT_EQ(state().ErrorFiles, 3);
  for (const std::string& rel : OpenedRelative()) EXPECT_EQ(rel.find("fifo"), std::string::npos) << rel;
}

TEST_F(HostScan, AttributesDatesAndEmptyFiles) {
  tree.File("empty.txt", "");
  tree.File("ro.txt", "r");
  tree.File("old.txt", "o");
  ::chmod(tree.Path("ro.txt").c_str(), 0444);
  std::tm when{};
  when.tm_year = 2001 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 3;
  when.tm_hour = 4;
  when.tm_min = 5;
  when.tm_sec = 7;
  when.tm_isdst = -1;
  ASSERT_TRUE(env.Fs->SetModifiedTime(tree.Path("ro.txt"), std::mktime(&when)));
  ASSERT_TRUE(env.Fs->SetModifiedTime(tree.Path("old.txt"), 86400 * 365));  // 1971: clamped
  state().ListMode = true;
  Scan();
  FileEntry* empty = FindRow(state(), "empty.txt");
  FileEntry* ro = FindRow(state(), "ro.txt");
  FileEntry* old = FindRow(state(), "old.txt");
  ASSERT_TRUE(empty && ro && old);
  EXPECT_EQ(empty->NewCrc, 0u);
  EXPECT_EQ(empty->Status, 0);  // list mode: the status word holds the CRC-16
  EXPECT_EQ(empty->NewSize, 0);
  EXPECT_EQ(empty->NewAttr, 0);
  EXPECT_EQ(ro->NewAttr, kAttrReadOnly);
  EXPECT_EQ(PackedLocalTime(ro->NewTime), PackDosDateTime(2001, 2, 3, 4, 5, 6));  // two-second steps
  EXPECT_EQ(ro->Status, Crc16Bytewise(0, "r", 1));
  EXPECT_EQ(ro->NewCrc, ~Crc32Bytewise(0xFFFFFFFFu, "r", 1));
  EXPECT_EQ(PackedLocalTime(old->NewTime), PackDosDateTime(1980, 1, 1, 0, 0, 0));
}

// A tree deeper than the system's limit on a path (4096 bytes) is read whole: its
// directories and files are reached in steps shorter than the limit.
TEST_F(HostScan, PathsLongerThanTheSystemLimitAreRead) {
  const std::string part(120, 'd');
  int dir = ::open(tree.Root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  std::string rel;
  std::vector<std::pair<std::string, std::string>> files;
  for (int level = 0; level < 40; ++level) {
    const std::string name = part + std::to_string(level);
    ASSERT_EQ(::mkdirat(dir, name.c_str(), 0755), 0) << level;
    const int next = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(next, 0) << level;
    dir = next;
    rel += (rel.empty() ? "" : "/") + name;
    if (level == 20 || level == 39) {
      const std::string contents = "at level " + std::to_string(level) + "\n";
      const int fd = ::openat(dir, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
      ::close(fd);
      files.emplace_back(rel + "/f.txt", contents);
    }
  }
  ::close(dir);
  ASSERT_GT(tree.Root().size() + files.back().first.size(), size_t{4096});
  state().Options.Recurse = true;
  Scan();
  EXPECT_EQ(state().ErrorFiles, 0);
  for (const auto& [name, contents] : files) {
    const FileEntry* row = test::FindRow(state(), name);
    ASSERT_NE(row, nullptr) << name.size() << " bytes";
    EXPECT_EQ(row->NewSize, static_cast<int64_t>(contents.size()));
    EXPECT_EQ(row->NewCrc, ~Crc32Update(0xFFFFFFFF, contents.data(), contents.size()));
  }
  // rm walks a tree of any depth; the temporary tree's own clean-up goes by whole paths.
  EXPECT_EQ(std::system(("rm -rf '" + tree.Path(part + "0") + "'").c_str()), 0);
}

TEST_F(HostScan, SparseFileOverFourGigabytesKeepsItsSize) {
  const int64_t size = (int64_t{5} << 30) + 3;
  const int fd = ::open(tree.Path("huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  state().Options.Quick = true;  // the size is the point here, not 5 GiB of reading
  Scan();
  FileEntry* huge = FindRow(state(), "huge.bin");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->NewSize, size);
  EXPECT_EQ(state().BytesRead, static_cast<double>(size));
  EXPECT_TRUE(fs.Opened.empty());
}

TEST_F(HostScan, MasksDecideBeforeAnythingIsOpened) {
  tree.File("keep.txt");
  tree.File("drop.bak");
  tree.File("Other.BAK");
  tree.File("sub/deep.bak");
  state().Options.Recurse = true;
  ASSERT_TRUE(SetExcludeMasks(state(), "*.BAK").empty());
  Scan();
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(OpenedRelative(), std::vector<std::string>{"keep.txt"});

  ClearComparison(state());
  fs.Opened.clear();
  SetIncludeMask(state(), "");
  Scan();
  EXPECT_TRUE(Names().empty());  // an empty include mask lists no file at all
  EXPECT_TRUE(fs.Opened.empty());
}

TEST_F(HostScan, OldSideCompletesTheNewRows) {
  tree.File("same.txt", "same");
  state().Options.Recurse = true;
  Scan(Side::New);
  Scan(Side::Old);
  FileEntry* row = FindRow(state(), "same.txt");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Status, Identical);
  EXPECT_EQ(row->OldCrc, row->NewCrc);
  EXPECT_EQ(env.Ui.Progress[ProgressText::OldLabel], tree.Root());
}

// Trees in memory: a fixed listing order, unreadable directories and network labels.
struct MemoryScan : ::testing::Test {
  MemoryScan() : env(std::make_unique<MemoryFileSystem>()), fs(static_cast<MemoryFileSystem&>(*env.Fs)) {
    env.State->Options.Recurse = true;
    env.State->NewSet.Source = "/src/";
  }
  AppState& state() { return *env.State; }
  TestEnv env;
  MemoryFileSystem& fs;
};

TEST_F(MemoryScan, TheOrderOfTheExampleTree) {
  fs.AddFile("/src/A.TXT", "a");
  fs.AddFile("/src/SUB1/B.TXT", "b");
  fs.AddFile("/src/SUB2/C.TXT", "c");
  fs.AddFile("/src/SUB2/SUB3/D.TXT", "d");
  // Listed as A.TXT, SUB1, SUB2 and, in SUB2, C.TXT, SUB3. The files reach the sink in
  // the order they are read, the comparison only through a sink of its own.
  test::CollectingSink sink;
  ScanDirectory(state(), "/src/", Side::New, sink);
  EXPECT_EQ(fs.OpenLog(), (std::vector<std::string>{"/src/SUB1/B.TXT", "/src/SUB2/SUB3/D.TXT",
                                                    "/src/SUB2/C.TXT", "/src/A.TXT"}));
  EXPECT_EQ(sink.Names(), (std::vector<std::string>{"SUB1/B.TXT", "SUB2/SUB3/D.TXT", "SUB2/C.TXT", "A.TXT"}));
  ASSERT_EQ(sink.Rows.size(), 4u);
  EXPECT_EQ(sink.Rows[3].Entry.Size, 1);
  EXPECT_EQ(sink.Rows[3].Entry.Crc, Crc32Update(0xFFFFFFFF, "a", 1) ^ 0xFFFFFFFF);
  EXPECT_EQ(state().Comparison->Count(), 0);
  EXPECT_EQ(env.Ui.Progress[ProgressText::NewLabel], "/src");  // the last directory listed
}

TEST_F(MemoryScan, UnreadableDirectoryIsSkippedAndCounted) {
  fs.AddFile("/src/A.TXT", "a");
  fs.AddFile("/src/LOCKED/B.TXT", "b");
  fs.AddFile("/src/OPEN/C.TXT", "c");
  fs.FailList("/src/LOCKED");
  test::ScanIntoComparison(state(), "/src/", Side::New);
  SettleComparison(state());
  EXPECT_EQ(state().FilesRead, 2);
  EXPECT_EQ(state().ErrorFiles, 1);
  EXPECT_EQ(FindRow(state(), "LOCKED/B.TXT"), nullptr);
  EXPECT_NE(FindRow(state(), "OPEN/C.TXT"), nullptr);
}

TEST_F(MemoryScan, DirectoryLinksAndSpecialEntriesAreLeftOut) {
  fs.AddFile("/src/A.TXT", "a");
  fs.AddDirectoryLink("/src/LINKED");
  fs.AddSpecial("/src/socket");
  test::ScanIntoComparison(state(), "/src/", Side::New);
  EXPECT_EQ(fs.OpenLog(), std::vector<std::string>{"/src/A.TXT"});
  EXPECT_EQ(state().FilesRead, 1);
  EXPECT_EQ(state().ErrorFiles, 0);
}

TEST_F(MemoryScan, AbortUnwindsTheWholeScan) {
  for (const char* f : {"/src/D1/a", "/src/D1/b", "/src/D1/D2/c", "/src/D1/D2/d", "/src/D3/e", "/src/f"})
    fs.AddFile(f, std::string(10, 'x'));
  fs.FailOpen("/src/D1/b");
  env.Ui.AskAnswers = {FileErrorAnswer::Abort};
  test::ScanIntoComparison(state(), "/src/", Side::New);
  EXPECT_TRUE(state().AbortRequested);
  SettleComparison(state());
  // Depth first: D1/D2 before D1's own files; the abort at D1/b stops every level, so
  // neither D3 nor the root's own file is read.
  EXPECT_EQ(fs.OpenLog(),
            (std::vector<std::string>{"/src/D1/D2/c", "/src/D1/D2/d", "/src/D1/a", "/src/D1/b"}));
  EXPECT_EQ(state().Comparison->Count(), 3);
  EXPECT_EQ(FindRow(state(), "D1/b"), nullptr);
  EXPECT_EQ(state().ErrorFiles, 0);  // the file given up by the abort is not counted
}

TEST_F(MemoryScan, RootDirectoryAndNetworkLabel) {
  fs.AddFile("/top.txt", "t");
  fs.AddMount("/", "9p", "hostshare");
  state().NewSet.Source = "/";
  state().Options.Recurse = false;
  test::ScanIntoComparison(state(), "/", Side::New);
  SettleComparison(state());
  EXPECT_NE(FindRow(state(), "top.txt"), nullptr);  // no leading "/"
  EXPECT_EQ(env.Ui.Progress[ProgressText::NewLabel], "hostshare/");
  EXPECT_EQ(fs.OpenLog(), std::vector<std::string>{"/top.txt"});
}

}  // namespace
}  // namespace vantorel

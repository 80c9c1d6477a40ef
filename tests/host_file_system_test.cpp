/*
 * Tests the host implementation of the FileSystem interface against real files in a temporary
 * directory made for the running test. Input is mostly set up with standard library and POSIX
 * calls, and results on disk are mostly read back the same way, so that the code under test does
 * not vouch for itself. The tests go from whole-file writing and reading through directory
 * listings, memory hints and volume labels to the operations confined beneath a root directory.
 * Failures are checked through null or false results with LastError, through TreeStatus, or
 * through errno.
 */
#include "platform/host_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_system.h"

namespace vantorel {
namespace {

namespace fsys = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with non-empty contents
// also shows that the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest constructs a new fixture object for each test, so tests share neither the directory
// nor the FileSystem object.
struct HostFs : ::testing::Test {
  HostFs() {
    // mkdtemp writes the generated name over the X characters in place, which is why it is given a
    // modifiable string.
    std::string pattern = (fsys::temp_directory_path() / "vantorel-host-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~HostFs() override {
    // With an error_code, remove_all reports a failure without throwing, which a destructor must
    // not do. It removes symbolic links themselves and leaves their targets alone.
    std::error_code ec;
    fsys::remove_all(root, ec);
  }
  std::string P(const std::string& rel) const { return root + "/" + rel; }
  void Put(const std::string& rel, const std::string& contents) {
    // The stream is a temporary object that is destroyed at the end of the statement, so the
    // contents are flushed and the file is closed before Put returns.
    std::ofstream(P(rel), std::ios::binary) << contents;
  }
  // Names in the directory other than the ones the test made (temporary files left behind).
  std::vector<std::string> Names() const {
    // The test's own files are included, so callers compare with the complete list they expect.
    // The order of directory_iterator is unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& e : fsys::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root;
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
};

TEST_F(HostFs, AtomicCreateReplacesOnCloseAndDiscardLeavesTheTargetUntouched) {
  // The mode is set before the replacement so that the last check can tell a kept mode from a
  // default one: with the usual umask of 022 a new file would get 0644.
  Put("t.txt", "old contents");
  ::chmod(P("t.txt").c_str(), 0640);

  auto out = fs->Create(P("t.txt"), CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("new"));
  EXPECT_EQ(Slurp(P("t.txt")), "old contents");  // nothing visible before Close
  out->Discard();
  EXPECT_EQ(Slurp(P("t.txt")), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});  // the temporary file is gone

  {
    auto dropped = fs->Create(P("t.txt"), CreateMode::Atomic);
    ASSERT_NE(dropped, nullptr);
    dropped->Write("abandoned");
  }  // destroyed without Close: discarded
  EXPECT_EQ(Slurp(P("t.txt")), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});

  out = fs->Create(P("t.txt"), CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  const std::string big(200000, 'z');  // larger than the write buffer
  ASSERT_TRUE(out->Write("head:"));
  ASSERT_TRUE(out->Write(big));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(Slurp(P("t.txt")), "head:" + big);
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});
  struct stat st;
  ASSERT_EQ(::stat(P("t.txt").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions with the setuid,
  // setgid and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file keeps its permissions
}

// A file of many megabytes is sent to the disk as it is written (before the flush at
// Close): every byte arrives once and in order, whether written in small pieces through
// the buffer or in large ones past it, and nothing shows before Close.
TEST_F(HostFs, ALargeAtomicFileArrivesWholeInPiecesOfEverySize) {
  Put("big.dat", "old");
  auto out = fs->Create(P("big.dat"), CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  std::string expected;
  // The fixed seed makes the bytes the same in every run. The top byte of the generator's state is
  // used because its low bits repeat after short periods, which could hide a lost or swapped
  // piece.
  uint32_t seed = 12345;
  // One round adds 1,488,223 bytes, so the loop ends after 15 rounds with about 22 million. Tiny
  // pieces lie next to large ones, so buffered data must go out before a large piece that follows
  // it.
  const size_t sizes[] = {1, 70000, 13, 300000, 65536, 2, 1 << 20, 4095};
  while (expected.size() < (20u << 20)) {
    for (size_t size : sizes) {
      std::string piece(size, '\0');
      for (char& c : piece) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
      ASSERT_TRUE(out->Write(piece));
      expected += piece;
    }
  }
  EXPECT_EQ(Slurp(P("big.dat")), "old");
  ASSERT_TRUE(out->Close()) << out->LastError();
  // EXPECT_TRUE on the comparison keeps a failure from printing both contents, which EXPECT_EQ
  // would do.
  EXPECT_TRUE(Slurp(P("big.dat")) == expected);
  EXPECT_EQ(Names(), std::vector<std::string>{"big.dat"});
}

TEST_F(HostFs, AtomicCreateOfTheLongestNameWorks) {
  // 255 bytes is the longest file name on the usual Linux file systems. A temporary name built by
  // adding to the target's name would be too long here.
  const std::string name(255, 'n');
  Put(name, "old");
  auto out = fs->Create(P(name), CreateMode::Atomic);
  ASSERT_NE(out, nullptr) << fs->LastError();
  out->Write("new");
  ASSERT_TRUE(out->Close()) << out->LastError();
  EXPECT_EQ(Slurp(P(name)), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(HostFs, AtomicCreateThroughALinkUpdatesTheLinkedFile) {
  Put("real.txt", "old");
  fsys::create_symlink("real.txt", P("link.txt"));
  auto out = fs->Create(P("link.txt"), CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  out->Write("new");
  ASSERT_TRUE(out->Close());
  // Renaming the temporary file onto the link's own path would have replaced the link with a
  // regular file. is_symlink looks at the entry itself.
  EXPECT_TRUE(fsys::is_symlink(P("link.txt")));
  EXPECT_EQ(Slurp(P("real.txt")), "new");
}

TEST_F(HostFs, CreateFailures) {
  fsys::create_directory(P("dir"));
  // Both modes must refuse a directory as the target, and neither may create the missing parent
  // directory. The error text is checked for the second call only.
  for (CreateMode mode : {CreateMode::Truncate, CreateMode::Atomic}) {
    EXPECT_EQ(fs->Create(P("dir"), mode), nullptr);
    EXPECT_EQ(fs->Create(P("missing/x.txt"), mode), nullptr);
    EXPECT_EQ(fs->LastError(), "No such file or directory");
  }
}

TEST_F(HostFs, TruncateWritesInPlace) {
  // The old text is longer than the new one, so a file that was overwritten but not cut would
  // still show the old tail after "short".
  Put("t.txt", "a much longer old text");
  auto out = fs->Create(P("t.txt"), CreateMode::Truncate);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("short"));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(Slurp(P("t.txt")), "short");
}

TEST_F(HostFs, AFullDiskIsReportedByClose) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Writes to /dev/full fail with ENOSPC. Truncate mode writes to the device itself, whereas
  // Atomic mode would go through a temporary file.
  auto out = fs->Create("/dev/full", CreateMode::Truncate);
  ASSERT_NE(out, nullptr);
  out->Write("buffered");  // may be held in the buffer
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(out->LastError(), "No space left on device");
  EXPECT_FALSE(out->Write("more"));  // the failure sticks
}

TEST_F(HostFs, OpenReadReadsSeeksAndRefusesWhatIsNotAFile) {
  Put("f.bin", "0123456789");
  auto in = fs->OpenRead(P("f.bin"));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Size(), 10);
  char buf[16] = {};
  EXPECT_EQ(in->Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  ASSERT_TRUE(in->Seek(8));
  // A read across the end is short rather than an error: from offset 8 of 10 bytes, a request for
  // 16 returns 2. The next read returns 0, which marks the end.
  EXPECT_EQ(in->Read(buf, 16), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(in->Read(buf, 16), 0);
  EXPECT_TRUE(in->Close());

  fsys::create_directory(P("dir"));
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0644), 0);
  fsys::create_symlink("gone", P("dangling"));
  ::alarm(60);  // a blocking open of the FIFO would hang: end the program instead
  // Opening a FIFO for reading normally waits for a writer, and there is none here.
  EXPECT_EQ(fs->OpenRead(P("fifo")), nullptr);
  ::alarm(0);
  EXPECT_EQ(fs->OpenRead(P("dir")), nullptr);
  EXPECT_EQ(fs->LastError(), "Is a directory");
  EXPECT_EQ(fs->OpenRead(P("dangling")), nullptr);
  EXPECT_EQ(fs->LastError(), "No such file or directory");
  EXPECT_EQ(fs->OpenRead(P("missing")), nullptr);
}

// A scan opens the files it listed without examining them, before or after the open:
// a link put in a listed file's place is refused, a FIFO must not block the open and
// reads as nothing (the reader then examines the entry), a directory fails at the read.
TEST_F(HostFs, OpenListedFileNeverFollowsALinkNorBlocks) {
  Put("f.bin", "0123456789");
  auto in = fs->OpenListedFile(P("f.bin"));
  ASSERT_NE(in, nullptr);
  char buf[16] = {};
  EXPECT_EQ(in->Read(buf, 16), 10);
  EXPECT_EQ(in->SizeAtOpen(), -1);  // not examined at the open
  // Size() is asked after the open and finds the 10 bytes, although SizeAtOpen() has nothing
  // recorded.
  EXPECT_EQ(in->Size(), 10);
  EXPECT_TRUE(in->Close());

  fsys::create_symlink("f.bin", P("link"));
  fsys::create_directory(P("dir"));
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0644), 0);
  ::alarm(60);  // a blocking open or read of the FIFO would hang: end the program instead
  // A null result is accepted too. What matters is that neither the open nor the read waits and
  // that no data comes back.
  if (auto fifo = fs->OpenListedFile(P("fifo"))) {
    EXPECT_LE(fifo->Read(buf, 16), 0);
  }
  ::alarm(0);
  if (auto dir = fs->OpenListedFile(P("dir"))) {
    EXPECT_EQ(dir->Read(buf, 16), -1);
  }
  for (const char* refused : {"link", "missing"})
    EXPECT_EQ(fs->OpenListedFile(P(refused)), nullptr) << refused;
  EXPECT_NE(fs->OpenRead(P("link")), nullptr);  // the link is followed only when asked for
  EXPECT_EQ(fs->OpenRead(P("fifo")), nullptr);  // the careful open refuses what is not a file
}

TEST_F(HostFs, ListDirectoryReportsEveryKindOfEntry) {
  Put("file.txt", "12345");
  Put("ro.txt", "r");
  ::chmod(P("ro.txt").c_str(), 0444);
  fsys::create_directory(P("sub"));
  fsys::create_symlink("sub", P("sublink"));
  fsys::create_symlink("file.txt", P("filelink"));
  fsys::create_symlink("nowhere", P("dangling"));
  // The two links point to each other, so following either of them never reaches a file. They must
  // be listed as broken, like the link to a missing name.
  fsys::create_symlink("loop2", P("loop1"));
  fsys::create_symlink("loop1", P("loop2"));
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0644), 0);
  const int fd = ::open(P("sparse").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing data, so the 6 GiB file takes almost no disk space.
  // Its size does not fit in 32 bits, and the int64_t operand keeps the shift itself from
  // overflowing an int.
  ASSERT_EQ(::ftruncate(fd, int64_t{6} << 30), 0);
  ::close(fd);
  ASSERT_TRUE(fs->SetModifiedTime(P("file.txt"), 1234567890));

  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs->ListDirectory(root, entries));
  std::map<std::string, FileInfo> byName;
  for (const DirEntry& e : entries) byName[e.Name] = e.Info;
  // The count must be right before the lookups below, because operator[] on the map adds a default
  // entry for a name that was not listed.
  ASSERT_EQ(byName.size(), 10u);  // no "." or ".."
  EXPECT_EQ(byName["file.txt"].Type, EntryType::File);
  EXPECT_EQ(byName["file.txt"].Size, 5);
  EXPECT_EQ(byName["file.txt"].ModifiedSeconds, 1234567890);
  EXPECT_TRUE(byName["file.txt"].OwnerWritable);
  // The flag follows the mode bits and not what the process may do: root could write to this file
  // in spite of 0444.
  EXPECT_FALSE(byName["ro.txt"].OwnerWritable);
  EXPECT_EQ(byName["sub"].Type, EntryType::Directory);
  // A link to a directory has a type of its own, so a caller can tell it from a real directory. A
  // link to a file is reported as File and is recognised by ThroughLink.
  EXPECT_EQ(byName["sublink"].Type, EntryType::DirectoryLink);
  EXPECT_EQ(byName["filelink"].Type, EntryType::File);
  EXPECT_EQ(byName["filelink"].Size, 5);  // the linked file's facts
  EXPECT_EQ(byName["filelink"].ModifiedSeconds, 1234567890);
  EXPECT_FALSE(byName["filelink"].BrokenLink);
  for (const char* broken : {"dangling", "loop1", "loop2"}) {
    EXPECT_EQ(byName[broken].Type, EntryType::File) << broken;
    EXPECT_TRUE(byName[broken].BrokenLink) << broken;
  }
  for (const char* linked : {"filelink", "sublink", "dangling", "loop1"})
    EXPECT_TRUE(byName[linked].ThroughLink) << linked;
  for (const char* plain : {"file.txt", "sub", "fifo", "sparse"})
    EXPECT_FALSE(byName[plain].ThroughLink) << plain;
  EXPECT_EQ(byName["fifo"].Type, EntryType::Special);
  EXPECT_EQ(byName["sparse"].Size, int64_t{6} << 30);

  EXPECT_FALSE(fs->ListDirectory(P("missing"), entries));
  EXPECT_FALSE(fs->ListDirectory(P("file.txt"), entries));
  EXPECT_EQ(fs->LastError(), "Not a directory");
}

TEST_F(HostFs, LeanListingSkipsOnlyTheDetailsOfDirectories) {
  Put("file.txt", "12345");
  Put("ro.txt", "r");
  ::chmod(P("ro.txt").c_str(), 0444);
  fsys::create_directory(P("sub"));
  fsys::create_directory(P(".hidden"));
  fsys::create_symlink("sub", P("sublink"));
  fsys::create_symlink("file.txt", P("filelink"));
  fsys::create_symlink("nowhere", P("dangling"));
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(fs->SetModifiedTime(P("sub"), 1000000000));

  std::vector<DirEntry> full, lean;
  ASSERT_TRUE(fs->ListDirectory(root, full));
  ASSERT_TRUE(fs->ListDirectoryLean(root, lean));
  // This has to be an ASSERT, because the loop indexes both lists with the same i.
  ASSERT_EQ(lean.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    const FileInfo& f = full[i].Info;
    const FileInfo& l = lean[i].Info;
    EXPECT_EQ(lean[i].Name, full[i].Name);  // the same entries in the same order
    EXPECT_EQ(l.Type, f.Type) << full[i].Name;
    EXPECT_EQ(l.BrokenLink, f.BrokenLink) << full[i].Name;
    // For directories the lean listing promises only the name, the type and the link flag, so
    // size, time and writability are not compared. "sublink" is a DirectoryLink and does not take
    // this exit, so its details must match.
    if (f.Type == EntryType::Directory) continue;
    EXPECT_EQ(l.Size, f.Size) << full[i].Name;
    EXPECT_EQ(l.ModifiedSeconds, f.ModifiedSeconds) << full[i].Name;
    EXPECT_EQ(l.OwnerWritable, f.OwnerWritable) << full[i].Name;
  }
  EXPECT_FALSE(fs->ListDirectoryLean(P("missing"), lean));
  EXPECT_EQ(fs->LastError(), "No such file or directory");
  EXPECT_FALSE(fs->ListDirectoryLean(P("file.txt"), lean));
  EXPECT_EQ(fs->LastError(), "Not a directory");
}

TEST_F(HostFs, ReadersAndTheSequentialHint) {
  // The number depends on the device under the directory, so only its range of 1 to 64 is checked.
  const unsigned readers = fs->ConcurrentReaders(root);
  EXPECT_GE(readers, 1u);
  EXPECT_LE(readers, 64u);
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Put("data.bin", data);
  auto file = fs->OpenRead(P("data.bin"));
  ASSERT_TRUE(file);
  file->HintSequential();  // hints only: the contents read are the same
  file->HintWillNeed();
  EXPECT_TRUE(file->StartsInMemory());  // just written, and asking does not move the position
  // The extra byte leaves room after the whole file is read, so the last call still asks for data
  // and must report the end itself. With an exact buffer it would ask for 0 bytes and prove
  // nothing.
  std::string back(data.size() + 1, '\0');
  int64_t got = 0;
  // The loop goes on after short reads and stops at 0 or at a negative error. An early error shows
  // up as a wrong total in the check that follows.
  for (int64_t n; (n = file->Read(back.data() + got, back.size() - static_cast<size_t>(got))) > 0;) got += n;
  EXPECT_EQ(got, static_cast<int64_t>(data.size()));
  back.resize(static_cast<size_t>(got));
  EXPECT_EQ(back, data);
  EXPECT_TRUE(file->Close());
}

// A file whose pages the system has let go is not in memory where the file system can
// tell (ext4, xfs, btrfs: tmpfs always holds its files); a hint brings it back.
TEST_F(HostFs, WhetherAFileIsInMemory) {
  Put("cold.bin", std::string(200000, 'c'));
  {
    const int fd = ::open(P("cold.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The data must reach the disk first, because POSIX_FADV_DONTNEED does not drop pages that
    // still wait to be written. The offset and length of 0 in that call mean the whole file.
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
  }
  auto file = fs->OpenRead(P("cold.bin"));
  ASSERT_TRUE(file);
  // The advice to drop pages is not binding, and tmpfs keeps its files in memory, so the waiting
  // part runs only if the pages are really gone.
  if (!file->StartsInMemory()) {
    file->HintWillNeed();
    bool back = false;
    // The hint may return before the data has been read, so the state is polled for up to 200
    // times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !back; ++i) {
      back = file->StartsInMemory();
      if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(back);
  }
  char buf[8] = {};
  EXPECT_EQ(file->Read(buf, sizeof buf), 8);
  EXPECT_EQ(std::string(buf, 8), "cccccccc");

  // A FIFO has no offsets to ask at: taken as in memory, without blocking.
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0644), 0);
  if (auto fifo = fs->OpenListedFile(P("fifo"))) {
    EXPECT_TRUE(fifo->StartsInMemory());
  }
}

TEST_F(HostFs, StatRemoveMakeDirectoryAndCurrentDirectory) {
  Put("f.txt", "abc");
  fsys::create_symlink(root, P("rootlink"));
  FileInfo info;
  ASSERT_TRUE(fs->Stat(P("f.txt"), info));
  EXPECT_EQ(info.Type, EntryType::File);
  EXPECT_EQ(info.Size, 3);
  ASSERT_TRUE(fs->Stat(P("rootlink"), info));
  EXPECT_EQ(info.Type, EntryType::Directory);  // Stat follows links
  EXPECT_FALSE(fs->Stat(P("missing"), info));

  ASSERT_TRUE(fs->MakeDirectory(P("new")));
  // Here an existing directory is an error, unlike with MakeDirectoryBeneath, which returns Ok for
  // one.
  EXPECT_FALSE(fs->MakeDirectory(P("new")));
  EXPECT_EQ(fs->LastError(), "File exists");
  ASSERT_TRUE(fs->Stat(P("new"), info));
  EXPECT_EQ(info.Type, EntryType::Directory);
  EXPECT_TRUE(fs->Remove(P("f.txt")));
  // Remove also takes an empty directory, not only files.
  EXPECT_TRUE(fs->Remove(P("new")));
  EXPECT_FALSE(fs->Remove(P("f.txt")));
  EXPECT_FALSE(fsys::exists(P("f.txt")));

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(fs->CurrentDirectory(), cwd);
}

TEST_F(HostFs, LocalPathsAreNotNetworkPaths) {
  // A path that is not on a network mount comes back unchanged: the trailing slash stays and a
  // relative path is not made absolute.
  EXPECT_EQ(fs->NetworkPath("/proc/self/"), "/proc/self/");
  EXPECT_EQ(fs->NetworkPath("relative/x"), "relative/x");
  EXPECT_EQ(fs->VolumeLabel("/proc/self"), "");
  EXPECT_EQ(fs->VolumeLabel(P("missing")), "");
}

// A labels directory made by the test, with a link to the block device that holds a
// mounted file system.
TEST_F(HostFs, VolumeLabelFromTheLabelsDirectory) {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<MountEntry> mounts = ParseMountInfo(text.str());
  // Points into mounts, which is const and outlives it. The loop has no break, so the last
  // suitable mount is the one used.
  const MountEntry* device = nullptr;
  for (const MountEntry& m : mounts) {
    struct stat st;
    if (m.Source.rfind("/dev/", 0) == 0 && ::stat(m.Source.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
        ::access(m.MountPoint.c_str(), R_OK) == 0)
      device = &m;
  }
  // Containers often have no block device that can be reached, and then there is nothing to link
  // to.
  if (!device) GTEST_SKIP() << "no mounted block device";
  fsys::create_directory(P("labels"));
  fsys::create_symlink("/dev/null", P("labels/Not\\x20This"));  // not a block device
  // Names in the labels directory hold special characters as hexadecimal escapes, so the expected
  // label has a space in place of \x20.
  fsys::create_symlink(device->Source, P("labels/My\\x20Disk"));
  EXPECT_EQ(FindVolumeLabel(P("labels"), mounts, device->MountPoint), "My Disk");
  // /proc/self lies on the proc file system, which has no block device behind it, so no link can
  // match. A missing labels directory likewise gives an empty label and no failure.
  EXPECT_EQ(FindVolumeLabel(P("labels"), mounts, "/proc/self"), "");
  EXPECT_EQ(FindVolumeLabel(P("no-labels"), mounts, device->MountPoint), "");
}

// Both ways of walking beneath a root give the same answers: links and ".." are refused.
TEST_F(HostFs, OpenDirectoryBeneathFollowsNoLinkAndNeverLeavesTheRoot) {
  fsys::create_directories(P("a/b"));
  Put("f", "file");
  fsys::create_directory_symlink(P("a"), P("l"));
  fsys::create_directory_symlink("/", P("a/up"));
  // An empty path opens the root itself, and doubled or trailing slashes do not matter. A link
  // gives ELOOP whether it is the last component, as in "l", or on the way, as in "l/b", even if
  // its target lies inside the root. ".." gives EXDEV.
  struct Case {
    const char* Relative;
    int Error;  // 0: opens
  } cases[] = {{"", 0},        {"a", 0},        {"a/b", 0},          {"a//b/", 0},  {"l", ELOOP},
               {"l/b", ELOOP}, {"a/up", ELOOP}, {"a/up/tmp", ELOOP}, {"..", EXDEV}, {"missing", ENOENT},
               {"f", ENOTDIR}};
  const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(rootFd, 0);
  for (BeneathWalk walk : {BeneathWalk::Openat2, BeneathWalk::Steps, BeneathWalk::Automatic}) {
    if (walk == BeneathWalk::Openat2) {
      const int probe = OpenDirectoryBeneath(rootFd, "", walk);
      if (probe < 0 && errno == ENOSYS) continue;  // a kernel before 5.6
      ::close(probe);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Relative) + " walk " + std::to_string(static_cast<int>(walk)));
      // Clearing errno keeps a value left by an earlier case from satisfying the check below.
      errno = 0;
      const int fd = OpenDirectoryBeneath(rootFd, c.Relative, walk);
      if (c.Error == 0) {
        EXPECT_GE(fd, 0) << std::strerror(errno);
      } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.Error) << std::strerror(errno);
      }
      // The caller owns the returned descriptor. It is closed here even when the case expected an
      // error but the directory opened.
      if (fd >= 0) ::close(fd);
    }
  }
  ::close(rootFd);
}

// The temporary file of a copy: private while it is written, under a name nobody can
// guess, made beside a link of the target's name without touching what it points to.
TEST_F(HostFs, CreateBeneathReplacesALinkThroughAnExclusivePrivateTemporary) {
  fsys::create_directories(P("tree/sub"));
  Put("outside.txt", "outside");
  fsys::create_symlink(P("outside.txt"), P("tree/sub/t.txt"));
  FileFacts keep;
  // The setuid bit is included on purpose: of 04755 only 0755 may arrive on the finished file.
  keep.Mode = 04755;
  keep.ModifiedSeconds = 1000000000;
  keep.ModifiedNanoseconds = 5;
  std::unique_ptr<OutputFile> first, second;
  // Two writers are open for the same target at once, so their temporary files must have different
  // names and the end of one must not disturb the other.
  ASSERT_EQ(fs->CreateBeneath(P("tree"), "sub/t.txt", keep, first), TreeStatus::Ok);
  ASSERT_EQ(fs->CreateBeneath(P("tree"), "sub/t.txt", keep, second), TreeStatus::Ok);
  std::vector<std::string> temporaries;
  for (const auto& e : fsys::directory_iterator(P("tree/sub"))) {
    const std::string name = e.path().filename().string();
    if (name == "t.txt") continue;
    temporaries.push_back(name);
    // While it is being written the file is 0600, although the wanted mode lets others read it.
    // The final mode is seen only after Close.
    EXPECT_EQ(fsys::status(e.path()).permissions(), fsys::perms::owner_read | fsys::perms::owner_write);
  }
  ASSERT_EQ(temporaries.size(), 2u);
  EXPECT_NE(temporaries[0], temporaries[1]);
  second->Discard();
  ASSERT_TRUE(first->Write("copied"));
  ASSERT_TRUE(first->Close()) << first->LastError();
  // Close replaced the link itself. Had the data gone through the link, this file outside the tree
  // would now read "copied".
  EXPECT_EQ(Slurp(P("outside.txt")), "outside");
  EXPECT_FALSE(fsys::is_symlink(P("tree/sub/t.txt")));
  EXPECT_EQ(Slurp(P("tree/sub/t.txt")), "copied");
  struct stat st;
  ASSERT_EQ(::stat(P("tree/sub/t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);  // without setuid
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
  size_t left = 0;
  for (auto it = fsys::directory_iterator(P("tree/sub")); it != fsys::directory_iterator(); ++it) ++left;
  EXPECT_EQ(left, 1u);  // no temporary left
}

TEST_F(HostFs, TreeOperationsActOnTheEntryNotOnWhatALinkPointsTo) {
  fsys::create_directories(P("tree/d"));
  Put("outside.txt", "outside");
  Put("tree/a", "a");
  fsys::create_symlink(P("outside.txt"), P("tree/link"));
  fsys::create_directory_symlink(P("tree/d"), P("tree/dlink"));
  FileFacts facts;
  ASSERT_EQ(fs->StatBeneath(P("tree"), "link", facts), TreeStatus::Ok);
  EXPECT_TRUE(facts.IsLink);
  std::unique_ptr<InputFile> in;
  // Reading follows a link in the last component, even to a file outside the root: the 7 bytes are
  // "outside". StatBeneath above described the link itself, so the two identities differ.
  ASSERT_EQ(fs->OpenReadBeneath(P("tree"), "link", in), TreeStatus::Ok);  // read as the file
  char buffer[16];
  EXPECT_EQ(in->Read(buffer, sizeof buffer), 7);
  FileFacts read;
  ASSERT_TRUE(in->Describe(read));
  EXPECT_FALSE(read.IsLink);
  EXPECT_NE(read.Identity, facts.Identity);
  // The link leads to a real directory, yet it does not count as an existing one. The plain
  // directory "d" is accepted, and a file of that name is a failure.
  EXPECT_EQ(fs->MakeDirectoryBeneath(P("tree"), "dlink"), TreeStatus::LinkOnPath);
  EXPECT_EQ(fs->MakeDirectoryBeneath(P("tree"), "d"), TreeStatus::Ok);  // already there
  EXPECT_EQ(fs->MakeDirectoryBeneath(P("tree"), "a"), TreeStatus::Failed);
  EXPECT_EQ(fs->RemoveBeneath(P("tree"), "dlink/x"), TreeStatus::LinkOnPath);
  // LinkOnPath is also the answer for "..", although no link is involved.
  EXPECT_EQ(fs->RemoveBeneath(P("tree"), "../outside.txt"), TreeStatus::LinkOnPath);
  EXPECT_EQ(fs->RemoveBeneath(P("tree"), "link"), TreeStatus::Ok);
  EXPECT_EQ(Slurp(P("outside.txt")), "outside");
  // Source and destination each have a root of their own; here both are the same tree. Afterwards
  // the old name must be Missing, which is a status separate from Failed.
  EXPECT_EQ(fs->RenameBeneath(P("tree"), "a", P("tree"), "d/a"), TreeStatus::Ok);
  EXPECT_EQ(Slurp(P("tree/d/a")), "a");
  EXPECT_EQ(fs->StatBeneath(P("tree"), "a", facts), TreeStatus::Missing);
}

}  // namespace
}  // namespace vantorel

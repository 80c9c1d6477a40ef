/*
 * Checks the in-memory file system that stands in for a real disk: listing order, injected faults,
 * atomic and truncating writes, a disk space limit, mounts, links and the operations on a path
 * beneath a root. Each test fills its own instance through the Add calls, so nothing carries over
 * from one test to the next. Inside a test the order of steps matters: faults are used up as they
 * strike, and later checks rely on files that earlier steps wrote, replaced or removed.
 */
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// Returns the names unsorted, so a caller can check the order of the listing itself. A failed
// listing is reported with its directory but does not stop the test.
std::vector<std::string> ListNames(MemoryFileSystem& fs, const std::string& dir) {
  std::vector<DirEntry> entries;
  EXPECT_TRUE(fs.ListDirectory(dir, entries)) << dir;
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.Name);
  return names;
}

TEST(MemoryFileSystem, TreeListsInTheOrderAdded) {
  MemoryFileSystem fs;
  fs.AddFile("/r/z.txt", "zz", 100, false);
  // Only the file is added; its parent "sub" comes into being with it and takes the second place
  // in the listing.
  fs.AddFile("/r/sub/a.txt", "a");
  fs.AddFile("/r/b.txt", "b");
  fs.AddDirectoryLink("/r/link");
  fs.AddBrokenLink("/r/gone", 5);
  fs.AddFile("/r/z.txt", "replaced");  // keeps its place
  // The path ends in a slash here and has none in the listing below; both reach the same
  // directory.
  EXPECT_EQ(ListNames(fs, "/r/"), (std::vector<std::string>{"z.txt", "sub", "b.txt", "link", "gone"}));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs.ListDirectory("/r", entries));
  // "replaced" is 8 bytes long, so the entry kept its place but shows the size of the new
  // contents.
  EXPECT_EQ(entries[0].Info.Size, 8);
  EXPECT_EQ(entries[1].Info.Type, EntryType::Directory);
  EXPECT_EQ(entries[3].Info.Type, EntryType::DirectoryLink);
  EXPECT_TRUE(entries[4].Info.BrokenLink);
  // A broken link still appears in the listing as a file with its flag set, although Stat and
  // OpenRead on the same path fail.
  EXPECT_EQ(entries[4].Info.Type, EntryType::File);
  FileInfo info;
  EXPECT_FALSE(fs.Stat("/r/gone", info));
  EXPECT_EQ(fs.OpenRead("/r/gone"), nullptr);
  EXPECT_FALSE(fs.ListDirectory("/r/b.txt", entries));
  EXPECT_FALSE(fs.Remove("/r/sub"));  // not empty
  EXPECT_TRUE(fs.Remove("/r/sub/a.txt"));
  EXPECT_TRUE(fs.Remove("/r/sub"));
  EXPECT_FALSE(fs.Exists("/r/sub"));
}

TEST(MemoryFileSystem, OpenReadAndCloseFaultsCountDown) {
  MemoryFileSystem fs;
  fs.AddFile("/f", "0123456789");
  // The count is the number of opens that fail: two give null and the third succeeds.
  fs.FailOpen("/f", 2);
  EXPECT_EQ(fs.OpenRead("/f"), nullptr);
  EXPECT_EQ(fs.OpenRead("/f"), nullptr);
  auto in = fs.OpenRead("/f");
  ASSERT_NE(in, nullptr);
  // Failed opens are counted and logged too, so the result is 3 and not 1.
  EXPECT_EQ(fs.OpenCount("/f"), 3);
  EXPECT_EQ(fs.OpenLog(), (std::vector<std::string>{"/f", "/f", "/f"}));

  // The faults are set by path after the stream was opened, and its later reads still meet them.
  fs.FailReadAt("/f", 6);
  fs.FailReadAt("/f", 9, 1, true);
  fs.FailClose("/f");
  char buf[4];
  EXPECT_EQ(in->Read(buf, 4), 4);   // bytes 0-3
  EXPECT_EQ(in->Read(buf, 4), -1);  // covers byte 6
  EXPECT_EQ(in->LastError(), "Input/output error");
  EXPECT_EQ(in->Read(buf, 4), 4);  // the fault is used up, the position kept
  EXPECT_EQ(std::string(buf, 4), "4567");
  // The position is 8, so this read would cover bytes 8 and 9. The fault set with true leaves the
  // stream at the end, which is why the next read returns 0 rather than "89".
  EXPECT_EQ(in->Read(buf, 4), -1);  // covers byte 9 and moves past it
  EXPECT_EQ(in->Read(buf, 4), 0);
  // Seeking back shows that the second fault is used up as well: the same two bytes now arrive.
  ASSERT_TRUE(in->Seek(8));
  EXPECT_EQ(in->Read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "89");
  // The reads returned 4, -1, 4, -1, 0 and 2: failed reads and the one at the end count, the seek
  // does not.
  EXPECT_EQ(fs.ReadCount("/f"), 6);
  EXPECT_FALSE(in->Close());
}

TEST(MemoryFileSystem, AtomicCreateDiscardAndDiskFull) {
  MemoryFileSystem fs;
  fs.AddFile("/d/t.txt", "old");
  auto out = fs.Create("/d/t.txt", CreateMode::Atomic);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write("new"));
  // An atomic write stays out of sight until Close; the path keeps its old contents meanwhile.
  EXPECT_EQ(fs.Contents("/d/t.txt"), "old");
  out->Discard();
  EXPECT_EQ(fs.Contents("/d/t.txt"), "old");
  // The listing holds just the target, so no temporary file is left behind by the discard.
  EXPECT_EQ(ListNames(fs, "/d"), std::vector<std::string>{"t.txt"});

  fs.SetDiskSpace(5);
  out = fs.Create("/d/t.txt", CreateMode::Atomic);
  // Three of the five bytes are used here, so the four bytes of the next write do not fit.
  EXPECT_TRUE(out->Write("abc"));
  EXPECT_FALSE(out->Write("defg"));  // only two more bytes fit
  EXPECT_EQ(out->LastError(), "No space left on device");
  // After a failed write Close must fail too and must not put the partial contents in place of the
  // old file.
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(fs.Contents("/d/t.txt"), "old");
  EXPECT_EQ(ListNames(fs, "/d"), std::vector<std::string>{"t.txt"});

  // -1 lifts the limit, so the same replacement now goes through.
  fs.SetDiskSpace(-1);
  out = fs.Create("/d/t.txt", CreateMode::Atomic);
  EXPECT_TRUE(out->Write("fresh"));
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(fs.Contents("/d/t.txt"), "fresh");

  fs.SetDiskSpace(2);
  // Truncate writes straight into the target. With room for two bytes, "xyz" leaves "xy" there
  // even though Write and Close both report failure.
  out = fs.Create("/d/in-place.txt", CreateMode::Truncate);
  EXPECT_FALSE(out->Write("xyz"));
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(fs.Contents("/d/in-place.txt"), "xy");  // what was written stays
  EXPECT_EQ(fs.Create("/nowhere/x", CreateMode::Truncate), nullptr);
}

TEST(MemoryFileSystem, ListFaultsMountsAndTimes) {
  MemoryFileSystem fs;
  fs.AddFile("/mnt/s/f", "x", 10);
  // Without a count the fault strikes once, so the second listing succeeds.
  fs.FailList("/mnt/s");
  std::vector<DirEntry> entries;
  EXPECT_FALSE(fs.ListDirectory("/mnt/s", entries));
  EXPECT_TRUE(fs.ListDirectory("/mnt/s", entries));
  fs.AddMount("/mnt/s", "cifs", "//srv/share");
  // The mount point is replaced by the share and the rest of the path is kept; a path under no
  // mount comes back unchanged.
  EXPECT_EQ(fs.NetworkPath("/mnt/s/f"), "//srv/share/f");
  EXPECT_EQ(fs.NetworkPath("/other"), "/other");
  EXPECT_TRUE(fs.SetModifiedTime("/mnt/s/f", 99));
  EXPECT_EQ(fs.ModifiedTime("/mnt/s/f"), 99);
  EXPECT_TRUE(fs.MakeDirectory("/mnt/new"));
  // An existing directory is a failure here, whereas MakeDirectoryBeneath accepts one. Missing
  // parents are not created either, unlike with AddFile.
  EXPECT_FALSE(fs.MakeDirectory("/mnt/new"));
  EXPECT_FALSE(fs.MakeDirectory("/no/parent"));
}

// The model behind the tests of file operations: links to files, hard links, modes and
// devices, and the tree operations that never follow a link on the way.
TEST(MemoryFileSystem, LinksHardLinksModesAndDevices) {
  MemoryFileSystem fs;
  fs.AddFile("/t/a", "aaa", 50);
  fs.SetMode("/t/a", 0751);
  fs.AddFileLink("/t/link", "/t/a");
  fs.AddHardLink("/t/hard", "/t/a");
  fs.AddDirectoryLink("/t/dlink");
  fs.AddFileLink("/t/dangling", "/nowhere");

  FileInfo info;
  ASSERT_TRUE(fs.Stat("/t/link", info));  // followed
  EXPECT_EQ(info.Size, 3);
  EXPECT_FALSE(fs.Stat("/t/dangling", info));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs.ListDirectory("/t", entries));
  ASSERT_EQ(entries.size(), 5u);
  // Entries follow the order of adding: a, link, hard, dlink, dangling. Index 1 is therefore the
  // link to a, shown with the size of its target, and index 4 the dangling one.
  EXPECT_TRUE(entries[1].Info.ThroughLink);
  EXPECT_EQ(entries[1].Info.Size, 3);
  EXPECT_TRUE(entries[4].Info.BrokenLink);

  FileFacts a, link, hard;
  ASSERT_EQ(fs.StatBeneath("/t", "a", a), TreeStatus::Ok);
  ASSERT_EQ(fs.StatBeneath("/t", "link", link), TreeStatus::Ok);  // not followed
  ASSERT_EQ(fs.StatBeneath("/t", "hard", hard), TreeStatus::Ok);
  EXPECT_EQ(a.Mode, 0751u);
  EXPECT_TRUE(link.IsLink);
  // A link is an object of its own, while a hard link is a second name for the same file and
  // shares its identity.
  EXPECT_NE(link.Identity, a.Identity);
  EXPECT_EQ(hard.Identity, a.Identity);
  std::unique_ptr<InputFile> in;
  ASSERT_EQ(fs.OpenReadBeneath("/t", "link", in), TreeStatus::Ok);  // the last link is read through
  FileFacts read;
  ASSERT_TRUE(in->Describe(read));
  EXPECT_EQ(read.Identity, a.Identity);

  struct Case {
    const char* Relative;
    TreeStatus Status;
  } cases[] = {{"dlink/x", TreeStatus::LinkOnPath}, {"link/x", TreeStatus::LinkOnPath},
               {"../t/a", TreeStatus::LinkOnPath},  {"none/x", TreeStatus::Missing},
               {"a/x", TreeStatus::Failed},         {"a", TreeStatus::Ok}};
  // Removal must succeed exactly where StatBeneath does. The case "a" has to come last: it deletes
  // the file, and "a/x" before it needs that file in place to give Failed.
  for (const Case& c : cases) {
    FileFacts facts;
    EXPECT_EQ(fs.StatBeneath("/t", c.Relative, facts), c.Status) << c.Relative;
    EXPECT_EQ(fs.RemoveBeneath("/t", c.Relative) == TreeStatus::Ok, c.Status == TreeStatus::Ok) << c.Relative;
  }
  // The loop above removed this file; the checks below need it again.
  fs.AddFile("/t/a", "again");
  EXPECT_EQ(fs.MakeDirectoryBeneath("/t", "dlink"), TreeStatus::LinkOnPath);
  EXPECT_EQ(fs.MakeDirectoryBeneath("/t", "d"), TreeStatus::Ok);
  EXPECT_EQ(fs.MakeDirectoryBeneath("/t", "d"), TreeStatus::Ok);
  EXPECT_EQ(fs.MakeDirectoryBeneath("/t", "a"), TreeStatus::Failed);

  // A copy replaces a link and takes the kept mode and time; a rename crosses no device.
  FileFacts keep;
  // The kept mode carries the set-user-ID bit, and the result is expected as 0700: the permission
  // bits are taken over, that bit is dropped.
  keep.Mode = 04700;
  keep.ModifiedSeconds = 77;
  std::unique_ptr<OutputFile> out;
  ASSERT_EQ(fs.CreateBeneath("/t", "link", keep, out), TreeStatus::Ok);
  ASSERT_TRUE(out->Write("new"));
  ASSERT_TRUE(out->Close());
  EXPECT_FALSE(fs.IsLink("/t/link"));
  EXPECT_EQ(fs.Contents("/t/link"), "new");
  // Had the copy been written through the link, this file would now hold "new".
  EXPECT_EQ(fs.Contents("/t/a"), "again");
  EXPECT_EQ(fs.Mode("/t/link"), 0700u);
  EXPECT_EQ(fs.ModifiedTime("/t/link"), 77);
  fs.AddDirectory("/other");
  fs.SetDevice("/other", 2);
  // The refused rename leaves its source where it was, so the next one, within the same device,
  // can still move it.
  EXPECT_EQ(fs.RenameBeneath("/t", "link", "/other", "moved"), TreeStatus::CrossDevice);
  EXPECT_EQ(fs.RenameBeneath("/t", "link", "/t", "d/moved"), TreeStatus::Ok);
  EXPECT_EQ(fs.Contents("/t/d/moved"), "new");
  EXPECT_FALSE(fs.Exists("/t/link"));
}

}  // namespace
}  // namespace vantorel

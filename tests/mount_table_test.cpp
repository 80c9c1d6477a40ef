/*
 * Checks how the text of the kernel's mount table becomes entries and what is then worked out from
 * them. Most tests parse one shared sample, look up the mount that holds a path, and turn local
 * paths into the form the server knows. The order of entries carries meaning, since a later mount
 * on the same point hides an earlier one. The remaining tests cover the file system type checks
 * and the decoding of escaped names.
 */
#include "platform/mount_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

// Lines as the kernel writes them: optional fields before "-", octal escapes in paths.
const char kMountInfo[] =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "40 22 0:45 / /mnt/share rw,relatime shared:20 master:3 - cifs //server/share rw,vers=3.0\n"
    "41 22 0:46 / /mnt/nfs rw - nfs4 fileserver:/export/home rw,vers=4.2\n"
    "42 41 0:47 / /mnt/nfs/inner rw - ext4 /dev/sdb1 rw\n"
    "43 22 0:48 / /home/u/remote rw - fuse.sshfs u@box:/data rw\n"
    "44 22 0:49 / /mnt/with\\040blank rw - smb3 //nas/My\\040Files rw\n"
    "45 22 0:50 /sub/dir /mnt/bound rw - nfs srv:/vol rw\n"
    "46 22 0:51 / /mnt/nine rw - 9p hostshare rw\n"
    "47 22 0:52 / /mnt/rootexp rw - nfs srv:/ rw\n"
    "garbage line\n"
    "48 22 x:y / /bad rw - ext4 /dev/x rw\n"
    "49 22 0:53 / /mnt/share rw - tmpfs tmpfs rw\n"          // mounted over the share: hides it
    "50 22 0:54 / /mnt/share2 rw - cifs //server/other rw";  // last line without a newline

// The sample has 14 lines. "garbage line" and the one with the device "x:y" are dropped without
// disturbing their neighbours, which leaves 12, so index 11 is the last line, the one without a
// newline.
TEST(MountTable, ParsesFieldsAndSkipsMalformedLines) {
  const std::vector<MountEntry> m = ParseMountInfo(kMountInfo);
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ(m[0].Major, 8u);
  EXPECT_EQ(m[0].Minor, 2u);
  EXPECT_EQ(m[0].MountPoint, "/");
  EXPECT_EQ(m[0].FsType, "ext4");
  EXPECT_EQ(m[0].Source, "/dev/sda2");
  EXPECT_EQ(m[2].FsType, "cifs");  // found after two optional fields
  EXPECT_EQ(m[2].Source, "//server/share");
  EXPECT_EQ(m[6].MountPoint, "/mnt/with blank");
  EXPECT_EQ(m[6].Source, "//nas/My Files");
  EXPECT_EQ(m[7].Root, "/sub/dir");
  EXPECT_EQ(m[11].Source, "//server/other");
  EXPECT_TRUE(ParseMountInfo("").empty());
  EXPECT_TRUE(ParseMountInfo("1 2 3:4 / /x rw -\n").empty());  // no type or source
}

// The deepest mount point that is a whole-component prefix wins: /mnt/nfs/inner/a matches /,
// /mnt/nfs and /mnt/nfs/inner, and the last is chosen.
TEST(MountTable, FindsTheMountHoldingAPath) {
  const std::vector<MountEntry> m = ParseMountInfo(kMountInfo);
  struct Case {
    const char* path;
    const char* mountPoint;
  };
  const Case cases[] = {
      {"/", "/"},
      {"/etc/passwd", "/"},
      {"/mnt/nfs", "/mnt/nfs"},
      {"/mnt/nfs/", "/mnt/nfs"},
      {"/mnt/nfsx/a", "/"},  // whole components only
      {"/mnt/nfs/inner/a", "/mnt/nfs/inner"},
      {"/mnt/share/x", "/mnt/share"},
  };
  for (const Case& c : cases) {
    const MountEntry* found = FindMountForPath(m, c.path);
    ASSERT_NE(found, nullptr) << c.path;
    EXPECT_EQ(found->MountPoint, c.mountPoint) << c.path;
  }
  // Mounts 40 and 49 share this mount point, so comparing the path alone could not tell which of
  // them was found.
  EXPECT_EQ(FindMountForPath(m, "/mnt/share/x")->FsType, "tmpfs");  // the later mount wins
  // Null is a regular answer, for a relative path as well as for an empty table, so callers have
  // to check for it.
  EXPECT_EQ(FindMountForPath(m, "relative/path"), nullptr);
  EXPECT_EQ(FindMountForPath({}, "/a"), nullptr);
}

// The network form is the source, then the mounted root unless it is "/", then the rest of the
// path. For /mnt/bound/f that is srv:/vol, /sub/dir and /f. A source that already ends in a slash,
// as srv:/ does, gets no second one, and a trailing slash on the path is kept.
TEST(MountTable, NetworkFormOfPaths) {
  const std::vector<MountEntry> m = ParseMountInfo(kMountInfo);
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/mnt/nfs/docs/a.txt", "fileserver:/export/home/docs/a.txt"},
      {"/mnt/nfs/", "fileserver:/export/home/"},
      {"/mnt/nfs", "fileserver:/export/home"},
      {"/mnt/nfs/inner/a", "/mnt/nfs/inner/a"},  // a local disk mounted inside
      {"/home/u/remote/x/", "u@box:/data/x/"},
      {"/mnt/with blank/f", "//nas/My Files/f"},
      {"/mnt/bound/f", "srv:/vol/sub/dir/f"},  // a bind mount of a subdirectory
      {"/mnt/nine/f", "hostshare/f"},
      {"/mnt/rootexp/f", "srv:/f"},
      {"/mnt/share/x", "/mnt/share/x"},  // hidden by the tmpfs mounted over it
      {"/mnt/share2/x", "//server/other/x"},
      {"/etc/hosts", "/etc/hosts"},
      {"/proc/1", "/proc/1"},
  };
  for (const Case& c : cases) EXPECT_EQ(NetworkFormOfPath(m, c.path), c.shown) << c.path;
}

TEST(MountTable, FatKeepsTimesInTwoSecondSteps) {
  for (const char* t : {"vfat", "msdos", "fat", "umsdos", "fuse.fusefat"})
    EXPECT_TRUE(IsTwoSecondTimeFsType(t)) << t;
  // exFAT keeps 10 ms, NTFS 100 ns.
  for (const char* t : {"exfat", "ntfs", "ntfs3", "fuseblk", "ext4", ""})
    EXPECT_FALSE(IsTwoSecondTimeFsType(t)) << t;
  // Two entries built by hand suffice, as only the mount point and the type matter here. STICKS
  // must not match STICK, so that path falls to the ext4 root.
  std::vector<MountEntry> m(2);
  m[0].MountPoint = "/";
  m[0].FsType = "ext4";
  m[1].MountPoint = "/media/u/STICK";
  m[1].FsType = "vfat";
  EXPECT_TRUE(HoldsTwoSecondTimes(m, "/media/u/STICK/backup/"));
  EXPECT_TRUE(HoldsTwoSecondTimes(m, "/media/u/STICK"));
  EXPECT_FALSE(HoldsTwoSecondTimes(m, "/media/u/STICKS/backup"));
  EXPECT_FALSE(HoldsTwoSecondTimes(m, "/home/u"));
}

// Names are not matched loosely: "nfsd" is not a kind of nfs, and a fuse type counts only when its
// subtype is a network one.
TEST(MountTable, NetworkTypes) {
  for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p"})
    EXPECT_TRUE(IsNetworkFsType(t)) << t;
  for (const char* t : {"ext4", "tmpfs", "fuse", "fuse.gvfsd-fuse", "nfsd", ""})
    EXPECT_FALSE(IsNetworkFsType(t)) << t;
}

TEST(MountTable, Escapes) {
  // The three digits are octal: 040 is 32, a blank; 011 is 9, a tab; 134 is 92, the backslash
  // itself; 012 is 10, a newline.
  EXPECT_EQ(DecodeOctalEscapes("a\\040b\\011c\\134d\\012"), "a b\tc\\d\n");
  EXPECT_EQ(DecodeOctalEscapes("end\\04"), "end\\04");  // cut short: kept as it is
  // 9 is no octal digit, so the text stays as it is.
  EXPECT_EQ(DecodeOctalEscapes("\\999"), "\\999");
  // Label names use two hexadecimal digits instead, in either case: x20 is 32, a blank, and both
  // x2f and x2F are a slash. Incomplete or invalid escapes are kept unchanged.
  EXPECT_EQ(DecodeLabelName("My\\x20Disk"), "My Disk");
  EXPECT_EQ(DecodeLabelName("A\\x2fB\\x2Fc"), "A/B/c");
  EXPECT_EQ(DecodeLabelName("tail\\x2"), "tail\\x2");
  EXPECT_EQ(DecodeLabelName("\\xZZ"), "\\xZZ");
  EXPECT_EQ(DecodeLabelName("plain"), "plain");
}

}  // namespace
}  // namespace vantorel

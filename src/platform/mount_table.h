// The mount table of the host as text functions: parsing /proc/self/mountinfo, finding the
// mount that holds a path, the network form of a path and the decoding of the names in
// /dev/disk/by-label. Pure functions over text, so that tests can feed them any table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct MountEntry {
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string Root;        // the directory of the file system that is mounted ("/" for all of it)
  std::string MountPoint;  // where it is mounted, octal escapes decoded
  std::string FsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  std::string Source;      // "/dev/sda1", "//server/share", "server:/export", ...
};

// Reads the lines of a mountinfo file; malformed lines are skipped. Mounts keep the
// file's order (a later mount on the same point hides an earlier one).
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Decodes the "\ooo" octal escapes the kernel writes for blanks, tabs, newlines and "\".
std::string DecodeOctalEscapes(std::string_view text);

// Decodes the "\xHH" escapes udev writes in the names of /dev/disk/by-label.
std::string DecodeLabelName(std::string_view text);

// The mount whose mount point is the longest leading run of whole components of the
// absolute path (the last one listed when several share it); null when none fits.
const MountEntry* FindMountForPath(const std::vector<MountEntry>& mounts, std::string_view path);

// True for the file system types of network mounts: nfs, nfs4, cifs, smb3, fuse.sshfs, 9p.
bool IsNetworkFsType(std::string_view fsType);

// True for the file system types that keep modification times in 2-second steps: FAT
// (vfat, msdos, fat, and FAT through FUSE).
bool IsTwoSecondTimeFsType(std::string_view fsType);

// True when the mount that holds path keeps its times in 2-second steps (a FAT stick).
bool HoldsTwoSecondTimes(const std::vector<MountEntry>& mounts, std::string_view path);

// The path with the mount point of its network mount replaced by the mount's source
// ("//server/share/rest", "server:/export/rest"); any other path unchanged.
std::string NetworkFormOfPath(const std::vector<MountEntry>& mounts, std::string_view path);

}  // namespace vantorel

// Pieces of the host file system that tests reach directly (the FileSystem itself is
// created by CreateHostFileSystem in file_system.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace vantorel {

// The label of the file system holding path: the name in labelsDirectory (normally
// /dev/disk/by-label) of the link that resolves to the device of the mount holding path,
// with udev's "\xHH" escapes decoded; "" when there is none.
std::string FindVolumeLabel(const std::string& labelsDirectory, const std::vector<MountEntry>& mounts,
                            const std::string& path);

// How OpenDirectoryBeneath walks: one openat2 call that the kernel keeps beneath the root
// without following links (Linux 5.6 and later), or one O_NOFOLLOW open per component,
// which is what Automatic falls back on when the kernel lacks openat2.
enum class BeneathWalk : uint8_t { Automatic, Openat2, Steps };

// Opens, for reading as a directory, the directory relative (components separated by
// "/"; "" is the root itself) below the open directory rootFd. No link is followed and
// ".." is refused: -1 with errno ELOOP when a component is a link, EXDEV for "..", and
// the open's own error otherwise.
int OpenDirectoryBeneath(int rootFd, const std::string& relative, BeneathWalk walk = BeneathWalk::Automatic);

}  // namespace vantorel

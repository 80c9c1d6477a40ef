// Pieces of the host file system that tests reach directly (the FileSystem itself is
// created by CreateHostFileSystem in file_system.h).
#pragma once

#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace vantorel {

// The label of the file system holding path: the name in labelsDirectory (normally
// /dev/disk/by-label) of the link that resolves to the device of the mount holding path,
// with udev's "\xHH" escapes decoded; "" when there is none.
std::string FindVolumeLabel(const std::string& labelsDirectory, const std::vector<MountEntry>& mounts,
                            const std::string& path);

}  // namespace vantorel

// The data of one file of an archive other than ZIP, for the file view: the archive is read
// from its start up to the entry the row shows and the entry's data streamed from there,
// never extracted. The entry is found by the name its row has, so with the same leading
// folders left out as the set was read with; a link row (hard or symbolic) shows the data
// of the file it names inside the archive, as the set's row took its size and CRC from it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sources/content_stream.h"

namespace vantorel {

class FileSystem;

struct ArchiveEntryWanted {
  std::string Name;      // the row's name
  int StripFolders = 0;  // leading folders left out of the archive's names for the rows
  // Asked between entries on the way to the wanted one (a large compressed archive takes
  // a while): true gives up with the error "cancelled".
  std::function<bool()> Stopped = nullptr;
};

// Opens the data of the wanted entry of the archive at path; null with a message when the
// archive cannot be read or holds no such file. A name without "/" that no entry has is
// looked for as the last part of a name (rows of a run that kept no paths).
std::unique_ptr<ContentStream> OpenArchiveEntry(FileSystem& fs, const std::string& path,
                                                const ArchiveEntryWanted& wanted, std::string& error);

}  // namespace vantorel

// Finding one entry of a ZIP archive by name for the file view: the end record (or the
// ZIP64 end record) gives the central directory, whose records are searched for the name
// a row shows; the entry's local header then gives where its data starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_system.h"

namespace vantorel {

struct ZipEntryLocation {
  std::string StoredName;
  uint16_t Method = 0;  // 0 stored, 8 deflated
  uint16_t Flags = 0;   // bit 0: encrypted
  uint32_t Crc = 0;
  uint64_t CompressedSize = 0;
  uint64_t Size = 0;
  uint64_t DataOffset = 0;  // the first byte of the entry's data in the file
  bool StoredLink = false;  // a symbolic link stored as one (zip -y): its data is the target
};

// The name as rows show it: "\" read as "/", leading separators dropped.
std::string ZipRowName(std::string_view storedName);

// True for a symbolic link stored as a link (zip -y): made on Unix (host, the high byte of
// "version made by"), with the link type in the file mode that the high half of the
// external attributes holds; its data is the target path.
bool IsStoredLinkRecord(uint8_t host, uint32_t externalAttributes);

// Looks up the entry whose row name is name, its stored name read without stripFolders
// leading folders (as the set was read); when no entry has that name and name holds no
// "/", the first entry whose last component is name (rows of a run that kept no paths).
// False with a message when the archive cannot be read or has no such entry.
bool FindZipEntry(InputFile& archive, std::string_view name, int stripFolders, ZipEntryLocation& entry,
                  std::string& error);

// Every link stored as a link, by row name, in one pass over the central directory. False
// with a message when the archive cannot be read.
bool FindZipStoredLinks(InputFile& archive, std::unordered_map<std::string, ZipEntryLocation>& links,
                        std::string& error);

// Looks up every entry whose row name (exactly) is one of names, in one pass over the
// central directory; found maps each name met to its entry. False with a message when the
// archive cannot be read.
bool FindZipEntries(InputFile& archive, const std::unordered_set<std::string>& names,
                    std::unordered_map<std::string, ZipEntryLocation>& found, std::string& error);

}  // namespace vantorel

// FileSet: where one side of the comparison comes from. It holds no files.
#pragma once

#include <cstdint>
#include <string>

#include "model/file_entry.h"

namespace vantorel {

enum SetKind : uint8_t {
  KindNone = 0,
  KindZip = 1,
  KindArj = 2,
  KindLha = 3,
  KindZoo = 4,
  KindArc = 5,
  KindDirectory = 6,
  KindList = 7,
  KindArchive = 8,  // any other archive: the tar family, cpio, ISO 9660, 7z, rar, cab, lha, ar, .deb
};

inline constexpr const char* kEmptySource = "<Empty>";

struct FileSet {
  uint8_t Kind = KindNone;
  std::string Source = kEmptySource;  // a directory ends with "/"
  std::string Suffix;                 // shown after the source in the side's label
  bool Pending = true;
  uint8_t CrcKind = Crc32;
  // The tree of a directory side keeps its times in 2-second steps (FAT): its rows'
  // times compare as DOS times do. Set by the scan of the side.
  bool TwoSecondTimes = false;
  // The leading folders its entries' names were read without (an archive or list side,
  // --strip-components): what the file view strips to find a row's entry again, whatever
  // the option says by then. Set when the side is read.
  int StripFolders = 0;
  std::string LastPath;
};

}  // namespace vantorel

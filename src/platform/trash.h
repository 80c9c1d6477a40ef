// The desktop trash as freedesktop.org lays it out and the file managers use it. A
// trashed file is renamed (never copied) into the "files" folder of the trash of
// its own file system, with a NAME.trashinfo file in "info" that gives its original
// path (URL-encoded, absolute) and the deletion date (local time, YYYY-MM-DDThh:mm:ss):
// the home trash $XDG_DATA_HOME/Trash (default ~/.local/share/Trash) for a file on the
// home trash's file system, else $topdir/.Trash-$UID at the top of the file's mount. A
// name already in the trash gets a suffix (" 2", " 3", ...).
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vantorel {

class Trash {
 public:
  virtual ~Trash() = default;
  // Moves the entry root/relative into the trash, walking below root without following
  // links (a link on the way gives LinkOnPath; a link as the entry is trashed itself).
  // Not a directory.
  virtual TreeStatus Put(const std::string& root, const std::string& relative) = 0;
  // Why the last Put failed.
  virtual std::string LastError() const = 0;
};

// Where the trash of the current user lives, from the environment: dataHome is
// XDG_DATA_HOME (empty: home + "/.local/share"), uid the user's id for "$topdir/.Trash-$UID".
struct TrashPlaces {
  std::string DataHome;
  std::string Home;
  unsigned Uid = 0;
};
TrashPlaces TrashPlacesFromEnvironment();

// The trash on the host's file systems.
std::unique_ptr<Trash> CreateDesktopTrash(const TrashPlaces& places);

// An absolute path as the Path= key of a .trashinfo file writes it: bytes outside
// letters, digits, "/", "-", "_", ".", "~" as %XX.
std::string TrashInfoPath(const std::string& path);

}  // namespace vantorel

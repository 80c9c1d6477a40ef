// Where the files of a row lie on disk, for the grid's "Open containing folder" and
// "Open with default application": a directory side has the file itself; an archive side
// has only the archive, whose folder can be opened; a list side has neither (the list
// names files that may lie on another machine).
#pragma once

#include <optional>
#include <string>

#include "model/app_state.h"

namespace vantorel {

// The file of row on side, when that side is a directory and the row has a file there.
std::optional<std::string> RowFileOnDisk(const AppState& state, const FileEntry& row, Side side);

// The folder that holds the row's file on side: the file's own folder for a directory
// side, the archive's folder for a ZIP or other archive side; nothing for a list side or
// a side the row has no file on. The folder ends with "/".
std::optional<std::string> RowContainingFolder(const AppState& state, const FileEntry& row, Side side);

}  // namespace vantorel

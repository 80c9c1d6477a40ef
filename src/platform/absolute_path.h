// Paths resolved by name, as the user reads them, without asking the file system: the one
// place where "." and ".." parts and doubled "/" are taken out of a path.
#pragma once

#include <string>

namespace vantorel {

// path made absolute against currentDirectory, with "." and ".." parts and doubled "/"
// resolved by name (".." above the root stays at the root); without a trailing "/" (the
// root stays "/"). An empty path stays empty.
std::string AbsolutePath(const std::string& path, const std::string& currentDirectory);

}  // namespace vantorel

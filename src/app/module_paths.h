// Where the program's modules (vantorel-desktop.so, vantorel-archive.so) are looked for,
// and loading the first one found. Only fixed places relative to the program's real path
// are tried: beside it (the build tree), then the installed layout's private library
// folder. Never the environment or the current folder: a module planted there would run
// as the user.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/loadable_module.h"

namespace vantorel {

// The paths module may have, in the order they are tried: beside executablePath, then in
// installedFolder taken from the program's folder (e.g. "../lib/vantorel"). Empty when
// the program's path is not absolute.
std::vector<std::string> ModuleCandidates(const std::string& executablePath,
                                          const std::string& installedFolder, const std::string& module);

// The installed modules' folder relative to the installed program's, as the build set it.
const char* InstalledModuleFolder();

// Opens the first candidate that exists, or (when none does) the last one, so that the
// loader's text names the installed place; error holds that text when it is not open.
LoadableModule OpenFirstModule(FileSystem& fs, const std::vector<std::string>& candidates,
                               std::string& error);

}  // namespace vantorel

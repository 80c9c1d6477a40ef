// Where the program finds the files that ship with it (the help topics) on this host.
// An installed program keeps them under <prefix>/share/vantorel/, beside its
// <prefix>/bin/; a program run from its build tree uses the copy in the source tree.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vantorel {

// The full path of the running program ("/proc/self/exe" resolved), "" when unknown.
std::string ExecutablePath();

// The folder of a program path, without the trailing "/": "/usr/bin" for "/usr/bin/vantorel".
std::string FolderOf(const std::string& path);

// The folders that may hold the help topics, most specific first: "help" beside the
// program (an unpacked copy), installedFolder taken from the program's folder when it is
// relative (an installed program, whatever its prefix; the build sets it from the install
// directories, "../share/vantorel/help" by default) or as it is when absolute, then
// builtInFolder (the source tree the program was built from) when not empty. Paths are
// made plain: "/usr/bin/../share" becomes "/usr/share".
std::vector<std::string> HelpFolderCandidates(const std::string& executablePath,
                                              const std::string& builtInFolder,
                                              const std::string& installedFolder = "../share/vantorel/help");

// The first of the candidates that holds the index topic (index.html), or the first
// candidate when none does (so that a missing topic is reported under a sensible path);
// "" when there are no candidates.
std::string HelpDirectoryFrom(FileSystem& fs, const std::vector<std::string>& candidates);

// The help folder of the running program, found as above.
std::string HelpDirectory(FileSystem& fs);

// The help folders of the running program in the order above (for callers that look for
// each topic in turn).
std::vector<std::string> HelpFolders();

}  // namespace vantorel

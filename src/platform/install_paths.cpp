/*
 * Lists the folders that may hold the help topics and picks the first one with an index.html file
 * in it. The running program's path gives a folder, that folder and the two build-time constants
 * give the candidates, and the file system passed in is asked about them in turn. List order is
 * preference order, so moving a push_back changes which copy of the help wins.
 */
#include "platform/install_paths.h"

#include <unistd.h>

#include <climits>

#include "platform/absolute_path.h"

namespace vantorel {

namespace {

// The source tree's help folder and the installed one (relative to the installed
// program's folder), set by the build for this file only.
#ifdef VANTOREL_SOURCE_HELP_DIR
constexpr const char* kBuiltInHelpFolder = VANTOREL_SOURCE_HELP_DIR;
#else
constexpr const char* kBuiltInHelpFolder = "";
#endif
#ifdef VANTOREL_INSTALLED_HELP_DIR
constexpr const char* kInstalledHelpFolder = VANTOREL_INSTALLED_HELP_DIR;
#else
constexpr const char* kInstalledHelpFolder = "../share/vantorel/help";
#endif

}  // namespace

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminating zero and cuts a long target silently, so a result that fills the
  // buffer may be incomplete and counts as unknown.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::vector<std::string> HelpFolderCandidates(const std::string& executablePath,
                                              const std::string& builtInFolder,
                                              const std::string& installedFolder) {
  std::vector<std::string> folders;
  if (!executablePath.empty() && executablePath[0] == '/') {
    const std::string folder = FolderOf(executablePath);
    // For "/opt/v/bin/vantorel" this gives "/opt/v/bin/help", and the default installed folder
    // becomes "/opt/v/share/vantorel/help". An unknown program path skips both, leaving an
    // absolute installed folder and the built-in one.
    folders.push_back(AbsolutePath(folder + "/help", "/"));
    if (!installedFolder.empty() && installedFolder[0] != '/')
      folders.push_back(AbsolutePath(folder + "/" + installedFolder, "/"));
  }
  if (!installedFolder.empty() && installedFolder[0] == '/')
    folders.push_back(AbsolutePath(installedFolder, "/"));
  if (!builtInFolder.empty()) folders.push_back(builtInFolder);
  return folders;
}

std::string HelpDirectoryFrom(FileSystem& fs, const std::vector<std::string>& candidates) {
  for (const std::string& folder : candidates) {
    FileInfo info;
    if (fs.Stat(folder + "/index.html", info) && info.Type == EntryType::File) return folder;
  }
  return candidates.empty() ? "" : candidates.front();
}

std::string HelpDirectory(FileSystem& fs) { return HelpDirectoryFrom(fs, HelpFolders()); }

std::vector<std::string> HelpFolders() {
  return HelpFolderCandidates(ExecutablePath(), kBuiltInHelpFolder, kInstalledHelpFolder);
}

}  // namespace vantorel

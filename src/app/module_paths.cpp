/*
 * Turns the executable's path into an ordered list of absolute module paths, then loads a single
 * entry of that list, reporting failure through a string.
 */
#include "app/module_paths.h"

#include "platform/absolute_path.h"
#include "platform/install_paths.h"

namespace vantorel {

const char* InstalledModuleFolder() {
#ifdef VANTOREL_INSTALLED_MODULE_DIR
  return VANTOREL_INSTALLED_MODULE_DIR;
#else
  return "../lib/vantorel";
#endif
}

std::vector<std::string> ModuleCandidates(const std::string& executablePath,
                                          const std::string& installedFolder, const std::string& module) {
  std::vector<std::string> paths;
  // An empty result here becomes the "path is unknown" error in OpenFirstModule.
  if (executablePath.empty() || executablePath[0] != '/') return paths;
  const std::string folder = FolderOf(executablePath);
  paths.push_back(AbsolutePath(folder + "/" + module, "/"));
  if (!installedFolder.empty()) {
    // With folder /opt/bin, "../lib/vantorel" gives /opt/bin/../lib/vantorel; a folder starting
    // with "/" is used as it stands.
    const std::string installed =
        installedFolder[0] == '/' ? installedFolder : folder + "/" + installedFolder;
    paths.push_back(AbsolutePath(installed + "/" + module, "/"));
  }
  return paths;
}

LoadableModule OpenFirstModule(FileSystem& fs, const std::vector<std::string>& candidates,
                               std::string& error) {
  if (candidates.empty()) {
    error = "the program's own path is unknown";
    return LoadableModule{};
  }
  std::string chosen = candidates.back();
  for (const std::string& path : candidates) {
    FileInfo info;
    // Existence alone decides: if this file then fails to load, later candidates are not tried.
    if (fs.Stat(path, info)) {
      chosen = path;
      break;
    }
  }
  LoadableModule module = LoadableModule::Open(chosen);
  // On success error keeps whatever the caller had in it.
  if (!module.IsOpen()) error = module.Error();
  return module;
}

}  // namespace vantorel

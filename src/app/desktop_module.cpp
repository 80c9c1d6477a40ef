#include "app/desktop_module.h"

#include "platform/absolute_path.h"
#include "platform/install_paths.h"
#include "platform/loadable_module.h"

namespace vantorel {

namespace {

// The installed module's folder relative to the installed program's, set by the build
// from the install directories.
#ifdef VANTOREL_INSTALLED_MODULE_DIR
constexpr const char* kInstalledModuleFolder = VANTOREL_INSTALLED_MODULE_DIR;
#else
constexpr const char* kInstalledModuleFolder = "../lib/vantorel";
#endif

DesktopModule LoadFrom(FileSystem& fs, const std::vector<std::string>& candidates) {
  DesktopModule result;
  if (candidates.empty()) {
    result.Error = "the program's own path is unknown";
    return result;
  }
  std::string chosen = candidates.back();
  for (const std::string& path : candidates) {
    FileInfo info;
    if (fs.Stat(path, info)) {
      chosen = path;
      break;
    }
  }
  LoadableModule module = LoadableModule::Open(chosen);
  if (!module.IsOpen()) {
    result.Error = module.Error();
    return result;
  }
  result.Run = reinterpret_cast<DesktopRunEntry>(module.Symbol(kDesktopRunEntryName));
  result.Printer = reinterpret_cast<DesktopPrinterEntry>(module.Symbol(kDesktopPrinterEntryName));
  if (!result.Loaded()) {
    result.Error = module.Error() + " (the module belongs to another build of Vantorel)";
    result.Run = nullptr;
    result.Printer = nullptr;
  }
  return result;
}

}  // namespace

std::vector<std::string> DesktopModuleCandidates(const std::string& executablePath,
                                                 const std::string& installedFolder) {
  std::vector<std::string> paths;
  if (executablePath.empty() || executablePath[0] != '/') return paths;
  const std::string folder = FolderOf(executablePath);
  paths.push_back(AbsolutePath(folder + "/" + kDesktopModuleName, "/"));
  if (!installedFolder.empty()) {
    const std::string installed =
        installedFolder[0] == '/' ? installedFolder : folder + "/" + installedFolder;
    paths.push_back(AbsolutePath(installed + "/" + kDesktopModuleName, "/"));
  }
  return paths;
}

std::string DesktopLoadFailureText(const std::string& loaderError) {
  return "The desktop part of Vantorel cannot be loaded : " + loaderError +
         " : use -A and -O to compare without a window";
}

const DesktopModule& LoadDesktopModule(FileSystem& fs) {
  static const DesktopModule module =
      LoadFrom(fs, DesktopModuleCandidates(ExecutablePath(), kInstalledModuleFolder));
  return module;
}

}  // namespace vantorel

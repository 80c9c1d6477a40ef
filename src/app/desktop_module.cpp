/*
 * Turns a list of candidate paths into the desktop module's two entry points, held with any load
 * error in one object for the whole process. The candidates come from the running program's path,
 * one of them is opened and both symbols are looked up in it. A failure is kept just like a
 * success, so later calls do not try again.
 */
#include "app/desktop_module.h"

#include "app/module_paths.h"
#include "platform/install_paths.h"

namespace vantorel {

namespace {

DesktopModule LoadFrom(FileSystem& fs, const std::vector<std::string>& candidates) {
  DesktopModule result;
  LoadableModule module = OpenFirstModule(fs, candidates, result.Error);
  if (!module.IsOpen()) return result;
  result.Run = reinterpret_cast<DesktopRunEntry>(module.Symbol(kDesktopRunEntryName));
  result.Printer = reinterpret_cast<DesktopPrinterEntry>(module.Symbol(kDesktopPrinterEntryName));
  // One missing entry fails the whole load: the pointer that was found is cleared as well.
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
  return ModuleCandidates(executablePath, installedFolder, kDesktopModuleName);
}

std::string DesktopLoadFailureText(const std::string& loaderError) {
  return "The desktop part of Vantorel cannot be loaded : " + loaderError +
         " : use -A and -O to compare without a window";
}

const DesktopModule& LoadDesktopModule(FileSystem& fs) {
  static const DesktopModule module =
      LoadFrom(fs, DesktopModuleCandidates(ExecutablePath(), InstalledModuleFolder()));
  return module;
}

}  // namespace vantorel

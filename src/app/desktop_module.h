// Finding and loading the desktop module (vantorel-desktop.so), which holds the windows
// and every Qt library, so that the program itself links no Qt. The module is looked for
// only at fixed places relative to the program's real path: beside it (the build tree),
// then in the installed layout's private library folder. Never through the environment
// or the current folder: a module planted there would run as the user.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "ui/desktop_main.h"

namespace vantorel {

inline constexpr const char* kDesktopModuleName = "vantorel-desktop.so";

// The paths the module may have, in the order they are tried: beside executablePath, then
// in installedFolder taken from the program's folder (the build sets it from the install
// directories, e.g. "../lib/vantorel"). Empty when the program's path is not absolute.
std::vector<std::string> DesktopModuleCandidates(const std::string& executablePath,
                                                 const std::string& installedFolder);

// The fatal message of a module that could not be loaded; loaderError is the loader's text.
std::string DesktopLoadFailureText(const std::string& loaderError);

struct DesktopModule {
  DesktopRunEntry Run = nullptr;
  DesktopPrinterEntry Printer = nullptr;
  std::string Error;  // the loader's text when an entry is missing

  bool Loaded() const { return Run != nullptr && Printer != nullptr; }
};

// Loads the module of the running program: the first candidate that exists, or (when none
// does) the last one, so that the loader's text names the installed place. Loaded once;
// later calls return the same result.
const DesktopModule& LoadDesktopModule(FileSystem& fs);

}  // namespace vantorel

/*
 * Opens a shared object by absolute path and looks up symbols in it, keeping the loader's message
 * in the object when either step fails.
 */
#include "platform/loadable_module.h"

#include <dlfcn.h>

namespace vantorel {

namespace {

// dlerror forgets a message once it has returned it, so the text is copied at once; fallback
// serves when the loader has none.
std::string LoaderError(const std::string& fallback) {
  const char* text = ::dlerror();
  return text != nullptr ? std::string(text) : fallback;
}

}  // namespace

LoadableModule LoadableModule::Open(const std::string& path) {
  LoadableModule module;
  if (path.empty() || path.front() != '/') {
    module.error_ = "no module path";
    return module;
  }
  module.handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module.handle_ == nullptr) module.error_ = LoaderError(path + ": cannot open shared object file");
  return module;
}

void* LoadableModule::Symbol(const std::string& name) {
  if (handle_ == nullptr) return nullptr;
  ::dlerror();
  void* address = ::dlsym(handle_, name.c_str());
  if (address == nullptr) error_ = LoaderError(name + ": undefined symbol");
  return address;
}

}  // namespace vantorel

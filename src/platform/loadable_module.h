// A shared object loaded at run time (dlopen): opened with every symbol bound at once
// and none of its own symbols offered to other objects, closed never (code from it may
// still be on the stack, or own static objects, until the program ends).
#pragma once

#include <string>

namespace vantorel {

class LoadableModule {
 public:
  // Opens the shared object at path (an absolute path: no search of the library path).
  // On failure the module is not open and Error() tells why (the loader's own text).
  static LoadableModule Open(const std::string& path);

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The address of the symbol name in the open module, or nullptr with Error() set.
  void* Symbol(const std::string& name);

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace vantorel

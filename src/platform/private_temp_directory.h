// A directory only this user can enter (mode 0700), made with mkdtemp under
// $XDG_RUNTIME_DIR (or /tmp), for files handed to an outside program; it is removed with
// everything in it when the object goes.
#pragma once

#include <string>

namespace vantorel {

class PrivateTempDirectory {
 public:
  PrivateTempDirectory() = default;
  ~PrivateTempDirectory();
  PrivateTempDirectory(const PrivateTempDirectory&) = delete;
  PrivateTempDirectory& operator=(const PrivateTempDirectory&) = delete;

  // Makes the directory (once); false with the system's message when it cannot.
  bool Create(std::string& error);
  const std::string& Path() const { return path_; }  // "" before Create
  // Removes the directory and its contents now.
  void Remove();

 private:
  std::string path_;
};

}  // namespace vantorel

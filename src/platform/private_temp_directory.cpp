/*
 * Makes one private directory per object and deletes it with its contents; path_ is the only
 * state, and empty means there is nothing to remove.
 */
#include "platform/private_temp_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vantorel {

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

bool PrivateTempDirectory::Create(std::string& error) {
  if (!path_.empty()) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && *runtime && std::filesystem::is_directory(runtime) ? runtime : "/tmp";
  std::string pattern = base + "/vantorel-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {  // mkdtemp makes the directory with mode 0700
    error = std::strerror(errno);
    return false;
  }
  path_ = buffer.data();
  return true;
}

void PrivateTempDirectory::Remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error_code form reports file system failures without throwing, which matters because the
  // destructor comes through here.
  std::filesystem::remove_all(path_, ignored);  // does not follow links inside
  path_.clear();
}

}  // namespace vantorel

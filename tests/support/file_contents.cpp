/*
 * Handles whole files through binary streams, makes repeatable filler bytes and asks the shell
 * whether a tool exists.
 */
#include "support/file_contents.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vantorel::test {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& contents) {
  // A bare file name has an empty parent path, so there is no folder to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::string IncompressibleBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after few steps.
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace vantorel::test

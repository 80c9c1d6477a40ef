// Whole files for tests: the bytes of a file, and a file written with given bytes (its
// folders made first).
#pragma once

#include <filesystem>
#include <string>

namespace vantorel::test {

// The whole contents of the file at path; "" when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// Writes contents as the whole file at path, making the folders on the way.
void WriteAll(const std::filesystem::path& path, const std::string& contents);

}  // namespace vantorel::test

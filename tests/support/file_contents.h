// Whole files for tests: the bytes of a file, a file written with given bytes (its
// folders made first), bytes that do not compress, and whether a command-line tool that
// makes test files is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vantorel::test {

// The whole contents of the file at path; "" when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// Writes contents as the whole file at path, making the folders on the way.
void WriteAll(const std::filesystem::path& path, const std::string& contents);

// size bytes from a simple generator, the same for the same seed, that compressors
// cannot shrink (zstd stores them in raw blocks).
std::string IncompressibleBytes(size_t size, uint32_t seed);

// True when tool (zip, tar, zstd, 7z, ...) is found on the PATH.
bool HaveTool(const std::string& tool);

}  // namespace vantorel::test

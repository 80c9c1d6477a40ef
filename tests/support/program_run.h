// Runs a program as a user's shell would for end-to-end tests: in a working folder, with
// a settings folder of its own, the C locale, no display, standard input from /dev/null,
// and standard output and error caught.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::test {

struct ProgramOptions {
  // "NAME=value" entries added to the environment; one naming a variable already set
  // (LC_ALL, QT_QPA_PLATFORM, ...) takes its place.
  std::vector<std::string> ExtraEnv;
  // No file the program writes may grow beyond this many bytes (RLIMIT_FSIZE; a write
  // past it fails instead of ending the program).
  std::optional<uint64_t> FileSizeLimit;
};

struct ProgramResult {
  bool Exited = false;  // ended by exit, not by a signal (an abort dumps core)
  int Code = -1;        // the exit code; -1 when the program ended by a signal
  std::string Out;      // standard output
  std::string Err;      // standard error
  long PeakKiB = 0;     // the largest resident size the program reached
};

// Runs program (a path, or a name looked up in PATH) with args in folder, XDG_CONFIG_HOME
// set to configFolder; what it prints is caught in hidden files of configFolder.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const std::string& configFolder,
                         const ProgramOptions& options = {});

}  // namespace vantorel::test

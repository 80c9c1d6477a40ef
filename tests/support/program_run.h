// Runs the built program as a user's shell would for end-to-end tests: in a working
// folder, with a settings folder of its own, the C locale, no display, standard input
// from /dev/null, and standard output and error caught.
#pragma once

#include <string>
#include <vector>

namespace vantorel::test {

struct ProgramResult {
  int Code = -1;    // the exit code; -1 when the program ended by a signal
  std::string Out;  // standard output
  std::string Err;  // standard error
};

// Runs binary with args in folder, XDG_CONFIG_HOME set to configFolder; extraEnv entries
// ("NAME=value") are added to the environment.
ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& folder, const std::string& configFolder,
                         const std::vector<std::string>& extraEnv = {});

}  // namespace vantorel::test

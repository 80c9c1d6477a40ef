/*
 * Starts a child process with a composed environment, waits for it and gathers its exit code, peak
 * memory and output. The parent builds the argument and environment arrays before the fork, so the
 * child only has to redirect, set the limit and exec. Output travels through two files in
 * configFolder, which are read back once the child has ended. A failed setup step in the child
 * shows up as exit code 120, 121 or 122.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vantorel::test {

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const std::string& configFolder,
                         const ProgramOptions& options) {
  const std::string outPath = configFolder + "/.stdout";
  const std::string errPath = configFolder + "/.stderr";
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + configFolder, "LC_ALL=C"};
  for (const std::string& extra : options.ExtraEnv) {
    std::erase_if(env, [&](const std::string& e) { return NameOf(e) == NameOf(extra); });
    env.push_back(extra);
  }
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = NameOf(entry);
    // The display, the locale and the settings are the test's to give.
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "XDG_CONFIG_HOME" || name == "LANG" || name.rfind("LC_", 0) == 0)
      continue;
    env.push_back(entry);
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // Pointers are taken only once both string vectors are complete; a later push_back could move
  // the strings and leave the pointers dangling.
  std::vector<char*> argvp, envp;
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir, so a relative configFolder still counts from the caller's folder.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.FileSizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);  // kept across exec: a write beyond the limit fails
      // The limit also covers the two files that catch the output.
      const rlimit limit{*options.FileSizeLimit, *options.FileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    // Set before execvp, which searches the PATH found in environ and passes environ on to the
    // program.
    environ = envp.data();
    execvp(argvp[0], argvp.data());
    _exit(121);
  }
  ProgramResult result;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
    result.Exited = true;
    result.Code = WEXITSTATUS(status);
  }
  // Stays 0 when the wait failed.
  result.PeakKiB = usage.ru_maxrss;
  result.Out = ReadAll(outPath);
  result.Err = ReadAll(errPath);
  return result;
}

}  // namespace vantorel::test

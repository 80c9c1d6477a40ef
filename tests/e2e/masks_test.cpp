// The include mask of the command line, end to end: the built program compares two
// trees in automode with a mask of "?" wildcards, and the Diff report lists exactly the
// files the mask narrows to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class MasksEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantorel-masks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Root = pattern;
    fs::create_directories(Root / "cfg");
    // The same files on both sides: every listed row is Same.
    for (const char* side : {"new", "old"})
      for (const char* name :
           {"main.c", "main.cc", "Makefile", "notes.txt", "x.h", "ab.txt", "abc.txt", "q"}) {
        fs::create_directories(Root / side);
        std::ofstream(Root / side / name) << name;
      }
  }
  void TearDown() override { fs::remove_all(Root); }

  // Runs the program in automode with mask, returns the names the report lists.
  std::vector<std::string> ListedWith(const std::string& mask) {
    std::vector<std::string> argv = {VANTOREL_BINARY, "-A", "-Oresult.dif", "new", "old", mask};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XDG_CONFIG_HOME") env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (Root / "cfg").string());
    std::vector<char*> argvp, envp;
    for (auto& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      if (in < 0 || chdir(Root.c_str()) != 0) _exit(120);
      dup2(in, 0);
      execve(argvp[0], argvp.data(), envp.data());
      _exit(121);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mask;  // every row is Same
    std::ifstream report(Root / "result.dif", std::ios::binary);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(report, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Same ", 0) == 0) names.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path Root;
};

TEST_F(MasksEndToEndTest, QuestionMarksNarrowTheSets) {
  using Names = std::vector<std::string>;
  // Masks match names in any letter case; "?" is one character or none at the end.
  EXPECT_EQ(ListedWith("*.?"), (Names{"Makefile", "main.c", "q", "x.h"}));
  EXPECT_EQ(ListedWith("?"), (Names{"q", "x.h"}));
  EXPECT_EQ(ListedWith("??.*"), (Names{"ab.txt", "q", "x.h"}));
  EXPECT_EQ(ListedWith("*.??"), (Names{"Makefile", "main.c", "main.cc", "q", "x.h"}));
  EXPECT_EQ(ListedWith("*.*").size(), 8u);
}

}  // namespace

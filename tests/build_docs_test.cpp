// The build documentation and the wording of the documents: the README's table of build
// options names every option the CMake files define, and every document names the
// "clear filter" option by its caption.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "reports/command_line.h"
#include "support/file_contents.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

using vantorel::test::ReadAll;

TEST(BuildDocs, ReadmeListsEveryBuildOption) {
  std::set<std::string> options;
  // option(NAME "help" ...) and set(NAME "value" CACHE ...), the options a user sets with -D.
  const std::regex option(R"((?:option\((VANTOREL_[A-Z_]+) ")|(?:set\((VANTOREL_[A-Z_]+) "[^"]*" CACHE))");
  for (const char* file : {"CMakeLists.txt", "fuzz/CMakeLists.txt"}) {
    const std::string text = ReadAll(kSource / file);
    for (std::sregex_iterator m(text.begin(), text.end(), option), end; m != end; ++m)
      options.insert((*m)[1].matched ? (*m)[1].str() : (*m)[2].str());
  }
  ASSERT_GE(options.size(), 6u);
  const std::string readme = ReadAll(kSource / "README.md");
  const std::string section = readme.substr(readme.find("## Build options"));
  for (const std::string& name : options)
    EXPECT_NE(section.find("`" + name + "`"), std::string::npos) << name;
  EXPECT_NE(section.find("-DVANTOREL_TESTS=OFF"), std::string::npos);
}

TEST(BuildDocs, TheClearFilterOptionHasOneCaption) {
  const std::string caption = "Clear filter before each comparison";
  auto unwrapped = [](std::string text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); };
  const std::string help = vantorel::SyntaxHelpText();
  EXPECT_NE(unwrapped(help).find(caption), std::string::npos);
  for (const char* file : {"README.md", "docs/vantorel.1.in", "help/Options_User.html", "help/Syntax.html",
                           "help/Options_Filters.html", "src/ui/options_dialog_pages.cpp"}) {
    const std::string text = unwrapped(ReadAll(kSource / file));
    EXPECT_NE(text.find(caption), std::string::npos) << file;
    EXPECT_EQ(text.find("Clear filter when"), std::string::npos) << file;
  }
}

}  // namespace

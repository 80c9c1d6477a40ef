/*
 * Checks how the settings folder and the date order are derived from the user's environment. Table
 * tests pass values straight to SettingsFolderFrom and DateOrderFromFormat, while the other two
 * change process-wide variables, call SettingsFolder or LocaleDateOrder, then put the old values
 * back. Their checks use EXPECT, which continues after a failure, so the restoring code still
 * runs.
 */
#include "platform/config_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vantorel {
namespace {

TEST(ConfigPaths, SettingsFolderFromTheEnvironment) {
  // An absolute Xdg wins; null, empty or relative falls back to Home, and without an absolute Home
  // the result is empty.
  const struct {
    const char* Xdg;
    const char* Home;
    const char* Expected;
  } cases[] = {
      {"/x/conf", "/home/me", "/x/conf/vantorel/"},
      {"/x/conf//", "/home/me", "/x/conf/vantorel/"},
      {"/", "/home/me", "/vantorel/"},
      {nullptr, "/home/me", "/home/me/.config/vantorel/"},
      {"", "/home/me/", "/home/me/.config/vantorel/"},
      {"relative/conf", "/home/me", "/home/me/.config/vantorel/"},  // relative values are ignored
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "not/absolute", ""},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(SettingsFolderFrom(c.Xdg, c.Home), c.Expected)
        << (c.Xdg ? c.Xdg : "(null)") << " " << (c.Home ? c.Home : "(null)");
  }
}

TEST(ConfigPaths, SettingsFolderReadsTheVariables) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/vantorel-conf-test", 1);
  EXPECT_EQ(SettingsFolder(), "/tmp/vantorel-conf-test/vantorel/");
  ::unsetenv("XDG_CONFIG_HOME");
  // The suffix has 18 characters; the size test keeps the subtraction from wrapping on a shorter
  // folder.
  const std::string folder = SettingsFolder();
  // Without the variable the folder lies under a home directory.
  EXPECT_EQ(folder.size() > 18 ? folder.substr(folder.size() - 18) : folder, "/.config/vantorel/");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

TEST(ConfigPaths, DateOrderOfAFormat) {
  // The first day, month or year field decides, past flags and modifiers: "%-d.%-m.%Y" starts with
  // the day, so Europe.
  const struct {
    const char* Format;
    DateOrder Expected;
  } cases[] = {
      {"%m/%d/%Y", DateOrder::USA},  // en_US
      {"%m/%d/%y", DateOrder::USA},  // C
      {"%D", DateOrder::USA},
      {"%d.%m.%Y", DateOrder::Europe},  // de_DE
      {"%d/%m/%y", DateOrder::Europe},  // en_GB
      {"%e %B %Y", DateOrder::Europe},
      {"%-d.%-m.%Y", DateOrder::Europe},
      {"%Od/%Om/%EY", DateOrder::Europe},
      {"%Y-%m-%d", DateOrder::Japan},  // sv_SE
      {"%F", DateOrder::Japan},
      {"%Y年%m月%d日", DateOrder::Japan},  // ja_JP
      {"%Y. %m. %d.", DateOrder::Japan},   // hu_HU
      {"%b %d, %Y", DateOrder::USA},
      {"%%d %m/%d", DateOrder::USA},  // "%%d" is literal text
      {"", DateOrder::USA},
      {"%", DateOrder::USA},
  };
  for (const auto& c : cases) EXPECT_EQ(DateOrderFromFormat(c.Format), c.Expected) << c.Format;
}

TEST(ConfigPaths, LocaleDateOrderOfTheCLocale) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleDateOrder(), DateOrder::USA);
  // Testing the pointer tells a variable set to empty from an unset one.
  if (old) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace vantorel

/*
 * Checks that AbsolutePath joins a relative path to the given folder and folds dots and extra
 * slashes: a//b/./c/../d under /work gives /work/a/b/d.
 */
#include "platform/absolute_path.h"

#include <gtest/gtest.h>

#include <utility>

namespace vantorel {
namespace {

TEST(AbsolutePath, ResolvesByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"new", "/work/new"},
      {"./new/", "/work/new"},
      {"../up", "/up"},
      {"a//b/./c/../d", "/work/a/b/d"},
      {"/abs/path", "/abs/path"},
      {"/abs//path/./", "/abs/path"},
      {"/usr/bin/../share/vantorel/help", "/usr/share/vantorel/help"},
      {"/", "/"},
      {"/../..", "/"},
      {"..", "/"},
      {"../../..", "/"},
      {".", "/work"},
      {"...", "/work/..."},
      {".hidden/..x", "/work/.hidden/..x"},
      {"Mixed Case", "/work/Mixed Case"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(AbsolutePath(path, "/work"), expected) << path;
  // An empty path stays empty, unlike ".", which gives the folder; a base of "/" or one ending in
  // a slash brings no second slash.
  EXPECT_EQ(AbsolutePath("", "/work"), "");
  EXPECT_EQ(AbsolutePath("x", "/"), "/x");
  EXPECT_EQ(AbsolutePath("x", "/home/u/"), "/home/u/x");
}

}  // namespace
}  // namespace vantorel

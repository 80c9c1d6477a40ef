// The walk of a stored symbolic link through an archive's own names, as the kernel walks
// a path: each case is an archive's links, the link walked and where it leads.
#include "sources/link_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vantorel {
namespace {

TEST(WalkStoredLink, LeadsWhereTheKernelWouldGo) {
  const std::map<std::string, std::string> links = {
      {"lib/libx.so", "libx.so.1"},
      {"lib/libx.so.1", "libx.so.1.2"},
      {"doc/gcc", "gcc-base"},
      {"doc/cpp/README", "../gcc/README"},
      {"up/out", "../../etc/passwd"},
      {"abs", "/etc/passwd"},
      {"chain/abs", "../abs"},
      {"loop/a", "b"},
      {"loop/b", "a"},
      {"empty", ""},
      {"dots", "./lib/../lib/./libx.so"},
      {"sub/top", ".."},
      {"top", ".."},
      {"here/self", "."},
  };
  auto targetOf = [&links](const std::string& name) -> const std::string* {
    const auto link = links.find(name);
    return link == links.end() ? nullptr : &link->second;
  };
  const struct {
    std::string Link;
    LinkWalk Walk;
    std::string End;
  } cases[] = {
      {"lib/libx.so", LinkWalk::Reached, "lib/libx.so.1.2"},         // a chain of links
      {"doc/cpp/README", LinkWalk::Reached, "doc/gcc-base/README"},  // through a link to a directory
      {"dots", LinkWalk::Reached, "lib/libx.so.1.2"},                // "." and ".." on the way
      {"sub/top", LinkWalk::Reached, ""},                            // the archive's top
      {"here/self", LinkWalk::Reached, "here"},
      {"up/out", LinkWalk::Outside, ""},     // more ".." than directories
      {"top", LinkWalk::Outside, ""},        // above the top
      {"abs", LinkWalk::Outside, ""},        // an absolute target
      {"chain/abs", LinkWalk::Outside, ""},  // an absolute target further on
      {"loop/a", LinkWalk::Broken, ""},      // a loop
      {"empty", LinkWalk::Broken, ""},
  };
  for (const auto& c : cases) {
    std::string end;
    EXPECT_EQ(WalkStoredLink(c.Link, links.at(c.Link), targetOf, end), c.Walk) << c.Link;
    if (c.Walk == LinkWalk::Reached) {
      EXPECT_EQ(end, c.End) << c.Link;
    }
  }
}

}  // namespace
}  // namespace vantorel

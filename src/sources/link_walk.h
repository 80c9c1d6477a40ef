// Where a symbolic link stored in an archive leads, walked through the archive's own names
// as the kernel walks a path: component by component from the link's directory, each
// component that is itself a stored link replaced by its target (a link to a file in a
// directory reached through a link to that directory resolves too). Shared by the ZIP
// reader and the archive reader, so that both read links as the tree reader does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantorel {

enum class LinkWalk : uint8_t {
  Reached,  // end names the entry reached (empty: the archive's top)
  Outside,  // an absolute target, or more ".." than directories: not in the archive
  Broken,   // an empty target, or more than 40 links on the way (a loop)
};

// Walks target from the directory that holds the link named link (a name in the archive,
// "/" between directories). targetOf gives the target of a name that is a stored link, or
// null for any other name.
LinkWalk WalkStoredLink(const std::string& link, const std::string& target,
                        const std::function<const std::string*(const std::string&)>& targetOf,
                        std::string& end);

// Why a stored link shows no file, as the file view says it: walk is Outside or Broken
// for the symbolic link named link with that target; LinkToNoFile when it reached a name
// that is no file of the archive.
std::string LinkWalkFailure(LinkWalk walk, const std::string& link, const std::string& target);
std::string LinkToNoFile(const std::string& link, const std::string& target);

}  // namespace vantorel

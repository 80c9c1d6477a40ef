/*
 * Resolves a stored link on names alone, with two stacks of components: the place reached so far
 * and the parts still to walk. A stored link met on the way is replaced by its target's parts, so
 * links in the middle of a path resolve too. The caller's targetOf decides what is a link, and the
 * message functions word the failures.
 */
#include "sources/link_walk.h"

#include <vector>

namespace vantorel {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's limit on nested symbolic links

// Empty parts are kept ("a//b" gives "a", "", "b"), and an empty path gives one empty part, so the
// result always has a last element to pop.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t start = 0, slash = 0; start <= path.size(); start = slash + 1) {
    slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

}  // namespace

LinkWalk WalkStoredLink(const std::string& link, const std::string& target,
                        const std::function<const std::string*(const std::string&)>& targetOf,
                        std::string& end) {
  if (target.empty()) return LinkWalk::Broken;
  if (target.front() == '/') return LinkWalk::Outside;
  std::vector<std::string> reached = Components(link);
  reached.pop_back();                  // the link's own name: the walk starts in its directory
  std::vector<std::string> remaining;  // components still to walk, the next one last
  auto push = [&remaining](const std::string& path) {
    const std::vector<std::string> parts = Components(path);
    // Reversed, so that "../x" leaves ".." at the back, to be walked first and before anything
    // already waiting.
    remaining.insert(remaining.end(), parts.rbegin(), parts.rend());
  };
  push(target);
  int hops = 0;
  while (!remaining.empty()) {
    const std::string part = std::move(remaining.back());
    remaining.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // From link "a/b", target "../c" ends at "c"; "../../c" finds nothing left to pop at its
      // second "..".
      if (reached.empty()) return LinkWalk::Outside;
      reached.pop_back();
      continue;
    }
    reached.push_back(part);
    const std::string name = Joined(reached);
    if (const std::string* next = targetOf(name)) {
      // A link's target is relative to the directory holding it, so its own name comes off first.
      reached.pop_back();
      // The 40th link is still followed, the 41st ends the walk; without this count a loop would
      // never finish.
      if (++hops > kMaxLinkHops || next->empty()) return LinkWalk::Broken;
      if (next->front() == '/') return LinkWalk::Outside;
      push(*next);
    }
  }
  // Set only on success, and not checked to exist: a name unknown to targetOf is walked as a plain
  // one.
  end = Joined(reached);
  return LinkWalk::Reached;
}

std::string LinkWalkFailure(LinkWalk walk, const std::string& link, const std::string& target) {
  if (walk == LinkWalk::Outside)
    return "\"" + link + "\" is a symbolic link to " + target + ", outside the archive";
  return "\"" + link + "\" is a symbolic link that leads nowhere (" + target + ")";
}

std::string LinkToNoFile(const std::string& link, const std::string& target) {
  return "\"" + link + "\" is a link to " + target + ", which is not a file of the archive";
}

}  // namespace vantorel

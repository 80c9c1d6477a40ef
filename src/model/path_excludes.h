// Paths and directories left out of a comparison (--exclude, --exclude-from, --exclude-vcs):
// glob patterns with "*" (any characters but "/"), "**" (any characters, "/" too), "?" (one
// character but "/") and "[...]" (one of a set; "!" or "^" first for none of it). A pattern
// holding a "/" (other than a last one) matches the relative path from the set's top; one
// without matches any single part of the path. A pattern that ends with "/" matches only
// directories, and a directory that a pattern matches is not read at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class PathExcludes {
 public:
  // Adds a pattern; leading "./" and "/" are dropped. False for an empty pattern.
  bool Add(std::string_view pattern);
  // The version-control folders: .git .svn .hg CVS .bzr (directories only).
  void AddVersionControl();
  void Clear() { patterns_.clear(); }
  bool Empty() const { return patterns_.empty(); }
  // The patterns as given, in order.
  std::vector<std::string> Patterns() const;

  // True when the directory at relative path (no trailing "/") is left out.
  bool ExcludesDirectory(std::string_view path) const;
  // True when the file at relative path is left out: a pattern matches it, or one of
  // the directories on its way.
  bool ExcludesFile(std::string_view path) const;
  // The first half of that alone, for a walk that never enters a left-out directory.
  bool ExcludesFileItself(std::string_view path) const;

 private:
  struct Pattern {
    std::string Text;       // as given, for Patterns()
    std::string Glob;       // without a trailing "/"
    bool Anchored = false;  // matches the whole path, not one part
    bool DirectoryOnly = false;
  };
  bool Matches(const Pattern& p, std::string_view path) const;

  std::vector<Pattern> patterns_;
};

// True when text matches the glob pattern as PathExcludes reads one (exposed for tests).
bool GlobMatches(std::string_view pattern, std::string_view text);

}  // namespace vantorel

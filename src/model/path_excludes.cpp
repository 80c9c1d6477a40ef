#include "model/path_excludes.h"

namespace vantorel {

namespace {

// The end of the "[...]" set that starts at p[at] (the index of its "]"), or npos when
// the set is not closed (the "[" is then an ordinary character).
size_t SetEnd(std::string_view p, size_t at) {
  size_t i = at + 1;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) ++i;
  if (i < p.size() && p[i] == ']') ++i;  // a "]" first is a member
  while (i < p.size() && p[i] != ']') ++i;
  return i < p.size() ? i : std::string_view::npos;
}

bool InSet(std::string_view set, char c) {
  size_t i = 0;
  const bool negated = !set.empty() && (set[0] == '!' || set[0] == '^');
  if (negated) ++i;
  bool found = false;
  for (bool first = true; i < set.size(); first = false) {
    if (!first && set[i] == ']') break;
    if (i + 2 < set.size() && set[i + 1] == '-' && set[i + 2] != ']') {
      if (c >= set[i] && c <= set[i + 2]) found = true;
      i += 3;
    } else {
      if (c == set[i]) found = true;
      ++i;
    }
  }
  return found != negated;
}

}  // namespace

bool GlobMatches(std::string_view p, std::string_view t) {
  // Plainly recursive: patterns and paths are short, and "**" and "*" differ in whether
  // they cross "/", which a single backtracking point cannot keep apart.
  if (p.empty()) return t.empty();
  if (p.substr(0, 2) == "**") {
    std::string_view rest = p.substr(2);
    // "**/" also matches no directory at all.
    if (!rest.empty() && rest.front() == '/' && GlobMatches(rest.substr(1), t)) return true;
    for (size_t i = 0; i <= t.size(); ++i)
      if (GlobMatches(rest, t.substr(i))) return true;
    return false;
  }
  if (p.front() == '*') {
    const std::string_view rest = p.substr(1);
    for (size_t i = 0; i <= t.size(); ++i) {
      if (GlobMatches(rest, t.substr(i))) return true;
      if (i < t.size() && t[i] == '/') break;  // one star stays within one part
    }
    return false;
  }
  if (t.empty()) return false;
  if (p.front() == '?') return t.front() != '/' && GlobMatches(p.substr(1), t.substr(1));
  if (p.front() == '[') {
    const size_t end = SetEnd(p, 0);
    if (end != std::string_view::npos)
      return t.front() != '/' && InSet(p.substr(1, end - 1), t.front()) &&
             GlobMatches(p.substr(end + 1), t.substr(1));
  }
  return p.front() == t.front() && GlobMatches(p.substr(1), t.substr(1));
}

bool PathExcludes::Add(std::string_view pattern) {
  Pattern p;
  p.Text = std::string(pattern);
  while (pattern.substr(0, 2) == "./") pattern.remove_prefix(2);
  while (!pattern.empty() && pattern.front() == '/') pattern.remove_prefix(1);
  if (!pattern.empty() && pattern.back() == '/') {
    p.DirectoryOnly = true;
    while (!pattern.empty() && pattern.back() == '/') pattern.remove_suffix(1);
  }
  if (pattern.empty()) return false;
  p.Glob = std::string(pattern);
  p.Anchored = p.Glob.find('/') != std::string::npos;
  patterns_.push_back(std::move(p));
  return true;
}

void PathExcludes::AddVersionControl() {
  for (const char* folder : {".git/", ".svn/", ".hg/", "CVS/", ".bzr/"}) Add(folder);
}

std::vector<std::string> PathExcludes::Patterns() const {
  std::vector<std::string> texts;
  for (const Pattern& p : patterns_) texts.push_back(p.Text);
  return texts;
}

bool PathExcludes::Matches(const Pattern& p, std::string_view path) const {
  if (p.Anchored) return GlobMatches(p.Glob, path);
  const size_t slash = path.rfind('/');
  return GlobMatches(p.Glob, slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool PathExcludes::ExcludesDirectory(std::string_view path) const {
  for (const Pattern& p : patterns_)
    if (Matches(p, path)) return true;
  return false;
}

bool PathExcludes::ExcludesFileItself(std::string_view path) const {
  for (const Pattern& p : patterns_)
    if (!p.DirectoryOnly && Matches(p, path)) return true;
  return false;
}

bool PathExcludes::ExcludesFile(std::string_view path) const {
  if (ExcludesFileItself(path)) return true;
  // A file below a left-out directory is left out with it (archives and lists, whose
  // directories are not walked).
  for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    if (ExcludesDirectory(path.substr(0, slash))) return true;
  return false;
}

}  // namespace vantorel

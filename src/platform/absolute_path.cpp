/*
 * Splits a path at "/" into parts and builds the absolute path from those that remain; the text
 * alone decides, so links and missing entries make no difference.
 */
#include "platform/absolute_path.h"

#include <vector>

namespace vantorel {

std::string AbsolutePath(const std::string& path, const std::string& currentDirectory) {
  if (path.empty()) return path;
  const std::string joined = path[0] == '/' ? path : currentDirectory + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    // For "a/../b" in "/x" the parts grow to x, a, shrink to x and end as x, b: "/x/b".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

}  // namespace vantorel

/*
 * Tests exclude patterns by trial and rebuilds the list in force from scratch, so repeated
 * rebuilds do not pile up duplicates.
 */
#include "model/exclude_options.h"

namespace vantorel {

bool IsValidExcludePattern(std::string_view pattern) {
  PathExcludes probe;
  return probe.Add(pattern);
}

std::string ExcludePatternMessage(std::string_view pattern) {
  return "--exclude : incorrect value specified : " + std::string(pattern);
}

void RebuildPathExcludes(AppState& state) {
  PathExcludes& excludes = state.Excludes;
  excludes.Clear();
  for (const std::string& pattern : state.Options.ExcludePatterns)
    if (IsValidExcludePattern(pattern)) excludes.Add(pattern);
  if (state.Options.ExcludeVCS) excludes.AddVersionControl();
  // Patterns() returns the texts as given, so "build/" stays directory-only when added again.
  for (const std::string& pattern : state.CommandLineExcludes.Patterns()) excludes.Add(pattern);
}

}  // namespace vantorel

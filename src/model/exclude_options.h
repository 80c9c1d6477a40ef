// The path exclusions in force: the stored patterns of the options (with the version-control
// folders when asked) followed by those of the command line; and the one test of a pattern
// that the command line, the options dialog and the settings file share.
#pragma once

#include <string>
#include <string_view>

#include "model/app_state.h"

namespace vantorel {

// True when PathExcludes takes the pattern: something is left once leading "./" and "/"
// and trailing "/" are dropped.
bool IsValidExcludePattern(std::string_view pattern);

// The message for a pattern that is not valid: "--exclude : incorrect value specified : "
// and the pattern.
std::string ExcludePatternMessage(std::string_view pattern);

// Sets state.Excludes from Options.ExcludePatterns, Options.ExcludeVCS and
// state.CommandLineExcludes, in that order. Patterns that are not valid are left out.
void RebuildPathExcludes(AppState& state);

}  // namespace vantorel

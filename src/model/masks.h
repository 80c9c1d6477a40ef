// The masks of a run: one include mask and up to 32 exclude masks in the state. A file
// passes when no exclude mask matches its name and the include mask does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/wild.h"

namespace vantorel {

struct AppState;

// The filter every source applies to a file name or relative path.
bool PassesMasks(const AppState& state, std::string_view name);
// The exclude masks in force joined with ";".
std::string ExcludeMasksText(const AppState& state);

// Sets the include mask from text (trimmed); true when it is invalid.
bool SetIncludeMask(AppState& state, std::string_view text);
// Sets the exclude masks from a ";"-separated text. Returns the error texts to show:
// "Incorrect Exclude wildcard : " + piece for an invalid piece, and one message when
// pieces beyond the 32nd were not used.
std::vector<std::string> SetExcludeMasks(AppState& state, std::string_view text);

}  // namespace vantorel

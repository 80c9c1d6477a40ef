// The batch file: one shell command line per file of a saved side, made of the user's
// Before text, the file's path in the form the batch options choose, and the user's After
// text. Every path is quoted for a POSIX shell when it holds anything but plain
// characters, so that no file name can ever become a command; lines end with LF. Names
// that no quoting makes safe are left out (see BatchRefusal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"
#include "platform/file_system.h"

namespace vantorel {

// What goes before every name: with BatchPath and BatchFull on, the Source of a
// directory side (which ends with "/"); nothing for an archive or list side, whose
// entries do not lie under its path. BatchDrive adds nothing: paths have no drive.
std::string BatchPrefix(const AppState& state, Side side);

// The path written for an entry name: prefix, then the name without its directories
// unless BatchPath is on, and without its extension (from the last "." of the last
// component on, when that dot does not begin the component) unless BatchExt is on.
std::string BatchName(const AppState& state, const std::string& prefix, std::string_view name);

// text as one word of a POSIX shell: unchanged when it is not empty and holds only
// letters, digits and _ . / + - , : @ % =; else in single quotes.
std::string ShellQuote(std::string_view text);

// One line without its end: BatchBefore, the quoted BatchName, BatchAfter. A path that
// would begin with "-" gets "./" in front so that no command takes it for an option.
std::string BatchLine(const AppState& state, const std::string& prefix, std::string_view name);

// Why a name is never written into a batch file, or nullptr when it may be:
//   - it holds a control character (text_forms.h): a line break ends the command inside
//     the quotes for some shells, and every shell or editor that shows the line passes
//     the other controls to the terminal;
//   - it is absolute or has a ".." component (a ZIP or list may hold such names): the
//     command would touch a path outside the tree.
const char* BatchRefusal(std::string_view name);

// Writes the batch lines of every row saved for side (see RowSavedFor). A row whose
// name BatchRefusal refuses gets a comment line in its place (the name with its control
// characters shown as "?") and its name is added to leftOut. False when a write fails;
// the reason is the output's LastError.
bool WriteBatchFile(const AppState& state, OutputFile& out, Side side, std::vector<std::string>& leftOut);

}  // namespace vantorel

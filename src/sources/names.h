// How every reader turns a path into a row name.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct AppState;

// The row name of a name stored in an archive or a list: "\" read as "/" when
// backslashIsSeparator, the first StripComponents parts left out, then NormaliseName.
// Empty when the name has no more parts than are stripped, or the path excludes leave it
// out (the entry is not taken).
std::string EntryName(AppState& state, std::string_view stored, bool backslashIsSeparator);

// Hidden names as the tree reader knows them: a file whose name begins with "." is hidden,
// and so is every file below a directory whose name begins with ".". name is a relative
// path with "/" between directories.
bool HasHiddenFileName(std::string_view name);
bool UnderHiddenDirectory(std::string_view name);

// Leaves out the first count "/"-separated parts of a relative name (as tar's
// --strip-components does). False, name untouched, when it has no more than count parts.
bool StripLeadingComponents(std::string& name, int count);

// directory + "/" + name, in one allocation.
std::string JoinPath(std::string_view directory, std::string_view name);

// The full path without the side's root (the side's Source, which ends with "/").
std::string RelativeName(std::string_view fullPath, std::string_view root);
std::string_view RelativePart(std::string_view fullPath, std::string_view root);

// Reads "\" as "/" when backslashIsSeparator (names from ZIP archives and list files; on
// the host file system "\" is an ordinary character), and keeps only the last component
// (setting PathsStripped) when subdirectories are not scanned or paths are ignored. Names
// keep their case and their trailing blanks and dots: on Linux these are real characters,
// and dropping them would merge distinct files into one row and point file operations at
// the wrong file.
std::string NormaliseName(AppState& state, std::string_view name, bool backslashIsSeparator);
// The same into result, reusing its storage (name must not point into result): a scan
// names every file this way.
void NormaliseNameInto(AppState& state, std::string_view name, bool backslashIsSeparator,
                       std::string& result);

}  // namespace vantorel

// Choosing the two sets: the kind of a source, the choice of a directory, an archive or a
// list for a side, the side labels of the main window, arming the Diff command, the
// "Reset Diff" command, and, during a run, handing the reading of a side to the reader of
// its kind, which turns a reader's failure into the end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "model/read_status.h"
#include "model/set_kind_names.h"

namespace vantorel {

// The kind of a source and the CRC width it carries.
struct DetectedKind {
  uint8_t Kind = KindDirectory;
  uint8_t CrcKind = Crc32;
};

// An existing file whose first bytes are those of a ZIP archive or a list file is of that
// kind whatever its name (a ZIP named .jar or .whl is a ZIP). Otherwise its extension in
// any letter case tells: a ZIP (".zip", ".exe", a self-extracting archive), a refused
// archive kind (".arj", ".lha", ".lzh", ".pak", ".zoo", ".arc") or a list (".lst");
// anything else, and every path that is not an existing file, is a directory.
DetectedKind DetectSetKind(AppState& state, const std::string& path);

// Makes path (a directory; "/" is appended when missing) the source of side.
void ChooseDirectory(AppState& state, std::string path, Side side);
// Makes the archive or list at path the source of side; a file whose kind the extension
// does not tell is asked about in the "Choose file type" dialog. A forced kind (from the
// command line, or the kind a source was chosen as before) is taken as it is, whatever
// the name says: a file that is not of that kind meets that reader's own error.
void ChooseArchiveOrList(AppState& state, std::string path, Side side, uint8_t forcedKind = KindNone);

// "Reset Diff": chooses both current sources again.
void RearmSets(AppState& state);
// Hides the result and disables the commands that act on it.
void ResetResultDisplay(AppState& state);

// Reads one side into the comparison through the reader of its kind. Every reader
// starts with clear entry flags, so that no flag of the previous side's last file is
// carried into the rows of a reader that does not set them.
void LoadSet(AppState& state, Side side);
// Verifies that a side's source is present; every failure ends the program.
void CheckSetSource(AppState& state, Side side);
// Ends the program with the box and message of a reader's failed status; nothing
// otherwise.
void EndIfFailed(AppState& state, const ReadStatus& status);
// With the Pause option on, shows text in a confirmation box and waits for OK.
void PausePrompt(AppState& state, const std::string& text);

// Most-recently-used lists of the directory chooser and the archive/list dialog.
void AddDirHistory(AppState& state, const std::string& path);
void AddFileHistory(AppState& state, const std::string& path);

// The text a side's label shows: the network form of its source followed by its suffix,
// or "<Empty>".
std::string SideLabelText(AppState& state, Side side);

}  // namespace vantorel

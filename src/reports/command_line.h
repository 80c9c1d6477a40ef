// The command line: switches that override the stored options for this run, up to three
// file specifications (New set, Old set, include mask; New set and mask in list mode),
// and the text of the "Syntax" help topic that describes them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "model/app_state.h"

namespace vantorel {

// Reads args (the arguments after the program name) into state: options, masks, list
// mode, the kind overrides with their CRC width, the diagnostic flag, and
// state.FileSpecs in the order given. Set names keep their case as typed; the mask
// argument is upper-cased. Every error ends the program through Terminate with an
// error box; --help, -h and -? print the syntax help to out, --version the version, and
// both end the program without a message (exit code 0).
void ParseCommandLine(AppState& state, const std::vector<std::string>& args, std::ostream& out);

// Whether the arguments ask for a quiet run (--quiet before any "--"), known before the
// command line is read so that the console is quiet from the start.
bool QuietRequested(const std::vector<std::string>& args);

// The "Syntax" help topic: every switch, automode and the exit codes.
const std::string& SyntaxHelpText();

}  // namespace vantorel

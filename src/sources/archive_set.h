// An archive other than ZIP read as a set: the archive reader's files handed to the row
// sink as rows of the side, with the masks, the hidden-file rules and the path rules of a
// directory side, so that a tarball of a tree compares with the tree as the tree itself.
#pragma once

#include "model/app_state.h"
#include "model/read_status.h"
#include "model/row_sink.h"

namespace vantorel {

// Reads the archive that is the side's Source (SetKind Archive). A damaged archive ends
// the read with a failed status naming the archive and the entry where reading stopped
// (the rows read before it stay handed on); entries that are not read (a ".." name) are
// said in one warning box after the read.
ReadStatus ReadArchiveSet(AppState& state, Side side, RowSink& sink);

}  // namespace vantorel

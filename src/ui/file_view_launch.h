// Edit > Compare contents, a double click or Enter on a row: opens the file view of the
// row, or, when the setting "External compare command" is set and both halves can be
// read, runs that program on the two files instead (archive entries extracted first to
// a private temporary directory, removed when that program ends, or when Vantorel does).
#pragma once

#include <QWidget>

#include "model/app_state.h"
#include "model/file_entry.h"

namespace vantorel {

void CompareRowContents(AppState& state, const FileEntry& row, QWidget* parent);

}  // namespace vantorel

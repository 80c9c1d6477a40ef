// Fills the main window's feature hooks: the options dialog, file information, search and
// search next, copy to the clipboard, file operations and printing of the Diff report. The
// dialogs are created here once, owned by the main window, and reused at every call.
#pragma once

#include <functional>

#include "model/app_state.h"
#include "ui/feature_hooks.h"

class QWidget;

namespace vantorel {

// mainWindow is the program's TForm1 (its grid, pop-up cell and repaint are used when it
// is one); selection reads the grid's current selection.
void InstallFeatureHooks(FeatureHooks& hooks, AppState& state, QWidget* mainWindow,
                         std::function<GridSelection()> selection);

}  // namespace vantorel

// Help bubbles (hints) of every window. A widget's hint is kept as written, with "*"
// marking a line break; PrepareHints turns the stored hints into tool tips when help
// bubbles are on and removes every tool tip when they are off.
#pragma once

#include <string>

class QWidget;

namespace vantorel {

// Stores hint as the widget's hint text (and shows it at once as its tool tip, with "*"
// turned into line breaks).
void SetHint(QWidget* widget, const std::string& hint);

// The hint as shown: every "*" replaced by a line break.
std::string HintDisplayText(const std::string& hint);

// For every widget of every window that has a hint: tool tip on (show) or off.
void PrepareHints(bool show);

}  // namespace vantorel

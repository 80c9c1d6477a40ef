// Reading one set into the comparison the way a run does: every file a reader takes goes
// into the comparison, and a reader's failure ends the program with its message.
#pragma once

#include <string>

#include "model/app_state.h"

namespace vantorel::test {

void ReadListIntoComparison(AppState& state, Side side);
void ReadZipIntoComparison(AppState& state, Side side);
void ScanIntoComparison(AppState& state, const std::string& path, Side side);

}  // namespace vantorel::test

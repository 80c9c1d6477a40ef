// Message pumping and progress refresh of long loops: the message loop runs at most every
// PumpInterval (250 ms) and progress texts refresh at most every ProgressInterval (333 ms).
#pragma once

#include "model/app_state.h"

namespace vantorel {

// True when more than interval ms passed since last, or the tick counter went backwards.
bool IntervalExpired(uint32_t now, uint32_t last, uint32_t interval);

void PumpMessages(AppState& state);
void PumpIfDue(AppState& state);

// Refreshes the progress dialog's counters and elapsed time (and the bar when showBar)
// at most every ProgressInterval; side is for information only.
void UpdateProgress(AppState& state, bool showBar, Side side, int percent);

// Adds a sample of the run's counters at now to the run's rate and hands the whole run's
// lines to the user interface (UpdateProgress does this at each refresh).
void ReportRunProgress(AppState& state, uint32_t now);

// Forces the next UpdateProgress to refresh at once.
inline void ResetProgressTimer(AppState& state) { state.LastProgressTick = 0; }

}  // namespace vantorel

/*
 * Compares the current tick with stamps kept in the state to decide whether a long loop pumps or
 * refreshes now; a refresh also pumps, restarting both intervals.
 */
#include "model/pump.h"

#include <cmath>

#include "model/run_progress.h"
#include "model/text_forms.h"

namespace vantorel {

bool IntervalExpired(uint32_t now, uint32_t last, uint32_t interval) {
  if (now < last) return true;  // the counter wrapped
  // With an interval of 250, a gap of 250 is not yet due; 251 is.
  return now - last > interval;
}

void PumpMessages(AppState& state) {
  state.Ui.PumpMessages();
  // Read after the pump returns, so time spent handling messages does not count toward the
  // interval.
  state.LastPumpTick = state.Clk.TickMs();
}

void PumpIfDue(AppState& state) {
  if (IntervalExpired(state.Clk.TickMs(), state.LastPumpTick, state.PumpInterval)) PumpMessages(state);
}

void ReportRunProgress(AppState& state, uint32_t now) {
  state.Rate.Add(now, state.FilesRead, state.BytesRead);
  state.Ui.SetRunProgress(WholeRunText(state.Totals, state.FilesRead, state.BytesRead, state.Rate));
}

void UpdateProgress(AppState& state, bool showBar, Side /*side*/, int percent) {
  const uint32_t now = state.Clk.TickMs();
  if (state.LastProgressTick != 0 && !IntervalExpired(now, state.LastProgressTick, state.ProgressInterval))
    return;
  UserInterface& ui = state.Ui;
  ui.SetProgressText(ProgressText::LNbFiles, std::to_string(state.FilesRead));
  ui.SetProgressText(ProgressText::LKbRead, std::to_string(std::llround(state.BytesRead / 1024.0)));
  ui.SetProgressText(ProgressText::LElapsed, ElapsedTimeText(now - state.StartTick));
  ui.SetProgressWarningVisible(state.PathsStripped);
  if (showBar) ui.DrawProgressBar(percent);
  ReportRunProgress(state, now);
  // 0 means refresh at once, so tick 0 is stored as 1.
  state.LastProgressTick = now == 0 ? 1 : now;
  PumpMessages(state);
}

}  // namespace vantorel

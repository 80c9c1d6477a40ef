#include "model/terminate.h"

namespace vantorel {

int ExitCodeFor(const AppState& state, bool withMessage, int32_t matchingCount) {
  // A fatal message always gives 1, in automode too: a run that failed must never be
  // reported to a cron job as "everything Identical".
  if (withMessage) return 1;
  if (state.Options.AutoMode) {
    // A file that could not be read is a difference nobody has seen, filtered or not.
    if (state.ErrorFiles > 0) return 2;
    if (state.ListMode) return 0;
    return state.MatchingCounts[0] == matchingCount ? 0 : 2;
  }
  return 0;
}

void Terminate(AppState& state, BoxType boxType, const std::string& message) {
  UserInterface& ui = state.Ui;
  ui.HideSplash();
  if (boxType != BoxType::Custom && message.empty()) {
    if (state.WriteExitSettings) state.WriteExitSettings(state);
  }
  if (!message.empty()) ui.MessageBox(boxType, message, Buttons::Ok);
  ui.HideGrid();

  // Release in the fixed order; each only if it exists.
  state.Scratch.reset();
  const int32_t matchingCount = state.Comparison ? state.Comparison->MatchingCount : 0;
  state.Comparison.reset();
  state.DisplayIndex.reset();
  state.ReadBuffer.reset();
  state.IncludeMask.reset();
  for (auto& mask : state.ExcludeMasks) mask.reset();

  const int code = ExitCodeFor(state, !message.empty(), matchingCount);
  ui.EndProcess(code);
  throw ProgramExit{code};  // not reached: EndProcess never returns
}

}  // namespace vantorel

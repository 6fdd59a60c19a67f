/*
 * Counts steps from zero and hides the bar on equality: with a maximum of 3, three steps succeed
 * and a fourth is refused.
 */
#include "editor/RavOzav/Progress.h"

void Progress_Start(TProgressState& state, int32_t maximum, const std::string& caption) {
  if (!caption.empty()) state.Caption = caption;
  state.Maximum = maximum;
  state.Position = 0;
  state.Visible = true;
}

bool Progress_Step(TProgressState& state) {
  if (!state.Visible) return false;
  ++state.Position;
  if (state.Position == state.Maximum) state.Visible = false;
  return true;
}

#pragma once
// The main window's progress bar as values: long operations start it with a maximum and step it;
// the step that reaches the maximum hides it. The form mirrors it and lets the window paint.
#include <cstdint>
#include <string>

struct TProgressState {
  int32_t Maximum = 0;
  int32_t Position = 0;
  bool Visible = false;
  std::string Caption;
};
// An empty caption keeps the last one.
void Progress_Start(TProgressState& state, int32_t maximum, const std::string& caption);
// False on a hidden bar (nothing changes).
bool Progress_Step(TProgressState& state);

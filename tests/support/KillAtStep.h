#pragma once
// Stops a save dead at one of its steps, for the tests of files replaced as one set.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/System/FileSet.h"

// Runs save with the set's step number kill cut short: the step hook throws before it, and the
// writers clean nothing up on the way out, so the files are left as a killed process leaves
// them. (A forked child would hang on the thread pools its parent had started.) True when the
// save was stopped there, false when it ran to its end first.
inline bool Test_SaveKilledAt(int32_t kill, const std::function<void()>& save) {
  struct TKilled {};
  int32_t step = 0;
  Platform_SetFileSetStepHook([&](std::string_view) {
    if (step++ == kill) throw TKilled{};
  });
  bool killed = false;
  try {
    save();
  } catch (const TKilled&) {
    killed = true;
  }
  Platform_SetFileSetStepHook({});
  return killed;
}

#pragma once
// The checks of stored references: story requirement and result rows name armies, buildings,
// events, variables and points by number; a row naming one that the scenario lacks is refused, so
// the story rules can index their tables with what they read.
#include <cstdint>
#include <string>

#include "gamedata/Global/MapRecords.h"

struct TScenarioCounts {
  int32_t Armies = 0;
  int32_t Buildings = 0;
  int32_t Points = 0;
  int32_t Events = 0;
  int32_t Variables = 0;
};

// Empty when the row's references hold, else the reason in capitals.
std::string Scenario_CheckRequire(const TStoryRequire& row, const TScenarioCounts& counts);
std::string Scenario_CheckResult(const TStoryResult& row, const TScenarioCounts& counts);

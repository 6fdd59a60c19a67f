#pragma once
// Rules of other parts of the campaign model, and of the map scene, that the clock and the map
// points call. Each owner fills its entry when it is linked in; an empty entry is skipped, so
// the clock and the points run on their own in tests.
#include <cstdint>
#include <functional>
#include <vector>

#include "gamedata/Global/UnitRecord.h"

struct TCampaignHooks {
  // Heavy wounds applied to health and initiative (mode 21 after a wound heals), and the unit's
  // strength rating that weighs them.
  std::function<void(TUnit& unit, uint8_t mode)> Unit_ApplyEffect;
  // Level-ups of the unit in army a's roster place; choice -1 converts experience into levels.
  std::function<void(int32_t army, int32_t place, int32_t choice, std::vector<int32_t>& removed)>
      Unit_LevelUp;
  // Small buildings changing sides, once an hour.
  std::function<void()> Buildings_HourlyTick;
  // Limit, income, upkeep and owned castles of army a and of army b (-1 none).
  std::function<void(int32_t a, int32_t b)> Army_RecalcLimits;
  // Goods and hire slots of every building; full also rebuilds the fixed goods.
  std::function<void(uint8_t full)> Buildings_DailyRestock;
  // Income, treasuries and upkeep of the day; daily 0 only for the priming passes at start.
  std::function<void(uint8_t daily)> Economy_DailyTick;
  // The landscape's passability pass over the whole map.
  std::function<void()> Land_CalkPassability;
  // Shows or hides every scene instance of a landscape object (1-based).
  std::function<void(int32_t object, bool visible)> MapScene_SetObjectVisible;
  // An achievement a story result reported (index into the rules' list), after the platform.
  std::function<void(int32_t index)> Achievement_Reported;
  // Watches (the editor's map AI test): building b passed from its old owner to army a (back: a
  // held it at the scenario's start), and a battle that one side won.
  std::function<void(int32_t army, int32_t building, int32_t oldOwner, bool back)> Building_OwnerChanged;
  std::function<void(int32_t winner, int32_t loser)> Battle_Won;
};

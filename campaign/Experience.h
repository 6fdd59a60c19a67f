#pragma once
// Experience and level-ups: automatic levels, waiting choices spent on hero skills, upgrades to
// another unit type or plain levels, and the new spells of magic units.
#include <cstdint>
#include <vector>

#include "campaign/EquipmentOps.h"

// Levels gained at most by one automatic call; normal play never comes near it.
constexpr int32_t LevelUp_MaxLevelsPerCall = 100;

// The experience threshold after reaching level v: 5 x Round(StartExpirience x
// (LevelMultipler / 100)^v / 5), at least 1.
int32_t Unit_LevelThreshold(const TUnit& unit, int32_t level);
// Whether the unit collects level-ups that wait for a choice: a hero, or a type with upgrades.
bool Unit_CanChoose(const TUnit& unit);

// choice -1: automatic level-ups; 0: one waiting level-up on a random choice; a unit type index:
// upgrade to that type; group x 100 + place: that hero skill. The items a spent level-up takes
// off go to the army's inventory, those of automatic levels are dropped; removed ends empty.
void Unit_LevelUp(const TUnitContext& context, int32_t army, int32_t place, int32_t choice,
                  std::vector<int32_t>& removed);

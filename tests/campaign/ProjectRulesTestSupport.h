#pragma once
// The project's own rules data (bonuses, spells, items, units) read from the source tree's data
// folder in English; the data it read stays open for further loaders.
#include <string>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"

inline void ProjectRules_Load(TRulesTables& rules, TGameData& data) {
  GameData_Init(data, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  Language_Switch(data, langEng);
  Load_Bonuses(rules, data, false);
  Load_Spells(rules, data, false);
  Load_Items(rules, data, false);
  Load_Units(rules, data, false, false);
}

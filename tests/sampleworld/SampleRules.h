#pragma once
// The rules of the program folder read in English as a headless game reads them: what the
// scenario reader and the unit rules need.
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {

inline void SampleWorld_LoadRules(TGameData& data, TRulesTables& rules) {
  GameData_Init(data, EnginePath(""));
  Language_Switch(data, langEng);
  Load_Bonuses(rules, data, false);
  Load_Spells(rules, data, false);
  Load_Items(rules, data, false);
  Load_Units(rules, data, false, false);
}

}  // namespace sampleworld

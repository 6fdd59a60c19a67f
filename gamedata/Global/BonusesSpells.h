#pragma once
// Bonus descriptions from "Bonuses.Ini" and spells from "Spells.Ini", with their icons when
// graphics are loaded. A missing file leaves its tables as they were.
#include <cstdint>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesLoading.h"
#include "gamedata/Global/RulesTables.h"

class TRulesGraphics;

void Load_Bonuses(TRulesTables& rules, TGameData& data, bool graphics);
void Load_Bonuses(bool graphics);
void Load_Spells(TRulesTables& rules, TGameData& data, bool graphics);
void Load_Spells(bool graphics);

// The steps over files already open. With graphics null no icons are made.
void Bonuses_ReadFile(TRulesTables& rules, const TRulesFile& file, TGameData& data, TRulesGraphics* graphics);
void Spells_ReadFile(TRulesTables& rules, const TRulesFile& file, TGameData& data, TRulesGraphics* graphics);
void Spells_ReadPresets(TRulesTables& rules, const TRulesFile& file);

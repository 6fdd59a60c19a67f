#pragma once
// The coat-of-arms icons (with their sprites when a renderer is installed) and the achievements
// of "Achievements.Ini".
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

void Load_Coats(TRulesTables& rules, TGameData& data);
void Load_Coats();
// A missing file empties the list.
void Load_Achievements(TRulesTables& rules, TGameData& data);
void Load_Achievements();

#pragma once
// Items from "Items.Ini" into ItemTable, with their models and the item icon list when graphics
// are loaded.
#include <cstdint>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesLoading.h"
#include "gamedata/Global/RulesTables.h"

class TRulesGraphics;

// A missing "Items.Ini" keeps the items already there (their models and icons are still made).
void Load_Items(TRulesTables& rules, TGameData& data, bool graphics);
void Load_Items(bool graphics);

// The steps of Load_Items over files already open. The settings file may be null.
void Items_ReadFile(TRulesTables& rules, const TRulesFile& file, TIniFile* weaponSettings);
void Items_LoadModels(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics);
// The sorted icon list without its sprites: the editor, which loads no pictures, numbers the
// items' icons from it as the game does.
void Items_ListIcons(TRulesTables& rules, const TGameData& data);
void Items_LoadIcons(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics);
// Icon numbers: the first position 1..ItemIconLast of ItemIconFiles with the same lower-cased
// base name as the item's IconFileName; 0 when none.
void Items_MatchIcons(TRulesTables& rules);

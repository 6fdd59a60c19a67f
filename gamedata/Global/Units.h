#pragma once
// Unit types from "Units.Ini" (1..UnitCount) and named characters from "NPC_Units.Ini" (-1, -2,
// ...) into UnitTypeTable, with portraits when graphics are loaded.
#include <cstdint>
#include <string>
#include <string_view>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesLoading.h"
#include "gamedata/Global/RulesTables.h"

class TRulesGraphics;

// Loads the unit types (named-character mode: "NPC_Units.Ini" into the negative half, never with
// graphics). A missing file leaves the table as the mode left it: cleared, or untouched.
void Load_Units(TRulesTables& rules, TGameData& data, bool graphics, bool namedCharacters);
void Load_Units(bool graphics, bool namedCharacters);

// The last unit type 1..UnitCount whose TagName is not empty and equals the tag; 0 when none.
int32_t Unit_FindByTag(const TRulesTables& rules, std::string_view tag);

// The steps of Load_Units over files already open (tests, benchmarks and the loader itself).
// The settings file may be null (every model gets the default settings).
void Units_ReadFile(TRulesTables& rules, const TRulesFile& file, TIniFile* personageSettings,
                    bool namedCharacters);
// Resolves NextUnit1..3 by tag, so a unit may name one defined after it.
void Units_ResolveUpgrades(TRulesTables& rules, const TRulesFile& file);
// The portrait picture name of a unit type (before folder, extension and mod lookup).
std::string Unit_PortraitName(const TUnit& unit);
// The portrait picture the game shows for a unit type: its own ("Common\Icons\Personages\"
// + the portrait name + ".DDS", the mod's first), "Empty.DDS" when that is missing, "NotModel.DDS"
// for a unit without a model. ownTime gets the write time of a unit's own picture.
std::string Unit_PortraitFile(const TUnit& unit, const TGameData& data, int64_t* ownTime = nullptr);
void Units_LoadPortraits(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics);

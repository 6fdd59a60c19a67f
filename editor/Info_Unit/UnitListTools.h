#pragma once
// The unit database window's list upkeep and batch tools without a window: adding and deleting
// unit types and named characters (the scenario's references to named characters follow), and
// base statistics generated from level and class.
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/UnitRecalc.h"
#include "editor/Info_Unit/UnitsFile.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"

// The unit list's order: 9,999,999 below 1, else level x 1000 + cost div 10, plus the kind's
// offset, plus 1, 2 or 3 millions for fighters, shooters and casters.
int32_t Unit_SortKey(const TRulesTables& rules, int32_t n);
// The filter lines 10..12 cannot be chosen.
bool UnitFilter_Refused(int32_t line);
// The unit types the filter line shows, by sort key (a selection sort, smallest first); in named
// mode the named characters -1, -2, ... in that order.
std::vector<int32_t> Units_List(const TRulesTables& rules, int32_t filterLine, bool namedMode,
                                int32_t namedCount);

// A reference after named character `deleted` (negative) was deleted: a later character moves one
// place toward zero, the deleted one becomes 0, anything else stays.
int32_t ShiftNamedCharacterRef(int32_t ref, int32_t deleted);

// Every unit number of the scenario that may name a named character: the seven slots of each
// building's garrison and of each army, the unit of each mercenary requirement (kind 7) and of
// each building-and-mercenary result (kind 3).
void Scenario_ShiftNamedCharacters(TMapScenario& map, int32_t deleted);

// A new unit type: a copy of `current` (a unit type or named character; 0: an empty record) named
// "+ " and its name. The new number, or 0 with the reason when the table is full.
int32_t Units_AddType(TRulesTables& rules, int32_t current, std::string& error);
// A new named character -(count + 1) of the given name; the new number, or 0 with the reason.
int32_t Units_AddNamed(TRulesTables& rules, int32_t& namedCount, const std::string& name, std::string& error);

// Deletes unit type n: the later types move down, their base index with them; references
// elsewhere stay. The texts of every language follow (names may be null).
bool Units_DeleteType(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t n);
// Deletes named character `deleted` (negative): the later ones move toward zero, and so do their
// texts and the scenario's references (map may be null).
bool Units_DeleteNamed(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, int32_t deleted,
                       TMapScenario* map);

// The named characters read again from their own file ("NPC_Units.Ini", the mod's first) with
// their names in every language (names may be null). The count becomes the file's, so a later save
// writes every character read (or refuses a file of more than the table holds); places behind it
// are cleared. False, changing nothing, without the file.
bool Units_LoadNamed(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, TGameData& data);

// The base statistics and bonuses of a unit type from its level, class and kind; its cost becomes
// its strength.
void Unit_GenerateBase(const TUnitRules& unitRules, TUnit& unit);
// The strength of a fresh unit of the type: current statistics and bonuses its base ones.
uint16_t Unit_RateFresh(const TUnitRules& unitRules, const TUnit& unit);

#pragma once
// The editor's unit names in its nine languages and the writer of "Units.Ini" (unit types) and
// "NPC_Units.Ini" (named characters) with their names files.
#include <array>
#include <cstdint>

#include "editor/WideStringList/RulesFiles.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

// [editor language 0..8][unit -255..255]: unit types 1..255, named characters -1..-255.
struct TUnitNamesByLanguage {
  std::array<TRangeArray<TNamesLang, -MaxUnitTypes, MaxUnitTypes>, EditorLanguageCount> Lang;
};

// Fills one half of the table from the language variants of "Units.Ini" (unit n is the file's
// n-th section) or of "NPC_Units.Ini" (named character -n); the other half stays.
void UnitNamesByLanguage_Load(TUnitNamesByLanguage& names, TGameData& data, bool namedCharacters);

// The language button: the names of unit types 1..UnitCount go into names[from]; each then shows
// names[to] (cut to 40 characters). Named characters keep theirs.
void UnitNamesByLanguage_Switch(TRulesTables& rules, TUnitNamesByLanguage& names, int32_t from, int32_t to);

// Writes unit types 1..UnitCount as "Units.Ini", or named characters -1..-namedCount as
// "NPC_Units.Ini", into the current mod's "Config\", and their names into each language folder
// there. The text language's names take the records' names first. Nothing is written when a
// count or a value lies outside its table.
TRulesSave InfoUnit_WriteUnitsFile(const TRulesTables& rules, TUnitNamesByLanguage& names,
                                   const TGameData& data, int32_t textLanguage, bool namedCharacters,
                                   int32_t namedCount = 0);

// "whole.tenths" of a growth per level, the sign in front ("2.5", "3.0", "-0.5").
std::string Unit_GrowthText(int16_t whole, int16_t tenths);

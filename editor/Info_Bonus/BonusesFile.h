#pragma once
// The editor's bonus names in its nine languages, the writer of "Bonuses.Ini" with its names files
// and the readable listing "Bonuses.Txt".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/WideStringList/RulesFiles.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

// [editor language 0..8][group 1..21][place 1..203]: name and description.
struct TBonusNamesByLanguage {
  std::array<TRangeArray<TRangeArray<TNamesLang, 1, BonusPlaces>, 1, BonusGroups>, EditorLanguageCount> Lang;
};

// Fills the table from the language variants of "Bonuses.Ini", each section at the group and
// place the loader gives it.
void BonusNamesByLanguage_Load(TBonusNamesByLanguage& names, TGameData& data);

// The language button: every bonus's texts, of every group, go into names[from]; each then shows
// names[to].
void BonusNamesByLanguage_Switch(TRulesTables& rules, TBonusNamesByLanguage& names, int32_t from, int32_t to);

// Writes every bonus, numbered across the groups in group and place order, as "Bonuses.Ini" into
// the current mod's "Config\", the names into each language folder there, and the listing
// "Bonuses.Txt" into the program folder, each group under its title (groupTitles[g - 1]). A bonus
// without a type, which the loader would skip and so shift every place behind it, refuses the
// whole save, as does a value outside its table.
TRulesSave InfoBonus_SaveBonuses(const TRulesTables& rules, TBonusNamesByLanguage& names,
                                 const TGameData& data, int32_t textLanguage,
                                 const std::vector<std::u16string>& groupTitles);

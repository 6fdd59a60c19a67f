#pragma once
// The editor's item names in its nine languages and the writer of "Items.Ini" with its names files.
#include <array>
#include <cstdint>
#include <memory>

#include "editor/WideStringList/RulesFiles.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

// [editor language 0..8][item 1..600]: name and description.
struct TItemNamesByLanguage {
  std::array<TRangeArray<TNamesLang, 1, MaxItems>, EditorLanguageCount> Lang;
};

// Fills the table from the language variants of "Items.Ini" (item n is the file's n-th section);
// languages without a variant, and items past the table, stay empty.
void ItemNamesByLanguage_Load(TItemNamesByLanguage& names, TGameData& data);

// The language button: every item's texts go into names[from]; each then shows names[to] (name cut
// to 50 characters, description to 250).
void ItemNamesByLanguage_Switch(TRulesTables& rules, TItemNamesByLanguage& names, int32_t from, int32_t to);

// Writes items 1..ItemCount as "Items.Ini" into the current mod's "Config\" and their names into
// each language folder there. The text language's names take the records' texts first. Nothing
// is written without items, or when a value lies outside its keyword table.
TRulesSave InfoItems_SaveItems(const TRulesTables& rules, TItemNamesByLanguage& names, const TGameData& data,
                               int32_t textLanguage);

#pragma once
// The editor's spell names in its nine languages and the writer of "Spells.Ini" with its names
// files.
#include <array>
#include <cstdint>

#include "editor/WideStringList/RulesFiles.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

// [editor language 0..8][spell 1..100]: name and description.
struct TSpellNamesByLanguage {
  std::array<TRangeArray<TNamesLang, 1, MaxSpells>, EditorLanguageCount> Lang;
};

// Fills the table from the language variants of "Spells.Ini" (spell n is the file's n-th section).
void SpellNamesByLanguage_Load(TSpellNamesByLanguage& names, TGameData& data);

// The language button: every spell's texts go into names[from]; each then shows names[to].
void SpellNamesByLanguage_Switch(TRulesTables& rules, TSpellNamesByLanguage& names, int32_t from, int32_t to);

// Writes spells 1..SpellCount and the school sections with their presets as "Spells.Ini" into the
// current mod's "Config\", and the names into each language folder there. The loader gives every
// section a spell number, the schools' too: a spell without school, kind or name holds the place
// of the next school section, which is written there, so every number stays; the schools left
// follow the spells. The text language's names take the spells' texts first. Nothing is written
// without spells, or when a value lies outside its table.
TRulesSave InfoSpell_SaveSpells(const TRulesTables& rules, TSpellNamesByLanguage& names,
                                const TGameData& data, int32_t textLanguage);

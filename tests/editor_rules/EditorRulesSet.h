#pragma once
// The editor's rules as its windows hold them: the tables the game's loaders fill and the texts of
// every editor language, loaded from a program folder and saved back through the four writers.
#include <memory>
#include <string>
#include <vector>

#include "editor/Info_Bonus/BonusesFile.h"
#include "editor/Info_Items/ItemsFile.h"
#include "editor/Info_Spell/SpellsFile.h"
#include "editor/Info_Unit/UnitsFile.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"

// The game's loaders over the folder, in the game's language of the editor language.
inline bool LoadGameRules(TRulesTables& rules, TGameData& data, int32_t editorLanguage) {
  if (!Language_Switch(data, EditorLanguage_GameIndex(editorLanguage))) return false;
  rules.Clear();
  Load_Bonuses(rules, data, false);
  Load_Spells(rules, data, false);
  Load_Items(rules, data, false);
  Load_Units(rules, data, false, false);
  Load_Units(rules, data, false, true);
  return true;
}

struct TEditorRulesSet {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TUnitNamesByLanguage> Units = std::make_unique<TUnitNamesByLanguage>();
  std::unique_ptr<TItemNamesByLanguage> Items = std::make_unique<TItemNamesByLanguage>();
  std::unique_ptr<TSpellNamesByLanguage> Spells = std::make_unique<TSpellNamesByLanguage>();
  std::unique_ptr<TBonusNamesByLanguage> Bonuses = std::make_unique<TBonusNamesByLanguage>();
  int32_t NamedCount = 0;

  bool Load(TGameData& data, int32_t editorLanguage) {
    if (!LoadGameRules(*Rules, data, editorLanguage)) return false;
    UnitNamesByLanguage_Load(*Units, data, false);
    UnitNamesByLanguage_Load(*Units, data, true);
    ItemNamesByLanguage_Load(*Items, data);
    SpellNamesByLanguage_Load(*Spells, data);
    BonusNamesByLanguage_Load(*Bonuses, data);
    TIniFile npc;
    NamedCount = Config_LoadIni(data, npc, "NPC_Units.Ini") ? npc.SectionCount() : 0;
    Config_FreeIni(data, npc);
    return true;
  }

  // Every writer once; the messages of all of them.
  std::vector<std::string> SaveAll(const TGameData& data, int32_t editorLanguage) {
    std::vector<std::string> errors;
    for (TRulesSave save : {InfoUnit_WriteUnitsFile(*Rules, *Units, data, editorLanguage, false),
                            InfoUnit_WriteUnitsFile(*Rules, *Units, data, editorLanguage, true, NamedCount),
                            InfoItems_SaveItems(*Rules, *Items, data, editorLanguage),
                            InfoSpell_SaveSpells(*Rules, *Spells, data, editorLanguage),
                            InfoBonus_SaveBonuses(*Rules, *Bonuses, data, editorLanguage, {})})
      errors.insert(errors.end(), save.Errors.begin(), save.Errors.end());
    return errors;
  }
};

// Feeds any bytes as a rules file (and as its text-language variant) through the unit, item,
// bonus and spell readers, and checks that no table took more entries than it has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TGameData gameData;
  gameData.TextLanguage = langRus;
  gameData.FallbackLanguage = langEng;
  static const std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  rules->Clear();
  TIniFile base;
  TIniFile variant;
  base.LoadFromBuffer(data, size);
  variant.LoadFromBuffer(data, size);
  // The same bytes as the Russian variant, and their first half as the English one.
  gameData.LanguageIni[langRus] = std::make_unique<TIniFile>();
  gameData.LanguageIni[langRus]->LoadFromBuffer(data, size);
  gameData.LanguagePresent[langRus] = true;
  gameData.LanguageIni[langEng] = std::make_unique<TIniFile>();
  gameData.LanguageIni[langEng]->LoadFromBuffer(data, size / 2);
  gameData.LanguagePresent[langEng] = true;
  TRulesFile file;
  file.FileName = "Units.Ini";
  file.Base = &base;
  file.Data = &gameData;

  Units_ReadFile(*rules, file, &variant, false);
  Units_ResolveUpgrades(*rules, file);
  Units_ReadFile(*rules, file, nullptr, true);
  file.FileName = "Items.Ini";
  Items_ReadFile(*rules, file, &variant);
  Items_MatchIcons(*rules);
  file.FileName = "Bonuses.Ini";
  Bonuses_ReadFile(*rules, file, gameData, nullptr);
  file.FileName = "Spells.Ini";
  Spells_ReadFile(*rules, file, gameData, nullptr);
  Spells_ReadPresets(*rules, file);

  if (rules->UnitCount > MaxUnitTypes || rules->ItemCount > MaxItems || rules->SpellCount > MaxSpells)
    std::abort();
  for (int32_t group = 1; group <= BonusGroups; ++group)
    if (rules->BonusGroupCounts[group] > BonusPlaces) std::abort();
  for (const TSchoolBattleSpells& school : rules->SchoolBattleSpells)
    if (school.Count > MaxSchoolBattleSpells) std::abort();
  for (int32_t i = 1; i <= rules->UnitCount; ++i)
    if (Unit_FindByTag(*rules, rules->UnitTypeTable[i].TagName.Get()) < i &&
        rules->UnitTypeTable[i].TagName.Length != 0)
      std::abort();
  Engine_ClearErrorText();
  return 0;
}

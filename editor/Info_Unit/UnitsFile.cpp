/*
 * Turns unit records into the sections of an ini text and moves unit names between the records and
 * a table by language. The writer first builds every section in memory, gathering errors in one
 * place, and saves only when there are none. Names travel both ways: loading fills the table from
 * the files, switching the language stores the shown names and brings in others, and writing
 * refreshes the text language's entry from the record before the name files are built.
 */
#include "editor/Info_Unit/UnitsFile.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

// A zero flag leaves no line; any other value gives the same "Y", so 1 and 2 are written alike.
void AddFlag(TWideStringList& list, std::string_view key, uint8_t value) {
  if (value != 0) RulesList_Add(list, key, "Y");
}

// Position carries meaning, so zero values are looked up like the others and keep their place
// between the commas. The caller's count must not exceed the array behind values.
template <size_t N>
std::string WordList(const std::array<std::string_view, N>& table, const uint8_t* values, int32_t count,
                     TRulesSave& check, std::string_view where, std::string_view key) {
  std::string text;
  for (int32_t v = 0; v < count; ++v) {
    if (v > 0) text += ',';
    text += RulesList_Word(table, values[v], check, where, key);
  }
  return text;
}

void AddItemRef(TWideStringList& list, std::string_view key, int32_t item, const TRulesTables& rules,
                TRulesSave& check, std::string_view where) {
  // No item, no line. The upper bound is tested before the number indexes the item tables, and its
  // error keeps the whole file from being saved.
  if (item <= 0) return;
  if (item > MaxItems) {
    check.Errors.push_back(std::string(where) + " -> " + std::string(key) + " " + std::to_string(item) +
                           " OUTSIDE 1..600, NOTHING WRITTEN");
    return;
  }
  const std::string name =
      Wide_ToUtf8(RulesText_Wide(rules.ItemNames[item].Name, rules.ItemTable[item].Name.Get(),
                                 sizeof(rules.ItemTable[item].Name.Chars)));
  RulesList_Add(list, key, RulesText_NumberAndName(item, name));
}

void AddUnit(TRulesFileSet& files, const TRulesTables& rules, TUnitNamesByLanguage& names, int32_t n,
             int32_t textLanguage, bool named, TRulesSave& check) {
  const TUnit& unit = rules.UnitTypeTable[n];
  TWideStringList& base = files.Base;
  if (unit.Name.Length == 0) {
    // Keeps the numbers of the units behind it.
    base.AddUtf8("[Unit" + std::to_string(n) + "]");
    return;
  }
  // Names the file and unit in each error, "Units.Ini [12]" or "NPC_Units.Ini [-3]".
  const std::string where = (named ? "NPC_Units.Ini [" : "Units.Ini [") + std::to_string(n) + "]";
  // A reference into the language table: assigning it updates the table, so AddLanguageNames below
  // already finds the record's current name for the text language.
  std::u16string& own = names.Lang[static_cast<size_t>(textLanguage)][n].Name;
  own = RulesText_Wide(rules.UnitTypeNames[n].Name, unit.Name.Get(), sizeof(unit.Name.Chars));
  RulesList_Section(base, n);
  RulesList_AddWide(base, "Name", own);
  files.AddLanguageNames(
      n, [&](int32_t k) -> const std::u16string& { return names.Lang[static_cast<size_t>(k)][n].Name; });
  if (unit.TagName.Length != 0) RulesList_Add(base, "TagName", unit.TagName.Get());
  if (unit.VoiceTag.Length != 0) RulesList_Add(base, "VoiceTag", unit.VoiceTag.Get());
  const TUnitFallSound& fall = rules.UnitFallSounds[n];
  if (fall.FallSound.Length != 0) RulesList_Add(base, "FallSound", fall.FallSound.Get());
  if (fall.FallSoundDelay > 0) RulesList_Add(base, "FallSoundDelay", fall.FallSoundDelay);
  RulesList_Add(base, "Level", unit.Level);
  AddFlag(base, "Used", unit.Used);
  const std::string fileName = TrimStr(unit.FileName.Get());
  if (!fileName.empty()) RulesList_Add(base, "FileName", fileName);
  // BaseType is written for a named character only, the unit type it is built on.
  if (named) RulesList_Add(base, "Index", unit.BaseType);
  AddFlag(base, "UseQuiver", unit.UseQuiver);
  // The word lookups from here on are given check, where and the key, so a value without a word is
  // reported with its unit and field.
  RulesList_Add(base, "Nature", RulesList_Word(UnitKindNames, unit.Nature, check, where, "Nature"));
  RulesList_Add(base, "Kind", RulesList_Word(UnitKindNames, unit.Kind, check, where, "Kind"));
  RulesList_Add(base, "Sex", RulesList_Word(SexNames, unit.Sex, check, where, "Sex"));
  AddFlag(base, "ImportantNPC", unit.ImportantNPC);
  // The group, garrison role and alignment are left out at zero, whereas Nature, Kind and Sex are
  // written whatever their value.
  if (unit.SortGroup != 0)
    RulesList_Add(base, "SortGroup",
                  RulesList_Word(SortGroupNames, unit.SortGroup, check, where, "SortGroup"));
  RulesList_Add(base, "LevelUp", RulesList_Word(LevelUpNames, unit.LevelUp, check, where, "LevelUp"));
  RulesList_Add(base, "LevelUpName",
                RulesList_Word(UnitKindNames, unit.LevelUpName, check, where, "LevelUpName"));
  if (unit.GarrisonUnit != 0)
    RulesList_Add(base, "GarrisonUnit",
                  RulesList_Word(GarrisonRoleNames, unit.GarrisonUnit, check, where, "GarrisonUnit"));
  if (unit.EquipmentType > 0) RulesList_Add(base, "EquipmentType", unit.EquipmentType);
  RulesList_Add(base, "Armor", RulesList_Word(ArmorNames, unit.Armor, check, where, "Armor"));
  RulesList_Add(base, "Weapon", WordList(WeaponKindNames, unit.Weapon, 3, check, where, "Weapon"));
  AddFlag(base, "Dagger", unit.Dagger);
  RulesList_Add(base, "Shield", RulesList_Word(ShieldNames, unit.Shield, check, where, "Shield"));
  AddFlag(base, "Horse", unit.Horse);
  if (unit.Alignment != 0)
    RulesList_Add(base, "Alignment",
                  RulesList_Word(AlignmentNames, unit.Alignment, check, where, "Alignment"));
  if (unit.Cost > 0) RulesList_Add(base, "Cost", unit.Cost);
  // Written even when it is 0, unlike Cost above it.
  RulesList_Add(base, "Strength", unit.Strength);
  if (unit.StrengthMultipler > 0) RulesList_Add(base, "StrengthMultipler", unit.StrengthMultipler);
  if (unit.StartExpirience > 0) RulesList_Add(base, "StartExpirience", unit.StartExpirience);
  if (unit.LevelMultipler > 0) RulesList_Add(base, "LevelMultipler", unit.LevelMultipler);
  if (unit.Surrender != 0) RulesList_Add(base, "Surrender", unit.Surrender);
  if (unit.ReplaceHead != 0) RulesList_Add(base, "ReplaceHead", unit.ReplaceHead);
  base.AddUtf8("// снаряжение");
  AddFlag(base, "UseAllWeapon", unit.UseAllWeapon);
  AddItemRef(base, "EquipRightHand", unit.DefaultEquipment[0], rules, check, where);
  AddItemRef(base, "EquipLeftHand", unit.DefaultEquipment[1], rules, check, where);
  AddFlag(base, "UseAllDefence", unit.UseAllDefence);
  AddItemRef(base, "EquipHelmet", unit.DefaultEquipment[2], rules, check, where);
  AddItemRef(base, "EquipArmor", unit.DefaultEquipment[3], rules, check, where);
  if (unit.NextUnit[0] > 0) base.AddUtf8("// развитие отряда");
  static constexpr std::string_view kNextKeys[3] = {"NextUnit1", "NextUnit2", "NextUnit3"};
  // A successor is written as the TagName of its type, not as a number. The key follows the place,
  // so the places 0, 7, 0 give a NextUnit2 line alone.
  for (int32_t u = 0; u < 3; ++u) {
    const int32_t next = unit.NextUnit[u];
    if (next <= 0) continue;
    if (next > MaxUnitTypes) {
      check.Errors.push_back(where + " -> " + std::string(kNextKeys[u]) + " " + std::to_string(next) +
                             " OUTSIDE 1..255, NOTHING WRITTEN");
      continue;
    }
    RulesList_Add(base, kNextKeys[u], rules.UnitTypeTable[next].TagName.Get());
  }
  base.AddUtf8("// боевые характеристики");
  // Base value and growth share one line: 12 with a growth of 2 and 5 tenths gives "12,2.5". A
  // statistic of 0 or less leaves no line, and its growth is left out with it.
  for (int32_t s = 0; s < 8; ++s)
    if (unit.BaseStats[s] > 0)
      RulesList_Add(base, RulesStatKeys[s],
                    std::to_string(unit.BaseStats[s]) + "," +
                        Unit_GrowthText(unit.GrowthWhole[s], unit.GrowthTenths[s]));
  base.AddUtf8("// бонусы");
  RulesList_Add(base, "Bonus", WordList(BonusTypeNames, unit.Bonus, UnitBonusBytes, check, where, "Bonus"));
  RulesList_Add(base, "BonusAdd",
                WordList(BonusTypeNames, unit.BonusAdd, UnitBonusBytes, check, where, "BonusAdd"));
  base.Add(u"");
}

}  // namespace

std::string Unit_GrowthText(int16_t whole, int16_t tenths) {
  // One number in tenths: a negative growth reads back whole ("-1.5", never "-1.-5").
  const int32_t value = whole * 10 + tenths;
  // The sign is taken from the combined number, because a whole part of 0 cannot carry it: 0 and
  // -5 give -5, then "-0.5". Tenths above 9 carry over: 2 and 12 give 32, then "3.2".
  const int32_t size = std::abs(value);
  return (value < 0 ? "-" : "") + std::to_string(size / 10) + "." + std::to_string(size % 10);
}

// One sign chooses the half of the table. That half is emptied in every language first, so a unit
// the files no longer name does not keep an old text.
void UnitNamesByLanguage_Load(TUnitNamesByLanguage& names, TGameData& data, bool namedCharacters) {
  const int32_t sign = namedCharacters ? -1 : 1;
  for (auto& language : names.Lang)
    for (int32_t n = 1; n <= MaxUnitTypes; ++n) language[sign * n] = {};
  // Sections are counted from 0: section 0 is number 1, section 254 is number 255, and later ones
  // give -1. The number stays positive until the sign is applied on storing.
  RulesNames_Read(
      data, namedCharacters ? "NPC_Units.Ini" : "Units.Ini",
      [sign](TIniFile&, int32_t section) { return section < MaxUnitTypes ? section + 1 : -1; },
      [&names, sign](int32_t n, int32_t k, TNamesLang&& texts) {
        names.Lang[static_cast<size_t>(k)][sign * n].Name = std::move(texts.Name);
      });
}

TRulesSave InfoUnit_WriteUnitsFile(const TRulesTables& rules, TUnitNamesByLanguage& names,
                                   const TGameData& data, int32_t textLanguage, bool namedCharacters,
                                   int32_t namedCount) {
  TRulesSave result;
  const int32_t count = namedCharacters ? namedCount : rules.UnitCount;
  // Both numbers index tables further down, so they are tested before anything is built.
  if (count < 0 || count > MaxUnitTypes || textLanguage < 0 || textLanguage >= EditorLanguageCount) {
    result.Errors.push_back(std::string(namedCharacters ? "NPC_Units.Ini" : "Units.Ini") + " -> " +
                            std::to_string(count) + " UNITS OR LANGUAGE " + std::to_string(textLanguage) +
                            " OUT OF RANGE, NOTHING WRITTEN");
    return result;
  }
  // Errors in the content are gathered apart from result, which the file set reports into. The
  // loop goes on after an error, so one attempt names the faults of every unit.
  TRulesSave check;
  TRulesFileSet files(data, textLanguage, result);
  // Named characters go out as -1, -2 and so on, so the k-th section is character -k, as
  // UnitNamesByLanguage_Load counts them.
  for (int32_t k = 1; k <= count; ++k)
    AddUnit(files, rules, names, namedCharacters ? -k : k, textLanguage, namedCharacters, check);
  if (!check.Ok()) return check;
  files.Save(namedCharacters ? "NPC_Units.Ini" : "Units.Ini");
  return result;
}

void UnitNamesByLanguage_Switch(TRulesTables& rules, TUnitNamesByLanguage& names, int32_t from, int32_t to) {
  if (!RulesTexts_Languages(from, to)) return;
  for (int32_t n = 1; n <= std::min(rules.UnitCount, MaxUnitTypes); ++n) {
    TUnit& unit = rules.UnitTypeTable[n];
    const std::u16string shown =
        RulesText_Wide(rules.UnitTypeNames[n].Name, unit.Name.Get(), sizeof(unit.Name.Chars));
    // The shown name is put away before the record is overwritten, otherwise an edit made in the
    // old language would be lost.
    names.Lang[size_t(from)][n].Name = shown;
    const std::u16string& next = names.Lang[size_t(to)][n].Name;
    // Without a text in the new language the shown name stays, since an empty name would make
    // AddUnit write the unit as a bare section.
    const std::u16string name = (next.empty() ? shown : next).substr(0, sizeof(unit.Name.Chars));
    unit.Name.Set(Wide_ToNarrow(name));
    rules.UnitTypeNames[n].Name = name;
  }
}

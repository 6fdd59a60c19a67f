/*
 * Carries item texts and records between the rules tables, the per-language name table and
 * "Items.Ini". Loading fills the name table from the file's language variants, switching exchanges
 * the shown texts for those of another language, and saving builds the whole output in memory
 * before anything is written. The shown texts exist twice, narrow in ItemTable and wide in
 * ItemNames, so saving and switching both pass the pair through RulesText_Wide to get one wide
 * text.
 */
#include "editor/Info_Items/ItemsFile.h"

#include <algorithm>

#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::string_view kBonusKeys[4] = {"BnsLive", "BnsAttack", "BnsDefense", "BnsSpirit"};

// Code 0 means no bonus, and a pair is reduced to what it says: (5,0), (0,5) and (5,5) all write
// the one word of code 5, (5,7) writes two words joined by a comma, and (0,0) writes no line. The
// file therefore does not tell which of the two places held a single bonus.
void AddBonusPair(TWideStringList& list, std::string_view key, uint8_t first, uint8_t second,
                  TRulesSave& check, std::string_view where) {
  if (first == 0 && second == 0) return;
  std::string value;
  if (first == second || second == 0) {
    value = RulesList_Word(BonusTypeNames, first, check, where, key);
  } else if (first == 0) {
    value = RulesList_Word(BonusTypeNames, second, check, where, key);
  } else {
    value = std::string(RulesList_Word(BonusTypeNames, first, check, where, key)) + "," +
            std::string(RulesList_Word(BonusTypeNames, second, check, where, key));
  }
  RulesList_Add(list, key, value);
}

// Name, MainType and Cost are always handed to the list; the other keys are left out at zero or
// when empty. The name table is changed on the way, even if a keyword error later stops the save.
void AddItem(TRulesFileSet& files, const TRulesTables& rules, TItemNamesByLanguage& names, int32_t i,
             int32_t textLanguage, TRulesSave& check) {
  const TItems& item = rules.ItemTable[i];
  const std::string where = "Items.Ini [" + std::to_string(i) + "]";
  // A reference into the table, so the record's current texts are in place before the callback
  // below reads the names of all languages.
  TNamesLang& own = names.Lang[static_cast<size_t>(textLanguage)][i];
  own.Name = RulesText_Wide(rules.ItemNames[i].Name, item.Name.Get(), sizeof(item.Name.Chars));
  own.Descript =
      RulesText_Wide(rules.ItemNames[i].Descript, item.Descript.Get(), sizeof(item.Descript.Chars));
  TWideStringList& base = files.Base;
  RulesList_Section(base, i);
  RulesList_AddWide(base, "Name", own.Name);
  // Descriptions are kept: the loader reads them from this file.
  const std::u16string descript = TrimWideStr(own.Descript);
  if (!descript.empty()) RulesList_AddWide(base, "Descript", descript);
  files.AddLanguageNames(
      i, [&](int32_t k) -> const std::u16string& { return names.Lang[static_cast<size_t>(k)][i].Name; });
  RulesList_Add(base, "MainType", RulesList_Word(ItemTypeNames, item.MainType, check, where, "MainType"));
  if (item.SubType > 0) RulesList_Add(base, "SubType", item.SubType);
  RulesList_Add(base, "Cost", item.Cost);
  if (item.Strength > 0) RulesList_Add(base, "Strength", item.Strength);
  const std::string fileName = TrimStr(rules.ItemFiles[i].FileName);
  if (!fileName.empty()) RulesList_Add(base, "FileName", fileName);
  // Written whenever it is set: an icon not on disk still reads back.
  const std::string icon = TrimStr(rules.ItemFiles[i].IconFileName);
  if (!icon.empty()) RulesList_Add(base, "IconFileName", icon);
  if (item.Unique > 0) RulesList_Add(base, "Unique", item.Unique);
  if (item.EquipmentType > 0) RulesList_Add(base, "EquipmentType", item.EquipmentType);
  if (item.Alignment != 0)
    RulesList_Add(base, "Alignment",
                  RulesList_Word(AlignmentNames, item.Alignment, check, where, "Alignment"));
  if (item.dHit != 0) RulesList_Add(base, "dHit", item.dHit);
  if (item.dWound != 0) RulesList_Add(base, "dWound", item.dWound);
  if (item.dMana != 0) RulesList_Add(base, "dMana", item.dMana);
  std::string key;
  // Max is written only above zero, while Abs and Prc are written for any value but zero, so that
  // reductions are kept.
  for (int32_t s = 0; s < 8; ++s)
    if (item.Max[s] > 0) RulesList_Add(base, key.assign("Max").append(RulesStatKeys[s]), item.Max[s]);
  for (int32_t s = 0; s < 8; ++s)
    if (item.Abs[s] != 0) RulesList_Add(base, key.assign("Abs").append(RulesStatKeys[s]), item.Abs[s]);
  for (int32_t s = 0; s < 8; ++s)
    if (item.Prc[s] != 0) RulesList_Add(base, key.assign("Prc").append(RulesStatKeys[s]), item.Prc[s]);
  // Each family owns two neighbouring codes: b = 2 takes Bonus[4] and Bonus[5] under "BnsDefense".
  for (int32_t b = 0; b < 4; ++b)
    AddBonusPair(base, kBonusKeys[b], item.Bonus[b * 2], item.Bonus[b * 2 + 1], check, where);
  base.Add(u"");
}

}  // namespace

void ItemNamesByLanguage_Load(TItemNamesByLanguage& names, TGameData& data) {
  // Cleared first, so that texts of an earlier load do not survive in a language that has no
  // variant now.
  for (auto& language : names.Lang) language.Clear();
  // Sections count from 0 and items from 1: section 0 is item 1, section 599 is item 600, and -1
  // turns down the sections after that.
  RulesNames_Read(
      data, "Items.Ini", [](TIniFile&, int32_t section) { return section < MaxItems ? section + 1 : -1; },
      [&names](int32_t item, int32_t k, TNamesLang&& texts) {
        names.Lang[static_cast<size_t>(k)][item] = std::move(texts);
      });
}

TRulesSave InfoItems_SaveItems(const TRulesTables& rules, TItemNamesByLanguage& names, const TGameData& data,
                               int32_t textLanguage) {
  TRulesSave result;
  if (rules.ItemCount <= 0) return result;
  // Checked before the loop, because both numbers index fixed tables in AddItem.
  if (textLanguage < 0 || textLanguage >= EditorLanguageCount || rules.ItemCount > MaxItems) {
    result.Errors.push_back("Items.Ini -> " + std::to_string(rules.ItemCount) + " ITEMS OR LANGUAGE " +
                            std::to_string(textLanguage) + " OUT OF RANGE, NOTHING WRITTEN");
    return result;
  }
  // Keyword errors gather here, apart from the result that the file set reports into. All items
  // are formatted before the check, so a bad value in the last one still prevents the write.
  TRulesSave check;
  TRulesFileSet files(data, textLanguage, result);
  for (int32_t i = 1; i <= rules.ItemCount; ++i) AddItem(files, rules, names, i, textLanguage, check);
  if (!check.Ok()) return check;
  files.Save("Items.Ini");
  return result;
}

void ItemNamesByLanguage_Switch(TRulesTables& rules, TItemNamesByLanguage& names, int32_t from, int32_t to) {
  if (!RulesTexts_Languages(from, to)) return;
  for (int32_t i = 1; i <= std::min(rules.ItemCount, MaxItems); ++i) {
    TItems& item = rules.ItemTable[i];
    TNamesLang shown{
        RulesText_Wide(rules.ItemNames[i].Name, item.Name.Get(), sizeof(item.Name.Chars)),
        RulesText_Wide(rules.ItemNames[i].Descript, item.Descript.Get(), sizeof(item.Descript.Chars))};
    // The shown texts go in complete and are cut only afterwards, so the cut applies to what the
    // record will show.
    RulesTexts_Switch(shown, names.Lang[size_t(from)][i], names.Lang[size_t(to)][i]);
    shown.Name = shown.Name.substr(0, sizeof(item.Name.Chars));
    shown.Descript = shown.Descript.substr(0, sizeof(item.Descript.Chars));
    item.Name.Set(Wide_ToNarrow(shown.Name));
    item.Descript.Set(Wide_ToNarrow(shown.Descript));
    // The wide copy is set from the same cut text as the narrow one, so the two agree when they
    // are next read together.
    rules.ItemNames[i] = shown;
  }
}

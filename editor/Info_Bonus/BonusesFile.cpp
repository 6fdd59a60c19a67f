/*
 * Moves bonus texts between the rules tables, the per-language name table and the files on disk.
 * Loading files each section's texts under the group and place it is given; saving first copies
 * the shown language's texts from the rules tables into the name table, then writes the base file,
 * the language files and the listing. Group and place are the key both tables share, so the two
 * must stay in step. A language switch swaps the shown texts through the same key.
 */
#include "editor/Info_Bonus/BonusesFile.h"

#include <algorithm>

#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

// Writes one numbered section; a description that is blank after trimming gets no line.
void AddTexts(TWideStringList& list, int32_t k, const TNamesLang& texts) {
  RulesList_Section(list, k);
  RulesList_AddWide(list, "Name", texts.Name);
  const std::u16string descript = TrimWideStr(texts.Descript);
  if (!descript.empty()) RulesList_AddWide(list, "Descript", descript);
}

// Groups without bonuses are left out whole, title included. A [#] in a description becomes the
// bonus's value: "+[#]%" with Value 10 is listed as "+10%".
void AddListing(TWideStringList& listing, const TRulesTables& rules,
                const std::vector<std::u16string>& titles) {
  for (int32_t g = 1; g <= BonusGroups; ++g) {
    const int32_t count = rules.BonusGroupCounts[g];
    if (count <= 0) continue;
    // Group g takes titles[g - 1]; with too few titles the heading line stays empty.
    listing.Add(static_cast<size_t>(g - 1) < titles.size() ? titles[static_cast<size_t>(g - 1)] : u"");
    listing.AddUtf8("==========================");
    for (int32_t j = 1; j <= count; ++j) {
      const TBonusTTX& bonus = rules.BonusTTXTable[g][j];
      listing.Add(bonus.Name);
      listing.Add(u"  " +
                  ReplaceAllW(TrimWideStr(bonus.Descript), u"[#]", Utf8_ToWide(std::to_string(bonus.Value))));
    }
    listing.Add(u"");
  }
}

}  // namespace

void BonusNamesByLanguage_Load(TBonusNamesByLanguage& names, TGameData& data) {
  for (auto& language : names.Lang)
    for (int32_t g = 1; g <= BonusGroups; ++g) language[g].Clear();
  std::array<int32_t, BonusGroups + 1> counts{};
  // The places the loader gives: sections without a type or outside the groups take none.
  RulesNames_Read(
      data, "Bonuses.Ini",
      [&counts](TIniFile& base, int32_t) {
        const std::string mode = TrimStr(base.ReadString("Mode", -1));
        const int32_t group = base.ReadInteger("Group", -1, 0);
        // A refused section returns before the count is raised, so the next accepted one of the
        // group takes the following place without a gap.
        if (BonusType_FromName(mode) == TBonusType{} || group < 1 || group > BonusGroups ||
            counts[static_cast<size_t>(group)] >= BonusPlaces)
          return -1;
        // One number carries both parts, since a place stays below 256: group 3, place 7 gives
        // 775, and 775 / 256 is 3, 775 % 256 is 7.
        return group * 256 + ++counts[static_cast<size_t>(group)];
      },
      [&names](int32_t slot, int32_t k, TNamesLang&& texts) {
        names.Lang[static_cast<size_t>(k)][slot / 256][slot % 256] = std::move(texts);
      });
}

TRulesSave InfoBonus_SaveBonuses(const TRulesTables& rules, TBonusNamesByLanguage& names,
                                 const TGameData& data, int32_t textLanguage,
                                 const std::vector<std::u16string>& groupTitles) {
  TRulesSave check;
  // These checks come before either table is indexed with the numbers and before the file set is
  // created.
  if (textLanguage < 0 || textLanguage >= EditorLanguageCount)
    check.Errors.push_back("Bonuses.Ini -> LANGUAGE " + std::to_string(textLanguage) + " OUT OF RANGE");
  for (int32_t g = 1; g <= BonusGroups; ++g) {
    const int32_t count = rules.BonusGroupCounts[g];
    if (count < 0 || count > BonusPlaces)
      check.Errors.push_back("Bonuses.Ini -> GROUP " + std::to_string(g) + " HOLDS " + std::to_string(count) +
                             " BONUSES, NOT 0..203");
  }
  if (!check.Ok()) {
    check.Errors.push_back("Bonuses.Ini -> NOTHING WRITTEN");
    return check;
  }
  TRulesSave result;
  TRulesFileSet files(data, textLanguage, result);
  TWideStringList& base = files.Base;
  // Runs on across groups: with 5 bonuses in group 1, the first of group 2 is section 6.
  int32_t k = 0;
  for (int32_t g = 1; g <= BonusGroups; ++g) {
    for (int32_t j = 1; j <= rules.BonusGroupCounts[g]; ++j) {
      const TBonusTTX& bonus = rules.BonusTTXTable[g][j];
      const std::string where = "Bonuses.Ini [" + std::to_string(++k) + "]";
      TNamesLang& own = names.Lang[static_cast<size_t>(textLanguage)][g][j];
      // The rules table holds the latest edits of the shown language; copying them first lets the
      // loop below write them to that language's file.
      own = {bonus.Name, bonus.Descript};
      AddTexts(base, k, own);
      for (int32_t l = 0; l < EditorLanguageCount; ++l) {
        TWideStringList* list = files.Language(l);
        const TNamesLang& texts = names.Lang[static_cast<size_t>(l)][g][j];
        // A language without a name here gets no section, yet its other sections keep matching the
        // base file, because k counts bonuses and not sections written.
        if (list == nullptr || texts.Name.empty()) continue;
        AddTexts(*list, k, texts);
        list->Add(u"");
      }
      RulesList_Add(base, "Group", g);
      RulesList_Add(base, "Mode", RulesList_Word(BonusTypeNames, bonus.Type, check, where, "Mode"));
      if (!bonus.FileName.empty()) RulesList_Add(base, "FileName", bonus.FileName);
      // The loader reads the picture number back and the battle's floating texts show it: a save
      // that dropped it would lose every bonus picture.
      if (bonus.Image != 0) RulesList_Add(base, "Image", bonus.Image);
      if (bonus.Value != 0) RulesList_Add(base, "Value", bonus.Value);
      if (bonus.Previous != 0) RulesList_Add(base, "Previous", bonus.Previous);
      if (bonus.Active) RulesList_Add(base, "Active", "Y");
      base.Add(u"");
    }
  }
  files.Save("Bonuses.Ini");
  TWideStringList listing;
  AddListing(listing, rules, groupTitles);
  const std::string listingPath = data.ProgramFolder + "Bonuses.Txt";
  if (!listing.SaveToFile(listingPath, 0))
    result.Errors.push_back("TZipFile.Close(" + listingPath + ") -> NOT WRITTEN, THE OLD FILE IS KEPT");
  return result;
}

void BonusNamesByLanguage_Switch(TRulesTables& rules, TBonusNamesByLanguage& names, int32_t from,
                                 int32_t to) {
  if (!RulesTexts_Languages(from, to)) return;
  // The inner limit keeps a count above BonusPlaces from running past the table.
  for (int32_t g = 1; g <= BonusGroups; ++g)
    for (int32_t p = 1; p <= std::min(int32_t(rules.BonusGroupCounts[g]), BonusPlaces); ++p) {
      TBonusTTX& bonus = rules.BonusTTXTable[g][p];
      TNamesLang shown{bonus.Name, bonus.Descript};
      RulesTexts_Switch(shown, names.Lang[size_t(from)][g][p], names.Lang[size_t(to)][g][p]);
      bonus.Name = shown.Name, bonus.Descript = shown.Descript;
    }
}

// The names of the pictures and models the rules data refers to, read through the game's own
// rules loaders (without graphics), so the made files carry exactly the names the game looks up.
#include <algorithm>
#include <memory>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// The sign is tested before the cast, so a negative index cannot turn into a huge size_t. Any
// index outside the table gives an empty string instead of reading past its end.
template <size_t N>
std::string NameOf(const std::array<std::string_view, N>& table, int32_t index) {
  return index >= 0 && size_t(index) < N ? std::string(table[size_t(index)]) : std::string();
}

}  // namespace

// Entries are appended to out, which is never cleared here, so a caller that wants only this
// folder's data passes an empty one. Both failure returns come before the first append and leave
// out as it was.
bool Rules_ReadPictures(const std::string& dataFolder, TRulesPictures& out, std::string& error) {
  TGameData data;
  GameData_Init(data, NativeToEnginePath(dataFolder) + "\\");
  auto rules = std::make_unique<TRulesTables>();
  // The loaders' results are judged below by this shared text alone, so a message left from
  // earlier work would make a good load look failed.
  Engine_ClearErrorText();
  Load_Achievements(*rules, data);
  Load_Bonuses(*rules, data, false);
  Load_Spells(*rules, data, false);
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  if (!Engine_ErrorText().empty()) {
    error = Engine_ErrorText();
    return false;
  }
  // Only units and items are required. Empty spell, bonus or achievement tables pass and just add
  // nothing.
  if (rules->UnitCount == 0 || rules->ItemCount == 0) {
    error = "no rules data in " + dataFolder;
    return false;
  }
  // The tables count from 1 up to and including their count, so entry 0 is skipped and Number is
  // the index in the rules table.
  for (int32_t i = 1; i <= rules->ItemCount; ++i) {
    const TItems& item = rules->ItemTable[i];
    TRulesPictures::TItem entry;
    entry.Number = i;
    entry.Name = item.Name.Get();
    entry.MainType = NameOf(ItemTypeNames, item.MainType);
    entry.SubType = item.SubType;
    entry.Model = ExtractBaseName(rules->ItemFiles[i].FileName);
    entry.Icon = ExtractBaseName(rules->ItemFiles[i].IconFileName);
    out.Items.push_back(entry);
  }
  for (int32_t i = 1; i <= rules->UnitCount; ++i) {
    const TUnit& unit = rules->UnitTypeTable[i];
    TRulesPictures::TUnit entry;
    entry.Model = ExtractBaseName(unit.FileName.Get());
    // A unit without a model name also gets an empty portrait, and Unit_PortraitName is not asked.
    entry.Portrait = entry.Model.empty() ? std::string() : ExtractBaseName(Unit_PortraitName(unit));
    entry.Nature = NameOf(UnitKindNames, unit.Nature);
    entry.Kind = NameOf(UnitKindNames, unit.Kind);
    entry.Sex = NameOf(SexNames, unit.Sex);
    entry.Rides = unit.Horse != 0;
    out.Units.push_back(entry);
  }
  for (int32_t i = 1; i <= rules->SpellCount; ++i) {
    const TSpell& spell = rules->SpellTable[i];
    if (!spell.File.empty())
      out.Spells.push_back({ExtractBaseName(spell.File), NameOf(SpellSchoolNames, spell.School), true});
    // The effect is looked at even when the spell has no File of its own. Several spells may share
    // one effect, so each name is kept once, in order of first use.
    const std::string effect = ExtractBaseName(spell.VideoEffect);
    if (!effect.empty() &&
        std::find(out.VideoEffects.begin(), out.VideoEffects.end(), effect) == out.VideoEffects.end())
      out.VideoEffects.push_back(effect);
  }
  for (int32_t g = 1; g <= BonusGroups; ++g)
    for (int32_t p = 1; p <= rules->BonusGroupCounts[g]; ++p) {
      // The group number g goes along as text, so a bonus of group 3 carries "3" as its second
      // field.
      const TBonusTTX& bonus = rules->BonusTTXTable[g][p];
      if (!bonus.FileName.empty())
        out.Bonuses.push_back({ExtractBaseName(bonus.FileName), std::to_string(g), bonus.Active});
    }
  // Achievement pictures are passed on exactly as the rules spell them, without ExtractBaseName,
  // and repeated names stay repeated.
  for (const TAchievement& a : rules->AchievementList)
    for (const std::string& picture : {a.Picture1, a.Picture2})
      if (!picture.empty()) out.Achievements.push_back(picture);
  return true;
}

/*
 * Fills the unit type tables from the rules files. Ordinary units take rows 1 upward and named
 * characters take rows -1 downward, so row 0 holds no unit and can stand for "none". The flow is
 * open the file, read each section into a row, then turn upgrade tags into row numbers, and last
 * load the portraits when a renderer exists. Upgrades wait until every unit is read, because a tag
 * may belong to a later section. The file reading, tag lookup and portrait steps share UnitCount,
 * the number of ordinary rows filled.
 */
#include "gamedata/Global/Units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Materials.h"
#include "gamedata/Global/RulesGraphics.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::string_view kRoutine = "Load_Units";
// The order is the stat index: entry s names the key whose values go to BaseStats[s],
// GrowthWhole[s] and GrowthTenths[s]. Moving a name here moves its values to another stat.
constexpr std::string_view kStatKeys[UnitStatCount] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                                                       "MagicPower", "Defense",    "Protect",    "Will"};

bool ReadFlag(const TRulesSection& ini, std::string_view key) { return ini.ReadBool(key, -1, false); }

// Growth per level is a real; a hostile one is kept inside the 16-bit fields.
void ReadGrowth(const TRulesSection& ini, std::string_view key, int16_t& whole, int16_t& tenths,
                const TRulesFile& file, const std::string& section) {
  // Growth is the second value of the stat's key; the first is the base value, read by the caller.
  // A missing one counts as 0.
  const double growth = ini.ReadFloat(key, 2, 0.0f);
  // The return leaves both fields as they were. The test for a finite number comes first because
  // NaN would pass the comparison with 32767.
  if (!std::isfinite(growth) || std::fabs(growth) > 32767.0) {
    Rules_Error(kRoutine, file, section, "GROWTH OUT OF RANGE IN " + std::string(key));
    return;
  }
  const double wholePart = std::trunc(growth);
  whole = static_cast<int16_t>(wholePart);
  // The fraction keeps the sign of the number: 2.7 is stored as 2 and 7, and -1.5 as -1 and -5.
  tenths = static_cast<int16_t>(std::nearbyint((growth - wholePart) * 10.0));
}

// Reads the section that is currently selected in file.Base, so the caller must select it first;
// sectionIndex only serves to find the localized texts. The index may be negative for named
// characters.
void ReadUnitSection(TRulesTables& rules, const TRulesFile& file, int32_t sectionIndex,
                     const std::string& section, int32_t index, TMaterialSettingsIndex* materials,
                     bool namedCharacters) {
  const TRulesSection ini(*file.Base);
  TUnit& unit = rules.UnitTypeTable[index];
  TNamesLang& names = rules.UnitTypeNames[index];
  // The name has to be in place before unit.Name is made from it below. No description is
  // requested, so the old text is cleared by hand.
  Rules_LocalizeTexts(file, sectionIndex, names.Name, nullptr);
  names.Descript.clear();
  unit.FileName.Set(ini.ReadString("FileName"));
  unit.UseQuiver = ReadFlag(ini, "UseQuiver");
  // A named character's row number says nothing about its type, so the type comes from the Index
  // key: row -3 with Index=12 gets type 12. An ordinary unit in row 12 is simply type 12.
  const int32_t typeIndex = namedCharacters ? ini.ReadInteger("Index", -1, 0) : index;
  unit.BaseType = typeIndex;
  unit.TypeIndex = typeIndex;
  unit.ModelSlot = -1;
  unit.SecondModelSlot = -1;
  unit.Name.Set(Wide_ToNarrow(names.Name));
  unit.TypeName.Set(unit.Name.Get());
  unit.TagName.Set(ini.ReadString("TagName"));
  unit.VoiceTag.Set(ini.ReadString("VoiceTag"));
  unit.Used = ReadFlag(ini, "Used");
  unit.Level = ini.ReadInteger("Level", -1, 0);
  unit.EquipmentType = ini.ReadInteger("EquipmentType", -1, 0);
  unit.Nature =
      static_cast<uint8_t>(Rules_ReadName(ini, "Nature", -1, UnitKindNames, kRoutine, file, section));
  unit.Kind = static_cast<uint8_t>(Rules_ReadName(ini, "Kind", -1, UnitKindNames, kRoutine, file, section));
  unit.Sex = static_cast<uint8_t>(Rules_ReadName(ini, "Sex", -1, SexNames, kRoutine, file, section));
  unit.ImportantNPC = ReadFlag(ini, "ImportantNPC");
  unit.LevelUpName =
      static_cast<uint8_t>(Rules_ReadName(ini, "LevelUpName", -1, UnitKindNames, kRoutine, file, section));
  unit.LevelUp =
      static_cast<uint8_t>(Rules_ReadName(ini, "LevelUp", -1, LevelUpNames, kRoutine, file, section));
  unit.GarrisonUnit = static_cast<uint8_t>(
      Rules_ReadName(ini, "GarrisonUnit", -1, GarrisonRoleNames, kRoutine, file, section));
  // Attack class and magic school have no keys of their own; both follow from LevelUp, which must
  // be read before this. Outside Fight and Shoot the school is the LevelUp number less one, so
  // renumbering TLevelUp would change the schools.
  if (unit.LevelUp == static_cast<uint8_t>(TLevelUp::Fight)) {
    unit.AttackClass = 4;
    unit.MagicSchool = 0;
  } else if (unit.LevelUp == static_cast<uint8_t>(TLevelUp::Shoot)) {
    unit.AttackClass = 13;
    unit.MagicSchool = 0;
  } else {
    unit.AttackClass = 16;
    unit.MagicSchool = static_cast<uint8_t>(unit.LevelUp - 1);
  }
  unit.Armor = static_cast<uint8_t>(Rules_ReadName(ini, "Armor", -1, ArmorNames, kRoutine, file, section));
  unit.Shield = static_cast<uint8_t>(Rules_ReadName(ini, "Shield", -1, ShieldNames, kRoutine, file, section));
  unit.Alignment =
      static_cast<uint8_t>(Rules_ReadName(ini, "Alignment", -1, AlignmentNames, kRoutine, file, section));
  // List positions in the file start at 1 and array slots at 0, hence w + 1 below: the first
  // weapon goes to Weapon[0].
  Rules_CheckListLength(ini, "Weapon", 3, kRoutine, file, section);
  for (int32_t w = 0; w < 3; ++w)
    unit.Weapon[w] =
        static_cast<uint8_t>(Rules_ReadName(ini, "Weapon", w + 1, WeaponKindNames, kRoutine, file, section));
  unit.Horse = ReadFlag(ini, "Horse");
  unit.Dagger = ReadFlag(ini, "Dagger");
  unit.Cost = ini.ReadInteger("Cost", -1, 0);
  unit.Strength = static_cast<uint16_t>(ini.ReadInteger("Strength", -1, 0));
  unit.StrengthMultipler = ini.ReadInteger("StrengthMultipler", -1, 0);
  // A missing or zero multiplier becomes 100.
  if (unit.StrengthMultipler == 0) unit.StrengthMultipler = 100;
  unit.StartExpirience = ini.ReadInteger("StartExpirience", -1, 0);
  unit.LevelMultipler = ini.ReadInteger("LevelMultipler", -1, 0);
  unit.ReplaceHead = static_cast<int16_t>(ini.ReadInteger("ReplaceHead", -1, 0));
  unit.UseAllWeapon = ReadFlag(ini, "UseAllWeapon");
  unit.DefaultEquipment[0] = ini.ReadInteger("EquipRightHand", -1, 0);
  unit.DefaultEquipment[1] = ini.ReadInteger("EquipLeftHand", -1, 0);
  unit.UseAllDefence = ReadFlag(ini, "UseAllDefence");
  unit.DefaultEquipment[2] = ini.ReadInteger("EquipHelmet", -1, 0);
  unit.DefaultEquipment[3] = ini.ReadInteger("EquipArmor", -1, 0);
  for (int32_t s = 0; s < UnitStatCount; ++s) {
    Rules_CheckListLength(ini, kStatKeys[s], 2, kRoutine, file, section);
    unit.BaseStats[s] = static_cast<int16_t>(ini.ReadInteger(kStatKeys[s], 1, 0));
    ReadGrowth(ini, kStatKeys[s], unit.GrowthWhole[s], unit.GrowthTenths[s], file, section);
  }
  Rules_CheckListLength(ini, "Bonus", UnitBonusBytes, kRoutine, file, section);
  for (int32_t b = 0; b < UnitBonusBytes; ++b)
    unit.Bonus[b] = static_cast<uint8_t>(Rules_ReadBonus(ini, "Bonus", b + 1, kRoutine, file, section));
  Rules_CheckListLength(ini, "BonusAdd", UnitBonusBytes, kRoutine, file, section);
  for (int32_t b = 0; b < UnitBonusBytes; ++b)
    unit.BonusAdd[b] = static_cast<uint8_t>(Rules_ReadBonus(ini, "BonusAdd", b + 1, kRoutine, file, section));
  unit.Surrender = static_cast<uint8_t>(ini.ReadInteger("Surrender", -1, 0));
  unit.SortGroup =
      static_cast<uint8_t>(Rules_ReadName(ini, "SortGroup", -1, SortGroupNames, kRoutine, file, section));
  // No key is read for this field: a value already in the row stays, and zero becomes 4.
  if (unit.WoundCapacity == 0) unit.WoundCapacity = 4;
  TUnitFallSound& fall = rules.UnitFallSounds[index];
  fall.FallSound.Set(ini.ReadString("FallSound"));
  fall.FallSoundDelay = ini.ReadInteger("FallSoundDelay", -1, 0);
  // The model's file name is the lookup key, so FileName must be set by now. Without an index
  // every unit gets the default material.
  if (materials != nullptr)
    materials->Load(unit.FileName.Get(), unit.Material);
  else
    unit.Material = MaterialSettings_Default();
}

}  // namespace

void Units_ReadFile(TRulesTables& rules, const TRulesFile& file, TIniFile* personageSettings,
                    bool namedCharacters) {
  std::unique_ptr<TMaterialSettingsIndex> materials;
  // Built once and used for all sections, so the settings are not indexed again for each unit.
  if (personageSettings != nullptr) materials = std::make_unique<TMaterialSettingsIndex>(*personageSettings);
  TIniFile& ini = *file.Base;
  const int32_t sections = ini.SectionCount();
  for (int32_t k = 0; k < sections; ++k) {
    const std::string section = ini.SectionName(k);
    int32_t index;
    if (namedCharacters) {
      // Section 0 goes to row -1, section 1 to row -2, and so on.
      index = -(k + 1);
    } else {
      // Continues after the units already counted, so the rows match the section numbers only if
      // UnitCount was 0 at the start.
      index = rules.UnitCount + 1;
    }
    // The table has 255 places on each side of 0; what does not fit is left out.
    if (index > MaxUnitTypes || index < -MaxUnitTypes) {
      Rules_Error(
          kRoutine, file, section,
          "TOO MANY UNIT SECTIONS, " + std::to_string(sections) + " FOR " + std::to_string(MaxUnitTypes));
      break;
    }
    // Named characters are not counted, so loops over 1 to UnitCount never meet them.
    if (!namedCharacters) rules.UnitCount = index;
    ini.SelectSectionIndex(k);
    ReadUnitSection(rules, file, k, section, index, materials.get(), namedCharacters);
  }
}

// Expects row i to come from section i - 1 of this same file, so the table must have been empty
// before the file was read. If the tag in NextUnit1 belongs to row 7, NextUnit[0] becomes 7.
void Units_ResolveUpgrades(TRulesTables& rules, const TRulesFile& file) {
  TIniFile& ini = *file.Base;
  static constexpr std::string_view kKeys[3] = {"NextUnit1", "NextUnit2", "NextUnit3"};
  // Unit_FindByTag's answers for every tag at once: the last unit that carries it.
  std::unordered_map<std::string, int32_t> lastWithTag;
  for (int32_t i = 1; i <= std::min(rules.UnitCount, MaxUnitTypes); ++i)
    if (rules.UnitTypeTable[i].TagName.Length != 0) lastWithTag[rules.UnitTypeTable[i].TagName.Get()] = i;
  for (int32_t i = 1; i <= rules.UnitCount; ++i) {
    if (!ini.SelectSectionIndex(i - 1)) break;
    for (int32_t n = 0; n < 3; ++n) {
      const std::string tag = ini.ReadString(kKeys[n]);
      // An empty key means no upgrade and quietly gives 0. A tag that no unit carries also gives
      // 0, but is reported.
      const auto known = tag.empty() ? lastWithTag.end() : lastWithTag.find(tag);
      const int32_t found = known == lastWithTag.end() ? 0 : known->second;
      if (!tag.empty() && found == 0)
        Rules_Error(kRoutine, file, ini.SectionName(i - 1),
                    "UNKNOWN TAG " + tag + " OF KEY " + std::string(kKeys[n]));
      rules.UnitTypeTable[i].NextUnit[n] = found;
    }
  }
}

// Returns the row of the ordinary unit with exactly this tag, case included, or 0 if there is none
// or the tag is empty. Walking down from the top makes the last of several equal tags win, which
// the map in Units_ResolveUpgrades must match.
int32_t Unit_FindByTag(const TRulesTables& rules, std::string_view tag) {
  const int32_t count = std::min(rules.UnitCount, MaxUnitTypes);
  for (int32_t i = count; i >= 1; --i) {
    const TShortString<32>& name = rules.UnitTypeTable[i].TagName;
    // The stored length is capped at the size of the buffer, so the comparison cannot read past
    // it.
    const size_t length = std::min<size_t>(name.Length, sizeof(name.Chars));
    if (length != 0 && length == tag.size() && std::memcmp(name.Chars, tag.data(), length) == 0) return i;
  }
  return 0;
}

// Picks the picture name for a unit. Only models with Duke in their name have a picture per head,
// chosen by ReplaceHead; without a known head number the plain file name is returned.
std::string Unit_PortraitName(const TUnit& unit) {
  const std::string fileName = unit.FileName.Get();
  std::string suffix;
  switch (unit.ReplaceHead) {
    case 260:
      suffix = "01";
      break;
    case 261:
      suffix = "02";
      break;
    case 262:
      suffix = "03";
      break;
    case 263:
      suffix = "04";
      break;
    case 264:
      suffix = "05";
      break;
    case 265:
      suffix = "06";
      break;
    case 282:
      suffix = "07";
      break;
    case 283:
      suffix = "08";
      break;
    default:
      break;
  }
  const auto has = [&fileName](std::string_view part) { return fileName.find(part) != std::string::npos; };
  std::string prefix;
  // DukeArmor must be tested before Duke, which it contains. A DukeArmor02 model with ReplaceHead
  // 282 gives DukeArmor02 plus 07, so DukeArmor0207.
  if (has("DukeArmor") || has("dukearmor")) {
    prefix = (has("01") || has("03")) ? "DukeArmor01" : "DukeArmor02";
  } else if (has("Duke") || has("duke")) {
    prefix = ExtractBaseName(fileName);
  }
  if (!prefix.empty() && !suffix.empty()) return prefix + suffix;
  return fileName;
}

// Gives NotModel.DDS for a unit without a model and Empty.DDS when its own picture is not found.
// ownTime is written only when the own picture exists, so the caller must set it beforehand.
std::string Unit_PortraitFile(const TUnit& unit, const TGameData& data, int64_t* ownTime) {
  const std::string folder = data.Folders.InterfaceFolder + "Common\\Icons\\Personages\\";
  if (unit.FileName.Length == 0) return Mods_FindFile(data, folder + "NotModel.DDS");
  const std::string picture = Mods_FindFile(data, folder + ExtractBaseName(Unit_PortraitName(unit)) + ".DDS");
  int32_t size = 0;
  int64_t time = 0;
  if (!GetFileInfo(picture, size, time)) return Mods_FindFile(data, folder + "Empty.DDS");
  if (ownTime) *ownTime = time;
  return picture;
}

void Units_LoadPortraits(TRulesTables& rules, TGameData& data, TRulesGraphics& graphics) {
  // Set before the pictures are loaded and put back to 0, 0 after the loop, so that later loads do
  // not inherit these values.
  graphics.Texture_SetDefaults(3, 2);
  for (int32_t i = 1; i <= rules.UnitCount; ++i) {
    TUnit& unit = rules.UnitTypeTable[i];
    if (unit.FileName.Length != 0) unit.PortraitSmall = unit.PortraitMedium = unit.PortraitLarge = 0;
    // Starting from the newest time so far means a fallback picture leaves the maximum unchanged.
    int64_t time = rules.UnitIconsNewestTime;
    const std::string picture = Unit_PortraitFile(unit, data, &time);
    rules.UnitIconsNewestTime = std::max(rules.UnitIconsNewestTime, time);
    unit.PortraitLarge = graphics.Sprite_Load(picture);
    graphics.Sprite_SetSize(unit.PortraitLarge, 230, 190);
    // The two smaller portraits are clones of the large one, so the picture is loaded once per
    // unit and the large sprite must exist first.
    unit.PortraitMedium = graphics.Sprite_Clone(unit.PortraitLarge);
    graphics.Sprite_SetSize(unit.PortraitMedium, 174, 146);
    graphics.Sprite_SetState(unit.PortraitMedium, 0x300, 2);
    unit.PortraitSmall = graphics.Sprite_Clone(unit.PortraitLarge);
    graphics.Sprite_SetSize(unit.PortraitSmall, 104, 88);
    graphics.Sprite_SetState(unit.PortraitSmall, 0x300, 2);
  }
  graphics.Texture_SetDefaults(0, 0);
}

// Only the ordinary pass clears the tables; the named pass adds to what is there. Run the ordinary
// pass first, as it would wipe named characters loaded earlier.
void Load_Units(TRulesTables& rules, TGameData& data, bool graphics, bool namedCharacters) {
  if (!namedCharacters) {
    rules.UnitTypeTable.Clear();
    rules.UnitTypeNames.Clear();
    rules.UnitFallSounds.Clear();
    rules.UnitCount = 0;
  }
  TIniFile ini;
  TRulesFile file;
  if (Rules_OpenFile(data, namedCharacters ? "NPC_Units.Ini" : "Units.Ini", ini, file)) {
    TIniFile settings;
    const std::string settingsPath = data.Folders.PersonagesFolder + "Settings\\Personages.aes";
    // A missing settings file loads empty: every model gets the default settings.
    settings.Load(settingsPath);
    Units_ReadFile(rules, file, &settings, namedCharacters);
    // Needs the file still open, since the upgrade tags are read from its sections again.
    if (!namedCharacters) Units_ResolveUpgrades(rules, file);
    Config_FreeIni(data, ini);
  }
  // Also runs when the file could not be opened: the ordinary pass then records 0, and the named
  // pass records the unchanged count.
  rules.UnitCountLoaded = rules.UnitCount;
  TRulesGraphics* renderer = RulesGraphics_Get();
  // The named pass loads no portraits, and without a renderer the rules are still complete.
  if (graphics && !namedCharacters && renderer != nullptr) Units_LoadPortraits(rules, data, *renderer);
}

void Load_Units(bool graphics, bool namedCharacters) {
  Load_Units(GameRules(), GameData(), graphics, namedCharacters);
}

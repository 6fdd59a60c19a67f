/*
 * Fills the rules tables with bonuses and spells from two ini files and, when graphics are wanted,
 * loads their icon sprites. Each loader opens its file, empties the main tables, has the sections
 * read one by one and then frees the ini. The section readers append to running counts and number
 * entries from 1, so they depend on that emptying. They also read whichever section is currently
 * selected in the shared ini object, so selecting must come before reading. A null graphics
 * pointer means data only, with no sprites touched.
 */
#include "gamedata/Global/BonusesSpells.h"

#include <string>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/RulesGraphics.h"

namespace {

constexpr std::string_view kBonusRoutine = "Load_Bonuses";
constexpr std::string_view kSpellRoutine = "Load_Spells";

// Lets a caller tell a missing optional file from a loaded sprite: with -1 as the fallback, -1
// means there is no icon.
int32_t LoadIfFound(TRulesGraphics& graphics, const std::string& path, int32_t otherwise) {
  return FileFound(path) ? graphics.Sprite_Load(path) : otherwise;
}

void LoadBonusIcons(TBonusTTX& entry, TGameData& data, TRulesGraphics& graphics) {
  const std::string& interface = data.Folders.InterfaceFolder;
  const std::string base = ExtractBaseName(entry.FileName);
  const std::string windowIcons = interface + "Windows\\Common\\Icons\\";
  // An active bonus has three state icons and a window icon. For the base name "Heal" these are
  // Heal_Simple, Heal_Lighten, Heal_Putted and Ability_Heal. Without a file name nothing is loaded
  // and WindowIcon stays at the caller's -1.
  if (entry.Active) {
    if (entry.FileName.empty()) return;
    const std::string folder = interface + "Common\\Icons\\Abilities\\";
    entry.IconSimple = graphics.Sprite_Load(Mods_FindFile(data, folder + base + "_Simple.DDS"));
    entry.IconLighten = graphics.Sprite_Load(Mods_FindFile(data, folder + base + "_Lighten.DDS"));
    entry.IconPutted = graphics.Sprite_Load(Mods_FindFile(data, folder + base + "_Putted.DDS"));
    entry.WindowIcon =
        LoadIfFound(graphics, Mods_FindFile(data, windowIcons + "Ability_" + base + ".TGA"), -1);
    // The fallback resizes a clone, so IconSimple keeps its own size. IconSimple must therefore be
    // loaded before this point.
    if (entry.WindowIcon == -1) {
      entry.WindowIcon = graphics.Sprite_Clone(entry.IconSimple);
      graphics.Sprite_SetSize(entry.WindowIcon, 32, 32);
    }
  } else {
    // An inactive bonus has no state icon to fall back on, so WindowIcon stays -1 when the file is
    // missing.
    entry.WindowIcon = LoadIfFound(graphics, Mods_FindFile(data, windowIcons + base + ".TGA"), -1);
  }
}

void LoadSpellIcons(TSpell& spell, TGameData& data, TRulesGraphics& graphics) {
  const std::string& interface = data.Folders.InterfaceFolder;
  const std::string base = ExtractBaseName(spell.File);
  const std::string folder = interface + "Common\\Icons\\Spells\\";
  const std::string icon = Mods_FindFile(data, folder + base + ".DDS");
  if (FileFound(icon)) {
    spell.Icon = graphics.Sprite_Load(icon);
    spell.IconPlain = graphics.Sprite_Load(icon);
    spell.IconPutted = graphics.Sprite_Load(Mods_FindFile(data, folder + base + "_putted.DDS"));
    spell.IconLighten = graphics.Sprite_Load(Mods_FindFile(data, folder + base + "_lighten.DDS"));
  } else {
    // Only Icon gets the placeholder; the plain, putted and lighten fields are not assigned on
    // this path.
    spell.Icon = graphics.Sprite_Load(Mods_FindFile(data, interface + "Unknown.tga"));
  }
  const std::string window =
      Mods_FindFile(data, interface + "Windows\\Common\\Icons\\Spell_" + base + ".tga");
  if (FileFound(window)) {
    spell.WindowIcon = graphics.Sprite_Load(window);
  } else {
    // Icon is set on both paths above, so there is something to clone even for a spell without its
    // own picture. Sizing and moving the clone leaves Icon as it was.
    spell.WindowIcon = graphics.Sprite_Clone(spell.Icon);
    graphics.Sprite_SetSize(spell.WindowIcon, 27, 27);
    graphics.Sprite_MoveTo(spell.WindowIcon, 4, 4);
  }
}

// Derives the target side from one condition. Both ranges rely on the order of TSpellCondition, so
// a value added between cAlly and cAllySpell, or between cEnemy and cEnemySpell, joins that group.
// cMag is treated like the ally range, and any condition outside these groups gives 31.
uint8_t TargetSideOf(uint8_t condition) {
  using C = TSpellCondition;
  const auto is = [condition](C c) { return condition == static_cast<uint8_t>(c); };
  if (is(C::cMag) ||
      (condition >= static_cast<uint8_t>(C::cAlly) && condition <= static_cast<uint8_t>(C::cAllySpell)))
    return 19;
  if (condition >= static_cast<uint8_t>(C::cEnemy) && condition <= static_cast<uint8_t>(C::cEnemySpell))
    return 17;
  return 31;
}

// Expects the spell's section to be selected in file.Base already; sectionIndex serves the
// localized texts, and the section name is passed along for error reports.
void ReadSpellSection(TRulesTables& rules, const TRulesFile& file, int32_t sectionIndex,
                      const std::string& section, int32_t number) {
  const TRulesSection ini(*file.Base);
  TSpell& spell = rules.SpellTable[number];
  Rules_LocalizeTexts(file, sectionIndex, spell.Name, &spell.Descript);
  // "Mode" gives School and "Global" gives Kind, though both are looked up in the same name list.
  // The battle spell test below therefore looks at Kind, while School picks the list.
  spell.School =
      static_cast<uint8_t>(Rules_ReadName(ini, "Mode", -1, SpellSchoolNames, kSpellRoutine, file, section));
  spell.Kind =
      static_cast<uint8_t>(Rules_ReadName(ini, "Global", -1, SpellSchoolNames, kSpellRoutine, file, section));
  spell.File = ini.ReadString("File");
  spell.Image = ini.ReadInteger("Image", -1, 0);
  spell.Previous = ini.ReadInteger("Previous", -1, 0);
  spell.CostGold = ini.ReadInteger("CostGold", -1, 0);
  spell.CostMana = ini.ReadInteger("CostMana", -1, 0);
  spell.Level = ini.ReadInteger("Level", -1, 0);
  spell.Time = ini.ReadInteger("Time", -1, 0);
  spell.MassEffect = ini.ReadBool("MassEffect", -1, false);
  spell.BlessSpell = ini.ReadBool("BlessSpell", -1, false);
  spell.CurseSpell = ini.ReadBool("CurseSpell", -1, false);
  spell.Tested = ini.ReadBool("Tested", -1, false);
  spell.BonusOk = ini.ReadBool("BonusOk", -1, false);
  // The list holds spell numbers, not copies. When a school's list is full the error is reported
  // and the spell stays in SpellTable, just absent from the list.
  if (spell.Kind == static_cast<uint8_t>(TSpellSchool::BattleSpell)) {
    TSchoolBattleSpells& list = rules.SchoolBattleSpells[spell.School];
    if (list.Count >= MaxSchoolBattleSpells)
      Rules_Error(kSpellRoutine, file, section,
                  "MORE THAN 20 BATTLE SPELLS OF SCHOOL " + std::string(SpellSchoolNames[spell.School]));
    else
      list.Spells[list.Count++] = number;
  }
  static constexpr std::string_view kEffectKeys[3] = {"Effect1", "Effect2", "Effect3"};
  // Each key is a list: item 1 names the effect, items 2 to 5 are value, addition, percent and
  // bonus. When the name reads as 0 the other items are skipped and those fields keep what the
  // table entry held.
  for (int32_t n = 0; n < 3; ++n) {
    const std::string_view key = kEffectKeys[n];
    Rules_CheckListLength(ini, key, 5, kSpellRoutine, file, section);
    spell.Effect[n] =
        static_cast<uint8_t>(Rules_ReadName(ini, key, 1, SpellEffectNames, kSpellRoutine, file, section));
    if (spell.Effect[n] == 0) continue;
    spell.EffectValue[n] = static_cast<int16_t>(ini.ReadInteger(key, 2, 0));
    spell.EffectAdd[n] = static_cast<int16_t>(ini.ReadInteger(key, 3, 0));
    spell.EffectPercent[n] = static_cast<int16_t>(ini.ReadInteger(key, 4, 0));
    spell.EffectBonus[n] = static_cast<uint8_t>(Rules_ReadBonus(ini, key, 5, kSpellRoutine, file, section));
  }
  Rules_CheckListLength(ini, "Condition", 3, kSpellRoutine, file, section);
  for (int32_t n = 0; n < 3; ++n)
    spell.Condition[n] = static_cast<uint8_t>(
        Rules_ReadName(ini, "Condition", n + 1, SpellConditionNames, kSpellRoutine, file, section));
  // Uses the first condition alone, so it has to follow the loop that reads the conditions.
  spell.TargetSide = TargetSideOf(spell.Condition[0]);
  spell.CostManaDecrease = ini.ReadInteger("CostManaDecrease", -1, 0);
  spell.ResultMultiply = ini.ReadInteger("ResultMultiply", -1, 0);
  Rules_CheckListLength(ini, "SpellPower", 4, kSpellRoutine, file, section);
  Rules_CheckListLength(ini, "SpellStrength", 4, kSpellRoutine, file, section);
  for (int32_t n = 0; n < 4; ++n) {
    spell.SpellPower[n] = ini.ReadInteger("SpellPower", n + 1, 0);
    spell.SpellStrength[n] = ini.ReadInteger("SpellStrength", n + 1, 0);
  }
  const uint8_t nearby = static_cast<uint8_t>(TSpellCondition::cNearby);
  // Only the second and third conditions count here; cNearby in first place does not set the flag.
  spell.NeedsNearby = (spell.Condition[1] == nearby || spell.Condition[2] == nearby) ? 1 : 0;
  spell.Summons = 0;
  spell.WillLoss = 0;
  spell.WillLossEffect = 0;
  // An eSummonGhost in any of the three effects sets Summons. For will loss the first match wins
  // and its place is stored from 1, leaving 0 for none: matches in the second and third effects
  // give WillLossEffect 2.
  for (int32_t n = 0; n < 3; ++n) {
    if (spell.Effect[n] == static_cast<uint8_t>(TSpellEffect::eSummonGhost)) spell.Summons = 1;
    if (spell.Effect[n] == static_cast<uint8_t>(TSpellEffect::eWill) &&
        spell.EffectBonus[n] == static_cast<uint8_t>(TBonusType::eWillLost) && !spell.WillLoss) {
      spell.WillLoss = 1;
      spell.WillLossEffect = static_cast<uint8_t>(n + 1);
    }
  }
  spell.VideoEffect = LowerStr(ini.ReadString("VideoEffect"));
  // Resets the handle for loads without graphics. LoadSpellIcons must run after this function, or
  // the icon it stored would be lost.
  spell.Icon = -1;
  spell.EffectDefinition = -1;
}

}  // namespace

// Appends to the groups without clearing them, so several files could be read in turn. The texture
// defaults set at the start apply to the icons loaded in the loop; rejected sections use continue,
// so the reset at the end is still reached.
void Bonuses_ReadFile(TRulesTables& rules, const TRulesFile& file, TGameData& data,
                      TRulesGraphics* graphics) {
  TIniFile& ini = *file.Base;
  if (graphics != nullptr) graphics->Texture_SetDefaults(3, 2);
  for (int32_t k = 0; k < ini.SectionCount(); ++k) {
    const std::string section = ini.SectionName(k);
    ini.SelectSectionIndex(k);
    const TRulesSection keys(ini);
    const int32_t group = keys.ReadInteger("Group", -1, 0);
    const int32_t type = Rules_ReadBonus(keys, "Mode", -1, kBonusRoutine, file, section);
    // Tested before the group, so a section without a bonus type is dropped with no group error.
    if (type == 0) continue;
    if (group < 1 || group > BonusGroups) {
      Rules_Error(kBonusRoutine, file, section, "GROUP " + std::to_string(group) + " OUTSIDE 1..21");
      continue;
    }
    // A reference to the group's running count. It is raised before use, so the first bonus of a
    // group lands in place 1 and a full group's last one in place BonusPlaces.
    int32_t& count = rules.BonusGroupCounts[group];
    if (count >= BonusPlaces) {
      Rules_Error(kBonusRoutine, file, section, "MORE THAN 203 BONUSES IN GROUP " + std::to_string(group));
      continue;
    }
    ++count;
    TBonusTTX& entry = rules.BonusTTXTable[group][count];
    entry.Type = static_cast<uint8_t>(type);
    Rules_LocalizeTexts(file, k, entry.Name, &entry.Descript);
    entry.FileName = keys.ReadString("FileName");
    entry.Image = keys.ReadInteger("Image", -1, 0);
    entry.Value = keys.ReadInteger("Value", -1, 0);
    entry.Previous = keys.ReadInteger("Previous", -1, 0);
    entry.Active = keys.ReadBool("Active", -1, false);
    // These tables hold one record per type. If two sections name the same type, the later one
    // wins here, while both entries stay in BonusTTXTable.
    rules.BonusValueByType[static_cast<size_t>(type)] = entry.Value;
    rules.BonusTypeIndex[static_cast<size_t>(type)] = {group, count};
    // A kind marker maps to its own type number in this table.
    if (BonusType_IsKindMarker(type))
      rules.WeaponBonusTable[static_cast<size_t>(type)] = static_cast<uint8_t>(type);
    // Set before the icons are loaded, because LoadBonusIcons can return without assigning it.
    entry.WindowIcon = -1;
    if (graphics != nullptr) LoadBonusIcons(entry, data, *graphics);
  }
  if (graphics != nullptr) graphics->Texture_SetDefaults(0, 0);
}

void Load_Bonuses(TRulesTables& rules, TGameData& data, bool graphics) {
  TIniFile ini;
  TRulesFile file;
  // A file that does not open leaves the earlier tables as they were, since clearing starts only
  // after this line.
  if (!Rules_OpenFile(data, "Bonuses.Ini", ini, file)) return;
  // The counts and the entries are cleared together: a count left over would make the reader
  // append after the old places.
  rules.BonusGroupCounts.Clear();
  for (int32_t group = 1; group <= BonusGroups; ++group) rules.BonusTTXTable[group].Clear();
  Bonuses_ReadFile(rules, file, data, graphics ? RulesGraphics_Get() : nullptr);
  Config_FreeIni(data, ini);
}

void Load_Bonuses(bool graphics) { Load_Bonuses(GameRules(), GameData(), graphics); }

void Spells_ReadFile(TRulesTables& rules, const TRulesFile& file, TGameData& data, TRulesGraphics* graphics) {
  TIniFile& ini = *file.Base;
  if (graphics != nullptr) graphics->Texture_SetDefaults(3, 2);
  for (int32_t k = 0; k < ini.SectionCount(); ++k) {
    const std::string section = ini.SectionName(k);
    // A school's preset section takes a spell number too (an empty spell): numbers stored in
    // spell books, saves and scenarios count every section of the file.
    if (rules.SpellCount >= MaxSpells) {
      Rules_Error(kSpellRoutine, file, section, "MORE THAN 100 SPELLS");
      // Once the table is full no later section can fit, so the loop ends instead of skipping on.
      // The texture defaults are still put back below.
      break;
    }
    ini.SelectSectionIndex(k);
    // Raised before the read, so after a fresh load section index 0 becomes spell 1, and a
    // section's number is its index plus 1.
    ++rules.SpellCount;
    ReadSpellSection(rules, file, k, section, rules.SpellCount);
    if (graphics != nullptr) LoadSpellIcons(rules.SpellTable[rules.SpellCount], data, *graphics);
  }
  if (graphics != nullptr) graphics->Texture_SetDefaults(0, 0);
}

// Reads the sections named after the schools, which Spells_ReadFile has also numbered as spells.
void Spells_ReadPresets(TRulesTables& rules, const TRulesFile& file) {
  TIniFile& ini = *file.Base;
  for (int32_t school = 0; school < SpellPresetSchools; ++school) {
    auto& names = rules.SpellPresetNames[static_cast<size_t>(school)];
    auto& values = rules.SpellPresetValues[static_cast<size_t>(school)];
    // Emptied before the section is looked up, so a school without one ends with no presets
    // instead of those of an earlier load.
    names = {};
    values = {};
    const std::string section(SpellSchoolNames[static_cast<size_t>(school)]);
    if (!ini.SelectSection(section)) continue;
    const TRulesSection keys(ini);
    for (int32_t n = 1; n <= SpellPresetsPerSchool; ++n) {
      const std::string key = "Preset" + std::to_string(n);
      Rules_CheckListLength(keys, key, 1 + SpellPresetValueCount, kSpellRoutine, file, section);
      names[static_cast<size_t>(n)] = keys.ReadWideString(key, 1);
      // Item 1 of the list is the preset's name, so value v is item v + 1: for Preset2 the third
      // item goes to values[2][2]. Index 0 is not filled in either table.
      for (int32_t v = 1; v <= SpellPresetValueCount; ++v)
        values[static_cast<size_t>(n)][static_cast<size_t>(v)] = keys.ReadInteger(key, v + 1, 0);
    }
  }
}

void Load_Spells(TRulesTables& rules, TGameData& data, bool graphics) {
  TIniFile ini;
  TRulesFile file;
  if (!Rules_OpenFile(data, "Spells.Ini", ini, file)) return;
  rules.SpellTable.Clear();
  rules.SpellCount = 0;
  // ReadSpellSection adds to these lists, so without the reset a second load would enter the
  // battle spells twice.
  rules.SchoolBattleSpells = {};
  Spells_ReadFile(rules, file, data, graphics ? RulesGraphics_Get() : nullptr);
  // Keeps the number of spells as read from the file, apart from the running SpellCount.
  rules.SpellCountLoaded = rules.SpellCount;
  TStringArray effects;
  FindFilesList(data.ProgramFolder + "Effects\\*.aes", effects, false);
  // Reduced to lower-case base names; VideoEffect is lower-cased as well, so letter case does not
  // matter when the two are compared.
  for (std::string& name : effects) name = Rules_LowerBaseName(name);
  rules.EffectFiles = std::move(effects);
  // Reads from the ini opened above, so it has to come before Config_FreeIni. It moves the section
  // selection, which is harmless once the spells are read.
  Spells_ReadPresets(rules, file);
  Config_FreeIni(data, ini);
}

void Load_Spells(bool graphics) { Load_Spells(GameRules(), GameData(), graphics); }

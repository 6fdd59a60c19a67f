/*
 * Fills the coat-of-arms and achievement tables of the rules. Coats come from listing the icon
 * files in the interface folder, achievements from the sections of one INI file, and each load
 * replaces what its table held. CoatIcons and CoatSprites run parallel, so one index picks the
 * same coat in both.
 */
#include "gamedata/Global/CoatsAchievements.h"

#include <algorithm>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/RulesGraphics.h"
#include "gamedata/Global/RulesLoading.h"

void Load_Coats(TRulesTables& rules, TGameData& data) {
  TRulesGraphics* graphics = RulesGraphics_Get();
  // These defaults stay in force for the loads below and are put back to 0, 0 at the end, so a
  // return added in between would have to restore them too.
  if (graphics != nullptr) graphics->Texture_SetDefaults(3, 2);
  const std::string relative = "Common\\Icons\\Coats\\";
  rules.CoatIcons = Rules_ListInterfaceFiles(data, relative, "Coat*.DDS");
  // Five icons give 4; one icon or none gives 0, so 0 does not prove that a coat exists.
  rules.CoatLastIndex = std::max(0, static_cast<int32_t>(rules.CoatIcons.size()) - 1);
  // Sized even without graphics, when the entries keep their default values.
  rules.CoatSprites.assign(rules.CoatIcons.size(), TCoatSprites{});
  rules.CoatIconsNewestTime = 0;
  const std::string folder = data.Folders.InterfaceFolder + relative;
  for (size_t i = 0; i < rules.CoatIcons.size(); ++i) {
    const std::string& name = rules.CoatIcons[i];
    const std::string main = Mods_FindFile(data, folder + name);
    if (graphics != nullptr) {
      TCoatSprites& sprites = rules.CoatSprites[i];
      sprites.Main = graphics->Sprite_Load(main);
      graphics->Sprite_SetSize(sprites.Main, 54, 54);
      graphics->Sprite_SetState(sprites.Main, 0x300, 2);
      sprites.Small = graphics->Sprite_Load(Mods_FindFile(data, folder + "32\\" + name));
      // The 26 and 16 sizes are both clones of the one sprite loaded from "32\".
      sprites.Size26 = graphics->Sprite_Clone(sprites.Small);
      graphics->Sprite_SetSize(sprites.Size26, 26, 26);
      graphics->Sprite_SetState(sprites.Size26, 0x300, 2);
      sprites.Size16 = graphics->Sprite_Clone(sprites.Small);
      graphics->Sprite_SetSize(sprites.Size16, 16, 16);
      graphics->Sprite_SetState(sprites.Size16, 0x300, 2);
    }
    int32_t size = 0;
    int64_t time = 0;
    // Only the main pictures count towards the newest time, which stays 0 when no file information
    // can be read.
    if (GetFileInfo(main, size, time)) rules.CoatIconsNewestTime = std::max(rules.CoatIconsNewestTime, time);
  }
  if (graphics != nullptr) graphics->Texture_SetDefaults(0, 0);
}

void Load_Coats() { Load_Coats(GameRules(), GameData()); }

void Load_Achievements(TRulesTables& rules, TGameData& data) {
  const std::string path = Config_GetPath(data, "Achievements.Ini", CONFIG_FIND);
  // Cleared before the path is checked, so an unreadable file also ends in an empty list.
  rules.AchievementList.clear();
  if (path.empty()) return;
  TIniFile ini;
  if (!ini.Load(path)) return;
  // The remainder keeps the index inside LanguageCodes.
  const std::string_view code = LanguageCodes[data.TextLanguage % LanguageCount];
  rules.AchievementList.resize(static_cast<size_t>(ini.SectionCount()));
  for (int32_t k = 0; k < ini.SectionCount(); ++k) {
    ini.SelectSectionIndex(k);
    TAchievement& achievement = rules.AchievementList[static_cast<size_t>(k)];
    achievement.UID = ini.ReadString("UID");
    achievement.Picture1 = ini.ReadString("FileName", 1);
    achievement.Picture2 = ini.ReadString("FileName", 2);
    achievement.Name = Config_ReadLangText(ini, "Name", code);
    achievement.Text = Config_ReadLangText(ini, "Text", code);
  }
}

void Load_Achievements() { Load_Achievements(GameRules(), GameData()); }

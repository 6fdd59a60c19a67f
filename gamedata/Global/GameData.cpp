/*
 * Holds the shared game data context, resets a context to its start state and switches its text
 * language. The forms without a context work on the shared one.
 */
#include "gamedata/Global/GameData.h"

#include "platform/System/CodePage.h"

TGameData& GameData() {
  static TGameData data;
  return data;
}

void GameData_Init(TGameData& data, std::string_view programFolder) {
  std::string folder(programFolder);
  // An empty folder stays empty, which makes the data folders relative, such as "Landscape\".
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  data.ProgramFolder = folder;
  data.Folders = Folders_Build(folder);
  data.UserFolder.clear();
  data.GameOptionsIni.reset();
  // One empty name, not an empty list: Mods_FindFile then still looks in "Mods\" itself.
  data.ModList.assign(1, std::string());
  data.CurrentModPath.clear();
  data.TextLanguage = langRus;
  data.FallbackLanguage = langRus;
  data.SystemLanguage = Language_FromSystemLocale();
  data.MapTextSecondLanguage = langEng;
  data.LanguagePresent.fill(false);
  for (auto& ini : data.LanguageIni) ini.reset();
  data.ArenaSkipKinds = DefaultArenaSkipKinds;
}

bool Language_Switch(TGameData& data, int32_t language) {
  if (!Language_Valid(language)) return false;
  const uint8_t lang = static_cast<uint8_t>(language);
  data.TextLanguage = lang;
  data.FallbackLanguage = Language_TextFallback(lang);
  // A code page of 0 leaves the current one in place. The code page is set through the platform,
  // not stored in data.
  if (const int codePage = Language_CodePage(lang); codePage != 0) Platform_SetCodePage(codePage);
  return true;
}

bool Language_Switch(int32_t language) { return Language_Switch(GameData(), language); }

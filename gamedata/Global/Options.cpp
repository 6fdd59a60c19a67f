#include "gamedata/Global/Options.h"

#include <cstdio>
#include <string>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/FileSystem.h"

bool Options_OpenUserIni(TIniFile& ini, std::string_view programFolder, std::string_view userFolder) {
  const std::string userFile = std::string(userFolder) + GameOptionsFileName;
  if (Platform_DirExists(userFolder) && Platform_FileExists(userFile)) {
    ini.Load(userFile);
    return true;
  }
  // A missing program copy loads empty, so the user gets an empty options file.
  ini.Load(std::string(programFolder) + GameOptionsFileName);
  const bool saved = Platform_CreateDirs(userFolder) && ini.Save(userFile);
  // From here on the user's copy is the file, whether or not it could be written.
  const std::string bytes = ini.SaveToBuffer();
  ini.LoadFromBuffer(bytes.data(), bytes.size(), userFile);
  return saved;
}

namespace {
// The name as an error line shows it: control characters would break the line.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}
}  // namespace

void Options_LoadGameIni(TGameData& data, std::string_view userFolder) {
  if (!data.GameOptionsIni) {
    data.GameOptionsIni = std::make_unique<TIniFile>();
    data.UserFolder = userFolder.empty() ? GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Thornvale\\"
                                         : std::string(userFolder);
    Options_OpenUserIni(*data.GameOptionsIni, data.ProgramFolder, data.UserFolder);
  }
  TIniFile& ini = *data.GameOptionsIni;
  ini.SelectSection("Main");
  data.ModList.assign(1, std::string());
  // An empty value (the launcher's default game) lists nothing and reads like no key.
  const int32_t count = ini.KeyExists("ModName") ? ini.ValueCount("ModName") : 0;
  if (count > 0) {
    data.ModList.clear();
    for (int32_t i = 1; i <= count; ++i) {
      std::string mod = TrimStr(ini.ReadString("ModName", i));
      // A mod is one folder under Mods: "..", a separator or a drive would read from elsewhere.
      if (!mod.empty() && !IsOneFileName(mod)) {
        // Told on standard error: like the file's other unusable values it does not stop the game.
        const std::string file = data.UserFolder + GameOptionsFileName;
        std::fprintf(stderr, "Options_LoadGameIni(%s) -> MOD NAME \"%s\" IS NO FOLDER NAME\n", file.c_str(),
                     Printable(mod).c_str());
        continue;
      }
      data.ModList.push_back(std::move(mod));
    }
    if (data.ModList.empty()) data.ModList.assign(1, std::string());
  }
  data.CurrentModPath.clear();
  for (const std::string& mod : data.ModList) {
    if (mod.empty()) continue;
    if (Platform_DirExists(data.ProgramFolder + "Mods\\" + mod + "\\")) {
      data.CurrentModPath = "Mods\\" + mod + "\\";
      break;
    }
  }
}

void Options_LoadGameIni(std::string_view userFolder) { Options_LoadGameIni(GameData(), userFolder); }

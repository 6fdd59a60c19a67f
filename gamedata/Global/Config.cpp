#include "gamedata/Global/Config.h"

#include <algorithm>
#include <array>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/FileSet.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char ConfigFolder[] = "Config\\";

std::string ModConfigPath(const TGameData& data, std::string_view relative) {
  return data.ProgramFolder + data.CurrentModPath + ConfigFolder + std::string(relative);
}

std::string BaseConfigPath(const TGameData& data, std::string_view relative) {
  return data.ProgramFolder + ConfigFolder + std::string(relative);
}

// "Deu\Units.Deu" for "Units.Ini" in German.
std::string VariantRelative(std::string_view name, int32_t language) {
  const std::string_view code = Language_Code(language);
  return std::string(code) + "\\" + ChangeExt(name, code);
}

std::string FindModThenBase(const TGameData& data, const std::string& relative) {
  std::string path = ModConfigPath(data, relative);
  if (FileFound(path)) return path;
  // Without a mod both paths are one: a miss is not looked up twice.
  if (data.CurrentModPath.empty()) return std::string();
  path = BaseConfigPath(data, relative);
  if (FileFound(path)) return path;
  return std::string();
}

// The lookups accept any directory entry; a folder or a dangling link under the file's name is
// reported like an unreadable file instead of loading as an empty one.
bool LoadFound(TIniFile& ini, const std::string& path) {
  if (!Platform_FileExists(path)) {
    ini.Clear();
    Engine_AppendError("TIniFile.Load", path, "FILE NOT FOUND");
    return false;
  }
  return ini.Load(path);
}

// Which languages have a folder (any entry of the code's name, in any letter case) in the
// configuration folders a variant lookup searches. Listing them once spares a lookup per missing
// language, each resolving the path's letter case folder by folder.
std::array<bool, LanguageCount> LanguageFolders(const TGameData& data) {
  std::array<bool, LanguageCount> present{};
  auto list = [&](const std::string& folder) {
    TSearchRec search;
    // Every code is three letters: only such names are looked at.
    for (int32_t code =
             FileFindFirst(folder + "???", faDirectory | faHidden | faSysFile | faVolumeID, search);
         code == 0; code = FileFindNext(search)) {
      // A code has no wildcards: it matches its own name in any letter case.
      for (int32_t i = 0; i < LanguageCount; ++i)
        if (MatchesMask(search.name, Language_Code(i))) present[static_cast<size_t>(i)] = true;
    }
    FileFindClose(search);
  };
  list(ModConfigPath(data, {}));
  if (!data.CurrentModPath.empty()) list(BaseConfigPath(data, {}));
  return present;
}

}  // namespace

std::string Config_GetPath(const TGameData& data, std::string_view name, int32_t mode) {
  switch (mode) {
    case CONFIG_FIND:
      return FindModThenBase(data, std::string(name));
    case CONFIG_WRITE: {
      std::string path = ModConfigPath(data, name);
      return DirExists(path) ? path : std::string();
    }
    default:
      return ModConfigPath(data, name);
  }
}

std::string Config_GetPath(std::string_view name, int32_t mode) {
  return Config_GetPath(GameData(), name, mode);
}

std::string Config_GetLangPath(const TGameData& data, std::string_view name, int32_t language, int32_t mode) {
  if (!Language_Valid(language)) return std::string();
  const std::string relative = VariantRelative(name, language);
  switch (mode) {
    case CONFIG_FIND:
      return FindModThenBase(data, relative);
    case CONFIG_FALLBACK: {
      std::string path = FindModThenBase(data, relative);
      if (!path.empty()) return path;
      const int32_t fallback = Language_FolderFallback(static_cast<uint8_t>(language));
      if (fallback < 0 || fallback == language) return std::string();
      return FindModThenBase(data, VariantRelative(name, fallback));
    }
    case CONFIG_WRITE: {
      std::string path = ModConfigPath(data, relative);
      return DirExists(path) ? path : std::string();
    }
    default:
      return ModConfigPath(data, relative);
  }
}

std::string Config_GetLangPath(std::string_view name, int32_t language, int32_t mode) {
  return Config_GetLangPath(GameData(), name, language, mode);
}

std::string Config_SaveJournal(const TGameData& data, std::string_view name) {
  return ModConfigPath(data, ".saving_" + std::string(name) + ".commit");
}

bool Config_LoadIni(TGameData& data, TIniFile& ini, std::string_view name) {
  // An editor save killed midway is finished or undone first: the files read are one save's.
  Platform_RecoverFileSet(Config_SaveJournal(data, name));
  const std::string path = Config_GetPath(data, name, CONFIG_FIND);
  if (path.empty()) return false;
  for (int32_t i = 0; i < LanguageCount; ++i) {
    data.LanguagePresent[static_cast<size_t>(i)] = false;
    data.LanguageIni[static_cast<size_t>(i)].reset();
  }
  // A file that is there but cannot be read was reported by the load; the loader goes on as if
  // the file were missing instead of working from half a table.
  if (!LoadFound(ini, path)) return false;
  const std::array<bool, LanguageCount> folders = LanguageFolders(data);
  for (int32_t i = 0; i < LanguageCount; ++i) {
    if (!folders[static_cast<size_t>(i)]) continue;
    const std::string variant = Config_GetLangPath(data, name, i, CONFIG_FIND);
    if (variant.empty()) continue;
    auto file = std::make_unique<TIniFile>();
    if (!LoadFound(*file, variant)) continue;
    data.LanguageIni[static_cast<size_t>(i)] = std::move(file);
    data.LanguagePresent[static_cast<size_t>(i)] = true;
  }
  return true;
}

bool Config_LoadIni(TIniFile& ini, std::string_view name) { return Config_LoadIni(GameData(), ini, name); }

void Config_FreeIni(TGameData& data, TIniFile& ini) {
  ini.Clear();
  for (int32_t i = 0; i < LanguageCount; ++i) {
    data.LanguageIni[static_cast<size_t>(i)].reset();
    data.LanguagePresent[static_cast<size_t>(i)] = false;
  }
}

void Config_FreeIni(TIniFile& ini) { Config_FreeIni(GameData(), ini); }

std::u16string Config_ReadLangText(TIniFile& ini, std::string_view key, std::string_view suffix) {
  const std::string base(key);
  for (const std::string& name :
       {base + std::string(suffix), base + "Eng", base + "eng", base + "_Eng", base + "ENG"}) {
    if (!ini.KeyExists(name)) continue;
    std::u16string text = ini.ReadWideString(name, -1);
    if (!text.empty()) return text;
  }
  return std::u16string();
}

namespace {

// The variant of a language with the named section selected, or none.
TIniFile* VariantSection(TGameData& data, uint8_t language, const std::string& section) {
  if (!Language_Valid(language) || !data.LanguagePresent[language]) return nullptr;
  TIniFile* variant = data.LanguageIni[language].get();
  return variant != nullptr && variant->SelectSection(section) ? variant : nullptr;
}

}  // namespace

void Config_LocalizedTexts(TGameData& data, TIniFile& base, int32_t section, std::u16string& name,
                           std::u16string* descript) {
  name.clear();
  if (descript) descript->clear();
  if (!base.SelectSectionIndex(section)) return;
  name = base.ReadWideString("Name", -1);
  if (descript) *descript = base.ReadWideString("Descript", -1);
  const std::string sectionName = base.SectionName(section);
  TIniFile* text = VariantSection(data, data.TextLanguage, sectionName);
  if (text == nullptr) return;
  name = text->ReadWideString("Name", -1);
  if (descript) *descript = text->ReadWideString("Descript", -1);
  if (!name.empty() && (descript == nullptr || !descript->empty())) return;
  TIniFile* fallback = VariantSection(data, data.FallbackLanguage, sectionName);
  if (fallback == nullptr) return;
  if (name.empty()) name = fallback->ReadWideString("Name", -1);
  if (descript && descript->empty()) *descript = fallback->ReadWideString("Descript", -1);
}

void Config_LocalizedTexts(TIniFile& base, int32_t section, std::u16string& name, std::u16string* descript) {
  Config_LocalizedTexts(GameData(), base, section, name, descript);
}

std::string Mods_FindFile(const TGameData& data, std::string_view path) {
  // The prefix is cut by length only: a path from elsewhere gives a relative part that no mod
  // holds, so it comes back unchanged.
  const size_t cut = std::min(data.ProgramFolder.size(), path.size());
  std::string relative = LowerStr(path.substr(cut));
  if (const size_t mods = relative.find("mods\\"); mods != std::string::npos) relative.erase(0, mods + 5);
  std::string result(path);
  for (const std::string& mod : data.ModList) {
    if (!mod.empty() && !IsOneFileName(mod)) continue;
    std::string candidate =
        data.ProgramFolder + "Mods\\" + (mod.empty() ? std::string() : mod + "\\") + relative;
    if (FileFound(candidate)) result = std::move(candidate);
  }
  return result;
}

std::string Mods_FindFile(std::string_view path) { return Mods_FindFile(GameData(), path); }

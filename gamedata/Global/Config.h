#pragma once
// Where configuration and data files are found: the configuration folder "Config\" under the
// program folder, overridden by the current mod, with one variant per language in a sub-folder
// named after the language code; data files (models, textures, icons, sounds) overridden by any
// listed mod. Every form taking a TGameData works on that context; the plain forms work on
// GameData(). Paths are full paths in the engine's backslash form.
//
// A rules loader reads its file like this:
//   TIniFile ini;
//   if (!Config_LoadIni(ini, "Units.Ini")) return;          // table left as it was
//   ... walk ini's sections; for localized texts look at
//       GameData().LanguagePresent[lang] / GameData().LanguageIni[lang] ...
//   Config_FreeIni(ini);
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/GameData.h"

// Lookup modes of Config_GetPath and Config_GetLangPath.
inline constexpr int32_t CONFIG_FALLBACK = 0;  // variants: as CONFIG_FIND, then the folder fall-back
inline constexpr int32_t CONFIG_FIND = 1;      // the mod's file, else the program's, else empty
inline constexpr int32_t CONFIG_WRITE = 2;     // the mod's path when its folder exists, else empty
// Any other mode gives the mod's path unchecked (the path a message would name).

// Path of the configuration file name (a bare name such as "Units.Ini").
//   mode 1: ProgramFolder + CurrentModPath + "Config\" + name when it exists, else
//           ProgramFolder + "Config\" + name when that exists, else empty.
//   mode 2: the first form when its folder exists, else empty.
//   other:  the first form, unchecked.
std::string Config_GetPath(const TGameData& data, std::string_view name, int32_t mode);
std::string Config_GetPath(std::string_view name, int32_t mode);

// Path of the language variant of name: the extension replaced by the language code, in the
// sub-folder of that code ("Units.Ini", Deu -> ...Config\Deu\Units.Deu), mod first.
//   mode 1: the mod's variant when it exists, else the program's, else empty.
//   mode 0: as mode 1; when neither exists, the same for the language's folder fall-back
//           (Deu, Fra, Spa, Ita, Por, Pol -> Eng; Bel, Ukr -> Rus), else empty.
//   mode 2: the mod's variant when its folder exists, else empty.
//   other:  the mod's variant, unchecked.
// Empty for a language index outside 0..9.
std::string Config_GetLangPath(const TGameData& data, std::string_view name, int32_t language, int32_t mode);
std::string Config_GetLangPath(std::string_view name, int32_t language, int32_t mode);

// Loads the configuration file (Config_GetPath mode 1) into ini and every language variant that
// exists (mode 1) into data.LanguageIni, setting data.LanguagePresent. False, leaving ini and the
// language files untouched, when the file is in neither folder; false with the load's error line
// when it exists but cannot be read (ini is then empty and no language file is held). A variant
// that cannot be read is reported and counts as missing.
bool Config_LoadIni(TGameData& data, TIniFile& ini, std::string_view name);
// The journal of an editor save of the rules file name and its language files (one set, see
// platform/System/FileSet.h), in the current mod's "Config\"; Config_LoadIni recovers it first.
std::string Config_SaveJournal(const TGameData& data, std::string_view name);
bool Config_LoadIni(TIniFile& ini, std::string_view name);
// Empties ini and lets every held language file go.
void Config_FreeIni(TGameData& data, TIniFile& ini);
void Config_FreeIni(TIniFile& ini);

// From the section selected in ini, the whole value of the first of key + suffix, key + "Eng",
// key + "eng", key + "_Eng", key + "ENG" that exists with a non-empty value; empty when none
// does. Callers pass the code of the text language as the suffix.
std::u16string Config_ReadLangText(TIniFile& ini, std::string_view key, std::string_view suffix);

// The localized texts of section `section` of a rules file loaded with Config_LoadIni, by the one
// rule every rules loader follows: Name (and Descript when descript is given) from the base
// section, read whole; when the TextLanguage variant is loaded and has a section of the same name,
// its values instead (even empty ones), and then each text still empty from the FallbackLanguage
// variant when that is loaded and has the section. Without the TextLanguage variant or its section
// the base texts stay and the fall-back is not consulted. Selects the section in base.
void Config_LocalizedTexts(TGameData& data, TIniFile& base, int32_t section, std::u16string& name,
                           std::u16string* descript = nullptr);
void Config_LocalizedTexts(TIniFile& base, int32_t section, std::u16string& name,
                           std::u16string* descript = nullptr);

// Path of a data file after mod overrides: for every listed mod in order, ProgramFolder +
// "Mods\" + mod + "\" + the path relative to the program folder (lower-cased; anything up to and
// including a first "mods\" dropped) when it exists; the last listed mod that has the file wins.
// The path unchanged when no mod has it. An empty mod name looks in "Mods\" itself.
std::string Mods_FindFile(const TGameData& data, std::string_view path);
std::string Mods_FindFile(std::string_view path);

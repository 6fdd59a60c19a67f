/*
 * Converts between what the launcher's form shows and what its files hold, without keeping state
 * between calls. Languages go through one shared index into two parallel tables, one for interface
 * codes and one for the options file's spelling. Options travel in a plain struct: the file is
 * opened with its section selected, read into the struct, and later written back from it.
 * Resolutions travel as text, so the code that builds a list entry and the code that parses it
 * must agree on the format.
 */
#include "launcher/LauncherOptions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/OptionsFile.h"
#include "platform/System/FileSystem.h"

// The count must match the rows: a larger one would add 0 x 0 entries, and Launcher_ResolutionList
// divides by the height.
const int32_t LauncherDisplayModes[LauncherDisplayModeCount][2] = {
    {4094, 2160}, {3840, 2160}, {2560, 1600}, {2560, 1440}, {2560, 1080}, {2048, 1536},
    {2048, 1080}, {1920, 1200}, {1920, 1080}, {1680, 1050}, {1600, 1200}, {1600, 900},
    {1440, 1080}, {1440, 960},  {1440, 900},  {1400, 1050}, {1366, 768},  {1280, 1024},
    {1280, 960},  {1280, 854},  {1280, 800},  {1280, 768}};

namespace {

constexpr const char* LanguageCodes[7] = {"Eng", "Rus", "Deu", "Fra", "Bel", "Spa", "Ita"};
// Must keep the order of LanguageCodes, since the same radio index reads both tables.
constexpr const char* OptionsLanguageValues[7] = {"eng", "rus", "deu", "fra", "bel", "spa", "Ita"};

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

std::string Launcher_LanguageFromLocale(std::string_view localeName) {
  // The language part ends at the region, encoding or modifier.
  const size_t end = localeName.find_first_of("_-.@");
  // Without a separator the end is npos and the whole name is taken, so plain "de" works like
  // "de_DE.UTF-8".
  std::string language(localeName.substr(0, end));
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (language == "de") return "Deu";
  if (language == "es") return "Spa";
  if (language == "fr") return "Fra";
  if (language == "ru" || language == "uk") return "Rus";
  if (language == "be") return "Bel";
  return "Eng";
}

int Launcher_LanguageIndex(std::string_view langCode) {
  for (int i = 0; i < 7; ++i)
    if (langCode == LanguageCodes[i]) return i;
  return -1;
}

std::string Launcher_LanguageCode(int index) { return index >= 0 && index < 7 ? LanguageCodes[index] : ""; }

int Launcher_OptionsLanguageIndex(std::string_view value) {
  for (int i = 0; i < 7; ++i)
    if (value == OptionsLanguageValues[i]) return i;
  return -1;
}

std::string Launcher_OptionsLanguageValue(int index) {
  return index >= 0 && index < 7 ? OptionsLanguageValues[index] : "";
}

std::string Launcher_LangKey(TIniFile& texts, std::string_view langCode, std::string_view base) {
  std::string key = std::string(base) + "_" + std::string(langCode);
  if (texts.KeyExists(key)) return key;
  // For "Bel" the tries are base_Bel, base_Rus, base_Eng. For other languages this try is already
  // the English one.
  key = std::string(base) + (langCode == "Bel" ? "_Rus" : "_Eng");
  if (texts.KeyExists(key)) return key;
  key = std::string(base) + "_Eng";
  if (texts.KeyExists(key)) return key;
  return std::string();
}

std::string Launcher_Text(TIniFile& texts, std::string_view langCode, std::string_view base) {
  const std::string key = Launcher_LangKey(texts, langCode, base);
  return key.empty() ? std::string() : texts.ReadString(key, -1);
}

bool LauncherOptions_Open(TIniFile& ini, const std::string& programFolder, const std::string& userFolder) {
  const bool ok = Options_OpenUserIni(ini, programFolder, userFolder);
  // Selected even when opening reported a failure, so that LauncherOptions_Read can still run on
  // what was loaded.
  ini.SelectSection("Main");
  return ok;
}

void LauncherOptions_Read(TIniFile& ini, TLauncherOptions& o) {
  o.LanguageIndex = Launcher_OptionsLanguageIndex(ini.ReadString("Global_Language", -1));
  // Only the exact value 2048 counts as high. Any other number shows as off and turns into 1024 on
  // the next write.
  o.ShadowQuality = ini.ReadInteger("Render_ShadowsResolution", -1, 0) == 2048;
  o.AntiAliasing = ini.ReadBool("Render_AntiAliasing", -1, false);
  o.SystemCursor = ini.ReadBool("Render_SystemCursor", -1, false);
  // The game runs in a window only; the stored value is read and then overruled.
  (void)ini.ReadBool("Windowed_Mode", -1, false);
  o.Windowed = true;
  o.AutoLoad = ini.ReadBool("AutoLoad", -1, false);
  // The file stores "enabled" and the form shows "disabled", so the value is turned round here and
  // back in LauncherOptions_Write. The default of false means a missing key reads as no sound.
  o.NoSound = !ini.ReadBool("Music_Enable", -1, false);
  o.No3DSound = ini.ReadBool("No3Dsound", -1, false);
  // Width and height are items 1 and 2 of one key, while -1 elsewhere asks for the whole value.
  o.ResWidth = ini.ReadInteger("ScreenResolution", 1, 0);
  o.ResHeight = ini.ReadInteger("ScreenResolution", 2, 0);
  // A stored 500 is raised to 2000 and a stored 5000 stays. This value is not among the keys
  // written back.
  o.GameStartDelay = std::max(LauncherMinStartDelay, ini.ReadInteger("GameStartDelay", -1, 0));
  o.UsedVideo = ini.ReadInteger("UsedVideo", -1, 0);
  o.ModName = ini.ReadString("ModName", -1);
}

bool LauncherOptions_Write(TIniFile& ini, const TLauncherOptions& o) {
  if (!ini.SelectSection("Main")) return false;
  const std::string language = Launcher_OptionsLanguageValue(o.LanguageIndex);
  // An unknown language leaves the key as it was instead of blanking it.
  if (!language.empty()) ini.WriteString("Global_Language", language, -1);
  ini.WriteString("Render_AntiAliasing", YesNo(o.AntiAliasing), -1);
  ini.WriteString("Render_SystemCursor", YesNo(o.SystemCursor), -1);
  ini.WriteString("Render_ShadowsResolution", o.ShadowQuality ? "2048" : "1024", -1);
  ini.WriteString("Windowed_Mode", YesNo(o.Windowed), -1);
  ini.WriteString("AutoLoad", YesNo(o.AutoLoad), -1);
  ini.WriteString("Music_Enable", YesNo(!o.NoSound), -1);
  ini.WriteString("No3Dsound", YesNo(o.No3DSound), -1);
  ini.WriteString("ModName", o.ModName, -1);
  ini.WriteInteger("ScreenResolution", o.ResWidth, 1);
  ini.WriteInteger("ScreenResolution", o.ResHeight, 2);
  ini.WriteInteger("UsedVideo", o.UsedVideo, -1);
  return true;
}

TStringArray Launcher_ResolutionList(int32_t sw, int32_t sh, bool windowed, std::string_view pseudoSuffix,
                                     bool keepAspect) {
  TStringArray list;
  std::string first = std::to_string(sw) + " x " + std::to_string(sh);
  if (windowed) first += " " + std::string(pseudoSuffix);
  list.push_back(first);
  // Ratios are compared in whole hundredths, cut off rather than rounded: 1920 x 1080 gives 177
  // and 1366 x 768 gives 177 too, though its exact ratio differs slightly.
  const int64_t screenAspect = sh > 0 ? int64_t{sw} * 100 / sh : 0;
  for (const auto& mode : LauncherDisplayModes) {
    const int32_t w = mode[0], h = mode[1];
    // A mode must fit in both directions, and the screen's own size is left out because it already
    // heads the list.
    if (sw < w || sh < h || (sw == w && sh == h)) continue;
    if (keepAspect && screenAspect != int64_t{w} * 100 / h) continue;
    list.push_back(std::to_string(w) + " x " + std::to_string(h));
  }
  return list;
}

int Launcher_ResolutionIndex(const TStringArray& list, int32_t width, int32_t height) {
  const std::string wanted = std::to_string(width) + " x " + std::to_string(height);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == wanted) return static_cast<int>(i);
  // Entry 0 is the screen's own size. In windowed mode its suffix defeats the exact comparison,
  // and this fallback still lands on it.
  return 0;
}

void Launcher_ParseResolution(std::string_view text, int32_t& width, int32_t& height) {
  // In "1920 x 1080 (window)" the width ends at the first space, the x is at 5, and four
  // characters from 7 give 1080 without the suffix. Text with no x gives height 0.
  width = static_cast<int32_t>(ParseInt64(text.substr(0, text.find(' '))));
  const size_t x = text.find('x');
  height = x == std::string_view::npos || x + 2 > text.size()
               ? 0
               : static_cast<int32_t>(ParseInt64(text.substr(x + 2, 4)));
}

TStringArray Launcher_ModFolders(const std::string& programFolder) {
  TStringArray names;
  std::error_code ec;
  const std::filesystem::path mods = Platform_NativePath(programFolder + "Mods");
  for (std::filesystem::directory_iterator it(mods, ec), end; !ec && it != end; it.increment(ec))
    // Hidden folders are no mods, as the system's folder listing leaves them out.
    if (it->is_directory(ec) && it->path().filename().string()[0] != '.')
      names.push_back(it->path().filename().string());
  // Directory iteration has no defined order, so without the sort the list could differ between
  // runs.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Launcher_GameProgram(const std::string& programFolder, const TStringArray& arguments) {
  // The argument is taken relative to the program folder and returned as given, so the caller has
  // to put the folder in front again.
  if (!arguments.empty() && !arguments[0].empty() && Platform_FileExists(programFolder + arguments[0]))
    return arguments[0];
  return LauncherDefaultGameProgram;
}

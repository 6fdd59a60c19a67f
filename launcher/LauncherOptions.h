#pragma once
// The launcher's work that needs no window: the interface language, its texts, the options file,
// the resolution list, the mod list and the game program's name.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"

// Width x height pairs offered below the screen size, in the order shown.
inline constexpr int LauncherDisplayModeCount = 22;
extern const int32_t LauncherDisplayModes[LauncherDisplayModeCount][2];

// The lowest start delay: the game needs this long to find the start handshake.
inline constexpr int32_t LauncherMinStartDelay = 2000;
inline constexpr char LauncherDefaultGameProgram[] = "Thornvale";
inline constexpr char LauncherEditorProgram[] = "Thornvale_RavOzav";

// Interface language code ("Eng", "Rus", "Deu", "Fra", "Bel", "Spa") from a system locale name
// such as "de_DE.UTF-8" or "de-AT"; every other language (Italian too) gives "Eng".
std::string Launcher_LanguageFromLocale(std::string_view localeName);
// Radio index 0..6 of a language code ("Eng" 0 ... "Ita" 6); -1 for any other text.
int Launcher_LanguageIndex(std::string_view langCode);
// Language code of a radio index; empty outside 0..6.
std::string Launcher_LanguageCode(int index);
// Radio index of a "Global_Language" value ("eng" ... "spa", "Ita"; compared exactly); -1 else.
int Launcher_OptionsLanguageIndex(std::string_view value);
// The "Global_Language" value of a radio index; empty outside 0..6.
std::string Launcher_OptionsLanguageValue(int index);

// The texts key for a base name in the language: base_Lang, else base_Rus for "Bel" or base_Eng
// for the others, else base_Eng; empty when none is there. texts has its section selected.
std::string Launcher_LangKey(TIniFile& texts, std::string_view langCode, std::string_view base);
// The whole value of Launcher_LangKey (UTF-8), empty when there is none.
std::string Launcher_Text(TIniFile& texts, std::string_view langCode, std::string_view base);

// The option controls' states as the options file holds them.
struct TLauncherOptions {
  int LanguageIndex = -1;  // -1: the file names no known language
  bool ShadowQuality = false;
  bool AntiAliasing = false;
  bool SystemCursor = false;
  bool Windowed = true;
  bool AutoLoad = false;
  bool NoSound = false;
  bool No3DSound = false;
  int32_t ResWidth = 0;
  int32_t ResHeight = 0;
  int32_t GameStartDelay = LauncherMinStartDelay;
  int32_t UsedVideo = 0;
  std::string ModName;  // empty: the default game
};

// Opens the user's options file into ini and selects section "Main": the user folder's copy, else
// the program folder's copy, which is then saved into the user folder (created when missing).
// Folders are native paths with a trailing "/". False when the user's copy cannot be written.
bool LauncherOptions_Open(TIniFile& ini, const std::string& programFolder, const std::string& userFolder);
// Reads the options from section "Main" (selected by the caller).
void LauncherOptions_Read(TIniFile& ini, TLauncherOptions& options);
// Writes the launcher's keys into section "Main", in their fixed order; every other key stays.
// False, writing nothing, when the file has no section "Main".
bool LauncherOptions_Write(TIniFile& ini, const TLauncherOptions& options);

// The resolution list for a screen of sw x sh: the screen entry first (with the pseudo-full-screen
// suffix in windowed mode), then every smaller display mode, only those of the screen's aspect
// ratio with keepAspect.
TStringArray Launcher_ResolutionList(int32_t sw, int32_t sh, bool windowed, std::string_view pseudoSuffix,
                                     bool keepAspect);
// Index of the entry "w x h" (exact text), 0 when none matches.
int Launcher_ResolutionIndex(const TStringArray& list, int32_t width, int32_t height);
// Width and height of a resolution list text ("1600 x 900", "1920 x 1080 (window)").
void Launcher_ParseResolution(std::string_view text, int32_t& width, int32_t& height);

// Names of the entries under the program folder's "Mods" (folders and plain files; hidden and
// read-only entries left out), sorted by name.
TStringArray Launcher_ModNames(const std::string& programFolder);
// The game program named by the first argument when the program folder holds it, else the default.
std::string Launcher_GameProgram(const std::string& programFolder, const TStringArray& arguments);

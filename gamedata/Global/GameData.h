#pragma once
// The game data context: the program folder and its data folders, the options file and the mod
// choice, and the text languages with the language files of the configuration file being loaded.
// The game holds one (GameData()); tests and tools build their own on a folder of their choice
// and pass it to the lookups of Config.h and Options.h, whose plain forms work on GameData().
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "engine/Tv6_System/Types.h"
#include "gamedata/Global/Folders.h"
#include "gamedata/Global/Language.h"

// Arena scene kinds that the battle-scene chooser passes over: 1 to 10 and 12, one bit per kind.
inline constexpr uint16_t DefaultArenaSkipKinds = 0x17FE;

struct TGameData {
  // Engine form with a trailing backslash; every lookup builds its paths on it.
  std::string ProgramFolder;
  TDataFolders Folders;

  // --- Options and mods (filled by Options_LoadGameIni) ---
  std::string UserFolder;  // engine form, trailing backslash
  // "Options_Game.ini" of the user folder; null until Options_LoadGameIni first runs.
  std::unique_ptr<TIniFile> GameOptionsIni;
  // The folder names of the options key ModName in their order; one empty name without the key.
  TStringArray ModList{std::string()};
  // Empty, or "Mods\" + name + "\" of the first listed mod whose folder exists. Only the
  // configuration lookups use it; data files look through every listed mod.
  std::string CurrentModPath;

  // --- Languages ---
  uint8_t TextLanguage = langRus;           // the language of all texts; set before any rules file
  uint8_t FallbackLanguage = langRus;       // fills a text left empty in TextLanguage
  uint8_t SystemLanguage = langEng;         // taken from the system locale at start
  uint8_t MapTextSecondLanguage = langEng;  // the scenario text files fall back to it
  // Between Config_LoadIni and Config_FreeIni: whether the configuration file being loaded has a
  // variant in language i, and that variant loaded. One configuration file is open at a time.
  std::array<bool, LanguageCount> LanguagePresent{};
  std::array<std::unique_ptr<TIniFile>, LanguageCount> LanguageIni;

  uint16_t ArenaSkipKinds = DefaultArenaSkipKinds;
};

// The game's one context.
TGameData& GameData();

// Puts data back to its start state on the program folder (engine form; a trailing backslash is
// added when missing): the data folders built, no options file, no mod, text language Russian
// with Russian fall-back, the system language from the locale, no language file held.
void GameData_Init(TGameData& data, std::string_view programFolder);

// The worker pool of the game rules: started with 2 workers (at least the processor count).
TParallelizer& GlobalWorkers();

// The units' start, once on the main thread before anything else of the game data: the engine's
// clock as TimeSource, GameData() on the program folder (Engine_ProgramFolder when empty), the
// Steam wrapper bound (and started) when the program is the game, and GlobalWorkers started.
void GameData_Startup(std::string_view programFolder = {}, bool bindSteam = true);
// The units' end: QSAPI_Shutdown when the wrapper is bound, GlobalWorkers ended, GameData()
// emptied.
void GameData_Shutdown();

// The language switch: TextLanguage = language, FallbackLanguage = Russian for Russian,
// Belarusian and Ukrainian, else English, and the narrow-text code page of the language (Italian
// keeps the current one). False, changing nothing, for an index outside 0..9.
bool Language_Switch(TGameData& data, int32_t language);
bool Language_Switch(int32_t language);

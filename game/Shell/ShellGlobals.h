#pragma once
// Program-wide values the start-up sets and every screen reads.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TIniFile;

extern std::string UserFolder;              // engine form, trailing backslash
extern TIniFile* OptionsIni;                // "Options_Game.ini" of UserFolder, section "Main"
extern std::unique_ptr<TIniFile> TextsIni;  // "Texts.ini" of the configuration folder
extern std::string LanguageCode;            // "eng"
extern std::string LanguageCodeUpper;       // "ENG"
extern std::string LanguageSuffix;          // "_Eng"
extern uint8_t TextLanguage;
extern uint8_t FallbackLanguage;
extern int32_t ScreenWidth, ScreenHeight;
extern int32_t GuiWidth, GuiHeight;
extern float GuiXScale, GuiYScale;
extern bool GuiScaled;
extern uint8_t CursorKind;  // 0..8
extern bool SystemCursors;
extern bool MusicEnabled;
extern int32_t InventoryCellSize, InventorySmallCellSize, InventoryListHeight;
extern int32_t MissingSprite;
// The sprite cursor of each kind 1..8 (index 0 unused; -1 not loaded).
extern std::array<int32_t, 9> CursorSprites;

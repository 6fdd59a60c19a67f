#include "game/Shell/ShellGlobals.h"

#include "engine/Tv6_System/IniFile.h"

std::string UserFolder;
TIniFile* OptionsIni = nullptr;
std::unique_ptr<TIniFile> TextsIni;
std::string LanguageCode;
std::string LanguageCodeUpper;
std::string LanguageSuffix;
uint8_t TextLanguage = 0;
uint8_t FallbackLanguage = 0;
int32_t ScreenWidth = 0, ScreenHeight = 0;
int32_t GuiWidth = 0, GuiHeight = 0;
float GuiXScale = 1.0f, GuiYScale = 1.0f;
bool GuiScaled = false;
uint8_t CursorKind = 0;
bool SystemCursors = false;
bool MusicEnabled = false;
int32_t InventoryCellSize = 96, InventorySmallCellSize = 70, InventoryListHeight = 375;
int32_t MissingSprite = -1;
std::array<int32_t, 9> CursorSprites = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

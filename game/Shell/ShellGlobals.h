#pragma once
// Program-wide values the start-up sets and every screen reads.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// ---- The start-up's steps, each callable on its own -----------------------------------------------
struct TMapPipe;
struct TArena;
// The map and arena pipes of the game's scenes, built by the loading screen.
TMapPipe& GameMapPipe();
TArena& GameArena();

// One row of the language table.
struct TShellLanguage {
  std::string_view Code, Upper, Suffix;
  uint8_t Text, Fallback;
  int CodePage;  // 0: the code page is left as it is
};
// The row of "Global_Language" as the options hold it (any letter case); the last row for any
// other text.
const TShellLanguage& Shell_FindLanguage(std::string_view globalLanguage);
// Sets LanguageCode and the other language values, the game data's text languages and the code
// page of narrow texts from the row of globalLanguage.
void Shell_SetLanguage(std::string_view globalLanguage);
// GuiWidth, GuiHeight and their scales for a screen: the screen itself, or the 1500 x 1050
// reference fitted to its aspect when it is smaller; GuiScaled set.
void Shell_SetVirtualScreen(int32_t screenWidth, int32_t screenHeight);
// UserFolder (userFolder, or the local application-data folder + "\Thornvale\"), the options file
// seeded from the program folder's copy when the user has none, OptionsIni, the mod choice and
// the arena keys.
void Shell_OpenOptions(std::string_view userFolder = {});
// Takes the user folder for this game: its options, saves and telemetry belong to one running game,
// whichever run-time folder each game uses. False when another game holds it; a folder where no
// lock file can be made is taken without one.
bool Shell_LockUserFolder();
// The lock file in the user folder.
inline constexpr char UserFolderLockName[] = "Thornvale.lock";
// TextsIni from "Texts.ini" of the configuration folder (the mod's first), section "Texts".
void Shell_LoadTexts();
// The pipes' fixed settings and the options the renderer and the sound read: shadow size,
// alpha to coverage, MusicEnabled.
void Shell_ReadRenderSettings();
// The screen size of "ScreenResolution"; the desktop's when either value is 0, absent or beyond
// any device (16384).
void Shell_ReadScreenSize(int32_t desktopWidth, int32_t desktopHeight);
// The picture of each cursor kind 1..8 in the interface folder's "Common\Cursors\" and the point
// of it that is the pointer's position (the sprite cursors are moved by minus that).
struct TCursorFile {
  const char* Name;
  int32_t HotX, HotY;
};
extern const std::array<TCursorFile, 9> CursorFiles;
// The system cursor of each kind 1..8 (0: not made), made from the cursor pictures of the
// interface folder when SystemCursors is on; true when kind 1 was made, and then it is the
// window's pointer.
extern std::array<intptr_t, 9> SystemCursorHandles;
bool Shell_LoadSystemCursors();

// The scenario start's inputs and progress. The save screen names the save to load, the front
// screens start the thread, the start thread writes the progress and the state, and the loading
// and transfer screens read them each frame.
extern std::string SaveLoad_PendingLoad;        // save file to load next (user folder); empty: none
extern std::atomic<int32_t> StartState;         // 0 not started, 1 running, 3 finished, 4 closed
extern std::atomic<int32_t> LoadProgressCount;  // steps done
extern std::atomic<int32_t> LoadProgressTotal;  // steps expected
// The map screen's flags that the screens lying over it, and the save screen, set.
extern bool MapSuspended;     // another screen lies over the map: no campaign step, no input
extern bool MapPauseMode;     // the pause box is on: game time stops while the hero stands
extern bool MapClickPending;  // a left press on the ground waits to become a march order

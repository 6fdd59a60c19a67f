#pragma once
// The saved games of the user folder in two lists (the player's own saves and quick saves, and the
// automatic saves), the names the game gives its saves, and the saves the list makes. Window-free:
// the save screen (SaveLoadScreen.h) makes a row's widgets through SaveLoad_RowHooks and shows
// the lists; tests drive everything here over a session and a folder of their own.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Button;
struct TGameSession;

struct TSavedGameEntry {
  std::string FileName;  // with ".sav", relative to the user folder
  int64_t FileTime = 0;  // nanoseconds since 1970 (UTC)
  std::u16string ScenarioName;
  std::u16string DisplayName;
  std::array<std::string, 2> Pictures;  // always empty
  TGUI_Button* Button = nullptr;
  int32_t Millisecond = 0, Second = 0, Minute = 0, Hour = 0, Day = 0, Month = 0, Year = 0;
  int32_t Gold = 0;
  int32_t Zero = 0;
  int32_t UnitCount = 0;  // -1: a damaged save, which cannot be loaded
  int32_t GameMinutes = 0;
  std::string SaveKey;                         // the game it belongs to; empty when the head cannot be read
  std::array<int32_t, 3> Sprites{-1, -1, -1};  // display name, scenario name, date line
};
using TSavedGameArr = std::vector<TSavedGameEntry>;

// Where the lists live and what a new save is made of; the save screen fills it when built.
struct TSaveLoadPlace {
  std::string Folder;   // engine form, trailing backslash
  std::u16string Base;  // the player's name: every generated save name begins with it
  std::string Program;  // the program folder for a save's scenario; empty: Engine_ProgramFolder
  TGameSession* Session = nullptr;
  std::u16string CorruptText = u"FileCorrupt";
  // The running game's hero name and map speed, which every save carries.
  std::function<std::u16string()> HeroName;
  std::function<float()> MapSpeed;
  // The local wall clock in nanoseconds since 1970; empty: the system clock.
  std::function<int64_t()> Now;
};
extern TSaveLoadPlace SaveLoad_Place;

// What the screen does with a row: make its widgets (entry in list at index), free them, and tell
// the player why a save was not written. Empty: nothing.
struct TSaveLoadRowHooks {
  std::function<void(TSavedGameEntry& entry, bool manual, int32_t index)> Made;
  std::function<void(TSavedGameEntry& entry)> Freed;
  std::function<void(const TSavedGameEntry& entry)> SaveFailed;
};
extern TSaveLoadRowHooks SaveLoad_RowHooks;

extern TSavedGameArr SaveLoad_ManualList;
extern TSavedGameArr SaveLoad_AutoList;
extern int32_t SaveLoad_Mode;      // 0 closed, 1 load own saves, 2 load automatic saves, 3 save
extern int32_t SaveLoad_Selected;  // row of the current mode's list, -1 none
extern int32_t QuickSaveCounter;   // number of the last quick save
// Whether the lists were read from the folder; they are then kept, never read again.
extern bool SaveLoad_Listed;

constexpr int32_t SaveLoad_NameMax = 58;       // characters of a typed name
constexpr int32_t SaveLoad_AutoSaveKeep = 12;  // automatic saves of one player kept
inline constexpr std::u16string_view SaveLoad_PlaceholderName = u"New Save";

// ---- Names ---------------------------------------------------------------------------------------
// A local wall-clock time split into its fields (months and days from 1).
struct TSaveLoadTime {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
TSaveLoadTime SaveLoad_SplitTime(int64_t nanoseconds);
int64_t SaveLoad_Now();
// base + " " + nnn + " (autosave)".
std::u16string SaveLoad_AutoSaveName(int32_t number);
// base + " " + nnn + " (quicksave)" of QuickSaveCounter + 1, which it raises.
std::u16string SaveLoad_QuickSaveName();
// base + " (yyyy-mm-dd hh-mm)" of the local time now.
std::u16string SaveLoad_DefaultName();
// A typed name as a file's base name: ".sav" dropped, ":" to "-", quotes, slashes, "|" and
// control characters to "_".
std::u16string SaveLoad_CleanName(std::u16string_view name);
// The cleaned name + ".sav", or + "[1].sav", "[2].sav"... when taken in folder.
std::string SaveLoad_FreeFileName(std::string_view folder, std::u16string_view cleaned);
// Whole game minutes of a clock (1/10000 minute) on a date origin (game minutes).
int32_t SaveLoad_GameMinutes(int64_t clock, int32_t origin);
// The highest quick-save number among the manual rows of the base; 0 when there is none.
int32_t SaveLoad_QuickSaveNumber(const TSavedGameArr& manual, std::u16string_view base);

// ---- The lists -----------------------------------------------------------------------------------
// Fills entry from the save at the folder's fileName; a save that cannot be read or whose
// scenario is gone is listed as damaged (unit count -1). The row is made, nothing written.
void SaveLoad_ReadHeader(std::string_view fileName, TSavedGameEntry& entry);
// Adds an existing "*.sav" of the folder to its list.
void SaveLoad_AddFile(std::string_view fileName);
// Frees both lists and reads every "*.sav" of the folder into them; QuickSaveCounter set.
void SaveLoad_ListFolder();
// Frees both lists and forgets the placeholder and the save in flight (which is waited for).
void SaveLoad_Clear();
// Sorts both lists oldest first (rows then take their new index).
void SaveLoad_SortLists();
// The file name of the newest save, empty when there is none: of the running scenario only when
// runningScenario is not empty. On equal times the automatic save wins.
std::string SaveLoad_FindLatestIn(const TSavedGameArr& manual, const TSavedGameArr& automatic,
                                  std::u16string_view runningScenario);
// Deletes each restart copy ("<key>.startscenario") of the folder whose game neither runs
// (GameSaveKey) nor has a save in the lists: nothing can restart from it any more.
void SaveLoad_DeleteUnusedRestartCopies();
// Deletes a row of a list and its file (a file that cannot be deleted stays).
void SaveLoad_DeleteRow(TSavedGameArr& list, int32_t index);

// ---- Saving --------------------------------------------------------------------------------------
// Saves the running game under name (cut to 58 characters) as a new row of the manual list
// (toManualList) or of the automatic list (index -1 a new row, else over that row's file, which
// stays until the new one is whole). Waits for a save still being written first. False when
// nothing could be started. Whether the file was written is known at SaveLoad_Poll.
bool SaveLoad_CreateSave(std::u16string_view name, bool toManualList, int32_t index);
// An automatic save when the option is on: a new number, or over the oldest of the player's twelve.
void SaveLoad_AutoSave();
// Writes the running game over a listed row's file (an empty display name in it).
bool SaveLoad_SaveOver(int32_t index);
// The save screen's placeholder row "New Save", written at once; only this row is ever removed
// as the placeholder.
bool SaveLoad_MakePlaceholder();
void SaveLoad_RemovePlaceholder();
const std::string& SaveLoad_PlaceholderFile();
// Takes the finished save's result: counted in SavesSinceStart when written; otherwise the new
// row goes (a replaced row comes back) and SaveFailed tells why. Called every frame and before
// every save.
void SaveLoad_Poll();
// Waits for the writer, then polls.
void SaveLoad_WaitWriter();

#pragma once
// The main menu the loading screen hands over to and the game returns to, and the reminder a new
// game passes first, offering the prologue. Both windows come from their description files; the
// loader makes them through the builders here so that their buttons are wired.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Saves/SaveLoadScreen.h"  // SaveLoad_FindLatest, for the menu's Continue

class TGUI_Window;
class TGUI_GraphicWindow;

// Set while the main menu (or the scenario choice over it) is shown; the tutorials read it.
extern bool FrontScreenShown;
// Texture slot of the menu's current background picture, 0 none.
extern int32_t MainMenuBackground;

// What the menu asks of screens built elsewhere. Each screen installs its own entry; while one is
// empty the menu does the least it can (shows the screen's window by name when there is one).
struct TMainMenuLinks {
  // Loads the save: hides the menu and shows the scenario loading screen.
  std::function<void(const std::string& savePath)> StartLoad;
  // Prepares the save and load screen: 1 load, 0 save.
  std::function<void(int32_t mode)> SetSaveLoadMode;
  std::function<void()> OpenTutorials, ResetTutorialsShown;
  // The prologue's row of the main scenario list (0 when it is missing) chosen, the user list
  // closed. With no main list the user list's prologue is chosen; false when there is none.
  std::function<bool()> ChoosePrologue;
};
extern TMainMenuLinks MainMenuLinks;
// The save the menu's Continue last started when no StartLoad is installed.
extern std::string MainMenu_LoadPath;

// The first row whose file name contains "Scenario01_Prologue"; -1 (Find) or 0 (Row) when none does.
int32_t TutorReminder_FindPrologue(const std::vector<std::string>& fileNames);
int32_t TutorReminder_PrologueRow(const std::vector<std::string>& fileNames);

// Loader thread: the windows from "MainMenu.ini" and "TutorReminder.ini", wired. Called in place
// of the plain window loads of the two.
TGUI_GraphicWindow* MainMenu_CreateWindow();
TGUI_GraphicWindow* TutorReminder_CreateWindow();
TGUI_GraphicWindow* TutorReminder_Window();
// Frees both windows (shut-down, before the renderer goes).
void MainMenu_FreeWindows();
void MainMenu_WindowProc(int32_t code, TGUI_Window* window);
void TutorReminder_WindowProc(int32_t code, TGUI_Window* window);
// Queues the reminder's show.
void TutorReminder_Show();

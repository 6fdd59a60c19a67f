#pragma once
// The save and load screen over the save lists (SaveLoad.h): the rows of the current tab in the
// region "rgn_Saves", newest at the top, scrolled by the bar, the wheel and the arrow keys; the
// tabs, confirm, cancel and delete. Also what other screens ask of the saves: the newest one for
// "continue", the start of a load, the map menu's save.
#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Object;
class TGUI_Window;
class TGUI_GraphicWindow;

// Loader thread: the window from "SaveLoad.ini", the user folder's saves listed into it. Runs once.
TGUI_GraphicWindow* SaveLoad_CreateWindow();
TGUI_GraphicWindow* SaveLoad_Window();
// Mode 1 load own saves, 2 load automatic saves, 3 save; the caller then shows the window.
void SaveLoad_SetMode(int32_t mode);
void SaveLoad_WindowProc(int32_t code, TGUI_Window* window);
// The rows' places in the region for the current scroll position; rows outside are not drawn,
// rows partly outside take no input.
void SaveLoad_LayoutRows();
// One scroll step up (-1) or down (+1).
void SaveLoad_Scroll(int32_t direction);
// The row of the current mode's list under a left press.
void SaveLoad_SelectRow(int32_t index);
void SaveLoad_Confirm();
void SaveLoad_Cancel();
// The map menu's save button: the save mode with the placeholder row written and the window shown.
void SaveLoad_OpenForSave();
// Puts the manual rows back into the window after a save made from outside the screen.
void SaveLoad_ShowSaveRows();
// Queues the load of a save of the user folder (its file name) for the scenario-start thread and
// shows the loading screen (when it is built; else the load stays queued).
void SaveLoad_StartLoad(const std::string& fileName);
// Whether the load last started was chosen while a game was in play (its map shown or covered):
// a refused load goes back to that map, not to the menu.
extern bool SaveLoad_LoadFromMap;
// A file the player chose that cannot be used: one message box naming it, with the text of the
// Texts key and the error lines of the refusal, which go to standard error as well. The screen's
// notice stands by the owner (a control the choice was made with), else by the pointer.
void SaveLoad_ShowRefused(std::string_view path, std::string_view textKey, std::string_view errors,
                          TGUI_Object* owner = nullptr);
// The newest save (see SaveLoad_FindLatestIn) as a path in the user folder; empty when none.
// Before the window is built the folder is read for it.
std::string SaveLoad_FindLatest();
// What the main menu and the transfer screen ask: the window over the menu (1, load mode) or over
// the map (0, its mode kept); and a load of a save by its path.
void SaveLoad_SetMenuMode(int32_t mainMenuMode);
void SaveLoad_StartLoadPath(const std::string& path);
// Frees the rows and forgets the window (shut-down).
void SaveLoad_FreeWindow();

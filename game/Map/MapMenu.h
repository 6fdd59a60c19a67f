#pragma once
// The menu over the map ("MapMenu.ini"): load, save, restart from the restart copy, options, leave
// to the main menu or the desktop, back to the game. The map is suspended while it shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TGUI_GraphicWindow;
class TGUI_Window;

extern TGUI_GraphicWindow* MapMenu_Window;

// What the menu needs of screens built elsewhere; empty does nothing.
struct TMapMenuHooks {
  std::function<void()> ShowLoad;                          // the save screen in load mode
  std::function<void()> ShowSave;                          // a "New Save" written, the save screen shown
  std::function<void(const std::string& file)> StartLoad;  // load this file of the saves folder
  std::function<void()> MenuMusic;                         // crossfades to the main menu's music
};
extern TMapMenuHooks MapMenuHooks;

// What the windows over the map share: their window from "<name>.ini" (the loader's when it made
// one, else kept in own), the "BLUR" pass of "2D" over the backdrop, the map window's own layer
// given back when they close, and a state request that a missing window ignores.
TGUI_GraphicWindow& MapPopup_LoadWindow(const std::string& name, std::unique_ptr<TGUI_GraphicWindow>& own);
void MapPopup_SetBlur(bool on);
void MapPopup_MapLayerBack();
void MapPopup_Queue(TGUI_Window* window, int32_t code);

// Builds the window from "MapMenu.ini" (loader thread) and returns it.
TGUI_GraphicWindow* MapMenu_CreateWindow();
// Frees the menu's own window (program end, tests).
void MapMenu_Free();
void MapMenu_Open();
void MapMenu_WindowProc(int32_t code, TGUI_Window* window);
// The button actions.
void MapMenu_Load();
void MapMenu_Save();
void MapMenu_Restart();
void MapMenu_Options();
void MapMenu_ExitToMenu();
void MapMenu_ExitToDesktop();
void MapMenu_Close();
// The restart copy of the running scenario: saves folder + GameSaveKey + ".startscenario".
std::string MapMenu_RestartFile();

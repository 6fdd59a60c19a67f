#pragma once
// The small menu over the battle: load, options, leave to the main menu, back to the battle. The
// keys that close it are read per frame, so the stroke that opened it cannot close it.
#include <cstdint>
#include <functional>

extern bool BattleMenuOpen;
extern bool BattleMenuCloseHeld;
// What the menu's entries reach outside the battle; empty: nothing.
struct TBattleMenuCalls {
  std::function<void()> ShowMainMenu;
  std::function<void()> ShowLoadScreen;
  std::function<void()> ShowOptions;
  std::function<void()> DeleteStartScenario;
  std::function<void()> HideBattle;
};
extern TBattleMenuCalls BattleMenuCalls;

class TGUI_GraphicWindow;
class TGUI_Window;
// The menu's window from "BattleMenu.ini"; its entries reach the main menu, the load screen and
// the options unless BattleMenuCalls says otherwise.
TGUI_GraphicWindow* BattleMenu_CreateWindow();
void BattleMenu_WindowProc(int32_t code, TGUI_Window* window);

void BattleMenu_Show();
// The battle as it stands, once, into the target the "2D" scene's blur reads, without the windows'
// picture: the menu shows it blurred behind its panel.
void BattleMenu_RenderBackdrop();
// One frame of the open menu: close key (Space or Escape) down now, released in this frame.
void BattleMenu_Frame(bool closeKeyDown, bool closeKeyReleased);
void BattleMenu_LoadGame();
void BattleMenu_Options();
void BattleMenu_ExitToMenu();
void BattleMenu_Close();

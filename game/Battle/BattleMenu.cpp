#include "game/Battle/BattleMenu.h"

#include "game/Battle/BattleStep.h"

bool BattleMenuOpen = false;
bool BattleMenuCloseHeld = false;
TBattleMenuCalls BattleMenuCalls;

namespace {
void Call(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

void BattleMenu_Show() {
  BattleMenuCloseHeld = false;
  BattleMenuOpen = true;
}

void BattleMenu_Frame(bool closeKeyDown, bool closeKeyReleased) {
  if (!BattleMenuOpen) return;
  // Closing needs the key pressed and released while the menu is on top: the stroke that opened
  // the menu was already down before it.
  if (BattleMenuCloseHeld) {
    if (closeKeyReleased) {
      BattleMenuCloseHeld = false;
      BattleMenu_Close();
    }
  } else if (closeKeyDown) {
    BattleMenuCloseHeld = true;
  }
}

void BattleMenu_LoadGame() {
  BattleMenuOpen = false;
  Battle_Finish(0);
  Call(BattleMenuCalls.HideBattle);
  Call(BattleMenuCalls.ShowMainMenu);
  Call(BattleMenuCalls.ShowLoadScreen);
}

void BattleMenu_Options() {
  BattleMenuOpen = false;
  Call(BattleMenuCalls.ShowOptions);
}

void BattleMenu_ExitToMenu() {
  Call(BattleMenuCalls.DeleteStartScenario);
  BattleMenuOpen = false;
  // The battle's outcome reaches the campaign before the battle is left.
  Battle_Finish(0);
  Call(BattleMenuCalls.HideBattle);
  Call(BattleMenuCalls.ShowMainMenu);
}

void BattleMenu_Close() {
  BattleMenuOpen = false;
  BattleMenuCloseHeld = false;
}

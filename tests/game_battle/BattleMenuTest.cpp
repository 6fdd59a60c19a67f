// The battle menu's keys and the order of leaving the battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleState.h"

namespace {

// Feeds the menu one frame at a time with the key's held and released flags, and records the order
// of the callbacks that leaving fires. Closing takes a press seen while the menu is open, kept in
// BattleMenuCloseHeld, and then a release; the release left over from opening is ignored.
TEST(BattleMenu, TheStrokeThatOpenedItDoesNotCloseIt) {
  BattleMenu_Show();  // on the release of Escape over the battle
  BattleMenu_Frame(false, true);
  BattleMenu_Frame(false, false);
  EXPECT_TRUE(BattleMenuOpen);
  BattleMenu_Frame(true, false);  // a new stroke: pressed...
  EXPECT_TRUE(BattleMenuOpen);
  EXPECT_TRUE(BattleMenuCloseHeld);
  BattleMenu_Frame(true, false);
  EXPECT_TRUE(BattleMenuOpen);
  BattleMenu_Frame(false, true);  // ...and released
  EXPECT_FALSE(BattleMenuOpen);
}

TEST(BattleMenu, LeavingAppliesTheBattleFirst) {
  std::vector<std::string> order;
  const TBattleScreenCalls saved = BattleCalls;
  BattleCalls = {};
  // Finishing the battle refreshes the top bar, so this callback marks when the result is applied.
  BattleCalls.Map_UpdateTopBar = [&] { order.push_back("finish"); };
  BattleMenuCalls = {};
  BattleMenuCalls.DeleteStartScenario = [&] { order.push_back("delete"); };
  BattleMenuCalls.HideBattle = [&] { order.push_back("hide"); };
  BattleMenuCalls.ShowMainMenu = [&] { order.push_back("menu"); };
  BattleMenuCalls.ShowLoadScreen = [&] { order.push_back("load"); };
  BattleMenu_Show();
  BattleMenu_ExitToMenu();
  EXPECT_EQ(order, (std::vector<std::string>{"delete", "finish", "hide", "menu"}));
  EXPECT_FALSE(BattleMenuOpen);
  order.clear();
  BattleMenu_Show();
  BattleMenu_LoadGame();
  // Loading passes through the main menu and, unlike exit, does not delete the start scenario.
  EXPECT_EQ(order, (std::vector<std::string>{"finish", "hide", "menu", "load"}));
  BattleCalls = saved;
  BattleMenuCalls = {};
}

}  // namespace

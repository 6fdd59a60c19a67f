#pragma once
// The achievements board: 50 places, ten to a row, each an icon with a hint, showing the earned
// icon once its place has been earned.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Front/TopScoresFile.h"

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Button;
struct TCampaignHooks;

constexpr int32_t Achievements_PlaceCount = 50;

struct TAchievementPlace {
  int32_t Number = 0;
  std::u16string Text;
  int32_t Value = 0;
  int32_t Icon = -1, EarnedIcon = -1;  // sprite slots
};

struct TAchievementsScreen {
  TGUI_GraphicWindow* Window = nullptr;
  TGUI_Button* Close = nullptr;
  std::array<TAchievementPlace, Achievements_PlaceCount + 1> Places;  // place 0 carries no icon
  std::array<std::unique_ptr<TGUI_Object>, Achievements_PlaceCount> Widgets;
  std::vector<TAchievementRecord> Earned;
  // The places' icon file names (not earned, earned) and hints, from the rules' achievement list
  // in order; places past its end stay empty and show nothing.
  std::array<std::u16string, Achievements_PlaceCount> IconNames, EarnedIconNames, Hints;
  bool KeyHeld = false;
};
extern TAchievementsScreen Achievements;

TGUI_GraphicWindow* Achievements_CreateWindow();
void Achievements_BuildWindow(TGUI_GraphicWindow& window);
void Achievements_WindowProc(int32_t code, TGUI_Window* window);
bool Achievements_IsEarned(int32_t place);
// The names tables from the rules' achievement list (place c is entry c - 1).
void Achievements_FillNames();
// The earned records of the user's "topscore.dat" replace the list; false (list kept) when the
// file is missing or refused.
bool Achievements_LoadEarned();
// Earns a place (1..50): unless it is earned already, appends a record and keeps the list in
// "topscore.dat" at once. A refused file is not overwritten; the place still counts in this run.
void Achievements_Earn(int32_t place);
// The campaign's achievement reports (index into the rules' list) earn their places.
void Achievements_BindSession(TCampaignHooks& hooks);
// Place c's corner: ten to a row, 100 apart, 40 inside the board "w_".
void Achievements_PlacePosition(const TGUI_GraphicWindow& window, int32_t place, int32_t& x, int32_t& y);
void Achievements_Free();

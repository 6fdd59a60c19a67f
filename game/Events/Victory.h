#pragma once
// The victory screen over the battle: the outcome, the army with the experience gained, the
// reward gold and the trophies four at a time; after a defeat, the ways on. What the window
// shows is decided window-free (TVictoryScreen); the window applies it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Window;
struct TGameSession;

constexpr int32_t Victory_SlotCount = 50;
constexpr int32_t Victory_SlotWidth = 96;
constexpr int32_t Victory_ShownTrophies = 4;
// The experience plate under each army card ("Exp_Place").
constexpr int32_t Victory_ExpPlateHeight = 22;
// The trophy that stands for the gold taken.
constexpr uint16_t Victory_GoldTrophy = 39321;

// The last battle as the victory screen reads it.
struct TVictoryResult {
  uint8_t Outcome = 0;      // 0 victory, 1 draw, 2 retreat, 3 lost, 4 surrender
  int32_t RewardGold = -1;  // negative: none
  std::vector<uint16_t> Trophies;
  std::array<int32_t, 13> Gains{};  // roster place 1..12
  bool Defeated = false;            // the player's army was destroyed
  bool SaveExists = false;          // a saved game of the scenario to go back to
};

// The screen's outcome from the battle rules' outcome bytes of the player's side and of the other
// (0 won, 1 undecided, 2 fled, 3 lost, 4 surrendered): a won battle tells how the enemy left.
uint8_t Victory_OutcomeOf(uint8_t own, uint8_t other);

struct TVictoryTrophySlot {
  bool Visible = false;
  int32_t X = 0, Y = -200;
  uint16_t Trophy = 0;
  bool LabelShown = false;  // the gold amount under the gold trophy
  int32_t LabelX = 0, LabelY = 0;
};

struct TVictoryScreen {
  TVictoryResult Result;
  int32_t Victory_FirstTrophy = 0;
  // The window variables and the layout values the screen sets.
  int32_t DefeatMode = 0, RewardVis = 0, ItemsVis = 0, LoadGameVis = 0;
  int32_t ListWidth = 0, ListHeight = 0;
  bool ListSized = false;
  std::array<TVictoryTrophySlot, Victory_SlotCount> Slots{};
  std::string TitleKey;    // "TitleVictory" or "TitleDefeat"
  std::string OutcomeKey;  // the outcome line's text key; empty: hidden
};

// The forms' switches for the result; the first trophy shown is the first of the list.
void Victory_Prepare(TVictoryScreen& screen, int32_t guiWidth);
// The trophy slots from the list's corner (x, y) and height, and the outcome line.
void Victory_LayTrophies(TVictoryScreen& screen, int32_t listX, int32_t listY, int32_t listHeight);
// The left top corners of the army's formation rows in the layout's army area (x, y, width,
// height): the front row centred on the first line, the middle and back rows side by side on the
// second, so that no card, experience plate or gain lies over another.
std::array<std::array<int32_t, 2>, 3> Victory_ArmyRows(int32_t x, int32_t y, int32_t width, int32_t height);
// One trophy back or on; false when the list is at its end.
bool Victory_StepLeft(TVictoryScreen& screen);
bool Victory_StepRight(TVictoryScreen& screen);

// The game the screen reads; nil: GameSession(). Tests give their own.
extern TGameSession* VictorySession;
// The game's screen.
TVictoryScreen& VictoryScreen();
TGUI_GraphicWindow* Victory_CreateWindow();
void Victory_WindowProc(int32_t code, TGUI_Window* window);
// Reads the last battle's result from the game and opens the window.
void Victory_Show();
void Victory_ShowTrophies();
// Continue's change to the campaign, window-free (the decision log's replay calls it too): the new
// levels of the hero's units count as seen.
void Victory_LevelsSeen(TGameSession& session);
void Victory_OnContinue();
void Victory_OnLoadBefore();
void Victory_OnResetBattle();
void Victory_OnExitToMenu();
void Victory_OnExitToWin();
void Victory_OnArrowLeft();
void Victory_OnArrowRight();
void Victory_Free();

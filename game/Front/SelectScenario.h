#pragma once
// The scenario choice screen: the main and the user scenarios as a scrolling column of parchment
// rows under two tabs; a click unfolds a row's description, Yes goes on to the hero choice. The
// rows are built once on the loader thread from the scenario headers (ScenarioList.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/StringList.h"
#include "game/Front/ScenarioList.h"

class TGUI_Window;
class TGUI_GraphicWindow;

// One list: its rows and, once the window is built, each row's widgets in the same places.
struct TScenarioList {
  TScenarioRows Data;
  std::vector<std::unique_ptr<TGUI_Label>> Titles, Kinds;
  std::vector<std::unique_ptr<TGUI_Object>> Backgrounds;  // stay in place: tag = position
  std::vector<std::unique_ptr<TGUI_StringList>> Descriptions;
  std::vector<int32_t> Papers;
  std::vector<uint8_t> Selected;

  int32_t Count() const { return int32_t(Data.Rows.size()); }
  // Exchanges two rows, their backgrounds kept; both unselected.
  void SwapRows(int32_t a, int32_t b);
  int32_t TotalHeight() const;
  void Layout();
  void Draw();
  void Select(int32_t row);
  void Clear();
};
extern TScenarioList MainScenarioList, UserScenarioList;
extern bool UserListShown;
extern int32_t ChosenScenarioRow;
extern std::array<int32_t, 2> ScenarioRowCounts;

// Where the parts of an unfolded row go, from the bottom edge of its row picture down: the paper,
// the description and the roll that closes them, all above the next row, which starts the row's
// text height plus ScenarioUnfold_Extra lower than it would folded.
constexpr int32_t ScenarioUnfold_Extra = 45, ScenarioUnfold_RollHeight = 30;
struct TScenarioUnfold {
  int32_t PaperY = 0, PaperHeight = 0, TextY = 0, RollY = 0;
};
TScenarioUnfold ScenarioList_Unfold(int32_t rowBottom, int32_t textHeight);

// The list shown and chosen from, and its chosen row (nil when it has none).
TScenarioList& SelectScenario_ShownList();
const TScenarioRow* SelectScenario_ChosenRow();

TGUI_GraphicWindow* SelectScenario_CreateWindow();
void SelectScenario_BuildWindow(TGUI_GraphicWindow& window);
void SelectScenario_WindowProc(int32_t code, TGUI_Window* window);
TGUI_GraphicWindow* SelectScenario_Window();
// Both lists' widgets over their rows (the rows filled from the program's and the mod's folders).
void SelectScenario_BuildLists(TGUI_GraphicWindow& window);
void SelectScenario_ShowMainList();
void SelectScenario_ShowUserList();
void SelectScenario_OnYes();
void SelectScenario_OnNo();
// The wheel on the list: the bar's position moved by one step; true when it moved.
bool ScenarioList_Wheel(int32_t delta);
void SelectScenario_Free();

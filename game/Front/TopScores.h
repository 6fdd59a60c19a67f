#pragma once
// The top-scores window: the table of finished games from "topscore.dat" in the user folder, read
// (or made) each time the window opens; ten rows show with their feats' icons.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/Front/TopScoresFile.h"

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Button;

// The columns in the order of a row's labels.
enum TTopScoresColumn : int32_t {
  TopScores_ColNum,
  TopScores_ColUserName,
  TopScores_ColScenario,
  TopScores_ColDifficulty,
  TopScores_ColQuests,
  TopScores_ColTime,
  TopScores_ColWounds,
  TopScores_ColBattles,
  TopScores_ColScores,
  TopScores_ColExperience,
  TopScores_ColumnCount
};
constexpr int32_t TopScores_ShownRows = 10;

struct TTopScoresScreen {
  TGUI_GraphicWindow* Window = nullptr;
  TGUI_Button* Close = nullptr;
  TTopScoresTable Table;
  std::array<std::array<std::unique_ptr<TGUI_Label>, TopScores_ColumnCount>, TopScores_RowCount> Rows;
  std::array<int32_t, TopScores_RowCount> RowY{};
  std::array<int32_t, TopScores_FeatCount> FeatIcons{};  // sprite slots of feats 1..15
  int32_t FeatX = 0, FeatRight = 0;  // the feat icons' row: first x and the board's right edge
  bool KeyHeld = false;
};
extern TTopScoresScreen TopScores;

// Builds the window over the loader's "TopScores" layout.
TGUI_GraphicWindow* TopScores_CreateWindow();
// The same over a window already loaded from its layout (the tests load it themselves).
void TopScores_BuildWindow(TGUI_GraphicWindow& window);
// "topscore.dat" of the user folder.
std::string TopScores_Path();
// Reads the user's file into the table; a missing one is made of placeholder rows and written, a
// damaged one is left alone and placeholders show.
void TopScores_Load();
// The labels of rows 0..9 from the table.
void TopScores_FillRows();
void TopScores_WindowProc(int32_t code, TGUI_Window* window);
void TopScores_Free();

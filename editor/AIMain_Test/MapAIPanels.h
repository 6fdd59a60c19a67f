#pragma once
// The two party columns of the map AI test without a window: the texts of the number, support,
// group, mode and goal labels, the formation cells with their bars and hints, the equipment slots
// with their item hints, the captions of the battle buttons, the list rows' icons, and the clicks
// on the number labels and goal labels. The window draws what these give.
#include <array>
#include <cstdint>
#include <string>

#include "editor/AIMain_Test/MapAITest.h"

struct TBattleTestSetup;

// The texts of one column; a building leaves the group, mode and goal as they were (Keep).
struct TMapAIColumn {
  bool Valid = false;  // the side has a selected row
  int32_t Army = 0;    // the army shown (a building's garrison)
  std::u16string Number, Support, Group, Mode, Goal;
  bool KeepInfo = false;
};
TMapAIColumn MapAIPanel_Column(const TMapAITest& test, int32_t side);

// One formation cell or equipment slot as drawn: empty, or a picture cell of its sheet with bars.
struct TMapAICell {
  bool Empty = true;
  int32_t Picture = 0;     // cell of the unit or item sheet
  int32_t HealthBar = 0;   // green width 0..29; the rest red, all black below 1
  int32_t ExpBar = 0;      // blue from this row to 25, sky blue above
  int32_t Level = 0;       // written when 1 or more
  std::u16string Hint;
};
// Formation cell (x 1..3, y 1..6) of the army; empty for a free or invalid cell.
TMapAICell MapAIPanel_UnitCell(const TMapAITest& test, int32_t army, int32_t x, int32_t y);
// Equipment slot k (1..14) of the side's selected unit; k = 0 gives the caption strip in Hint.
TMapAICell MapAIPanel_Slot(const TMapAITest& test, int32_t side, int32_t k);
// Health bar width and experience bar row of a unit (zero divisors: no health, a full bar).
int32_t MapAIPanel_HealthWidth(int32_t health, int32_t hits);
int32_t MapAIPanel_ExpRow(int32_t experience, int32_t nextLevel);
std::u16string MapAIPanel_ItemHint(const TRulesTables& rules, int32_t item);
// " h:m" of a re-plan this many clock units ahead; empty when it is not ahead.
std::u16string MapAIPanel_ReplanText(int64_t ticksAhead);

struct TMapAIBattleButtons {
  std::array<std::u16string, 2> Caption{u"-", u"-"};
  std::array<bool, 2> Enabled{false, false};
};
TMapAIBattleButtons MapAIPanel_BattleButtons(const TMapAITest& test);
// The number label's click (side 1 or 2): the AI's score of the other army, kept in the relation
// cell (cut to 16 bits); false when both sides are not armies.
bool MapAIPanel_ScoreClick(TMapAITest& test, int32_t side, int32_t& score);
// The goal label's click: the row the other list selects, -1 when none.
int32_t MapAIPanel_GoalRow(const TMapAITest& test, int32_t side);
// A map click (button 1 or 2) on the packed cell: the followed row of that side; false when no
// army stands within 3 cells or its army is not listed.
bool MapAIPanel_SelectAt(TMapAITest& test, int32_t side, uint32_t cell);
// The hint at the packed cell: a living army within 3 cells, else a named building there.
std::u16string MapAIPanel_HintAt(const TMapAITest& test, uint32_t cell);

// The list row's icon: column (state 1..4) and row (group) of the army sheet, or a row of the
// building sheet; Sheet 0 means no picture.
struct TMapAIRowIcon {
  int32_t Sheet = 0;  // 1 army sheet, 2 building sheet
  int32_t Column = 0, Row = 0;
};
TMapAIRowIcon MapAIPanel_RowIcon(const TMapAITest& test, int32_t row, int32_t otherRow);
int32_t MapAIPanel_BuildingIconRow(int32_t category);

// The battle buttons' hand-off: the two parties (button 1: side 1's first, button 2 swapped)
// prepared into the battle test's sides. False when a side has no selected row.
bool MapAIPanel_FillBattleSetup(const TMapAITest& test, int32_t button, TBattleTestSetup& setup);

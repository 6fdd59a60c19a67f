#pragma once
// What a cell card of the battle test's field shows, without a window: its texts, estimates,
// status icons, marker and colours, worked out from the unit on the cell. The window only paints
// the card it is given.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "gamedata/Global/RulesTables.h"

// The cards: 151 x 116, a row 116 high from row 3 at the top, odd rows shifted half a card right.
inline constexpr int32_t BattleCardWidth = 151;
inline constexpr int32_t BattleCardHeight = 116;

struct TBattleCardPos {
  int32_t Top = 0, Left = 0;  // before the half-card shift of odd rows
};
TBattleCardPos BattleField_CardPos(int32_t x, int32_t y);
// The card's left with the shift of odd rows (negative rows too).
int32_t BattleField_CardLeft(int32_t x, int32_t y);
// The card's Tag and back: y x 1000 + x + 3.
inline int32_t BattleField_CardTag(int32_t x, int32_t y) { return y * 1000 + x + 3; }
inline void BattleField_CellOfTag(int32_t tag, int32_t& x, int32_t& y) {
  y = tag / 1000;
  x = tag % 1000 - 3;
}

// The status sheet "Editor/IconBattleStatus.Png": 10 x 9 pictures of 16 x 16, numbered row by row.
inline constexpr int32_t BattleIconColumns = 10;
inline constexpr int32_t BattleIconRows = 9;
inline constexpr int32_t BattleIconSize = 16;
inline constexpr int32_t BattleIconEmpty = 73;
// A weapon kind code of a hand is 113 + the item's main type (its icon 13 + the type); 0 none.
inline constexpr int32_t BattleWeaponCodeBase = 113;
inline constexpr int32_t BattleIconWeaponFirst = 13;
inline constexpr int32_t BattleIconShieldType = 23;  // item type of shields

// 3 undead, 4 invincible, else 2 below a third of the hit points, 1 below two thirds, else 0.
int32_t BattleField_HealthIcon(int32_t health, int32_t hitPoints, bool undead, bool invincible);
// 7 insanity, 9 immobility, 11 paralysation, else 5; one more while the battle counter is positive.
int32_t BattleField_ConditionIcon(bool insanity, bool immobility, bool paralysation, int32_t counter);
// 82 + level; a level outside 0..7 shows the empty icon.
int32_t BattleField_LevelIcon(int32_t level);
// 74 with a lance, else 78; + 2 with the second battle flag; + 1 with fear.
int32_t BattleField_LanceIcon(bool lance, bool secondFlag, bool fear);
// The weapon kind codes of a unit: main hand, off hand, third (the horse slot).
struct TBattleWeaponCodes {
  int32_t Main = 0, Off = 0, Third = 0;
  bool OffIsShield = false;
};
TBattleWeaponCodes BattleField_WeaponCodes(const TRulesTables& rules, const TUnit& unit);

// A number with one decimal, "." before the decimal and "," between thousands.
std::string BattleField_OneDecimal(int64_t tenths);
// A score stored x 10000 with one decimal (12345 reads "1.2").
std::string BattleField_ScoreText(int64_t scaled);
// An unscaled value with one decimal (5 reads "5.0").
std::string BattleField_ValueText(int64_t value);

// The danger marker (red in bits 0-7): the last rule that holds wins.
int32_t BattleField_MarkerColour(int32_t threatBefore, int32_t threatDuring, int32_t blow, int32_t health);

// The colour schemes of the cards.
enum class TCardScheme : uint8_t { Sky, Rose, Grass, Sun, Silver };

struct TBattleCardIcon {
  int32_t Icon = 0, X = 0, Y = 0;
};

struct TBattleCard {
  bool Occupied = false;
  TCardScheme Scheme = TCardScheme::Silver;
  bool FillInverted = false;          // side 2 fills bottom up
  int32_t Bevel = 1;                  // 3 for the acting unit
  bool Acting = false;                // face = the gradient colour, gradient through gamma 600
  bool Target = false;                // face and gradient through brightness 70
  bool ActionCell = false;            // face and gradient through brightness 85
  std::array<std::string, 6> Texts;   // UTF-8
  bool AttackTextSet = false;         // Texts[3]: another attack class leaves it as it was
  std::array<std::string, 5> Values;  // empty: left as it was
  bool ValuesSet = false;             // battle estimates (else "Exp"/"Str", values 3..5 kept)
  std::string ValueHint;
  int32_t Marker = 0;
  int32_t Portrait = -1;  // cell of the portrait sheet
  std::vector<TBattleCardIcon> Icons;
  bool FacingFirstFlag = false;        // money green circle, else sky blue
  int32_t FacingDX = 0, FacingDY = 0;  // the line from (8, 89) to (8 + dx, 89 + dy)
};

// Where the field's units come from: the set-up's sides and unit map in placement mode, the test
// battle's in battle mode.
struct TBattleFieldSource {
  const TBattleArmy* Side1 = nullptr;
  const TBattleArmy* Side2 = nullptr;
  const TCellMap* UnitMap = nullptr;
  const TRulesTables* Rules = nullptr;
  bool BattleMode = false;
  bool Ended = true;                        // shows experience and strength
  const TByteCellMap* ActionMap = nullptr;  // battle mode, decision not made yet
  const TCellMap* Disposition = nullptr;    // 1 = marked
  bool English = false;                     // the hints' words
};
struct TBattleFieldMarks {
  int32_t X = 0, Y = 0;  // highlighted cell
  int32_t TargetUnit = 0, TargetSide = 0, ActingUnit = 0, ActingSide = 0;
};

// The card of cell (x, y); an invalid cell or a unit number outside 1..15 gives an empty card.
TBattleCard BattleField_Card(const TBattleFieldSource& source, const TBattleFieldMarks& marks, int32_t x,
                             int32_t y);
// The cells DrawField repaints: only (x, y) when no acting side is given and y >= 1, else all.
std::vector<std::pair<int32_t, int32_t>> BattleField_CellsToDraw(const TBattleFieldMarks& marks);
// The sum of the units' strength without equipment.
int32_t BattleField_StrengthTotal(const TBattleArmy& side);

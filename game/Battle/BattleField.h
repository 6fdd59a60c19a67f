#pragma once
// The battle field under the mouse: the pick values under the pointer turned into a target and the
// side a melee attacker approaches from, the click that completes the player's turn, the hover
// preview text, and the camera drag. The decisions are window-free: a test hands in the pick
// values the pick passes would hold.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "battle/BattleField.h"
#include "battle/BattleState.h"

// Sub-hex i (0..17) of a marker stands for the directions HexPartSide[i] and HexPartSlot[i]
// (game/Shell/Loading.h).
// The direction arrow's angle (radians) for direction 1..18; 0 outside.
float Direction_ArrowAngle(int32_t direction);

// The pick passes' values under the pointer: the personage bodies' and the markers' (0: nothing).
struct TFieldPick {
  int32_t Body = 0;
  int32_t Marker = 0;
};
// What the pointer is on. A cell for an empty-cell spell: Side = -(column + 3), Unit = -(row - 1).
struct TFieldTarget {
  int32_t Side = 0, Unit = 0;
  float Angle = 0;
  bool HasApproach = false;
  TCell Approach{};
  bool BodyHit = false;
};
// The target under the pick values for the acting unit of turn; false when there is none or a
// melee attacker cannot reach the side it would strike from.
bool Field_PickTargetFrom(TBattle& battle, const TBattleTurn& turn, const TFieldPick& pick,
                          TFieldTarget& out);
// Whether the acting unit strikes from a neighbour cell (melee, or an approach spell selected).
bool Field_AttacksInMelee(const TBattleState& state, const TBattleTurn& turn, const TRulesTables& rules);
// The window-free click: completes turn (BattleStepState 2) from the pick values. True when the
// turn was decided.
bool Field_ClickAt(TBattle& battle, TBattleTurn& turn, const TFieldPick& pick);

// A point of the w x h screen whose click would decide turn: an enemy the turn can act on first,
// else any unit it can act on, else (nothing to act on) any unit. open(x, y) says whether the
// field takes the pointer there. False when the picks show none.
bool Field_FindClickPoint(TBattle& battle, const TBattleTurn& turn,
                          const std::function<TFieldPick(int32_t x, int32_t y)>& pick,
                          const std::function<bool(int32_t x, int32_t y)>& open, int32_t w, int32_t h,
                          int32_t& x, int32_t& y);

// Where the game reads the pick passes (pointer in screen pixels); empty: nothing under it.
extern std::function<TFieldPick(int32_t x, int32_t y)> Field_ReadPick;
// The screen's versions over CurrentTurn and the battle model; false while no input is awaited.
bool Field_PickTarget(int32_t x, int32_t y, TFieldTarget& out);
bool Field_Click(int32_t x, int32_t y);
// The pointer moved over the field: the highlight and card 2 follow it, and while the player
// chooses, the general hint shows the preview of the action on the unit under it (else it closes).
void Field_Hover(int32_t x, int32_t y, const std::function<std::u16string(std::string_view)>& text);

// The statistic 0..7's name in the hint keys ("Health" .. "MagicDefense"); "" outside.
const char* Stat_TitleKey(int32_t stat);
// The hover preview: the change record's lines, joined with the hint's line break "#\".
// text(key) gives the text of a key of section "Hints".
std::u16string Preview_Text(const TUnitChange& change,
                            const std::function<std::u16string(std::string_view)>& text);

// Camera drag: right press starts it, moves turn the camera angles by 1/150 radian a pixel.
struct TCameraDrag {
  bool Dragging = false, Changed = false;
  int32_t OriginX = 0, OriginY = 0;
  float StartAngleX = 0, StartAngleY = 0;
};
extern TCameraDrag CameraDrag;
void Field_RightDown(int32_t x, int32_t y, float angleX, float angleY);
// The camera angles for the pointer at (x, y); false when nothing changes.
bool Field_Drag(int32_t x, int32_t y, float& angleX, float& angleY);
void Field_RightUp();

// What a personage's field marker shows: kind 0 none, 1 enemy, 2 active unit, 3 friend; shown
// until Expiry (ms; MarkerLasting: until changed); placed under the unit.
constexpr int32_t MarkerLasting = 2147483647;
struct TMarkerView {
  uint8_t Kind = 0;
  bool Shown = false, Aimed = false, Refreshed = false;
  int32_t Expiry = 0;
  float X = 0, Y = 0, Z = 0;
};
extern std::array<std::array<TMarkerView, BattleUnitsPerSide>, BattleSides> MarkerViews;
// The unit whose marker is highlighted under the pointer (0, 0: none).
extern int32_t HoveredSide, HoveredUnit;
// The marker's picture below "Common\" for its kind and aim ("" for kind 0); the shadow takes
// the same name + "-darken".
std::string Marker_PictureName(uint8_t kind, bool aimed);
// Where the game shows, hides and re-textures the marker's meshes; empty in the tests.
extern std::function<void(int32_t side, int32_t unit, const TMarkerView& view, bool retexture)> Marker_Apply;

TMarkerView* Marker_View(int32_t side, int32_t unit);
// aimMode 1 sets the aimed flag, 2 clears it.
void Marker_Show(int32_t side, int32_t unit, bool shown, bool retexture, int32_t aimMode);
void Marker_SetForStep(uint8_t kindCode, int32_t side, int32_t unit, int32_t expiry);
void Marker_SetForCell(uint8_t kindCode, int32_t x, int32_t y);
// All personage markers hidden and re-marked for the awaited input, or following the timeline.
void Markers_Refresh(int32_t now);
// Hides the markers whose time is over; true when any was.
bool Markers_Expire(int32_t now);
void Hover_Highlight(int32_t side, int32_t unit);

// The pointer moved over the field while the player chooses: the highlight, card 2 and the hover
// preview of what the action would do to the unit under it ("" for none). text: see Preview_Text.
std::u16string Field_HoverAt(TBattle& battle, const TBattleTurn& turn, const TFieldPick& pick,
                             const std::function<std::u16string(std::string_view)>& text);

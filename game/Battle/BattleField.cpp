/*
 * Turns the pick values under the pointer into a unit or cell, checks it against the acting unit's
 * reach and the ActionMap, and derives the player's turn, the hover preview and the highlight from
 * it. Field_PickTargetFrom is the shared core of click, hover and click-point search; Field_Click,
 * Field_Hover and Field_PickTarget wrap that logic over CurrentTurn and Battle_Current. Marker
 * state lives in MarkerViews and goes out through Marker_Apply: Markers_Refresh rebuilds it from
 * the ActionMap or the timeline, and Markers_Expire ends timed markers. CameraDrag carries the
 * right-button drag from press to release.
 */
#include "game/Battle/BattleField.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "battle/AIMoveMaps.h"
#include "battle/AIOrders.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/BattleStep.h"
#include "game/Shell/Loading.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"

using B = TBonusType;

// May stay empty: each function here that reads the pick tests it first, since calling an empty
// std::function throws.
std::function<TFieldPick(int32_t x, int32_t y)> Field_ReadPick;
TCameraDrag CameraDrag;

float Direction_ArrowAngle(int32_t direction) {
  constexpr float pi = std::numbers::pi_v<float>;
  // Entries 1..6 lie 60 degrees apart starting at -30, and 7..12 lie halfway between them: 7
  // points to 0, between 1 (-30) and 2 (+30).
  static const float angles[13] = {0, -pi / 6, pi / 6,     pi / 2, 5 * pi / 6,  -5 * pi / 6, -pi / 2,
                                   0, pi / 3,  2 * pi / 3, pi,     -2 * pi / 3, -pi / 3};
  // 13..18 point the same way as 1..6, so direction 14 takes the angle of 2, pi/6.
  if (direction >= 13 && direction <= 18) direction -= 12;
  return direction >= 1 && direction <= 12 ? angles[direction] : 0.0f;
}

namespace {

// The selected spell of the turn's unit; nil when none is selected or the slot holds none.
const TSpell* SelectedSpell(const TBattleState& state, const TBattleTurn& turn, const TRulesTables& rules) {
  const TUnit* u = Battle_Unit(state, turn.Side, turn.Unit);
  // Param1 is a 1-based spell book slot and 0 means no spell; the range test has to come before
  // the index Param1 - 1.
  if (!u || turn.Param1 < 1 || turn.Param1 > UnitSpellBookSize) return nullptr;
  return Spell_Of(rules, u->SpellBook[turn.Param1 - 1].Spell);
}

// Accepts a null spell, so the result of SelectedSpell can be passed in unchecked.
bool SpellHasCondition(const TSpell* spell, TSpellCondition condition) {
  if (!spell) return false;
  for (uint8_t c : spell->Condition)
    if (c == static_cast<uint8_t>(condition)) return true;
  return false;
}

// The neighbour of cell in direction whose distance is within reach.
bool Reachable(const TBattleState& state, const TCell& cell, int32_t direction, int32_t reach, TCell& out) {
  // The neighbour test must come first: it fills out, which the move map lookup then reads.
  return Cell_Neighbour(state, cell, direction, out) && CellMap_Get(state.PlayerMoveMap, out) <= reach;
}

}  // namespace

bool Field_AttacksInMelee(const TBattleState& state, const TBattleTurn& turn, const TRulesTables& rules) {
  const TUnit* u = Battle_Unit(state, turn.Side, turn.Unit);
  if (!u) return false;
  if (u->AttackClass == AttackMelee) return true;
  const bool levitates = BattleUnit_HasBonus(state, turn.Side, turn.Unit, B::bLevitation);
  const bool punishing = BattleUnit_HasBonus(state, turn.Side, turn.Unit, B::tPunishingFire);
  const TSpell* spell = SelectedSpell(state, turn, rules);
  return (levitates || punishing) && spell && spell->NeedsNearby;
}

bool Field_PickTargetFrom(TBattle& battle, const TBattleTurn& turn, const TFieldPick& pick,
                          TFieldTarget& out) {
  const TBattleState& state = battle.State;
  // Clears what an earlier call left, so HasApproach and Approach hold their defaults unless the
  // melee branch sets them.
  out = TFieldTarget{};
  int32_t bodySide = 0, bodyUnit = 0;
  if (pick.Body > 0) {
    // A pick value packs the unit in bits 0..4, the side in bits 5..10 and, for markers, the
    // sub-hex part from bit 11 up. Marker 6210 is 3 * 2048 + 2 * 32 + 2: part 3, side 2, unit 2.
    bodySide = (pick.Body >> 5) & 63;
    bodyUnit = pick.Body & 31;
  }
  int32_t side = 0, unit = 0, part = 0;
  if (pick.Marker > 0) {
    side = (pick.Marker >> 5) & 63;
    unit = pick.Marker & 31;
    part = pick.Marker >> 11;
  }
  const TUnit* self = Battle_Unit(state, turn.Side, turn.Unit);
  if (!self) return false;
  // Side 3 in a marker stands for a field cell, not a unit; its part and unit bits then hold the
  // column and row.
  const bool onCell = pick.Marker > 0 && side == 3;
  if (pick.Body <= 0 && (pick.Marker <= 0 || onCell)) {
    // Only a spell that targets empty cells takes a cell.
    if (!onCell || self->AttackClass != AttackMagic ||
        !SpellHasCondition(SelectedSpell(state, turn, battle.UnitRules.Rules), TSpellCondition::cEmpty))
      return false;
    // Part 4 and unit 2 give column 1, row 3, stored as Side -4, Unit -2. Field_ClickAt reverses
    // this: 4 - 3 = 1 and 1 + 2 = 3.
    const int32_t column = part - 3, row = unit + 1;
    if (!Hex_CellValid(column, row, 0)) return false;
    out.Side = -(column + 3);
    out.Unit = -(row - 1);
    return true;
  }
  bool bodyHit = false;
  // A body in front of another unit's marker wins. If both name the same unit the marker is kept,
  // because only it tells which part of the hex is meant.
  if (pick.Body > 0 && (pick.Marker <= 0 || side != bodySide || unit != bodyUnit)) {
    side = bodySide;
    unit = bodyUnit;
    part = 0;
    bodyHit = true;
  }
  // The pick values come from colours: a part or side beyond the tables is nothing.
  if (side < 1 || unit < 1 || side > BattleSides || unit > BattleUnitsPerSide || part > 17) return false;
  // Filled before the melee checks, so out can name a unit even when the result is false; callers
  // must go by the result.
  out.Side = side;
  out.Unit = unit;
  out.BodyHit = bodyHit;
  if (!Field_AttacksInMelee(state, turn, battle.UnitRules.Rules)) return true;

  // PlayerMoveMap values up to this limit count as reachable; levitation swaps the limit for
  // MoveMapFree.
  const int32_t reach =
      BattleUnit_HasBonus(state, turn.Side, turn.Unit, B::bLevitation) ? MoveMapFree : MoveMapNoTarget;
  if (side == turn.Side) return false;
  const TCell target = BattleUnit_Cell(state, side, unit);
  const bool pike = WeaponKind(*self) == static_cast<uint8_t>(B::bPike);
  const int32_t directions = pike ? 18 : 6;
  TCell cell;
  int32_t direction = 0;
  bool usable = false;
  if (pike) {
    const int32_t slot = HexPartSlot[size_t(part)];
    // A pike tries the direction 12 higher first and falls back to the plain one: slot 2 tries 14,
    // then 2. Both give the same arrow angle.
    direction = slot <= 6 ? slot + 12 : slot;
    usable = Reachable(state, target, direction, reach, cell);
    if (!usable) {
      direction = slot;
      usable = Reachable(state, target, direction, reach, cell);
    }
  } else {
    direction = HexPartSide[size_t(part)];
    usable = Reachable(state, target, direction, reach, cell);
  }
  // A body hit carries no part, so the direction read from part 0 means nothing and the search
  // below has to choose.
  if (bodyHit) usable = false;
  if (!usable) {
    int32_t count = 0, last = 0, preferred = 0, best = 0;
    for (int32_t d = 1; d <= directions; ++d) {
      if (!Cell_Neighbour(state, target, d, cell)) continue;
      if (CellMap_Get(state.PlayerMoveMap, cell) <= reach) {
        ++count;
        last = d;
      }
      // The lowest positive AIMap value among the neighbours wins, whether or not that cell is
      // reachable; the final check below settles that.
      const int32_t preference = CellMap_Get(state.AIMap, cell);
      if (preference > 0 && (best == 0 || preference < best)) {
        best = preference;
        preferred = d;
      }
    }
    // With a single reachable side, that side is taken whatever was pointed at. With several, a
    // body hit takes the preferred side, while a marker hit keeps its own unreachable direction
    // and is refused below.
    if (count == 1)
      direction = last;
    else if (bodyHit)
      direction = preferred;
  }
  // Needed even when the direction was already usable or counted: the loop overwrites cell with
  // each neighbour, so this call restores the one that belongs to direction.
  if (!Reachable(state, target, direction, reach, cell)) return false;
  out.HasApproach = true;
  out.Approach = cell;
  out.Angle = Direction_ArrowAngle(direction);
  return true;
}

bool Field_ClickAt(TBattle& battle, TBattleTurn& turn, const TFieldPick& pick) {
  TBattleState& state = battle.State;
  TFieldTarget target;
  if (!Field_PickTargetFrom(battle, turn, pick, target)) return false;
  const TCell clicked = target.Side < 0 ? Cell_Make(-target.Side - 3, 1 - target.Unit)
                                        : BattleUnit_Cell(state, target.Side, target.Unit);
  const uint8_t code = CellMap_GetByte(state.ActionMap, clicked);
  // A target without an action is refused while any cell of the map offers one. If none does, the
  // click is accepted and turn stays as it was, so a unit with nothing to do can still end its
  // turn.
  if (code <= 1) {
    for (uint8_t c : state.ActionMap)
      if (c > 1) return false;
    return true;
  }
  const bool cell = target.Side < 0;
  // A cell target stores 0, 0 here; its place goes into CellX and CellY below.
  turn.TargetSide = cell ? 0 : target.Side;
  turn.TargetUnit = cell ? 0 : target.Unit;
  turn.GoalX = target.Approach.X;
  turn.GoalY = target.Approach.Y;
  turn.Action = code;
  if (!cell && Field_AttacksInMelee(state, turn, battle.UnitRules.Rules)) {
    // Melee also needs the way to the approach cell, so the order is followed over the player's
    // move map; other actions only record the clicked cell.
    AI_FollowOrder(state, state.PlayerMoveMap, target.Approach, turn);
    const int32_t distance = CellMap_Get(state.PlayerMoveMap, target.Approach);
    // A distance of MoveMapNoTarget or more, which the levitation limit may let through, leaves
    // PlayerApproach unchanged.
    if (distance < MoveMapNoTarget) state.PlayerApproach = distance;
  } else {
    turn.CellX = clicked.X;
    turn.CellY = clicked.Y;
  }
  return true;
}

// Samples the screen every 6 pixels, starting at 3, and keeps the points of one best target; among
// equal ranks the first one found stays. On false, x and y are not written.
bool Field_FindClickPoint(TBattle& battle, const TBattleTurn& turn,
                          const std::function<TFieldPick(int32_t x, int32_t y)>& pick,
                          const std::function<bool(int32_t x, int32_t y)>& open, int32_t w, int32_t h,
                          int32_t& x, int32_t& y) {
  const TBattleState& state = battle.State;
  bool anyAction = false;
  for (uint8_t c : state.ActionMap) anyAction = anyAction || c > 1;
  constexpr int32_t Step = 6;
  int32_t best = 0;  // 3 enemy to act on, 2 unit to act on, 1 any unit
  int32_t bestSide = 0, bestUnit = 0;
  std::vector<std::pair<int32_t, int32_t>> points;  // where the best target was picked
  for (int32_t py = Step / 2; py < h; py += Step)
    for (int32_t px = Step / 2; px < w; px += Step) {
      if (open && !open(px, py)) continue;
      TFieldTarget target;
      if (!Field_PickTargetFrom(battle, turn, pick(px, py), target) || target.Side < 0) continue;
      const uint8_t code = CellMap_GetByte(state.ActionMap, BattleUnit_Cell(state, target.Side, target.Unit));
      // Rank 1 exists only when no cell offers an action, matching Field_ClickAt, which refuses a
      // unit without an action otherwise.
      const int32_t rank = code > 1 ? (target.Side != turn.Side ? 3 : 2) : anyAction ? 0 : 1;
      if (rank > best) best = rank, bestSide = target.Side, bestUnit = target.Unit, points.clear();
      if (rank == best && rank > 0 && target.Side == bestSide && target.Unit == bestUnit)
        points.emplace_back(px, py);
    }
  if (best == 0 || points.empty()) return false;
  // The picked point nearest the middle of the target's picks: a click a pixel off its edge would miss.
  int64_t mx = 0, my = 0;
  // The mean itself may lie off the target or where open refuses, so the nearest sampled point is
  // returned. Picks at x 3, 9 and 21 average 11, which gives 9.
  for (const auto& [px, py] : points) mx += px, my += py;
  mx /= int64_t(points.size()), my /= int64_t(points.size());
  int64_t nearest = INT64_MAX;
  for (const auto& [px, py] : points) {
    const int64_t d = (px - mx) * (px - mx) + (py - my) * (py - my);
    if (d < nearest) nearest = d, x = px, y = py;
  }
  return true;
}

bool Field_PickTarget(int32_t x, int32_t y, TFieldTarget& out) {
  if (BattleStepState != 1 || !Field_ReadPick) return false;
  TBattle battle = Battle_Current();
  return Field_PickTargetFrom(battle, CurrentTurn, Field_ReadPick(x, y), out);
}

void Field_Hover(int32_t x, int32_t y, const std::function<std::u16string(std::string_view)>& text) {
  if (!Field_ReadPick || !BattleModel().UnitRules) return;
  TBattle battle = Battle_Current();
  // Runs before the hint table is looked at, so the highlight and card 2 follow the pointer even
  // when there are no hints.
  const std::u16string preview = Field_HoverAt(battle, CurrentTurn, Field_ReadPick(x, y), text);
  if (HintTable.empty()) return;
  THint& hint = HintTable.front();
  if (preview.empty()) {
    // Only the preview's own hint closes: a button's hint keeps its owner.
    if (hint.OpenSet == HintManual) hint.Reset();
    return;
  }
  hint.Setup(HintManual, HintManual, nullptr, false, nullptr);
  Hint_SetText(preview);
  hint.ShowNow();
}

bool Field_Click(int32_t x, int32_t y) {
  if (BattleStepState != 1 || !Field_ReadPick) return false;
  TBattle battle = Battle_Current();
  // Works on a copy, so a refused click leaves CurrentTurn untouched.
  TBattleTurn turn = CurrentTurn;
  if (!Field_ClickAt(battle, turn, Field_ReadPick(x, y))) return false;
  return Battle_CompleteTurn(turn);
}

const char* Stat_TitleKey(int32_t stat) {
  static const char* const names[UnitStatCount] = {"Health",          "Initiative",  "AttackMelee",
                                                   "AttackBow",       "SpellPower",  "MeleeDefense",
                                                   "DistanceDefense", "MagicDefense"};
  return stat >= 0 && stat < UnitStatCount ? names[stat] : "";
}

// Every line starts with the break and the first break is cut at the end, so no line needs to know
// whether it comes first. A HealthDelta of -12 with Killed set gives the Health_Dec text, " -12",
// the break and the Target_Defeated text.
std::u16string Preview_Text(const TUnitChange& change,
                            const std::function<std::u16string(std::string_view)>& text) {
  auto key = [&](std::string_view k) { return text ? text(k) : std::u16string(); };
  auto number = [](int64_t v, bool sign) {
    std::string s = (sign && v > 0 ? "+" : "") + std::to_string(v);
    return std::u16string(s.begin(), s.end());
  };
  std::u16string out;
  auto line = [&](const std::u16string& s) { out += u"#\\" + s; };
  if (change.HealthDelta > 0) line(key("Health_Inc") + u" " + number(change.HealthDelta, true));
  if (change.HealthDelta < 0) line(key("Health_Dec") + u" " + number(change.HealthDelta, true));
  for (int32_t i = 0; i < UnitStatCount; ++i)
    if (change.StatDelta[size_t(i)] != 0)
      line(key(std::string(Stat_TitleKey(i)) + "_Title") + u" " + number(change.StatDelta[size_t(i)], true));
  // Mana loss is shown without a sign, -5 as "= 5"; widening before the negation keeps the lowest
  // int32 value from overflowing.
  if (change.ManaDelta < 0) line(key("Spell_Dec") + u" = " + number(-int64_t(change.ManaDelta), false));
  if (change.ManaDelta > 0) line(key("Spell_Inc") + u" = " + number(change.ManaDelta, false));
  if (change.Killed) line(key("Target_Defeated"));
  if (change.PreviewFlags[0]) line(key("Shield_Full_Block"));
  if (change.PreviewFlags[1]) line(key("Physically_Invulnerable"));
  if (out.starts_with(u"#\\")) out.erase(0, 2);
  return out;
}

void Field_RightDown(int32_t x, int32_t y, float angleX, float angleY) {
  CameraDrag.Dragging = true;
  CameraDrag.OriginX = x;
  CameraDrag.OriginY = y;
  CameraDrag.StartAngleX = angleX;
  CameraDrag.StartAngleY = angleY;
}

bool Field_Drag(int32_t x, int32_t y, float& angleX, float& angleY) {
  if (!CameraDrag.Dragging || (x == CameraDrag.OriginX && y == CameraDrag.OriginY)) return false;
  // Angles are computed from the press point, not added up per move, so rounding does not build
  // up. A pointer 75 pixels above the origin adds 0.5 radian to angleX.
  angleX = CameraDrag.StartAngleX + float(CameraDrag.OriginY - y) / 150.0f;
  angleY = CameraDrag.StartAngleY + float(CameraDrag.OriginX - x) / 150.0f;
  CameraDrag.Changed = true;
  return true;
}

void Field_RightUp() { CameraDrag.Dragging = false; }

std::array<std::array<TMarkerView, BattleUnitsPerSide>, BattleSides> MarkerViews;
int32_t HoveredSide = 0, HoveredUnit = 0;
std::function<void(int32_t side, int32_t unit, const TMarkerView& view, bool retexture)> Marker_Apply;

std::string Marker_PictureName(uint8_t kind, bool aimed) {
  switch (kind) {
    case 1:
      return aimed ? "Selections\\Enemy_Aimed" : "Selections\\Enemy_can_be_Aimed";
    case 2:
      return "Selections\\Unit_Active";
    case 3:
      return aimed ? "Selections\\Friend_Aimed" : "Selections\\Friend_can_be_Aimed";
    default:
      return {};
  }
}

// Maps 1-based side and unit numbers to the 0-based table and gives null outside it.
// Hover_Highlight relies on this, as its 0, 0 for no unit finds no view.
TMarkerView* Marker_View(int32_t side, int32_t unit) {
  if (side < 1 || side > BattleSides || unit < 1 || unit > BattleUnitsPerSide) return nullptr;
  return &MarkerViews[size_t(side - 1)][size_t(unit - 1)];
}

void Marker_Show(int32_t side, int32_t unit, bool shown, bool retexture, int32_t aimMode) {
  TMarkerView* view = Marker_View(side, unit);
  if (!view) return;
  if (aimMode == 1) view->Aimed = true;
  if (aimMode == 2) view->Aimed = false;
  view->Shown = shown;
  // Hiding also drops the kind, so a marker needs a new Kind before it is shown again;
  // Marker_SetForStep sets it first.
  if (!shown) view->Kind = 0;
  if (Marker_Apply) Marker_Apply(side, unit, *view, retexture && shown);
}

// Reduces a step code to one of three marker kinds; a code outside the list hides the unit's
// marker. A lasting marker starts unaimed and a timed one aimed.
void Marker_SetForStep(uint8_t kindCode, int32_t side, int32_t unit, int32_t expiry) {
  TMarkerView* view = Marker_View(side, unit);
  if (!view) return;
  uint8_t kind = 0;
  switch (kindCode) {
    case mFight:
    case mFightGroup:
    case mFightLong:
    case mShoot:
    case mShootSlow:
    case mEnemy:
    case mAlly:
    case mEnemyInstantly:
      kind = 2;
      break;
    case mDefense:
    case mCursed:
    case mDie:
      kind = 1;
      break;
    case mBlessed:
      kind = 3;
      break;
    default:
      if (view->Shown) Marker_Show(side, unit, false, false, 0);
      return;
  }
  view->Kind = kind;
  view->Refreshed = true;
  view->Expiry = expiry;
  if (const TUnit* u = Battle_Unit(BattleModel().Record, side, unit)) {
    view->X = u->Position[0] - 1;
    view->Y = 0.02f;
    view->Z = u->Position[2];
  }
  Marker_Show(side, unit, true, true, expiry == MarkerLasting ? 2 : 1);
}

void Marker_SetForCell(uint8_t kindCode, int32_t x, int32_t y) {
  const int32_t v = CellMap_Get(BattleModel().Record.Occupancy, Cell_Make(x, y));
  // The sign of an occupancy value gives the side: positive is side 1, negative side 2. Zero is an
  // empty cell.
  if (v != 0 && Occupancy_UnitNumber(v) <= BattleUnitsPerSide)
    Marker_SetForStep(kindCode, v > 0 ? 1 : 2, int32_t(Occupancy_UnitNumber(v)), MarkerLasting);
}

void Markers_Refresh(int32_t now) {
  const TBattleState& record = BattleModel().Record;
  if (BattleStepState == 1) {
    for (int32_t side = 1; side <= BattleSides; ++side)
      for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit)
        if (Marker_View(side, unit)->Shown) Marker_Show(side, unit, false, false, 0);
    for (int32_t x = -3; x <= 3; ++x)
      for (int32_t y = 1; y <= 6; ++y) {
        const uint8_t code = CellMap_GetByte(record.ActionMap, Cell_Make(x, y));
        if (code == mFight || code == mShoot || code == mEnemy || code == mEnemyInstantly)
          Marker_SetForCell(mDefense, x, y);
        else if (code == mAlly)
          Marker_SetForCell(mBlessed, x, y);
      }
    // Comes after the cell loop so that the awaited unit ends up with the active marker, whatever
    // its own cell was given.
    Marker_SetForStep(mFight, AwaitingSide, AwaitingUnit, MarkerLasting);
    return;
  }
  // Clear, mark, then hide what was not marked again: markers whose step still runs are not hidden
  // in between. If a unit has several running entries, the last one in the timeline decides.
  for (auto& side : MarkerViews)
    for (TMarkerView& view : side) view.Refreshed = false;
  for (int32_t i = 0; i < std::min(record.TimelineCount, BattleTimelineSize); ++i) {
    const TTimelineEntry& e = record.Timeline[size_t(i)];
    if (e.End > now) Marker_SetForStep(e.Kind, e.Side, e.Unit, e.End);
  }
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit) {
      const TMarkerView* view = Marker_View(side, unit);
      if (view->Shown && !view->Refreshed) Marker_Show(side, unit, false, false, 0);
    }
}

bool Markers_Expire(int32_t now) {
  bool expired = false;
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit) {
      const TMarkerView* view = Marker_View(side, unit);
      // At now equal to the end a marker is over, in line with Markers_Refresh, which takes only
      // entries ending after now.
      if (view->Shown && now >= view->Expiry) {
        Marker_Show(side, unit, false, false, 0);
        expired = true;
      }
    }
  return expired;
}

void Hover_Highlight(int32_t side, int32_t unit) {
  if (side == HoveredSide && unit == HoveredUnit) return;
  // Passing the current Shown value changes only the aim and the picture, so hovering does not
  // make a hidden marker appear.
  if (const TMarkerView* old = Marker_View(HoveredSide, HoveredUnit))
    Marker_Show(HoveredSide, HoveredUnit, old->Shown, true, 2);
  if (const TMarkerView* view = Marker_View(side, unit)) Marker_Show(side, unit, view->Shown, true, 1);
  HoveredSide = side;
  HoveredUnit = unit;
}

std::u16string Field_HoverAt(TBattle& battle, const TBattleTurn& turn, const TFieldPick& pick,
                             const std::function<std::u16string(std::string_view)>& text) {
  TFieldTarget target;
  const bool waiting = BattleStepState == 1;
  if (!waiting || !Field_PickTargetFrom(battle, turn, pick, target) || target.Side < 1) {
    Hover_Highlight(0, 0);
    // Card 2 is emptied only while input is awaited; during other steps it is left alone.
    if (waiting && BattleCalls.UnitCard_Show) BattleCalls.UnitCard_Show(2, -1, -1, false);
    return {};
  }
  Hover_Highlight(target.Side, target.Unit);
  if (BattleCalls.UnitCard_Show) BattleCalls.UnitCard_Show(2, target.Side, target.Unit, false);
  const TCell cell = BattleUnit_Cell(battle.State, target.Side, target.Unit);
  // The unit is already highlighted and on card 2 at this point; only the preview text depends on
  // an action being possible.
  if (CellMap_GetByte(battle.State.ActionMap, cell) <= 1) return {};
  const TUnit* self = Battle_Unit(battle.State, turn.Side, turn.Unit);
  // The rules' answer only says whether the target falls: a blow it survives is previewed too.
  // Only a spell acts on a friend.
  TUnitChange change;
  // A friend under a unit with no spell selected matches neither branch, so change keeps its
  // defaults. An attacker without an approach cell is previewed from where it stands.
  if (self && self->AttackClass == AttackMagic && turn.Param1 > 0)
    Battle_CalkCastPreview(battle, turn.Side, turn.Unit, target.Side, target.Unit, turn.Param1, change);
  else if (target.Side != turn.Side)
    Battle_CalkAttackPreview(
        battle, turn.Side, turn.Unit, target.Side, target.Unit,
        target.HasApproach ? target.Approach : BattleUnit_Cell(battle.State, turn.Side, turn.Unit), change);
  return Preview_Text(change, text);
}

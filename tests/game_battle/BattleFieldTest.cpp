// The field's pick values turned into a target, the side a melee attacker strikes from, and the
// click that completes the player's turn.
#include <gtest/gtest.h>

#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "game/Shell/Loading.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

constexpr int32_t Far = 777;  // beyond a walker's reach

struct FieldWorld : TBattleTestWorld {
  TBattleTurn Turn;
  TCell Target = Cell_Make(0, 3);
  FieldWorld() {
    PlaceUnit(1, 1, -3, 1);
    PlaceUnit(2, 1, Target.X, Target.Y);
    State->PlayerMoveMap.fill(Far);
    Turn.Side = 1;
    Turn.Unit = 1;
  }
  TCell Neighbour(int32_t direction) {
    TCell n;
    EXPECT_TRUE(Cell_Neighbour(*State, Target, direction, n)) << direction;
    return n;
  }
  void Reach(int32_t direction, int32_t distance = 1) {
    CellMap_Set(State->PlayerMoveMap, Neighbour(direction), distance);
  }
  static int32_t PartOfSide(int32_t direction) {
    for (int32_t p = 0; p < 18; ++p)
      if (HexPartSide[size_t(p)] == direction) return p;
    return -1;
  }
  static TFieldPick OnMarker(int32_t part) { return {0, SubHex_PickCode(Personage_PickCode(2, 1), part)}; }
  static TFieldPick OnBody() { return {Personage_PickCode(2, 1), 0}; }
};

TEST(FieldPickTarget, MeleeApproachSides) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Reachable;  // directions 1..6 in reach
    int32_t Preferred;               // direction with the smallest preference, 0 none
    bool Body;
    int32_t PartSide;  // the marker's sub-hex side when not a body hit
    int32_t Expected;  // approach direction, 0: no target
  };
  const Case cases[] = {
      {"body, one side in reach", {4}, 0, true, 0, 4},
      {"body, several in reach: the preferred", {2, 5}, 5, true, 0, 5},
      {"body, several in reach, none preferred", {2, 5}, 0, true, 0, 0},
      {"sub-hex side in reach", {2, 3}, 2, false, 3, 3},
      {"sub-hex side out of reach, one other", {6}, 0, false, 1, 6},
      {"sub-hex side out of reach, two others", {5, 6}, 5, false, 1, 0},
      {"nothing in reach", {}, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    FieldWorld w;
    for (int32_t d : c.Reachable) w.Reach(d);
    if (c.Preferred) {
      w.State->AIMap.fill(0);
      for (int32_t d : c.Reachable) CellMap_Set(w.State->AIMap, w.Neighbour(d), 50);
      CellMap_Set(w.State->AIMap, w.Neighbour(c.Preferred), 3);
    }
    TFieldTarget t;
    const bool hit =
        Field_PickTargetFrom(w.Battle, w.Turn, c.Body ? w.OnBody() : w.OnMarker(w.PartOfSide(c.PartSide)), t);
    EXPECT_EQ(hit, c.Expected != 0) << c.Name;
    if (!hit || !c.Expected) continue;
    EXPECT_EQ(t.Side, 2) << c.Name;
    EXPECT_EQ(t.Unit, 1) << c.Name;
    EXPECT_EQ(t.BodyHit, c.Body) << c.Name;
    ASSERT_TRUE(t.HasApproach) << c.Name;
    EXPECT_TRUE(Cell_Equal(t.Approach, w.Neighbour(c.Expected))) << c.Name;
    EXPECT_FLOAT_EQ(t.Angle, Direction_ArrowAngle(c.Expected)) << c.Name;
  }
}

TEST(FieldPickTarget, APikeStrikesFromTwoCellsWhenTheCellBetweenIsFree) {
  FieldWorld w;
  w.Unit(1, 1).CurrentBonus[2] = static_cast<uint8_t>(TBonusType::bPike);
  // Sub-hex 7 stands for slot direction 1: the far cell 13 when the cell between is free.
  ASSERT_EQ(HexPartSlot[7], 1);
  TCell far, near = w.Neighbour(1);
  ASSERT_TRUE(Cell_Neighbour(*w.State, w.Target, 13, far));
  CellMap_Set(w.State->PlayerMoveMap, far, 1);
  CellMap_Set(w.State->PlayerMoveMap, near, 1);
  TFieldTarget t;
  ASSERT_TRUE(Field_PickTargetFrom(w.Battle, w.Turn, w.OnMarker(7), t));
  EXPECT_TRUE(Cell_Equal(t.Approach, far));
  // A unit between: the part's own direction, next to the target.
  w.PlaceUnit(2, 2, near.X, near.Y);
  CellMap_Set(w.State->PlayerMoveMap, near, 1);
  ASSERT_TRUE(Field_PickTargetFrom(w.Battle, w.Turn, w.OnMarker(7), t));
  EXPECT_TRUE(Cell_Equal(t.Approach, near));
}

TEST(FieldPickTarget, AnEmptyCellOnlyForAnEmptyCellSpellAndNoOwnSideForMelee) {
  FieldWorld w;
  const TFieldPick cell{0, Cell_PickCode(-1, 2)};
  TFieldTarget t;
  EXPECT_FALSE(Field_PickTargetFrom(w.Battle, w.Turn, cell, t));  // a melee unit
  TUnit& caster = w.Unit(1, 1);
  caster.AttackClass = AttackMagic;
  caster.SpellBook[1].Spell = 3;
  w.Tables->SpellCount = 3;
  w.Tables->SpellTable[3].Condition[1] = static_cast<uint8_t>(TSpellCondition::cEmpty);
  EXPECT_FALSE(Field_PickTargetFrom(w.Battle, w.Turn, cell, t));  // no spell selected
  w.Turn.Param1 = 2;
  ASSERT_TRUE(Field_PickTargetFrom(w.Battle, w.Turn, cell, t));
  EXPECT_EQ(t.Side, -(-1 + 3));
  EXPECT_EQ(t.Unit, -(2 - 1));
  EXPECT_FALSE(t.HasApproach);
  w.Tables->SpellTable[3].Condition[1] = static_cast<uint8_t>(TSpellCondition::cNearby);
  EXPECT_FALSE(Field_PickTargetFrom(w.Battle, w.Turn, cell, t));
  // A melee unit never aims at its own side; garbage colours are nothing.
  FieldWorld m;
  m.PlaceUnit(1, 2, 1, 2);
  CellMap_Set(m.State->PlayerMoveMap, Cell_Make(1, 3), 1);
  EXPECT_FALSE(Field_PickTargetFrom(m.Battle, m.Turn, {Personage_PickCode(1, 2), 0}, t));
  EXPECT_FALSE(Field_PickTargetFrom(m.Battle, m.Turn, {Personage_PickCode(9, 2), 0}, t));
  EXPECT_FALSE(Field_PickTargetFrom(m.Battle, m.Turn, {0, SubHex_PickCode(Personage_PickCode(2, 1), 30)}, t));
}

TEST(FieldClick, ActsOnlyOnCellsWithAnActionUnlessNoCellHasOne) {
  FieldWorld w;
  w.Unit(1, 1).AttackClass = AttackRanged;
  TBattleTurn turn = w.Turn;
  // No action anywhere: the turn goes ahead as the rules left it.
  EXPECT_TRUE(Field_ClickAt(w.Battle, turn, w.OnBody()));
  EXPECT_EQ(turn, w.Turn);
  // An action elsewhere only: nothing.
  CellMap_SetByte(w.State->ActionMap, Cell_Make(2, 2), mShoot);
  EXPECT_FALSE(Field_ClickAt(w.Battle, turn, w.OnBody()));
  CellMap_SetByte(w.State->ActionMap, w.Target, mShoot);
  ASSERT_TRUE(Field_ClickAt(w.Battle, turn, w.OnBody()));
  EXPECT_EQ(turn.Action, mShoot);
  EXPECT_EQ(turn.TargetSide, 2);
  EXPECT_EQ(turn.TargetUnit, 1);
  EXPECT_EQ(turn.CellX, w.Target.X);
  EXPECT_EQ(turn.CellY, w.Target.Y);
}

TEST(FieldClick, AMeleeAttackerWalksToTheApproachCell) {
  FieldWorld w;
  CellMap_SetByte(w.State->ActionMap, w.Target, mFight);
  // Several sides in reach: the body hit takes the preferred one, direction 4.
  w.Reach(2, 2);
  w.Reach(4, 1);
  CellMap_Set(w.State->AIMap, w.Neighbour(4), 1);
  TFieldTarget t;
  ASSERT_TRUE(Field_PickTargetFrom(w.Battle, w.Turn, w.OnBody(), t));
  TBattleTurn turn = w.Turn;
  ASSERT_TRUE(Field_ClickAt(w.Battle, turn, w.OnBody()));
  EXPECT_EQ(turn.TargetSide, 2);
  EXPECT_EQ(turn.GoalX, t.Approach.X);
  EXPECT_EQ(turn.GoalY, t.Approach.Y);
  EXPECT_EQ(turn.Action, mMoveTo);
  EXPECT_EQ(turn.CellX, t.Approach.X);
  EXPECT_EQ(w.State->PlayerApproach, 1);
}

TEST(PreviewText, LinesInOrderWithoutALeadingBreak) {
  auto key = [](std::string_view k) { return std::u16string(k.begin(), k.end()); };
  TUnitChange c;
  c.HealthDelta = -5;
  c.StatDelta[1] = 2;
  c.ManaDelta = -4;
  c.Killed = 1;
  EXPECT_EQ(Preview_Text(c, key), u"Health_Dec -5#\\Initiative_Title +2#\\Spell_Dec = 4#\\Target_Defeated");
  TUnitChange h;
  h.HealthDelta = 3;
  h.PreviewFlags[1] = 1;
  EXPECT_EQ(Preview_Text(h, key), u"Health_Inc +3#\\Physically_Invulnerable");
  EXPECT_EQ(Preview_Text(TUnitChange{}, key), u"");
}

}  // namespace

namespace {

struct MarkersFixture : ::testing::Test {
  FieldWorld World;
  void SetUp() override {
    MarkerViews = {};
    HoveredSide = HoveredUnit = 0;
    World.PlaceUnit(1, 2, -2, 2);
    World.PlaceUnit(2, 2, 2, 2);
    CellMap_SetByte(World.State->ActionMap, World.Target, mFight);
    CellMap_SetByte(World.State->ActionMap, Cell_Make(-2, 2), mAlly);
    BattleModel().Record = *World.State;
    AwaitingSide = 1;
    AwaitingUnit = 1;
  }
  void TearDown() override {
    BattleModel().Record = TBattleState{};
    BattleStepState = 0;
    MarkerViews = {};
  }
};

TEST_F(MarkersFixture, AwaitedInputMarksTargetsFriendsAndTheActiveUnit) {
  MarkerViews[1][1].Shown = true;  // left from the last step
  BattleStepState = 1;
  Markers_Refresh(0);
  const TMarkerView& enemy = *Marker_View(2, 1);
  EXPECT_TRUE(enemy.Shown);
  EXPECT_EQ(enemy.Kind, 1);
  EXPECT_FALSE(enemy.Aimed);
  EXPECT_EQ(enemy.Expiry, MarkerLasting);
  EXPECT_EQ(Marker_View(1, 2)->Kind, 3);
  EXPECT_EQ(Marker_View(1, 1)->Kind, 2);
  EXPECT_FALSE(Marker_View(2, 2)->Shown);
  EXPECT_EQ(Marker_PictureName(enemy.Kind, enemy.Aimed), "Selections\\Enemy_can_be_Aimed");
  // Hovering aims the marker and lets the previous one go.
  Hover_Highlight(2, 1);
  EXPECT_TRUE(Marker_View(2, 1)->Aimed);
  Hover_Highlight(1, 2);
  EXPECT_FALSE(Marker_View(2, 1)->Aimed);
  EXPECT_EQ(Marker_PictureName(3, true), "Selections\\Friend_Aimed");
  EXPECT_FALSE(Markers_Expire(1000000));  // lasting markers stay
}

TEST_F(MarkersFixture, WhileStepsPlayMarkersFollowTheTimelineAndExpire) {
  BattleStepState = 0;
  TBattleState& record = BattleModel().Record;
  record.Timeline[0] = {2, 2, mDefense, 0, 0, 1500};
  record.Timeline[1] = {1, 1, mFight, 0, 0, 900};  // already over
  record.TimelineCount = 2;
  MarkerViews[0][0].Shown = true;
  Markers_Refresh(1000);
  EXPECT_TRUE(Marker_View(2, 2)->Shown);
  EXPECT_TRUE(Marker_View(2, 2)->Aimed);
  EXPECT_FALSE(Marker_View(1, 1)->Shown);
  EXPECT_FALSE(Markers_Expire(1499));
  EXPECT_TRUE(Markers_Expire(1500));
  EXPECT_FALSE(Marker_View(2, 2)->Shown);
}

}  // namespace

namespace {

TEST_F(MarkersFixture, HoverHighlightsTheUnitUnderThePointer) {
  BattleStepState = 1;
  TUnit& archer = World.Unit(1, 1);
  archer.AttackClass = AttackRanged;
  archer.CurrentStats.AttackShot = 12;
  std::memcpy(archer.BattleStatsCopy, &archer.CurrentStats, sizeof(TUnitStats));
  CellMap_SetByte(World.State->ActionMap, World.Target, mShoot);
  auto key = [](std::string_view k) { return std::u16string(k.begin(), k.end()); };
  // A shot the enemy survives is previewed too, not only a killing one.
  EXPECT_EQ(Field_HoverAt(World.Battle, World.Turn, FieldWorld::OnBody(), key).rfind(u"Health_Dec -", 0), 0u);
  EXPECT_EQ(HoveredSide, 2);
  EXPECT_EQ(HoveredUnit, 1);
  EXPECT_TRUE(Marker_View(2, 1)->Aimed);
  // A friend without an action: highlighted, no preview; nothing under the pointer clears it.
  EXPECT_EQ(Field_HoverAt(World.Battle, World.Turn, {Personage_PickCode(1, 2), 0}, key), u"");
  EXPECT_EQ(HoveredUnit, 2);
  EXPECT_EQ(Field_HoverAt(World.Battle, World.Turn, {}, key), u"");
  EXPECT_EQ(HoveredSide, 0);
}

}  // namespace

// The script's field click: the point of an enemy the turn acts on, before a friend it acts on,
// before any unit when it acts on nothing; covered places are passed over.
TEST(FieldFindClickPoint, PrefersWhatTheTurnActsOn) {
  struct Case {
    const char* Name;
    uint8_t EnemyCode, FriendCode;
    bool EnemyCovered;
    int32_t ExpectedSide;  // 0: no point
  };
  const Case cases[] = {
      {"an enemy to shoot before a friend to bless", mShoot, mAlly, false, 2},
      {"a friend to bless when the enemy is out of reach", 0, mAlly, false, 1},
      {"nothing to act on: the first unit", 0, 0, false, 1},
      {"the enemy under a widget", mShoot, mAlly, true, 1},
      {"the enemy under a widget, nothing else to act on", mShoot, 0, true, 0},
  };
  for (const Case& c : cases) {
    FieldWorld w;
    w.State->Sides[0].Units[0].AttackClass = 13;
    w.PlaceUnit(1, 2, -3, 2);
    w.State->ActionMap.fill(0);
    CellMap_SetByte(w.State->ActionMap, w.Target, c.EnemyCode);
    CellMap_SetByte(w.State->ActionMap, Cell_Make(-3, 2), c.FriendCode);
    // A 90 x 30 screen: the friend's body left, empty ground between, the enemy's body right.
    const auto pick = [](int32_t x, int32_t) -> TFieldPick {
      if (x < 30) return {Personage_PickCode(1, 2), 0};
      if (x >= 60) return {Personage_PickCode(2, 1), 0};
      return {};
    };
    const auto open = [&c](int32_t x, int32_t) { return !(c.EnemyCovered && x >= 60); };
    int32_t x = -1, y = -1;
    const bool found = Field_FindClickPoint(w.Battle, w.Turn, pick, open, 90, 30, x, y);
    EXPECT_EQ(found, c.ExpectedSide != 0) << c.Name;
    if (!found) continue;
    const TFieldPick at = pick(x, y);
    EXPECT_EQ(at.Body, Personage_PickCode(c.ExpectedSide, c.ExpectedSide == 1 ? 2 : 1)) << c.Name;
    EXPECT_TRUE(open(x, y)) << c.Name;
    // The middle of the target's picks, not its first pick: a click a pixel off its edge misses.
    EXPECT_EQ(x, c.ExpectedSide == 2 ? 75 : 15) << c.Name;
    EXPECT_EQ(y, 15) << c.Name;
  }
}

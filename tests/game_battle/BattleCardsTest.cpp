// The action bar of the player's acting unit, a slot's click on the turn, and the places of the
// initiative bar.
#include <gtest/gtest.h>

#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleState.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

struct CardsWorld : TBattleTestWorld {
  TBattleTurn Turn;
  CardsWorld() {
    ActionSlots = {};
    RememberedActionButton = {};
    InitiativeBar_Clear();
    PlaceUnit(1, 1, -3, 1);
    PlaceUnit(2, 1, 3, 1);
    Turn.Side = 1;
    Turn.Unit = 1;
  }
  // A caster with spells in slots 2, 5 and 6; only 5 and 6 castable.
  TUnit& Caster() {
    TUnit& u = Unit(1, 1);
    u.AttackClass = AttackMagic;
    Tables->SpellCount = 9;
    for (int32_t s : {2, 5, 6}) {
      u.SpellBook[s - 1].Spell = s + 3;
      Tables->SpellTable[s + 3].IconPlain = 100 + s;
    }
    u.SpellCastable[4] = u.SpellCastable[5] = 1;
    return u;
  }
};

TEST(ActionBar, AWaitedUnitsWaitSlotIsRedAndOnlyShowsItsHint) {
  CardsWorld w;
  w.Unit(1, 1).HasWaited = 1;
  ActionBar_Build(w.Battle, w.Turn, 1, 1);
  const TActionSlot& wait = ActionSlots[0];
  EXPECT_EQ(wait.Kind, SlotWait);
  EXPECT_FALSE(wait.Enabled);
  EXPECT_FALSE(wait.ButtonInput);
  EXPECT_TRUE(wait.PlainInput);
  EXPECT_EQ(wait.Looks[3].Tint, SlotDisabledTint);
  EXPECT_EQ(ActionSlots[1].Kind, SlotNone);
  EXPECT_FALSE(ActionSlots[1].InLayout);
  // Not waited: the slot takes the click and decides the turn.
  w.Unit(1, 1).HasWaited = 0;
  ActionBar_Build(w.Battle, w.Turn, 1, 1);
  EXPECT_TRUE(ActionSlots[0].ButtonInput);
  TBattleTurn turn = w.Turn;
  turn.TargetSide = 2;
  EXPECT_TRUE(ActionSlot_Apply(w.Battle, turn, 0));
  EXPECT_EQ(turn.Action, mWait);
  EXPECT_EQ(turn.TargetSide, 0);
}

TEST(ActionBar, ACasterPreselectsItsFirstCastableSpellWithoutGaps) {
  CardsWorld w;
  w.Caster();
  ActionBar_Build(w.Battle, w.Turn, 1, 1);
  // Wait, then the three spells in order, no gap for the empty slots.
  ASSERT_EQ(ActionSlots[1].Param, 2);
  EXPECT_EQ(ActionSlots[2].Param, 5);
  EXPECT_EQ(ActionSlots[3].Param, 6);
  EXPECT_EQ(ActionSlots[1].Looks[0].Sprite, 102);
  EXPECT_FALSE(ActionSlots[1].Enabled);
  EXPECT_EQ(w.Turn.Param1, 5);  // the first castable one
  EXPECT_FALSE(ActionSlots[2].ButtonInput);
  EXPECT_TRUE(ActionSlots[3].ButtonInput);
  EXPECT_EQ(RememberedActionButton[0], 2);
  EXPECT_EQ(AwaitingUnit, 1);
  // The remembered slot wins while castable.
  TBattleTurn second = w.Turn;
  second.Param1 = 0;
  RememberedActionButton[0] = 3;
  ActionBar_Build(w.Battle, second, 1, 1);
  EXPECT_EQ(second.Param1, 6);
  // A turn that names a spell slot selects it even when it cannot be cast.
  TBattleTurn named = w.Turn;
  named.Param1 = 2;
  RememberedActionButton[0] = 1;  // the wait slot: not a spell
  ActionBar_Build(w.Battle, named, 1, 1);
  EXPECT_EQ(named.Param1, 2);
  EXPECT_EQ(RememberedActionButton[0], 1);
}

TEST(InitiativeBar, PlacesTheFirstAt46ThenEvery102AndSlidesIn) {
  CardsWorld w;
  w.PlaceUnit(1, 2, -2, 1).CurrentStats.Initiative = 9;
  w.PlaceUnit(2, 2, 2, 1).CurrentStats.Initiative = 1;
  w.PlaceUnit(2, 3, 2, 2).Health = 0;
  InitiativeBar_Update(*w.State, 1000);
  ASSERT_EQ(InitiativeBar.size(), 5u);
  std::vector<int32_t> ys;
  for (const TInitiativeEntry& e : InitiativeBar)
    if (e.Shown) ys.push_back(e.TargetY);
  EXPECT_EQ(ys, (std::vector<int32_t>{46, 198, 300, 402}));
  EXPECT_EQ(InitiativeBar[0].Unit, 2);       // the fastest first
  EXPECT_FALSE(InitiativeBar.back().Shown);  // the dead one last, hidden
  // New portraits slide in from the screen's left edge: not drawn in their first frame, never off
  // the screen, at their place after.
  EXPECT_TRUE(InitiativeBar_Animate(1000, 768).empty());
  EXPECT_EQ(InitiativeBar[0].X, 0);
  const auto drawn = InitiativeBar_Animate(1000 + 124 * 5, 768);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0]->X, 4);
  EXPECT_EQ(drawn[0]->Y, 46);
  // A portrait that does not stand whole on the screen is not drawn.
  EXPECT_EQ(InitiativeBar_Animate(5000, 300).size(), 2u);
  EXPECT_EQ(InitiativeBar_Animate(5000, 198 + InitiativeBar_PortraitFoot - 1).size(), 1u);
  // Halfway through a move.
  TInitiativeEntry& first = InitiativeBar[0];
  first.TargetY = 146;
  first.StartX = first.X;
  first.StartY = first.Y;
  first.StartTime = 0;
  InitiativeBar_Animate(250, 768);
  EXPECT_EQ(first.Y, 96);
}

// On a low screen the places after the second close up so that every portrait ends above the foot,
// never so close that two portraits' widgets meet; what still does not fit is not drawn.
TEST(InitiativeBar, ClosesUpOnALowScreenSoThatThePortraitsEndAboveItsFoot) {
  struct TCase {
    int32_t units, screen;
    int32_t step;   // the pitch after the second place
    size_t drawn;
  };
  const TCase cases[] = {{10, 1050, 94, 10}, {10, 1300, 102, 10}, {5, 1050, 102, 5}, {14, 1050, 86, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.units) + " units on a screen " + std::to_string(c.screen) + " high");
    InitiativeBar_Clear();
    CardsWorld w;
    // Beside the world's own first unit of each side.
    for (int32_t u = 3; u <= c.units; ++u) {
      const int32_t side = (u - 1) % 2 + 1, unit = (u - 1) / 2 + 1;
      w.PlaceUnit(side, unit, side == 1 ? -3 : 3, unit);
    }
    InitiativeBar_Update(*w.State, 0, c.screen);
    std::vector<int32_t> ys;
    for (const TInitiativeEntry& e : InitiativeBar)
      if (e.Shown) ys.push_back(e.TargetY);
    ASSERT_EQ(ys.size(), size_t(c.units));
    EXPECT_EQ(ys[0], 46);
    EXPECT_EQ(ys[1], 198);
    EXPECT_EQ(ys[2] - ys[1], c.step);
    InitiativeBar_Animate(0, c.screen);
    const auto drawn = InitiativeBar_Animate(100000, c.screen);
    EXPECT_EQ(drawn.size(), c.drawn);
    for (const TInitiativeEntry* e : drawn) {
      EXPECT_GE(e->X, 0);
      EXPECT_LE(e->Y + InitiativeBar_PortraitFoot, c.screen);
    }
  }
  InitiativeBar_Clear();
}

}  // namespace

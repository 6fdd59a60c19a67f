/*
 * Builds a two-unit battle, plays single orders through Battle_DoAction and checks the unit
 * records, the battle state and the list of steps the call hands back. The shared fixture places
 * an attacker and a defender side by side, and its helper turns an action and a target into an
 * order for the attacker. A test changes rules, bonuses or health first, then builds the order,
 * because the target's cell is read from the state at that moment. State carries over between
 * calls within a test, so repeated orders restore what the previous one used up. The grouping test
 * is the exception: it adds steps to the list directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/DoAction.h"
#include "battle/HitsSupport.h"
#include "campaign/MainAIOptions.h"

namespace {

using B = TBonusType;

// Writes the live stats and the unit's byte copy together, since PlaceUnit has already filled that
// copy with its own values. Health is a separate field and keeps what PlaceUnit gave it. The
// values start with hits, initiative and melee attack; the last three are defence, ranged defence
// and will.
void SetStats(TUnit& u, TUnitStats stats) {
  u.CurrentStats = stats;
  std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
}

struct DoActionTest : ::testing::Test, TBattleTestWorld {
  // A and D point at unit records inside State, so clearing State wipes what they refer to and
  // SetUp has to run again.
  TUnit* A = nullptr;
  TUnit* D = nullptr;
  TActionList List;
  void SetUp() override {
    State->Sides[0].ArmyId = 0;
    State->Sides[1].ArmyId = 0;  // the player's: no rout
    A = &PlaceUnit(1, 1, -1, 3, 50);
    D = &PlaceUnit(2, 1, 0, 3, 50);
    // An attack of 20 against no defence takes 20 of the 50 hits, which is the base for the health
    // figures in the tests below.
    SetStats(*A, {50, 5, 20, 0, 0, 0, 0, 0});
    SetStats(*D, {50, 5, 20, 0, 0, 0, 0, 0});
    // With one action each, a single blow uses up the attacker's turn.
    for (TUnit* u : {A, D}) u->ActionsPerRound = u->ActionsLeft = 1;
    // Copied last, so the starting record includes the ids and both units. Changes a test makes to
    // Sides afterwards do not reach it.
    State->StartSides = State->Sides;
  }
  // The actor is unit 1 of side 1. Passing 0, 0 means no target, and tests that need a particular
  // cell then overwrite CellX and CellY.
  TBattleTurn Turn(uint8_t action, int32_t ts = 2, int32_t tu = 1) {
    TBattleTurn turn;
    turn.Side = 1;
    turn.Unit = 1;
    turn.TargetSide = ts;
    turn.TargetUnit = tu;
    turn.Action = action;
    const TCell cell = BattleUnit_Cell(*State, ts, tu);
    turn.CellX = cell.X;
    turn.CellY = cell.Y;
    return turn;
  }
};

// Blow and defence share group 0, while the closing step has a group of its own. The last two
// checks cover the count of blows on the same enemy, which must start at 1 here.
TEST_F(DoActionTest, APlainBlowListsTheActorThenTheTarget) {
  Battle_DoAction(Battle, Turn(mFight), List);
  ASSERT_GE(List.size(), 3u);
  EXPECT_EQ(List[0].Kind, mFight);
  EXPECT_EQ(List[0].Side, 1);
  EXPECT_EQ(List[0].Group, 0);
  EXPECT_EQ(List[1].Kind, mDefense);
  EXPECT_EQ(List[1].Side, 2);
  EXPECT_EQ(List[1].Group, 0);
  EXPECT_EQ(List.back().Kind, mEndTurn);
  EXPECT_EQ(List.back().Group, -2);
  EXPECT_EQ(D->Health, 30);
  EXPECT_EQ(A->ActionsLeft, 0);
  EXPECT_EQ(A->TurnEndedRound, 1);
  EXPECT_EQ(A->LastEnemy, 1);
  EXPECT_EQ(A->AttacksOnLastEnemy, 1);
}

// The unit steps from (-1, 3) to (-1, 2) with its action intact and no end-of-turn step, then the
// same order, changed to a retreat, takes it back and spends the action.
TEST_F(DoActionTest, MovesKeepTheActionAndRetreatsUseIt) {
  TBattleTurn move = Turn(mMoveTo, 0, 0);
  move.CellX = -1;
  move.CellY = 2;
  Battle_DoAction(Battle, move, List);
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].Kind, mMoveTo);
  EXPECT_EQ(List[0].Group, 0);
  EXPECT_EQ(A->ActionsLeft, 1);
  EXPECT_EQ(A->MovesMade, 1);
  move.Action = mRetreat;
  move.CellY = 3;
  Battle_DoAction(Battle, move, List);
  EXPECT_EQ(A->ActionsLeft, 0);
}

TEST_F(DoActionTest, AnAttackerKilledByAFirstStrikeStrikesNoMore) {
  SetBonusValue(B::CounterBlow, 100);
  // Below the 20 the defender deals, so the first strike is fatal.
  A->Health = 5;
  A->MovesMade = 1;  // it came running
  GiveBonus(*D, B::eCounterPos);
  GiveBonus(*D, B::bSpear);
  D->CurrentBonus[2] = uint8_t(B::bSpear);
  D->Facing = 47124;  // facing the attacker
  Battle_DoAction(Battle, Turn(mFight), List);
  ASSERT_EQ(A->Health, 0) << "the spear strikes first";
  ASSERT_GE(List.size(), 2u);
  EXPECT_EQ(List[0].Kind, mFightCounter);
  EXPECT_EQ(List[1].Kind, mDie);
  // The death step carries the action that was cut short, and the defender's untouched 50 health
  // shows that the blow did not land.
  EXPECT_EQ(List[1].Value, mFight);
  EXPECT_EQ(D->Health, 50);
  for (const TBattleStep& step : List) EXPECT_NE(step.Kind, mFightBack);
}

// The calls depend on their order, because the group counter runs on from one to the next. Mode 2
// gives group 2, mode 3 gives -4 and mode 1 stays in that -4 group. The sign appears in the step
// alone: the counter itself ends at 4, and the ignored last call does not move it.
TEST_F(DoActionTest, GroupModesNumberTheGroups) {
  ActionList_Add(*State, 0, List, 1, 1, mFight, 0);
  ActionList_Add(*State, 2, List, 1, 1, mFight, 0);
  ActionList_Add(*State, 3, List, 1, 1, mFight, 0);
  ActionList_Add(*State, 1, List, 1, 1, mFight, 0);
  ActionList_Add(*State, 3, List, 1, 1, mSkip, 0);  // kind below 2: nothing
  ASSERT_EQ(List.size(), 4u);
  EXPECT_EQ(List[0].Group, 0);
  EXPECT_EQ(List[1].Group, 2);
  EXPECT_EQ(List[2].Group, -4);
  EXPECT_EQ(List[3].Group, -4);
  EXPECT_EQ(State->GroupCounter, 4);
}

TEST_F(DoActionTest, TwoSummonsNeverShareACell) {
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  // Two summoning effects in one spell, so a single cast for 5 mana brings in two units and raises
  // the count from 1 to 3.
  spell.Effect[0] = spell.Effect[1] = uint8_t(TSpellEffect::eSummonGhost);
  spell.CostMana = 5;
  // The ghost type refers to entry 1 of the unit type table, which therefore needs its index and
  // base stats filled in.
  AI.SummonGhostTypes[0] = 1;
  Tables->UnitTypeTable[1].TypeIndex = 1;
  Tables->UnitTypeTable[1].BaseStats = TUnitStats{10, 3, 4, 0, 0, 1, 1, 0};
  A->MagicSchool = 1;
  A->AttackClass = 16;
  SetStats(*A, {50, 5, 0, 0, 20, 0, 0, 0});
  A->SpellBook[0] = TUnitSpell{1, 1};
  A->Mana = 20;
  TBattleTurn turn = Turn(mSpell, 0, 0);
  turn.CellX = -1;
  turn.CellY = 2;
  turn.Param1 = 1;
  Battle_DoAction(Battle, turn, List);
  EXPECT_EQ(State->Sides[0].UnitCount, 3);
  EXPECT_EQ(A->Mana, 15);
  // Side 1 is stored as positive numbers and side 2 as negative ones. Caster and two summons make
  // 3 cells; a shared cell would give 2.
  int32_t side1Cells = 0;
  for (int32_t v : State->Occupancy) side1Cells += v > 0;
  EXPECT_EQ(side1Cells, 3);
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(-1, 2)), 2);
  EXPECT_NE(BattleUnit_Cell(*State, 1, 3), Cell_Make(-1, 2));
  // The summoner's record ends up naming the later of the two summons.
  EXPECT_EQ(State->SideBlocks[0].Units[0].SummonedUnit, 3);
}

// A stance is set beforehand to show that waiting drops it, although the action is kept and no
// step is listed.
TEST_F(DoActionTest, WaitingOnlyMarksTheUnit) {
  A->Stance = uint8_t(B::pCover);
  Battle_DoAction(Battle, Turn(mWait, 0, 0), List);
  EXPECT_TRUE(List.empty());
  EXPECT_EQ(A->HasWaited, 1);
  EXPECT_EQ(A->Stance, 0);
  EXPECT_EQ(A->ActionsLeft, 1);
}

TEST_F(DoActionTest, RegenerationAndPoisonCancelOut) {
  SetBonusValue(B::Regeneration, 10);
  SetBonusValue(B::ePoison, 10);
  GiveBonus(*A, B::Regeneration);
  GiveBonus(*A, B::ePoison);
  A->Health = 30;
  State->KeepChanges = 1;
  Battle_DoAction(Battle, Turn(mSkip, 0, 0), List);
  EXPECT_EQ(A->Health, 30);
  ASSERT_FALSE(List.empty());
  const TUnitChange& change = List.back().Change;
  // Marks holds one bit per bonus, at byte index / 8 and bit index % 8. Both effects must be
  // marked even though health stays at 30. The bonus given is Regeneration, but the mark is kept
  // under bRegeneration.
  EXPECT_TRUE(change.Marks[size_t(B::bRegeneration) / 8] & (1u << (size_t(B::bRegeneration) % 8)));
  EXPECT_TRUE(change.Marks[size_t(B::ePoison) / 8] & (1u << (size_t(B::ePoison) % 8)));
  // A silver mark stops the next regeneration.
  std::memset(A->BonusSet, 0, BonusSetBytes);
  // GiveBonus wrote to both sets, so both are emptied; otherwise the poison would still be in the
  // battle-start set.
  std::memset(A->BattleBonusSet, 0, BonusSetBytes);
  GiveBonus(*A, B::Regeneration);
  A->ActionsLeft = 1;
  A->SilverStruck = 1;
  Battle_DoAction(Battle, Turn(mSkip, 0, 0), List);
  EXPECT_EQ(A->Health, 30);
  EXPECT_EQ(A->SilverStruck, 0);
  A->ActionsLeft = 1;
  Battle_DoAction(Battle, Turn(mSkip, 0, 0), List);
  // The silver mark held back one regeneration and was cleared by it, so this skip heals again: 30
  // + 5, where 5 is 10 percent of the 50 hits.
  EXPECT_EQ(A->Health, 35);
}

TEST_F(DoActionTest, AWeakComputerSideRoutsAfterALoss) {
  State->Sides[1].ArmyId = 5;
  State->Sides[1].StartCount = 2;
  PlaceUnit(2, 2, 0, 4, 1);
  TUnit& other = Unit(2, 2);
  SetStats(other, {50, 5, 20, 0, 0, 0, 0, 0});
  other.Health = 1;
  A->Strength = 1000;  // 4000 in round 0 against 240
  D->Strength = 10;
  other.Strength = 10;
  TBattleTurn turn = Turn(mFight, 2, 2);
  // The blow kills unit 2, and the rout is then read from the survivor D, whose fate changes
  // although it was not struck.
  Battle_DoAction(Battle, turn, List);
  ASSERT_LE(other.Health, 0);
  EXPECT_EQ(State->Ended, 1);
  // Both sides as fast (health 50 of 50 at initiative 5): the weak side cannot outrun, it surrenders.
  EXPECT_EQ(State->Sides[1].Outcome, 4);
  EXPECT_EQ(D->Fate, 3);
}

}  // namespace

namespace {

// Weaken only prepares the position. The second unit falls when the test then orders the fight
// against unit 2.
struct RoutTest : DoActionTest {
  // Side 2 (a computer army) is left with one weak unit after its second one falls.
  void Weaken() {
    State->Sides[1].ArmyId = 5;
    State->Sides[1].StartCount = 2;
    PlaceUnit(2, 2, 0, 4, 1);
    TUnit& other = Unit(2, 2);
    SetStats(other, {50, 5, 20, 0, 0, 0, 0, 0});
    other.Health = 1;
    A->Strength = 1000;
    D->Strength = 10;
    other.Strength = 10;
  }
};

TEST_F(RoutTest, WhoFleesAndWhoSurrenders) {
  struct TCase {
    const char* Name;
    uint8_t ActorNature;
    uint8_t WeakNature;
    uint8_t BattleKind;
    int16_t WeakInitiative;
    bool Ended;
    uint8_t Outcome;
  };
  // The actor's initiative is 10 in each case, so 50 makes the weak side faster and 1 makes it
  // slower. Outcome 2 is flight, 4 is surrender, and 1 is the value set before the fight, meaning
  // nothing was decided.
  const TCase cases[] = {
      {"faster: flees", 0, 0, 0, 50, true, 2},
      {"slower: surrenders", 0, 0, 0, 1, true, 4},
      {"an animal: a faster side flees", 4, 0, 0, 50, true, 2},
      {"its own undead neither flee nor surrender", 0, 3, 0, 50, false, 1},
      {"a castle garrison surrenders", 0, 0, 5, 50, true, 4},
  };
  for (const TCase& c : cases) {
    *State = TBattleState{};
    // The framework runs SetUp once per test, so it is called by hand after the state is wiped.
    // The case's natures and initiatives have to follow it, as SetUp writes the stats anew.
    DoActionTest::SetUp();
    Weaken();
    State->Sides[0].Outcome = State->Sides[1].Outcome = 1;
    A->Nature = c.ActorNature;
    D->Nature = c.WeakNature;
    D->CurrentStats.Initiative = c.WeakInitiative;
    A->CurrentStats.Initiative = 10;
    State->BattleKind = c.BattleKind;
    Battle_DoAction(Battle, Turn(mFight, 2, 2), List);
    EXPECT_EQ(State->Ended, c.Ended) << c.Name;
    EXPECT_EQ(State->Sides[1].Outcome, c.Outcome) << c.Name;
  }
}

TEST_F(RoutTest, ThePlayersArmyNeverRouts) {
  Weaken();
  // Must come after Weaken, which makes side 2 a computer army. Apart from that the losing
  // position is the same.
  State->Sides[1].ArmyId = 0;
  Battle_DoAction(Battle, Turn(mFight, 2, 2), List);
  EXPECT_EQ(State->Ended, 0);
}

// The reflected blow is listed after the target's death. It is 20 x 50 / 100 = 10, worked out from
// the full blow and not from the 5 health the target had left.
TEST_F(DoActionTest, AMirrorAnswersEvenAFatalBlow) {
  SetBonusValue(B::eEvilProtect, 50);
  GiveBonus(*D, B::eEvilProtect);
  D->Health = 5;
  Battle_DoAction(Battle, Turn(mFight), List);
  ASSERT_GE(List.size(), 4u);
  EXPECT_EQ(List[0].Kind, mFight);
  EXPECT_EQ(List[1].Kind, mDie);
  EXPECT_EQ(List[2].Kind, mFightMirror);
  EXPECT_EQ(List[2].Side, 2);
  EXPECT_EQ(A->Health, 40);  // half of the 20 the target would deal
}

// A swordsman facing its attacker strikes back; one struck from behind does not.
TEST_F(DoActionTest, ASwordsmanStrikesBackOnlyWhenFacingTheAttacker) {
  GiveBonus(*D, B::bSword);
  D->CurrentBonus[2] = uint8_t(B::bSword);
  SetBonusValue(B::bSword, 50);
  struct TCase {
    int64_t Facing;
    bool Answers;
  };
  // The answering case runs first, so the second also shows that Battle_DoAction does not leave
  // earlier steps in List.
  for (const TCase& c : {TCase{0, true}, TCase{31416, false}}) {
    // Health, action, facings and turn deltas are put back, because the previous blow may have
    // changed them.
    D->Health = 50;
    A->Health = 50;
    A->ActionsLeft = 1;
    D->Facing = D->TurnStartFacing = c.Facing;
    A->Facing = A->TurnStartFacing = 31416;  // towards the target: no blow in its back
    A->TurnDelta = D->TurnDelta = 0;
    Battle_DoAction(Battle, Turn(mFight), List);
    bool answered = false;
    for (const TBattleStep& step : List) answered |= step.Kind == mFightBack && step.Side == 2;
    EXPECT_EQ(answered, c.Answers) << "facing " << c.Facing;
    // The back strike: 20 x 50 / 100 against no defence.
    EXPECT_EQ(A->Health, c.Answers ? 40 : 50) << "facing " << c.Facing;
  }
}

// A mad unit counts its own side as the enemy: standing next to an ally it is engaged.
TEST_F(DoActionTest, AMadUnitIsEngagedByItsAllies) {
  // Moving a unit by hand takes three steps: clear the old cell, change its column, and enter it
  // in the new cell, with -1 for unit 1 of side 2. The enemy is then three cells away, so only the
  // ally at (-1, 4) can engage the actor.
  CellMap_Set(State->Occupancy, Cell_Make(0, 3), 0);
  D->FormationColumn = 2;
  CellMap_Set(State->Occupancy, Cell_Make(2, 3), -1);
  PlaceUnit(1, 2, -1, 4, 50);
  GiveBonus(*A, B::eInsanity);
  Battle_DoAction(Battle, Turn(mSkip, 0, 0), List);
  EXPECT_EQ(A->Engaged, 1);
}

}  // namespace

namespace {

// Runs 61 actions with five odd values, once for side 1 and once with the odd value as the side,
// all on the same state. Much of the test is simply getting through these calls.
TEST_F(DoActionTest, OddTurnsNeverReachOutsideTheRecords) {
  Tables->SpellCount = 1;
  Tables->SpellTable[1].Effect[0] = uint8_t(TSpellEffect::eDamage);
  A->SpellBook[0] = TUnitSpell{1, 1};
  A->AbilityCount = 200;
  A->PotionSlotCount = 2;
  // Slot 7 lies outside the count of 2 set above, so the unit's own records are odd as well as the
  // orders.
  A->PotionBeltSlot[0] = 7;
  for (int32_t action = 0; action <= 60; action += 1)
    for (int32_t odd : {-1, 0, 1, 9, 100000}) {
      TBattleTurn turn = Turn(uint8_t(action), odd, odd);
      turn.Param1 = turn.Param2 = turn.Param3 = odd;
      turn.CellX = odd;
      turn.CellY = odd;
      Battle_DoAction(Battle, turn, List);
      turn.Side = odd;
      Battle_DoAction(Battle, turn, List);
      A->ActionsLeft = 1;
    }
  int32_t units = 0;
  for (int32_t v : State->Occupancy) units += v != 0;
  // The battle began with two units, so no order may leave more than two cells taken; fewer is
  // fine, since units can die.
  EXPECT_LE(units, 2);
}

}  // namespace

namespace {

// The effect has no amount, so the target keeps its 50 health, yet 20 - 7 = 13 mana remains. The
// single-target order is listed as mEnemyAll, followed directly by the end of the turn.
TEST_F(DoActionTest, AMassCastOverNothingStillCostsMana) {
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  spell.MassEffect = true;
  spell.CostMana = 7;
  spell.Effect[0] = uint8_t(TSpellEffect::eDamage);
  A->AttackClass = 16;
  SetStats(*A, {50, 5, 0, 0, 20, 0, 0, 0});
  A->Mana = 20;
  A->SpellBook[0] = TUnitSpell{1, 1};
  TBattleTurn turn = Turn(mEnemy);
  turn.Param1 = 1;
  Battle_DoAction(Battle, turn, List);
  ASSERT_GE(List.size(), 1u);
  EXPECT_EQ(List[0].Kind, mEnemyAll);
  EXPECT_EQ(List[1].Kind, mEndTurn);
  EXPECT_EQ(A->Mana, 13);
  EXPECT_EQ(D->Health, 50);
}

TEST_F(DoActionTest, BloodRageGrantsOneExtraActionAfterAKill) {
  GiveBonus(*A, B::pBloodRage);
  D->Health = 5;
  // The second enemy is also weak enough to die from one blow. Without a second kill, the later
  // check could not show that the extra action is limited to one.
  PlaceUnit(2, 2, 0, 4, 5);
  SetStats(Unit(2, 2), {5, 5, 0, 0, 0, 0, 0, 0});
  Battle_DoAction(Battle, Turn(mFight), List);
  EXPECT_EQ(A->ActionsLeft, 1);
  EXPECT_EQ(A->ExtraActionUsed, 1);
  EXPECT_NE(List.back().Kind, mEndTurn);  // the turn goes on
  Battle_DoAction(Battle, Turn(mFight, 2, 2), List);
  EXPECT_EQ(A->ActionsLeft, 0);  // at most one per turn
  EXPECT_EQ(List.back().Kind, mEndTurn);
}

TEST_F(DoActionTest, WillSuppressionStrikesEveryWeakNeighbour) {
  SetBonusValue(B::pSuppressionWill, 10);
  A->AbilityCount = 1;
  A->Abilities[0] = uint8_t(B::pSuppressionWill);
  // Together with D at (0, 3), the new units at (-1, 2) and (-1, 4) surround the actor at (-1, 3),
  // so all three are neighbours.
  PlaceUnit(2, 2, -1, 2, 50);
  PlaceUnit(2, 3, -1, 4, 50);
  for (int32_t u = 1; u <= 3; ++u) SetStats(Unit(2, u), {50, 5, 0, 0, 0, 0, 0, 2});
  TBattleTurn turn = Turn(mAction, 0, 0);
  turn.Param2 = 1;
  Battle_DoAction(Battle, turn, List);
  int32_t own = 0;
  for (const TBattleStep& step : List) {
    own += step.Side == 1 && step.Kind == mAction;
    EXPECT_GE(step.Kind, 2);  // reactions of 0 are not recorded
  }
  EXPECT_EQ(own, 4);  // the ability itself, then one per enemy
  // Each enemy loses 8, the ability's 10 less its will of 2: 50 - 8 = 42.
  for (int32_t u = 1; u <= 3; ++u) EXPECT_EQ(Unit(2, u).Health, 42) << u;
  EXPECT_EQ(A->Stance, uint8_t(B::pSuppressionWill));
}

}  // namespace

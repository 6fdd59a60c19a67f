/*
 * Sends single steps through Battle_ApplyStep and checks what they leave in the state: stun and
 * armour damage, occupied cells, spell effects, healing. The fixture stands attacker A next to
 * defender D, and Step aims a code from one at the other. The code is passed by reference and may
 * be rewritten to tell what became of the step, so some tests read it back. Moves and potions call
 * the function directly, since D is not their target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/ApplyStep.h"
#include "battle/DoAction.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;

// Fills both copies of the stats, so that code reading either one finds the same numbers.
void SetStats(TUnit& u, TUnitStats stats) {
  u.CurrentStats = stats;
  std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
}

struct ApplyStepTest : ::testing::Test, TBattleTestWorld {
  TUnit* A = nullptr;
  TUnit* D = nullptr;
  // Besides running before each test, this is called by hand for each stun case to place both
  // units again, so A and D are reassigned there.
  void SetUp() override {
    A = &PlaceUnit(1, 1, -1, 3, 50);
    D = &PlaceUnit(2, 1, 0, 3, 200);
    SetStats(*A, {50, 5, 20, 0, 0, 0, 0, 0});
    SetStats(*D, {200, 5, 0, 0, 0, 0, 0, 0});
    A->ActionsPerRound = A->ActionsLeft = 1;
    D->ActionsPerRound = D->ActionsLeft = 1;
  }
  // Returns the code as the call left it, which may differ from the one passed in.
  uint8_t Step(uint8_t code, int32_t value = 0) {
    Battle_ApplyStep(Battle, 1, 1, 2, 1, BattleUnit_Cell(*State, 2, 1), value, code);
    return code;
  }
};

// A mace stuns by 1 and a hammer by 2; StunBlow adds 1 and StrongHelm takes 1 off, so a hammer
// with both gives 2 + 1 - 1 = 2. The undead are not stunned by the mace, and a sword stuns nobody.
TEST_F(ApplyStepTest, BlowsStunByWeaponAndHelm) {
  struct TCase {
    uint8_t Weapon;
    bool StunBlow;
    bool Helm;
    bool Undead;
    int32_t Stun;
  };
  const TCase cases[] = {
      {uint8_t(B::bMace), false, false, false, 1},  {uint8_t(B::bHammer), false, false, false, 2},
      {uint8_t(B::bHammer), true, false, false, 3}, {uint8_t(B::bHammer), true, true, false, 2},
      {uint8_t(B::bMace), false, false, true, 0},   {uint8_t(B::bSword), false, false, false, 0},
  };
  for (const TCase& c : cases) {
    SetUp();
    // Cleared so that a helm or StunBlow from one case cannot change the sum of the next.
    std::memset(A->BonusSet, 0, BonusSetBytes);
    std::memset(D->BonusSet, 0, BonusSetBytes);
    A->CurrentBonus[2] = c.Weapon;
    if (c.Weapon == uint8_t(B::bHammer)) BonusSet_Include(A->BonusSet, int(B::bHammer));
    if (c.StunBlow) BonusSet_Include(A->BonusSet, int(B::StunBlow));
    if (c.Helm) BonusSet_Include(D->BonusSet, int(B::StrongHelm));
    if (c.Undead) BonusSet_Include(D->BonusSet, int(B::bUndead));
    D->StunLevel = 0;
    Step(mFight);
    EXPECT_EQ(D->StunLevel, c.Stun) << int(c.Weapon) << c.StunBlow << c.Helm << c.Undead;
  }
}

// Armour damage counts in ten-thousandths, and each blow takes its tenth from the armour still
// left: 1000 first, then 900.
TEST_F(ApplyStepTest, CrowbillBlowsCompoundOnStrongArmour) {
  SetBonusValue(B::bCrowbill, 20);
  SetBonusValue(B::StrongArmor, 50);
  A->CurrentBonus[2] = uint8_t(B::bCrowbill);
  GiveBonus(*D, B::StrongArmor);
  Step(mFight);
  EXPECT_EQ(Unit_ArmourDamage(*D), 1000);  // 20 x 50 / 10000 of 10000
  Step(mFight);
  EXPECT_EQ(Unit_ArmourDamage(*D), 1900);  // 10000 - 9000 x 0.9
  EXPECT_LT(D->Health, 200);
  EXPECT_EQ(A->Engaged, 1);
}

// Even a move that goes nowhere adds to MovesMade and ends the engagement, and the code comes back
// as 0.
TEST_F(ApplyStepTest, AMoveToItsOwnCellStillCounts) {
  A->Engaged = 1;
  const TCellMap before = State->Occupancy;
  uint8_t code = mMove;
  Battle_ApplyStep(Battle, 1, 1, 0, 0, Cell_Make(-1, 3), 0, code);
  EXPECT_EQ(State->Occupancy, before);
  EXPECT_EQ(A->MovesMade, 1);
  EXPECT_EQ(A->Engaged, 0);
  EXPECT_EQ(code, 0);
  code = mMoveTo;
  Battle_ApplyStep(Battle, 1, 1, 0, 0, Cell_Make(-1, 2), 0, code);
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(-1, 2)), 1);
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(-1, 3)), 0);
  EXPECT_EQ(BattleUnit_Cell(*State, 1, 1), Cell_Make(-1, 2));
  // An occupied cell is never shared.
  code = mMoveTo;
  Battle_ApplyStep(Battle, 1, 1, 0, 0, Cell_Make(0, 3), 0, code);
  // Occupancy holds the unit number, negative for side 2, so -1 shows that D still has its cell.
  EXPECT_EQ(CellMap_Get(State->Occupancy, Cell_Make(0, 3)), -1);
}

TEST_F(ApplyStepTest, LastingSpellsTakeAFreeEffectSlot) {
  Tables->SpellCount = 2;
  TSpell& lasting = Tables->SpellTable[1];
  lasting.Time = 3;
  lasting.Effect[0] = uint8_t(TSpellEffect::eDefense);
  lasting.EffectBonus[0] = uint8_t(B::eDefensePos);
  TSpell& instant = Tables->SpellTable[2];
  instant.Effect[0] = uint8_t(TSpellEffect::eDefense);
  instant.EffectBonus[0] = uint8_t(B::eCourage);
  A->SpellBook[0] = TUnitSpell{1, 7};
  A->SpellBook[1] = TUnitSpell{2, 7};
  D->FearLevel = 2;
  // The value is a spell book place counted from 1, so 2 picks SpellBook[1], the instant spell.
  // Its eCourage clears the fear, and mCursed reports the cast.
  EXPECT_EQ(Step(mEnemy, 2), mCursed);
  EXPECT_EQ(D->Effects[0].Spell, 0);  // Time 0 keeps no slot
  EXPECT_EQ(D->FearLevel, 0);         // but its effects apply
  // Casting the same spell again takes a further slot instead of renewing the first, so five casts
  // fill the list.
  for (int i = 0; i < 5; ++i) Step(mEnemy, 1);
  for (const TUnitEffect& e : D->Effects) EXPECT_EQ(e.Spell, 1);
  EXPECT_EQ(D->Effects[4].TurnsLeft, 3);
  // A different number in the last slot would show up any overwriting by the sixth cast.
  D->Effects[4].Spell = 9;
  Step(mEnemy, 1);
  EXPECT_EQ(D->Effects[4].Spell, 9);  // full: not stored
  const int16_t health = D->Health;
  EXPECT_EQ(Step(mEnemy, 0), mEnemy);  // no slot: nothing happens
  EXPECT_EQ(D->Health, health);
}

TEST_F(ApplyStepTest, PotionsHealAndAreListed) {
  TItems& potion = AddItem(3, 29);
  potion.dHit = 10;
  A->Equipment[8] = 3;  // belt slot 1
  A->PotionBeltSlot[0] = 1;
  A->PotionSlotCount = 1;
  A->Health = 30;
  uint8_t code = mPotion;
  // The value 1 is the potion slot; it leads through the belt to Equipment[8] and so to item 3,
  // the number that PotionItemsUsed records. Health goes from 30 to 40, under the 50 the unit was
  // placed with.
  Battle_ApplyStep(Battle, 1, 1, 1, 1, Cell_Make(-1, 3), 1, code);
  EXPECT_EQ(A->Health, 40);
  EXPECT_EQ(A->PotionsUsed, 1);
  EXPECT_EQ(A->PotionItemsUsed[0], 3);
  EXPECT_EQ(State->Sides[0].ActionCount, 1);
  // A potion without healing grants no extra action.
  potion.dHit = 0;
  GiveBonus(*A, B::eCureAndMove);
  code = mPotion;
  Battle_ApplyStep(Battle, 1, 1, 1, 1, Cell_Make(-1, 3), 1, code);
  EXPECT_EQ(A->ExtraAction, 0);
  EXPECT_EQ(A->ActionsLeft, 1);
}

}  // namespace

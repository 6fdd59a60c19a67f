/*
 * Tests BattleUnit_CalkStats and the functions that read its results. Most tests put one
 * influence, such as night, stun, potions, fear or a spell, on unit 2 of side 1, run the
 * calculation and compare with values worked out by hand. Each calculation starts from the battle
 * start copy, not from the last result, so repeated calls do not pile up. A preview writes only
 * the unit's working copy and records the unit in WorkSide and WorkUnit, and the getters then
 * answer from that copy.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BattleTestSupport.h"
#include "battle/BattleStats.h"

namespace {

using B = TBonusType;

struct BattleStatsTest : ::testing::Test, TBattleTestWorld {
  // The unit under test: unit 2 of side 1 at (-1, 3), owned by the world's state.
  TUnit* U = nullptr;
  void SetUp() override {
    U = &PlaceUnit(1, 2, -1, 3, 20);
    // In order: hits 20, initiative 10, blow 12, shot 8, magic 6, defence 5, protect 4, will 3.
    // The worked numbers below start from these.
    TUnitStats base{20, 10, 12, 8, 6, 5, 4, 3};
    // The calculation begins from this copy, so values set in CurrentStats alone would be lost at
    // the first Calk.
    std::memcpy(U->BattleStatsCopy, &base, sizeof(base));
    U->CurrentStats = base;
    PlaceUnit(1, 1, -2, 3, 20);
    PlaceUnit(2, 1, 2, 3, 20);
  }
  TUnitStats Current() const { return U->CurrentStats; }
  TUnitStats Working() const {
    TUnitStats stats;
    // PreviewStats is copied out as bytes into a proper stats object before its fields are read.
    std::memcpy(&stats, U->PreviewStats, sizeof(stats));
    return stats;
  }
  void Calk() { BattleUnit_CalkStats(Battle, 1, 2); }
};

bool SameStats(const TUnitStats& a, const TUnitStats& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(BattleStatsTest, AQuietDayLeavesTheBattleStartValues) {
  GiveBonus(*U, B::Regeneration);
  BonusSet_Include(U->BonusSet, int(B::eFear));  // not in the start set: dropped
  // A preview mark left on another unit; a plain calculation has to clear it.
  State->WorkSide = 2;
  State->WorkUnit = 1;
  U->Health = 25;
  Calk();
  EXPECT_TRUE(SameStats(Current(), TUnitStats{20, 10, 12, 8, 6, 5, 4, 3}));
  EXPECT_EQ(std::memcmp(U->BonusSet, U->BattleBonusSet, BonusSetBytes), 0);
  EXPECT_EQ(U->Health, 20);  // capped at HP
  EXPECT_EQ(State->WorkSide, 0);
  EXPECT_EQ(State->WorkUnit, 0);
  EXPECT_TRUE(SameStats(Working(), Current()));
  EXPECT_EQ(std::memcmp(U->PreviewBonusSet, U->BonusSet, BonusSetBytes), 0);
}

TEST_F(BattleStatsTest, NightDarkensAllButNightFighters) {
  SetBonusValue(B::eDarkness, 5);
  State->DayPart = 8;
  Calk();
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::eDarkness)));
  EXPECT_EQ(Current().Initiative, 7);  // 10 x 70 / 100
  // The shot's 6.8 is cut to 6, while the loss of will, 5 / 3, is rounded to 2.
  EXPECT_EQ(Current().AttackShot, 6);  // 8 x 85 / 100 = 6.8
  EXPECT_EQ(Current().Will, 1);        // 3 - round(5 / 3)
  GiveBonus(*U, B::bUndead);
  Calk();
  EXPECT_FALSE(BonusSet_Has(U->BonusSet, int(B::eDarkness)));
  EXPECT_EQ(Current().Initiative, 10);
}

TEST_F(BattleStatsTest, StunLevels) {
  SetBonusValue(B::eStunedMedium, 50);
  U->StunLevel = 2;
  Calk();
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::eStunedMedium)));
  // The value 50 acts as a percentage: 10, 12 and 8 are halved to 5, 6 and 4.
  EXPECT_EQ(Current().Initiative, 5);
  EXPECT_EQ(Current().AttackBlow, 6);
  EXPECT_EQ(Current().AttackShot, 4);
  U->StunLevel = 4;
  Calk();
  EXPECT_FALSE(BonusSet_Has(U->BonusSet, int(B::eStunedMedium)));
  EXPECT_EQ(Current().Initiative, 10);
}

TEST_F(BattleStatsTest, PotionsInTheOrderDrunkWithTheAlchemistsFactor) {
  AddItem(1, 29).Max.Defense = 10;
  TItems& second = AddItem(2, 29);
  second.Max.Defense = 12;
  second.Abs.AttackBlow = 3;
  second.Prc.Initiative = 50;
  second.Bonus[1] = uint8_t(B::Evasive);
  U->PotionsUsed = 2;
  U->PotionItemsUsed[0] = 1;
  U->PotionItemsUsed[1] = 2;
  Calk();
  // Max raises a stat to at least its value and does not add: 5 becomes 10, then 12. Abs adds 3 to
  // the blow, and Prc adds 50 percent to the initiative.
  EXPECT_EQ(Current().Defense, 12);
  EXPECT_EQ(Current().AttackBlow, 15);
  EXPECT_EQ(Current().Initiative, 15);
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::Evasive)));
  SetBonusValue(B::tAlchemy, 50);
  // The alchemist is an ally, not the drinker, and its factor still applies to the potions of this
  // unit.
  GiveBonus(Unit(1, 1), B::tAlchemy);
  Calk();
  EXPECT_EQ(Current().Defense, 18);     // 12 x 1.5
  EXPECT_EQ(Current().Initiative, 18);  // 10 x (1 + 75 / 100) = 17.5, to even
  U->PotionsUsed = 40;                  // more than the list holds: the five places only
  U->PotionItemsUsed[2] = 900;          // no such item
  Calk();
  EXPECT_EQ(Current().Defense, 18);
}

TEST_F(BattleStatsTest, FloorsOfInitiativeAndDefences) {
  AddItem(1, 29).Abs.Initiative = -50;
  // Each call returns the same item 1, so a single potion carries all three penalties.
  AddItem(1, 29).Abs.Defense = -50;
  AddItem(1, 29).Abs.Protect = -50;
  U->PotionsUsed = 1;
  U->PotionItemsUsed[0] = 1;
  Calk();
  // 10 - 50 stops at 1, whereas the two defences stop at 0.
  EXPECT_EQ(Current().Initiative, 1);
  EXPECT_EQ(Current().Defense, 0);
  EXPECT_EQ(Current().Protect, 0);
}

TEST_F(BattleStatsTest, DefendersOfAnAssault) {
  // The unit's side is army 4 and the attacker is 7, so it counts as a defender and gains the
  // siege level: 5 + 3 = 8.
  SiegeInfo.Attacker = SiegeInfo.AttackerSide = 7;
  SiegeInfo.SiegeLevel = 3;
  State->Sides[0].ArmyId = 4;
  Calk();
  EXPECT_EQ(Current().Defense, 8);
  EXPECT_EQ(Current().Protect, 7);
  EXPECT_EQ(U->SiegeDefence, 3);
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::eCastleDefense)));
  GiveBonus(Unit(2, 1), B::tSiegesMaster);
  Calk();
  EXPECT_EQ(Current().Defense, 5);
  State->Sides[0].ArmyId = 7;  // the attackers themselves
  // Only unit 2 of side 1 is recalculated, so editing the enemy's current set is enough. With the
  // siege master gone, just the army number can explain the missing defence.
  BonusSet_Exclude(Unit(2, 1).BonusSet, int(B::tSiegesMaster));
  Calk();
  EXPECT_EQ(Current().Defense, 5);
}

TEST_F(BattleStatsTest, FearAndTheFearless) {
  SetBonusValue(B::eFear, 5);
  U->FearLevel = 1;
  Calk();
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::eFear)));
  // Initiative falls from 10 to 7 and magic from 6 to 4. Will loses the full 5 and, unlike
  // initiative, may drop below zero.
  EXPECT_EQ(Current().Initiative, 7);
  EXPECT_EQ(Current().MagicPower, 4);
  EXPECT_EQ(Current().Will, -2);
  GiveBonus(*U, B::pFearless);
  Calk();
  EXPECT_FALSE(BonusSet_Has(U->BonusSet, int(B::eFear)));
  EXPECT_EQ(Current().Will, 3);
}

TEST_F(BattleStatsTest, LeaderAndNeighbourRules) {
  SetBonusValue(B::tCommander, 2);
  SetBonusValue(B::tEncouragement, 1);
  SetBonusValue(B::eCoverPos, 50);
  SetBonusValue(B::tRage, 2);
  U->CommanderNear = 1;
  GiveBonus(Unit(1, 1), B::tEncouragement);
  State->SideBlocks[0].Kills = 3;
  BonusSet_Include(Unit(1, 1).BonusSet, int(B::eCoverPos));  // the ally at (-2, 3) covers
  Unit(1, 1).CurrentStats.Defense = 6;
  GiveBonus(*U, B::tRage);
  U->HitsSinceActed = 2;
  Calk();
  // The commander gives twice its value of 2, and three kills at an encouragement value of 1 give
  // 3.
  EXPECT_EQ(Current().Initiative, 10 + 4 + 3);
  EXPECT_EQ(Current().Will, 3 + 2);
  // Three kills give 3, and rage gives its value 2 for each of the 2 hits taken.
  EXPECT_EQ(Current().AttackBlow, 12 + 3 + 4);
  // The covering ally lends 50 percent of its defence of 6.
  EXPECT_EQ(Current().Defense, 5 + 3);
  for (B b : {B::eCommander, B::eEncouragement, B::eRage})
    EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(b))) << int(b);
  // The commander flag goes when the side's first unit has fallen.
  Unit(1, 1).Health = 0;
  Calk();
  EXPECT_EQ(U->CommanderNear, 0);
}

TEST_F(BattleStatsTest, StancesAndWill) {
  SetBonusValue(B::eDefensePos, 4);
  U->Stance = uint8_t(B::pDefense);
  GiveBonus(*U, B::pGodWarrior);
  Calk();
  EXPECT_TRUE(BonusSet_Has(U->BonusSet, int(B::eDefensePos)));
  // The stance adds 4 to defence only; pGodWarrior adds 3, equal to the unit's will, to defence,
  // protect and blow.
  EXPECT_EQ(Current().Defense, 5 + 4 + 3);
  EXPECT_EQ(Current().Protect, 4 + 3);
  EXPECT_EQ(Current().AttackBlow, 15);
  U->ExtraAction = 1;
  State->ActorInitiative = 42;
  Calk();
  // In an extra action the initiative is replaced by ActorInitiative, not added to.
  EXPECT_EQ(Current().Initiative, 42);
}

TEST_F(BattleStatsTest, APreviewChangesOnlyTheWorkingCopy) {
  Tables->SpellCount = 2;
  TSpell& bless = Tables->SpellTable[1];
  bless.Effect[0] = uint8_t(TSpellEffect::eAttackBlow);
  bless.EffectBonus[0] = uint8_t(B::eCourage);
  // Answers for spell 1 and stat 3, the blow, with 5 + power, so a power of 2 gives 7.
  Hooks.Spell_CalkPower = [](const TBattleState&, int32_t spell, int32_t, int32_t stat, int32_t, int32_t,
                             int32_t power, int32_t) { return spell == 1 && stat == 3 ? 5 + power : 0; };
  Calk();
  const TUnitStats before = Current();
  uint8_t setBefore[BonusSetBytes];
  std::memcpy(setBefore, U->BonusSet, BonusSetBytes);
  BattleUnit_CalkStats(Battle, 1, 2, 1, 0, 2, true);
  EXPECT_TRUE(SameStats(Current(), before));
  EXPECT_EQ(std::memcmp(U->BonusSet, setBefore, BonusSetBytes), 0);
  EXPECT_EQ(U->Health, 20);
  EXPECT_EQ(State->WorkSide, 1);
  EXPECT_EQ(State->WorkUnit, 2);
  EXPECT_EQ(BattleUnit_GetStat(*State, 1, 2, 3), 12 + 7);
  EXPECT_TRUE(BattleUnit_HasBonus(*State, 1, 2, B::eCourage));
  // The same spell in an effect slot changes the unit itself.
  U->Effects[0] = TUnitEffect{1, 0, 2, 3};
  Calk();
  EXPECT_EQ(Current().AttackBlow, 19);
  EXPECT_EQ(State->WorkSide, 0);
  // Removing curses skips a curse in a slot.
  bless.CurseSpell = true;
  TSpell& cleanse = Tables->SpellTable[2];
  cleanse.Effect[0] = uint8_t(TSpellEffect::eRemoveCurse);
  BattleUnit_CalkStats(Battle, 1, 2, 2, 0, 0, true);
  // The previewed spell 2 suppresses the curse in slot 0, so the blow is back at 12, not 19.
  EXPECT_EQ(BattleUnit_GetStat(*State, 1, 2, 3), 12);
}

TEST_F(BattleStatsTest, PreviewOfDamageMovesOnlyTheWorkingHealth) {
  Tables->SpellCount = 1;
  Tables->SpellTable[1].Effect[0] = uint8_t(TSpellEffect::eDamage);
  Hooks.Spell_CalkPower = [](const TBattleState&, int32_t, int32_t, int32_t stat, int32_t, int32_t, int32_t,
                             int32_t) { return stat == 0 ? -30 : 0; };
  BattleUnit_CalkStats(Battle, 1, 2, 1, 0, 0, false);
  // 20 - 30 stops at 0 in the working copy.
  EXPECT_EQ(BattleUnit_Health(*State, 1, 2), 0);
  EXPECT_EQ(U->Health, 20);
  BattleUnit_CalkStats(Battle, 1, 2, -1);
  EXPECT_EQ(BattleUnit_Health(*State, 1, 2), 20);
}

TEST_F(BattleStatsTest, EffectFactorOfTheFirstGrantingSlot) {
  Tables->SpellCount = 1;
  Tables->SpellTable[1].Effect[1] = uint8_t(TSpellEffect::eDefense);
  Tables->SpellTable[1].EffectBonus[1] = uint8_t(B::eRust);
  // No slot grants the bonus yet, so the factor is 10,000, which stands for 1.
  EXPECT_EQ(BattleUnit_EffectFactor(Battle, 1, 2, int(B::eRust)), 10000.0L);
  U->Effects[2] = TUnitEffect{1, 0, 50, 2};
  U->Effects[4] = TUnitEffect{1, 0, 100, 2};
  // Slot 2 comes first and its 50 percent gives 15,000; slot 4 would have given 20,000.
  EXPECT_EQ(BattleUnit_EffectFactor(Battle, 1, 2, int(B::eRust)), 15000.0L);
}

TEST_F(BattleStatsTest, FirstStrikes) {
  // The unit at (-1, 3) faces side 2 (31416: towards +Z).
  U->Facing = 31416;
  EXPECT_FALSE(BattleUnit_HasFirstStrike(*State, 1, 2));
  BonusSet_Include(U->BonusSet, int(B::bPitchfork));
  EXPECT_TRUE(BattleUnit_HasFirstStrike(*State, 1, 2));
  // One strike already made uses up what bPitchfork grants.
  State->SideBlocks[0].Units[1].FirstStrikes = 1;
  EXPECT_FALSE(BattleUnit_HasFirstStrike(*State, 1, 2));
  // FirstStrikes stays at 1 from here on, so bSpear is not bound by that count as bPitchfork is.
  BonusSet_Include(U->BonusSet, int(B::bSpear));
  EXPECT_TRUE(BattleUnit_CanStrikeFirst(*State, 1, 2, Cell_Make(0, 3)));    // in front, next to it
  EXPECT_FALSE(BattleUnit_CanStrikeFirst(*State, 1, 2, Cell_Make(-2, 4)));  // behind
  EXPECT_FALSE(BattleUnit_CanStrikeFirst(*State, 1, 2, Cell_Make(1, 3)));   // two away
  U->CurrentBonus[2] = uint8_t(B::bPike);
  EXPECT_TRUE(BattleUnit_CanStrikeFirst(*State, 1, 2, Cell_Make(1, 3)));
  // bPaw lifts the facing rule: the cell behind, refused above, can now be struck.
  BonusSet_Include(U->BonusSet, int(B::bPaw));
  EXPECT_TRUE(BattleUnit_CanStrikeFirst(*State, 1, 2, Cell_Make(-2, 4)));
}

}  // namespace

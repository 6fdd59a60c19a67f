#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/Hits.h"

namespace {

using B = TBonusType;

void SetStats(TUnit& u, TUnitStats stats) {
  u.CurrentStats = stats;
  std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
}

struct HitsTest : ::testing::Test, TBattleTestWorld {
  TUnit* A = nullptr;
  TUnit* D = nullptr;
  void Melee() {
    A = &PlaceUnit(1, 1, -1, 3, 50);
    D = &PlaceUnit(2, 1, 0, 3, 50);
  }
  void Ranged(int32_t ax, int32_t dx) {
    A = &PlaceUnit(1, 1, ax, 3, 50, 13);
    D = &PlaceUnit(2, 1, dx, 3, 50);
  }
  int32_t Hit(uint8_t mode = 0) { return Battle_CalkHit(Battle, 1, 1, 2, 1, mode); }
};

TEST_F(HitsTest, MeleeDamageKeepsTheMinimum) {
  Melee();
  SetStats(*A, {50, 5, 20, 0, 0, 0, 0, 0});
  SetStats(*D, {50, 5, 0, 0, 0, 18, 0, 0});
  EXPECT_EQ(Hit(), 5);  // 20 - 18 = 2, raised to MinDamage
  SetStats(*A, {50, 5, 30, 0, 0, 0, 0, 0});
  EXPECT_EQ(Hit(), 12);
  GiveBonus(*D, B::pLifesteal);
  EXPECT_EQ(Hit(), 0);
}

// The attack modifiers in their order, each case worked out by hand from the rules.
TEST_F(HitsTest, TheAttackModifierChain) {
  struct TCase {
    const char* Name;
    std::function<void(HitsTest&)> Set;
    int32_t Damage;
  };
  const TCase cases[] = {
      // Axe penetration 40 halved by strong armour: defence 20 x 80 / 100 = 16; 40 - 16 = 24;
      // evasion 20: 24 x 80 / 100 = 19.2 -> 19.
      {"axe, strong armour, evasion",
       [](HitsTest& t) {
         t.A->CurrentBonus[2] = uint8_t(B::bAxe);
         GiveBonus(*t.D, B::StrongArmor);
         GiveBonus(*t.D, B::Evasive);
       },
       19},
      // Attack stance 50: 40 x 200 / 100 = 80; 80 - 20 = 60; blessed weapon on the undead + 7;
      // from behind + MinDamage 5.
      {"attack stance, blessed weapon, from behind",
       [](HitsTest& t) {
         GiveBonus(*t.A, B::eAttackPos);
         GiveBonus(*t.A, B::BlessedWeapon);
         GiveBonus(*t.D, B::bUndead);
         t.D->Facing = 31416;
       },
       72},
      // 40 - 20 = 20; vulnerability 30 with no effect slot (factor 10000) + 30; adjusted fire
      // 3 attacks on this target x 4 + 12.
      {"vulnerable target under adjusted fire",
       [](HitsTest& t) {
         GiveBonus(*t.D, B::eVulnerability);
         GiveBonus(*t.A, B::tAdjustFire);
         t.A->LastEnemy = 1;
         t.A->AttacksOnLastEnemy = 3;
       },
       62},
      // 40 - 38 = 2, raised to MinDamage 5; a will-striker with will 30 deals its will.
      {"will strike",
       [](HitsTest& t) {
         SetStats(*t.D, {100, 5, 0, 0, 0, 38, 0, 0});
         GiveBonus(*t.A, B::eWillAttack);
       },
       30},
      // A pair of daggers strikes twice at a target without a shield: (40 - 20) x 2.
      {"dagger pair", [](HitsTest& t) { t.A->CurrentBonus[2] = uint8_t(B::bSwordDagger); }, 40},
  };
  for (const TCase& c : cases) {
    *State = TBattleState{};
    Melee();
    SetStats(*A, {50, 5, 40, 0, 0, 0, 0, 30});
    SetStats(*D, {100, 5, 0, 0, 0, 20, 0, 0});
    D->Health = 100;
    SetBonusValue(B::bAxe, 40);
    SetBonusValue(B::StrongArmor, 50);
    SetBonusValue(B::Evasive, 20);
    SetBonusValue(B::eAttackPos, 50);
    SetBonusValue(B::BlessedWeapon, 7);
    SetBonusValue(B::eVulnerability, 30);
    SetBonusValue(B::tAdjustFire, 4);
    c.Set(*this);
    EXPECT_EQ(Hit(), c.Damage) << c.Name;
  }
  // A crossbow bolt over five cells: penetration 50 leaves defence 10, the distance adds 10;
  // 30 - 20 = 10.
  *State = TBattleState{};
  Ranged(-3, 2);
  SetBonusValue(B::bArbalet, 50);
  A->CurrentBonus[2] = uint8_t(B::bArbalet);
  SetStats(*A, {50, 5, 0, 30, 0, 0, 0, 0});
  SetStats(*D, {50, 5, 0, 0, 0, 0, 20, 0});
  EXPECT_EQ(Hit(), 10);
}

// A mage's hit: each castable slot scored by its effects, then (sum div count + largest) div 2.
TEST_F(HitsTest, TheMagicDamageFormula) {
  Melee();
  A->AttackClass = AttackMagic;
  A->Mana = 50;  // the percent of every effect: changes x 1.5
  SetStats(*D, {50, 5, 20, 0, 0, 0, 0, 0});
  Tables->SpellCount = 2;
  for (int32_t k = 1; k <= 2; ++k) {
    TSpell& spell = Tables->SpellTable[k];
    spell.ResultMultiply = 100;
    spell.CostMana = 10;
    A->SpellBook[k - 1] = TUnitSpell{k, 1};
  }
  // Damage -10 and -20 %: HP 50 -> (80 % of 40) 32, a change of -18 x 1.5 = -27; the slot
  // counts 27.
  TSpell& damage = Tables->SpellTable[1];
  damage.Effect[0] = uint8_t(TSpellEffect::eDamage);
  damage.EffectAdd[0] = -10;
  damage.EffectPercent[0] = -20;
  // Attack -50 % for two rounds: AT 20 -> 10, -10 x 1.5 = -15, weighted -15 x 6 div 5 = -18.
  TSpell& weaken = Tables->SpellTable[2];
  weaken.Effect[0] = uint8_t(TSpellEffect::eAttack);
  weaken.EffectPercent[0] = -50;
  weaken.Time = 2;
  EXPECT_EQ(Hit(), 24);   // ((27 + 18) div 2 + 27) div 2
  EXPECT_EQ(Hit(1), 27);  // the health lost: the damage spell alone
  // The target already under the weakening: only the damage slot counts.
  D->Effects[0].Spell = 2;
  EXPECT_EQ(Hit(), 27);
}

TEST_F(HitsTest, PenetrationAndStrongArmour) {
  Melee();
  SetBonusValue(B::Penetrate, 50);
  SetBonusValue(B::StrongArmor, 50);
  GiveBonus(*A, B::Penetrate);
  SetStats(*A, {50, 5, 40, 0, 0, 0, 0, 0});
  SetStats(*D, {50, 5, 0, 0, 0, 30, 0, 0});
  EXPECT_EQ(Hit(), 25);  // defence 30 -> 15
  GiveBonus(*D, B::StrongArmor);
  EXPECT_EQ(Hit(), 18);  // penetration 25: defence 22.5 -> 22
}

TEST_F(HitsTest, LongShotsAddToTheDefence) {
  struct TCase {
    int32_t LongRange;
    int32_t Damage;
  };
  for (const TCase& c : {TCase{0, 20}, TCase{150, 15}}) {
    *State = TBattleState{};
    Ranged(-3, 2);  // distance 5
    SetStats(*A, {50, 5, 0, 40, 0, 0, 0, 0});
    SetStats(*D, {50, 5, 0, 0, 0, 0, 10, 0});
    if (c.LongRange) {
      SetBonusValue(B::tLongRange, c.LongRange);
      GiveBonus(*A, B::tLongRange);
    }
    EXPECT_EQ(Hit(), c.Damage) << c.LongRange;
  }
}

TEST_F(HitsTest, AWeakBowShotStopsOnAShield) {
  Ranged(-3, 0);
  SetStats(*A, {50, 5, 0, 12, 0, 0, 0, 0});
  SetStats(*D, {50, 5, 0, 0, 0, 0, 10, 0});
  A->CurrentBonus[2] = uint8_t(B::bBow);
  GiveBonus(*A, B::bBow);
  EXPECT_EQ(Hit(), 10);  // two arrows of MinDamage
  D->HasShield = 1;
  EXPECT_EQ(Hit(), 0);
}

TEST_F(HitsTest, ResultMultiplyOfOneHundredIgnoresTheLevel) {
  Melee();
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  spell.Effect[0] = uint8_t(TSpellEffect::eDefense);
  spell.EffectPercent[0] = 50;
  spell.ResultMultiply = 100;
  for (int64_t level : {0, 1, 5, 20})
    EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, level, 10, 0, 2, 1), 5) << level;
  spell.ResultMultiply = 200;
  EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, 1, 10, 0, 2, 1), 10);
  EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, 0, 10, 100, 2, 1), 10);  // percent 100 doubles the change
  // The level factor follows the multiplier at the same level, back and forth.
  spell.ResultMultiply = 100;
  EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, 1, 10, 0, 2, 1), 5);
  spell.ResultMultiply = 200;
  EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, 1, 10, 0, 2, 1), 10);
}

// A cure without a fixed value heals by the target's will: the same spell on the same health
// gives what the will gives at the time, however often it was asked before.
TEST_F(HitsTest, ACureReadsTheTargetsWillEachTime) {
  Melee();
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  spell.Effect[0] = uint8_t(TSpellEffect::eCure);
  spell.ResultMultiply = 100;
  for (const int16_t will : {6, 9, 6}) {
    SetStats(*D, {50, 5, 0, 0, 0, 0, 0, will});
    EXPECT_EQ(Spell_CalkEffect(Battle, 1, 1, 1, 10, 0, 2, 1), will);
  }
}

TEST_F(HitsTest, BookCostsKeepTheMinimum) {
  Melee();
  Tables->SpellCount = 1;
  Tables->SpellTable[1].CostMana = 6;
  A->SpellBook[0] = TUnitSpell{1, 1};
  A->Mana = 5;
  EXPECT_EQ(Spell_CalkManaCost(Battle, 1, 1, 1, 0, 0), 6);
  EXPECT_FALSE(Spell_CanCast(Battle, 1, 1, 1, 0, 0));
  SetBonusValue(B::bBook, 50);
  A->CurrentBonus[2] = uint8_t(B::bBook);
  EXPECT_EQ(Spell_CalkManaCost(Battle, 1, 1, 1, 0, 0), 5);  // 3, raised to MinManaCost
  EXPECT_TRUE(Spell_CanCast(Battle, 1, 1, 1, 0, 0));
  EXPECT_FALSE(Spell_CanCast(Battle, 1, 1, 0, 0, 0));
  EXPECT_FALSE(Spell_CanCast(Battle, 1, 1, 8, 0, 0));
}

TEST_F(HitsTest, TargetsOfAnUnaffordableSpellAreNone) {
  Melee();
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  spell.CostMana = 10;
  spell.Condition[0] = uint8_t(TSpellCondition::cEnemy);
  A->SpellBook[0] = TUnitSpell{1, 1};
  A->Mana = 9;
  EXPECT_EQ(Spell_CalkTargets(Battle, 1, 1, 1), 0);
  A->Mana = 10;
  EXPECT_EQ(Spell_CalkTargets(Battle, 1, 1, 1), 1);
  EXPECT_EQ(CellMap_GetByte(State->ActionMap, Cell_Make(0, 3)), mEnemy);
  GiveBonus(*D, B::bStone);  // spell-proof
  EXPECT_EQ(Spell_CalkTargets(Battle, 1, 1, 1), 0);
}

// A near-only spell: a plain caster reaches its neighbours; a flying one every enemy next to a
// cell it can land on; a punishing one the enemies next to its nearest attack places.
TEST_F(HitsTest, NearOnlySpellsReachWhereTheCasterCanGetNextTo) {
  Tables->SpellCount = 1;
  TSpell& spell = Tables->SpellTable[1];
  spell.Condition[0] = uint8_t(TSpellCondition::cEnemy);
  spell.Condition[1] = uint8_t(TSpellCondition::cNearby);
  spell.NeedsNearby = 1;
  TUnit& mage = PlaceUnit(1, 1, -3, 3, 50, AttackMagic);
  mage.SpellBook[0] = TUnitSpell{1, 1};
  mage.Mana = 100;
  // One enemy three steps off; a corner one walled in by three others at the far side.
  const TCell enemies[] = {{0, 3}, {2, 2}, {2, 3}, {3, 3}, {3, 2}};
  for (int32_t u = 1; u <= 5; ++u) PlaceUnit(2, u, enemies[u - 1].X, enemies[u - 1].Y);
  struct TCase {
    const char* Name;
    TBonusType Bonus;
    std::vector<TCell> Reached;
  };
  const TCase cases[] = {
      {"plain", TBonusType{}, {}},
      {"flying", B::bLevitation, {{0, 3}, {2, 2}, {2, 3}, {3, 3}}},
      // Two steps to (-1, 2) or (-1, 3), both next to (0, 3) only.
      {"punishing", B::tPunishingFire, {{0, 3}}},
  };
  for (const TCase& c : cases) {
    std::memset(mage.BonusSet, 0, BonusSetBytes);
    if (c.Bonus != TBonusType{}) GiveBonus(mage, c.Bonus);
    EXPECT_EQ(Spell_CalkTargets(Battle, 1, 1, 1), int32_t(c.Reached.size())) << c.Name;
    for (const TCell& cell : c.Reached) EXPECT_EQ(CellMap_GetByte(State->ActionMap, cell), mEnemy) << c.Name;
  }
}

TEST_F(HitsTest, ChangeRecordsFollowASnapshot) {
  Melee();
  TUnitSnapshot before;
  UnitSnapshot_Take(*State, 2, 1, before);
  D->Health = 30;
  D->CurrentStats.Defense = 4;
  D->Effects[0].Spell = 3;
  BonusSet_Include(D->BonusSet, int(B::eFear));
  for (int i = 0; i < 6; ++i) UnitSnapshot_AddInstantSpell(before, 10 + i);  // the sixth is dropped
  TUnitChange change;
  UnitChange_Make(*State, before, 2, 1, change);
  EXPECT_EQ(change.HealthDelta, -20);
  EXPECT_EQ(change.StatDelta[5], 4);
  EXPECT_EQ(change.SlotDelta[0], 3);
  EXPECT_EQ(change.InstantSpells[4], 14);
  EXPECT_TRUE(change.BonusesGained[size_t(B::eFear) / 8] & (1u << (size_t(B::eFear) % 8)));
  EXPECT_EQ(change.Killed, 0);
  UnitChange_Make(*State, before, 0, 1, change);
  EXPECT_EQ(change, TUnitChange{});
}

TEST_F(HitsTest, ModesCountTheHealthLostAndTheKills) {
  Melee();
  SetStats(*A, {50, 5, 30, 0, 0, 0, 0, 0});
  D->Health = 12;
  std::memcpy(D->Forecast + 84, "\x07\x00", 2);  // attack value 7
  EXPECT_EQ(Hit(0), 30);
  EXPECT_EQ(Hit(1), 12);
  EXPECT_EQ(Hit(3), 7);
  D->Health = 40;
  EXPECT_EQ(Hit(1), 30);
  EXPECT_EQ(Hit(3), 0);
  GiveBonus(*A, B::eInvulnerability);
  EXPECT_EQ(Hit(0), 0);
}

TEST_F(HitsTest, AttackPreviewsSayWhyNothingHappens) {
  Ranged(-3, 0);
  SetStats(*A, {50, 5, 0, 12, 0, 0, 0, 0});
  SetStats(*D, {50, 5, 0, 0, 0, 0, 10, 0});
  A->CurrentBonus[2] = uint8_t(B::bBow);
  GiveBonus(*A, B::bBow);
  D->HasShield = 1;
  TUnitChange change;
  EXPECT_FALSE(Battle_CalkAttackPreview(Battle, 1, 1, 2, 1, Cell_Make(-3, 3), change));
  EXPECT_EQ(change.HealthDelta, 0);
  EXPECT_EQ(change.PreviewFlags[0], 1);  // stopped by the shield
  EXPECT_EQ(change.PreviewFlags[1], 0);
  GiveBonus(*D, B::pLifesteal);
  Battle_CalkAttackPreview(Battle, 1, 1, 2, 1, Cell_Make(-3, 3), change);
  EXPECT_EQ(change.PreviewFlags[0], 0);
  EXPECT_EQ(change.PreviewFlags[1], 1);  // untouchable
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "campaign/MainAIOptions.h"
#include "campaign/UnitStrength.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/Units.h"
#include "tests/campaign/ProjectRulesTestSupport.h"

namespace {

// Units of the project's own data at experience level 0, bare-handed but for the potions named,
// their bonus set the type's two bonus lists: the ratings below were worked out by hand from the
// rating's rules and the values of "Units.Ini", "Bonuses.Ini" and "Items.Ini". Each unit is rated
// twice: with its own multiplier, and with one that lifts the rating near the top of its range, so
// that the last digit weighs defence, attack and the adjustments to about a fifty-thousandth.
class UnitStrengthDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rules_ = new TRulesTables();
    TGameData data;
    ProjectRules_Load(*rules_, data);
  }
  static void TearDownTestSuite() { delete rules_; }

  struct Case {
    const char* tag;
    const char* weapon;  // another weapon bonus than the type's, or empty
    std::vector<int32_t> potions;
    std::vector<const char*> extra;  // bonuses the unit has beyond its type's
    uint16_t rating;                 // with the type's multiplier
    int32_t multiplier;              // lifts the rating near 60,000
    uint16_t lifted;
  };

  static TUnit Bare(const Case& c) {
    const char* tag = c.tag;
    const int32_t index = Unit_FindByTag(*rules_, tag);
    EXPECT_GT(index, 0) << tag;
    const TUnit& type = rules_->UnitTypeTable[index];
    TUnit unit;
    std::memset(&unit, 0, sizeof unit);
    unit.TypeIndex = index;
    unit.Nature = type.Nature;
    unit.StrengthMultipler = type.StrengthMultipler;
    unit.WoundCapacity = type.WoundCapacity;
    unit.CurrentStats = type.BaseStats;
    unit.FullHealth = type.BaseStats.Hits;
    unit.AttackClass = Unit_AttackClassOf(unit.CurrentStats);
    std::memcpy(unit.CurrentBonus, type.Bonus, sizeof unit.CurrentBonus);
    if (*c.weapon) unit.CurrentBonus[2] = uint8_t(BonusType_FromName(c.weapon));
    for (uint8_t b : unit.CurrentBonus) BonusSet_Include(unit.BonusSet, b);
    for (uint8_t b : type.BonusAdd) BonusSet_Include(unit.BonusSet, b);
    for (const char* b : c.extra) BonusSet_Include(unit.BonusSet, int(BonusType_FromName(b)));
    for (size_t i = 0; i < c.potions.size(); ++i) unit.Equipment[8 + i] = c.potions[i];
    return unit;
  }

  static void Check(const std::vector<Case>& cases) {
    TMainAIOptions ai;
    const TUnitRules unitRules{*rules_, ai};
    for (const Case& c : cases) {
      std::string what = std::string(c.tag) + " " + c.weapon;
      for (const char* b : c.extra) what += std::string(" +") + b;
      SCOPED_TRACE(what);
      TUnit unit = Bare(c);
      const TUnitStats stats = unit.CurrentStats;
      Unit_CalkStrength(unitRules, unit);
      EXPECT_EQ(unit.Strength, c.rating);
      EXPECT_EQ(unit.StrengthWithItems, c.rating);  // potions of strength 0
      EXPECT_EQ(std::memcmp(&stats, &unit.CurrentStats, sizeof stats), 0);
      unit.StrengthMultipler = c.multiplier;
      Unit_CalkStrength(unitRules, unit);
      EXPECT_EQ(unit.Strength, c.lifted);
    }
  }

  static TRulesTables* rules_;
};
TRulesTables* UnitStrengthDataTest::rules_ = nullptr;

TEST_F(UnitStrengthDataTest, RatingsOfTheProjectsUnits) {
  ASSERT_EQ(rules_->ItemTable[127].dHit, 25);
  ASSERT_EQ(rules_->ItemTable[131].dWound, 1);
  ASSERT_EQ(rules_->ItemTable[130].dMana, 12);
  ASSERT_EQ(rules_->ItemTable[133].dMana, 10);
  // The adjustments are numbered as the rating's rules list them.
  Check({
      {"HeroKnight", "", {}, {}, 1616, 3712, 54527},         // sword, CounterBlow (3), pNoble (16)
      {"Swordsman", "", {}, {}, 862, 6960, 59970},           // sword
      {"Spearman", "", {}, {}, 622, 9646, 59985},            // spear, CounterBlow (3)
      {"Pikeman", "", {}, {}, 830, 7228, 59987},             // pike braces D1, pCounterSpear (19)
      {"Halberdier", "", {}, {}, 1062, 5649, 59983},         // halberd, StunBlow (6)
      {"Militia", "", {}, {}, 896, 6696, 60003},             // pitchfork, pRedneck (15)
      {"Guardsman", "", {}, {}, 1275, 4705, 59984},          // hammer with StunBlow, pGuard, Fearless (13)
      {"Lancer", "", {}, {}, 1222, 4909, 59967},             // lance with pRammingAttack, (21), (26)
      {"OrderKnight", "", {}, {}, 3825, 1568, 54523},        // long sword, pGodWarrior (23)
      {"Axeman", "", {}, {}, 840, 7142, 60022},              // axe and dagger, pPowerfulStrike (19)
      {"Merchant", "", {}, {}, 757, 7926, 59986},            // sword and dagger
      {"BanditChief", "", {}, {}, 923, 6500, 59994},         // axe, Terrible evades, pMarauder (17)
      {"Swordsman", "bCrowbill", {}, {}, 621, 9661, 60002},  // crowbill
      {"Swordsman", "bCrowbillDagger", {}, {}, 672, 8928, 60031},
      {"Swordsman", "bMace", {}, {}, 631, 9508, 59966},  // mace without StunBlow
      {"Swordsman", "bMaceDagger", {}, {}, 688, 8720, 59996},
      {"Ghost", "", {}, {}, 2718, 2207, 59991},             // spectral, ThePhantom, undead
      {"Vampire", "", {}, {}, 2421, 2478, 59991},           // VampireBat + bVampire (1), pLifesteal
      {"Cutpurse", "", {}, {}, 706, 8498, 59981},           // dagger, BackStrike (4), Evasive
      {"Bear", "", {}, {}, 2079, 2886, 60007},              // paw, StunBlow (6)
      {"Troll", "", {}, {}, 3037, 1975, 59987},             // bRegeneration, hammer, bQuake (19)
      {"StoneGuardian", "", {}, {}, 2324, 2581, 59992},     // bInvincible
      {"Skeleton", "", {}, {}, 602, 9966, 60019},           // undead: its will adds nothing
      {"Scarecrow", "", {}, {}, 223, 26905, 60102},         // attack 2: y below 0
      {"Archer", "", {}, {}, 1403, 4276, 59974},            // bow, pAimedShot (19)
      {"Crossbowman", "", {}, {}, 1122, 5347, 59985},       // arbalet, Penetrate (5)
      {"Poacher", "", {}, {}, 1813, 3309, 60005},           // bow, Ambush (18), pNightFight (7)
      {"Gunner", "", {}, {}, 2320, 2586, 60007},            // canon, Terrible
      {"Magus", "", {}, {}, 2152, 2788, 60009},             // PowerRecovering (12)
      {"Inquisitor", "", {}, {}, 3693, 1624, 59977},        // a caster: pGodWarrior, no BlessedWeapon
      {"Lich", "", {}, {}, 3382, 1774, 59991},              // PowerRecovering, Fearless
      {"Alchemist", "", {}, {}, 1639, 3660, 59987},         // ProtectExplosion (14)
      {"CovenWitch", "", {}, {}, 1670, 3592, 59974},        // pSuppressionWill (22)
      {"Demonologist", "", {}, {}, 2324, 2581, 59971},      // pUngodly (25)
      {"Castellan", "", {}, {}, 1574, 3811, 59983},         // pNoble and pDefense
      {"Swordsman", "", {127, 131}, {}, 892, 6726, 60019},  // healing draught and wound salve
      {"Magus", "", {130, 133}, {}, 2611, 2297, 59977},     // mana elixir and elixir of life
  });
}

// Bonuses a unit gains from items, talents or its state, on units of the data.
TEST_F(UnitStrengthDataTest, RatingsWithBonusesGained) {
  Check({
      {"Swordsman", "", {}, {"PoisonStrike"}, 958, 6263, 59991},    // (2)
      {"Swordsman", "", {}, {"SilverWeapon"}, 897, 6688, 59986},    // (9)
      {"Swordsman", "", {}, {"BlessedWeapon"}, 1102, 5444, 60004},  // (10)
      {"Swordsman", "", {}, {"StrongHelm"}, 863, 6952, 59973},      // (11)
      {"Swordsman", "", {}, {"pBloodRage"}, 965, 6217, 59966},      // (20)
      {"Swordsman", "", {}, {"StrongArmor"}, 866, 6928, 60027},     // in X
      {"Swordsman", "", {}, {"Poisoned"}, 797, 7528, 60008},        // Q
      {"Swordsman", "", {}, {"pDegenerate"}, 618, 9708, 60026},     // G
      {"Lancer", "", {}, {"Stability"}, 1344, 4464, 59984},         // lance: (26) with Stability
      {"Priest", "", {}, {}, 1432, 4189, 60003},                    // pPreacher (24)
      {"HeroHeroine", "", {}, {}, 1460, 4109, 54550},               // tFencingMaster (3), pParry (19)
      {"Magus", "", {}, {"pBloodRage", "BlessedWeapon", "SilverWeapon"}, 2152, 2788, 60009},  // a caster
  });
}

// The data gives the weapon masteries 0 (every z is then its floor of 5): here they are set high
// enough for z to count, with eFear, MagicWeapon and bArbalet.
TEST_F(UnitStrengthDataTest, RatingsWithWeaponMasteriesSet) {
  std::vector<std::pair<TBonusType, int32_t>> values = {
      {TBonusType::bSword, 150},     {TBonusType::bAxe, 30},        {TBonusType::bCrowbill, 40},
      {TBonusType::bSpear, 200},     {TBonusType::bPike, 200},      {TBonusType::bPitchfork, 150},
      {TBonusType::bLongSword, 120}, {TBonusType::bHalberd, 20},    {TBonusType::bLance, 40},
      {TBonusType::eFear, 10},       {TBonusType::MagicWeapon, 20}, {TBonusType::bArbalet, 30}};
  for (auto& [bonus, value] : values) std::swap(rules_->BonusValueByType[size_t(bonus)], value);
  Check({
      {"Swordsman", "", {}, {}, 1142, 5253, 60005},                // sword
      {"Swordsman", "", {}, {"BackStrike"}, 1407, 4264, 59992},    // sword with BackStrike
      {"Merchant", "", {}, {}, 870, 6896, 59986},                  // sword and dagger
      {"Swordsman", "bAxe", {}, {}, 676, 8875, 59960},             // axe
      {"Axeman", "", {}, {}, 947, 6335, 60013},                    // axe and dagger
      {"Swordsman", "bCrowbill", {}, {}, 764, 7853, 59964},        // crowbill
      {"Swordsman", "bCrowbillDagger", {}, {}, 824, 7281, 59968},  // crowbill and dagger
      {"Spearman", "", {}, {}, 702, 8547, 59978},                  // spear, CounterBlow (3)
      {"Pikeman", "", {}, {}, 1024, 5859, 59974},                  // pike
      {"Militia", "", {}, {}, 973, 6166, 59968},                   // pitchfork
      {"Captain", "", {}, {}, 3323, 1805, 54530},                  // long sword
      {"Halberdier", "", {}, {}, 1132, 5300, 59974},               // halberd
      {"Lancer", "", {}, {}, 1469, 4084, 59977},                   // lance, pRammingAttack
      {"OrderKnight", "bLance", {}, {}, 5086, 1179, 54511},        // lance, tTournamentHero
      {"Crossbowman", "", {}, {}, 1277, 4698, 59987},              // arbalet
      {"Knight", "", {}, {}, 4136, 1450, 54516},                   // Fearless (13)
      {"Swordsman", "", {}, {"MagicWeapon"}, 1213, 4946, 59989},   // (8)
  });
  for (auto& [bonus, value] : values) std::swap(rules_->BonusValueByType[size_t(bonus)], value);
}

}  // namespace

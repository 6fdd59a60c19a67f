/*
 * Loads the project's own rules data once for the suite, then puts its unit types through
 * Unit_Recalc and checks what comes out. The first test reads the type table as loading left it;
 * the others make units from those types under fixed random seeds and recompute them at rising
 * levels. ExpectInRange holds the shared checks, and a test adds what is true only at its own
 * stage, such as full health straight after making.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/Equipment.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "tests/campaign/ProjectRulesTestSupport.h"

namespace {

// The project's own rules set, every unit type recomputed in every mode.
class UnitRulesDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rules_ = new TRulesTables();
    ai_ = new TMainAIOptions();
    TGameData data;
    ProjectRules_Load(*rules_, data);
    // The hook is built from the rules loaded above and the options being filled here, so this
    // call has to follow ProjectRules_Load.
    Load_MainAIOptions(*ai_, data, *rules_, Unit_TypeRecalcHook(*rules_, *ai_));
  }
  static void TearDownTestSuite() {
    delete rules_;
    delete ai_;
  }

  // Every value of a recomputed unit inside the range its readers rely on.
  static void ExpectInRange(const TUnit& unit, const std::string& what, bool living = true) {
    SCOPED_TRACE(what);
    const TUnitStats& s = unit.CurrentStats;
    EXPECT_GE(s.Hits, 0);
    EXPECT_GE(s.Initiative, 1);
    EXPECT_GE(s.Defense, 0);
    EXPECT_GE(s.Protect, 0);
    for (int i = 0; i < UnitStatCount; ++i) EXPECT_LT(s[i], 10000) << "stat " << i;
    EXPECT_TRUE(unit.AttackClass == 0 || unit.AttackClass == 4 || unit.AttackClass == 13 ||
                unit.AttackClass == 16);
    // The stored class must agree with the final statistics; one derived before their last change
    // could fail here.
    EXPECT_EQ(unit.AttackClass, Unit_AttackClassOf(s));
    if (living && s.Hits > 0) {
      EXPECT_GE(unit.Health, 1);
    }
    EXPECT_LE(unit.HealthDebt, 0);
    EXPECT_GE(unit.NextLevelExperience, 1);
    EXPECT_LE(unit.SpellPreset, 5);
    for (const TUnitSpell& entry : unit.SpellBook) {
      EXPECT_GE(entry.Spell, 0);
      EXPECT_LE(entry.Spell, rules_->SpellCount);
    }
    for (int slot = 0; slot < UnitEquipSlots; ++slot) {
      // Items are numbered from 1, so 0 is an empty slot and ItemCount itself is a valid number.
      EXPECT_GE(unit.Equipment[slot], 0) << "slot " << slot + 1;
      EXPECT_LE(unit.Equipment[slot], rules_->ItemCount) << "slot " << slot + 1;
      EXPECT_LE(unit.DefaultEquipment[slot], rules_->ItemCount) << "default " << slot + 1;
    }
    for (uint8_t b : unit.CurrentBonus) EXPECT_LT(b, BonusTypeCount);
    // Checked both ways: a lance at index 2 without the mounted flag fails, and so does the flag
    // without a lance.
    EXPECT_EQ(unit.Mounted, unit.CurrentBonus[2] == uint8_t(TBonusType::bLance));
    if (unit.Mounted) {
      EXPECT_GE(unit.HorseHits, 3);
      EXPECT_EQ(unit.HorseHitsInBattle, unit.HorseHits);
    }
    EXPECT_LE(unit.StrengthWithItems, 65535);
    if (s.Hits > 0) {
      EXPECT_GT(unit.Strength, 0);
    }
  }

  static TRulesTables* rules_;
  static TMainAIOptions* ai_;
};
TRulesTables* UnitRulesDataTest::rules_ = nullptr;
TMainAIOptions* UnitRulesDataTest::ai_ = nullptr;

TEST_F(UnitRulesDataTest, TheTypesAreRecomputedAtLoad) {
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_GE(rules_->UnitCount, 40);
  for (int32_t t = 1; t <= rules_->UnitCount; ++t) {
    const TUnit& type = rules_->UnitTypeTable[t];
    ExpectInRange(type, "type " + std::to_string(t), false);  // a type has no health of its own
    // Integer division rounds down to a multiple of five: 104 / 5 * 5 gives 100. Without start
    // experience the value is 1, the lowest ExpectInRange accepts.
    EXPECT_EQ(type.NextLevelExperience, type.StartExpirience > 0 ? type.StartExpirience / 5 * 5 : 1) << t;
  }
}

TEST_F(UnitRulesDataTest, EveryTypeInEveryModeStaysInRange) {
  Engine_ClearErrorText();
  TUnitRules unitRules{*rules_, *ai_, true, 3};
  std::vector<int32_t> removed;
  const int32_t newModes[][2] = {
      {RecalcNewDefault, -1}, {RecalcNewRandom, -1}, {RecalcNewChosen, -1}, {RecalcNewChosen, 0}};
  for (int32_t t = 1; t <= rules_->UnitCount; ++t) {
    std::vector<std::pair<uint8_t, int32_t>> makes;
    for (const auto& m : newModes) makes.emplace_back(uint8_t(m[0]), m[1]);
    // Codes 1 to 49 join the four pairs above, which makes 53 new units per type.
    for (int32_t code = 1; code <= 49; ++code) makes.emplace_back(uint8_t(RecalcNewChosen), code);
    for (const auto& [mode, code] : makes) {
      const std::string what =
          "type " + std::to_string(t) + " mode " + std::to_string(mode) + " code " + std::to_string(code);
      TUnit unit{};
      unit.TypeIndex = t;
      // Codes run from -1 to 49, so a type's seeds span t * 100 + 1 to t * 100 + 51 and never
      // overlap the next type's.
      unit.PersonalSeed = t * 100 + code + 2;
      RandomSeed = uint32_t(t * 7919 + code);
      Unit_Recalc(unitRules, unit, mode, code, removed);
      ExpectInRange(unit, what);
      EXPECT_EQ(unit.Health, unit.CurrentStats.Hits) << what;
      for (int32_t level : {3, 12, 30}) {
        unit.ExperienceLevel = level;
        // The remainder keeps the wounds between 0 and the capacity: with capacity 4, levels 3, 12
        // and 30 give 3, 2 and 0.
        unit.HeavyWounds = level % (unit.WoundCapacity + 1);
        for (uint8_t again :
             {RecalcRefresh, RecalcPromotion, RecalcHorseLost, RecalcRestored, RecalcRefresh}) {
          // The same unit goes through the whole sequence, so each mode starts from the state the
          // previous one left.
          Unit_Recalc(unitRules, unit, again, -1, removed);
          ExpectInRange(unit,
                        what + " level " + std::to_string(level) + " then mode " + std::to_string(again));
          for (int32_t item : removed) EXPECT_GT(item, 0);
        }
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

// A unit without an attack class cannot strike in battle: a unit of any type, whatever weapon it
// draws from its list and at whatever level, is a fighter, an archer or a mage (its attacks never
// tie as its statistics grow).
TEST_F(UnitRulesDataTest, EveryUnitFightsWithWhateverWeaponItDrawsAtEveryLevel) {
  TUnitRules unitRules{*rules_, *ai_, true, 3};
  std::vector<int32_t> removed;
  for (int32_t t = 1; t <= rules_->UnitCount; ++t) {
    for (uint32_t seed = 1; seed <= 64; ++seed) {
      TUnit unit{};
      unit.TypeIndex = t;
      RandomSeed = seed * 104729u + uint32_t(t);
      Unit_Recalc(unitRules, unit, RecalcNewRandom, -1, removed);
      for (int32_t level = 0; level <= 30; ++level) {
        unit.ExperienceLevel = level;
        Unit_Recalc(unitRules, unit, RecalcRefresh, -1, removed);
        EXPECT_NE(unit.AttackClass, 0)
            << "type " << t << " level " << level << " with item " << unit.Equipment[0];
        // Expectations do not end a test, so this stops at the first failing unit instead of
        // repeating the failure for later levels and seeds.
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace

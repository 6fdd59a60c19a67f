#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AIBattleWorld.h"
#include "battle/AIForecasts.h"
#include "battle/BattleField.h"
#include "battle/BattleStats.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

struct AISpellsTest : ::testing::Test {
  static void SetUpTestSuite() { world_ = new TAIBattleWorld(); }
  static void TearDownTestSuite() { delete world_; }
  static TAIBattleWorld* world_;
  TAIBattleWorld& W = *world_;

  // The first battle spell with that first effect and bonus, mass or not.
  int32_t FindSpell(E effect, B bonus, bool mass) const {
    for (int32_t sp = 1; sp <= W.Tables->SpellCount; ++sp) {
      const TSpell& s = W.Tables->SpellTable[sp];
      if (s.Kind == 9 && s.MassEffect == mass && s.Effect[0] == uint8_t(effect) &&
          s.EffectBonus[0] == uint8_t(bonus))
        return sp;
    }
    return 0;
  }
  // The armies set on the field, stopped before the first turn.
  void SetUp(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
    W.Prepare(first, second, 77);
    TBattle battle = W.Battle();
    TBattleSimContext context;
    context.BeforeTurn = [](int32_t) { throw 0; };
    Battle_Simulate(battle, (*W.Sides)[0], (*W.Sides)[1], 0, 0, 2, context);
    W.State->Ended = 0;
  }
  TUnit& Mage(int32_t side, int32_t unit, std::initializer_list<int32_t> spells) {
    TUnit& m = *Battle_Unit(*W.State, side, unit);
    for (TUnitSpell& s : m.SpellBook) s = {};
    int32_t k = 0;
    for (int32_t sp : spells) m.SpellBook[k++] = TUnitSpell{sp, 3};
    m.Mana = 500;
    return m;
  }
  void Move(int32_t side, int32_t unit, TCell cell) {
    TUnit& u = *Battle_Unit(*W.State, side, unit);
    CellMap_Set(W.State->Occupancy, Cell_Make(u.FormationColumn, u.FormationRow), 0);
    u.FormationColumn = cell.X;
    u.FormationRow = cell.Y;
    CellMap_Set(W.State->Occupancy, cell, side == 1 ? unit : -unit);
  }
  TAISpellScores Score(int32_t side, int32_t unit) {
    TBattle battle = W.Battle();
    TBattleTurn turn;
    turn.Side = side;
    turn.Unit = unit;
    TAIDecision d{battle, turn, side, unit};
    AI_CalkForecasts(battle, side, unit);
    TAISpellScores scores;
    AI_ScoreSpells(d, scores);
    return scores;
  }
  static int32_t Best(const TAISpellScores& scores, int32_t slot) {
    const TCellMap& map = scores.Score[size_t(slot - 1)];
    return *std::max_element(map.begin(), map.end());
  }
};
TAIBattleWorld* AISpellsTest::world_ = nullptr;

TEST_F(AISpellsTest, MassSpellWinsWhenItHitsMore) {
  // Both heal; the mass one reaches every wounded ally.
  const int32_t single = FindSpell(E::eCure, B{}, false), mass = FindSpell(E::eCure, B{}, true);
  ASSERT_GT(single, 0);
  ASSERT_GT(mass, 0);
  const int32_t mageType = W.FindType(B{}, 16), swordType = W.FindType(B::bSword);
  SetUp({mageType, swordType, swordType, swordType}, {swordType, swordType, swordType});
  // Three wounded allies, each with an enemy at its side.
  for (int32_t u = 2; u <= 4; ++u) {
    Move(1, u, Cell_Make(0, u));
    Move(2, u - 1, Cell_Make(1, u));
    TUnit& ally = *Battle_Unit(*W.State, 1, u);
    ally.Health = std::max(1, ally.Health / 3);
  }
  Mage(1, 1, {single, mass});
  const TAISpellScores scores = Score(1, 1);
  EXPECT_GT(Best(scores, 1), 0);
  EXPECT_GT(Best(scores, 2), Best(scores, 1));
  TBattle battle = W.Battle();
  TBattleTurn turn;
  turn.Side = turn.Unit = 1;
  AI_ChooseAction(battle, turn);
  EXPECT_EQ(turn.Param1, 2);
  EXPECT_EQ(turn.TargetSide, 1);
  // With the slots swapped the mass spell still wins: it is the score, not the slot.
  Mage(1, 1, {mass, single});
  TBattleTurn swapped;
  swapped.Side = swapped.Unit = 1;
  AI_ChooseAction(battle, swapped);
  EXPECT_EQ(swapped.Param1, 1);
}

// Rooting that lasts no time: the score is not divided by the zero duration.
TEST_F(AISpellsTest, InstantImmobilityIsNotDividedByZero) {
  const int32_t rooting = FindSpell(E::eInitiative, B::eImmobility, false);
  ASSERT_GT(rooting, 0);
  TSpell& spell = W.Tables->SpellTable[rooting];
  const TSpell kept = spell;
  spell.Time = 0;
  const int32_t mageType = W.FindType(B{}, 16), swordType = W.FindType(B::bSword);
  SetUp({mageType, swordType, swordType}, {swordType});
  W.State->Round = 1;
  Move(1, 1, Cell_Make(-3, 3));
  Move(1, 2, Cell_Make(-1, 2));
  Move(1, 3, Cell_Make(-1, 4));
  Move(2, 1, Cell_Make(2, 3));
  // The mage acts first, its swordsmen next, the enemy last.
  const int16_t initiative[3] = {30, 20, 20};
  for (int32_t u = 1; u <= 3; ++u) Battle_Unit(*W.State, 1, u)->CurrentStats.Initiative = initiative[u - 1];
  Battle_Unit(*W.State, 2, 1)->CurrentStats.Initiative = 2;
  for (int32_t u = 1; u <= 3; ++u) Battle_Unit(*W.State, 1, u)->ActionsLeft = 1;
  Mage(1, 1, {rooting});
  const TAISpellScores scores = Score(1, 1);
  const TBattleForecast preview = Battle_Forecast(*W.State, 2, 1, true);
  spell = kept;
  EXPECT_GT(preview.MeleeThreatBeforeTurnCount, 1);
  const int32_t score = CellMap_Get(scores.Score[0], Cell_Make(2, 3));
  EXPECT_GT(score, 0);
  EXPECT_LT(score, 1000000);
}

// Threat counts beyond the divisor table take its last entry, and a count of 0 leaves the threat
// unscaled: forecasts read back from a record may hold any counts.
TEST_F(AISpellsTest, ThreatCountsOutsideTheDivisorTable) {
  const int32_t blessing = FindSpell(E::eAttack, B{}, false);
  ASSERT_GT(blessing, 0);
  ASSERT_EQ(W.Tables->SpellTable[blessing].TargetSide, 19);
  TSpell& spell = W.Tables->SpellTable[blessing];
  const TSpell kept = spell;
  spell.EffectBonus[0] = uint8_t(B::eEvilProtect);
  int32_t& protect = W.Tables->BonusValueByType[size_t(B::eEvilProtect)];
  const int32_t keptValue = protect;
  protect = 100;
  const int32_t mageType = W.FindType(B{}, 16), swordType = W.FindType(B::bSword);
  SetUp({mageType, swordType}, {swordType});
  Mage(1, 1, {blessing});
  TUnit& ally = *Battle_Unit(*W.State, 1, 2);
  ally.Health = 60;
  const TCell cell = Cell_Make(ally.FormationColumn, ally.FormationRow);
  auto scoreWith = [&](int32_t meleeCount, int32_t threatCount) {
    TBattle battle = W.Battle();
    TBattleTurn turn;
    turn.Side = turn.Unit = 1;
    TAIDecision d{battle, turn, 1, 1};
    AI_CalkForecasts(battle, 1, 1);
    TBattleForecast f = BattleUnit_Forecast(ally);
    f.MeleeThreat = 5000;
    f.MeleeThreatCount = meleeCount;
    f.MeleeThreatBeforeTurn = f.MeleeThreatBeforeTurnCount = 0;
    f.Threat = 30;
    f.ThreatCount = threatCount;
    BattleUnit_SetForecast(ally, f);
    TAISpellScores scores;
    AI_ScoreSpells(d, scores);
    return CellMap_Get(scores.Score[0], cell);
  };
  const int32_t last = scoreWith(15, 1);
  const int32_t beyond = scoreWith(40, 0);
  spell = kept;
  protect = keptValue;
  EXPECT_GT(last, 0);
  EXPECT_EQ(beyond, last);
}

// The spell choice keeps blows and routes from the decision's own pass and from one preview to the
// next: every preview's forecasts must be those of a pass that works everything out again, whatever
// was previewed before it.
TEST_F(AISpellsTest, KeptBlowsGiveTheForecastsOfAFreshPass) {
  std::vector<int32_t> spells;
  for (int32_t sp = 1; sp <= W.Tables->SpellCount && spells.size() < 8; ++sp) {
    const TSpell& s = W.Tables->SpellTable[sp];
    if (s.Kind != 9 || s.MassEffect || s.Summons) continue;
    for (E e : {E::eAttack, E::eAttackBlow, E::eAttackShot, E::eDefense, E::eDefenseAll, E::eProtect,
                E::eMagicPower, E::eInitiative, E::eDamage, E::eCure})
      if (s.Effect[0] == uint8_t(e)) {
        spells.push_back(sp);
        break;
      }
  }
  ASSERT_GE(spells.size(), 4u);
  const int32_t mage = W.FindType(B{}, 16), sword = W.FindType(B::bSword), bow = W.FindType(B::bBow);
  SetUp({mage, sword, bow, mage, sword}, {sword, mage, bow, sword});
  Move(1, 2, Cell_Make(0, 3));
  Move(2, 1, Cell_Make(1, 3));  // the two swordsmen stand face to face
  TBattle battle = W.Battle();
  TBattleState& s = *W.State;
  auto previewOn = [&](int32_t side, int32_t unit, int32_t spell) {
    for (int32_t sd = 1; sd <= BattleSides; ++sd)
      for (int32_t u = 1; u <= BattleUnitsPerSide; ++u)
        if (TUnit* x = Battle_Unit(s, sd, u)) x->PreviewHealth = x->Health;
    BattleUnit_CalkStats(battle, side, unit, spell, 3, 60, side == 1);
    // Every other preview hurts an enemy of the target as a strike circle would; every fourth kills
    // it, which frees the routes through its cell.
    if (unit % 2 == 0) Battle_Unit(s, 3 - side, 1 + spell % 3)->PreviewHealth = unit % 4 == 0 ? 0 : 1;
  };
  auto previews = [&]() {
    std::vector<TBattleForecast> all;
    for (int32_t sd = 1; sd <= BattleSides; ++sd)
      for (int32_t u = 1; u <= Battle_Side(s, sd)->UnitCount; ++u)
        all.push_back(Battle_Forecast(s, sd, u, true));
    return all;
  };
  auto same = [](const std::vector<TBattleForecast>& a, const std::vector<TBattleForecast>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TBattleForecast)) == 0;
  };
  // The decision's own pass fills the table the previews start from.
  TForecastBlows blows;
  blows.Clear();
  AI_CalkForecasts(battle, 1, 1, &blows);
  int32_t changed = 0;
  for (int32_t spell : spells) {
    for (int32_t side = 1; side <= BattleSides; ++side) {
      for (int32_t unit = 1; unit <= Battle_Side(s, side)->UnitCount; ++unit) {
        SCOPED_TRACE("spell " + std::to_string(spell) + " on " + std::to_string(side) + "/" +
                     std::to_string(unit));
        previewOn(side, unit, spell);
        AI_CalkForecasts(battle, 1, 1, &blows);
        const std::vector<TBattleForecast> kept = previews();
        previewOn(side, unit, spell);
        AI_CalkForecasts(battle, 1, 1);
        const std::vector<TBattleForecast> fresh = previews();
        s.WorkSide = s.WorkUnit = 0;
        ASSERT_TRUE(same(kept, fresh));
        AI_CalkForecasts(battle, 1, 1);  // the real forecasts, to see that the preview mattered
        std::vector<TBattleForecast> real;
        for (int32_t sd = 1; sd <= BattleSides; ++sd)
          for (int32_t u = 1; u <= Battle_Side(s, sd)->UnitCount; ++u)
            real.push_back(Battle_Forecast(s, sd, u));
        changed += same(real, fresh) ? 0 : 1;
      }
    }
  }
  EXPECT_GT(changed, 10);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/AIForecasts.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"

namespace {

using B = TBonusType;

struct AIForecastsTest : ::testing::Test {
  TBattleTestWorld W;
  TBattleState& S = *W.State;
  TBattle& Battle = W.Battle;

  TUnit& Fighter(int32_t side, int32_t unit, int32_t x, int32_t y, int16_t hits = 20, int16_t attack = 8) {
    TUnit& u = W.PlaceUnit(side, unit, x, y, hits);
    u.CurrentStats.AttackBlow = attack;
    u.CurrentStats.Defense = 2;
    std::memcpy(u.BattleStatsCopy, &u.CurrentStats, sizeof(TUnitStats));
    u.ActionsPerRound = u.ActionsLeft = 1;
    return u;
  }
};

TEST_F(AIForecastsTest, LayoutSitsInsideTheUnit) {
  TUnit u{};
  TBattleForecast f;
  f.Value = 123456;
  f.AttackValue = 77;
  BattleUnit_SetForecast(u, f);
  EXPECT_EQ(BattleUnit_ForecastValue(u), 123456);
  int16_t attack;
  std::memcpy(&attack, u.Forecast + 84, 2);
  EXPECT_EQ(attack, 77);
  EXPECT_EQ(BattleUnit_Forecast(u, true).Value, 0);
}

// Per-round losses alone make the threat of a unit nobody can reach.
TEST_F(AIForecastsTest, UnreachedUnitThreatIsItsRoundLoss) {
  W.SetBonusValue(B::Regeneration, 10);
  W.SetBonusValue(B::ePoison, 20);
  W.SetBonusValue(B::Poisoned, 5);
  struct TCase {
    std::vector<B> bonuses;
    int32_t threat;
  } cases[] = {
      {{}, 0},
      {{B::Regeneration}, -2},
      {{B::ePoison}, 4},
      {{B::Poisoned}, 1},
      {{B::ePoison, B::Poisoned}, 5},
      {{B::Regeneration, B::ePoison, B::Poisoned}, 3},
  };
  for (const TCase& c : cases) {
    TBattleTestWorld w;
    TUnit& u = w.PlaceUnit(1, 1, 0, 3, 20);
    w.SetBonusValue(B::Regeneration, 10);
    w.SetBonusValue(B::ePoison, 20);
    w.SetBonusValue(B::Poisoned, 5);
    for (B b : c.bonuses) GiveBonus(u, b);
    AI_CalkForecasts(w.Battle, 1, 1);
    const TBattleForecast f = BattleUnit_Forecast(u);
    EXPECT_EQ(f.Threat, c.threat) << c.bonuses.size();
    EXPECT_EQ(f.ThreatCount, 0);
  }
}

TEST_F(AIForecastsTest, ParalysedUnitIsWorthNothing) {
  TUnit& u = Fighter(1, 1, 0, 3, 20, 9);
  Fighter(2, 1, 1, 3);
  std::memset(u.Forecast, 0x5a, sizeof u.Forecast);
  GiveBonus(u, B::eParalysation);
  AI_CalkForecasts(Battle, 2, 1);
  const TBattleForecast f = BattleUnit_Forecast(u);
  EXPECT_EQ(f.Value, 0);
  EXPECT_EQ(f.AttackValue, 9);
  EXPECT_EQ(f.TargetCount, 1);
  EXPECT_EQ(f.Threat, 0);  // the rest of the record is cleared
}

TEST_F(AIForecastsTest, HarmlessMageIsWorthItsMana) {
  TUnit& mage = W.PlaceUnit(1, 1, -2, 3, 20, 16);
  mage.CurrentStats.MagicPower = 4;
  std::memcpy(mage.BattleStatsCopy, &mage.CurrentStats, sizeof(TUnitStats));
  mage.Mana = 16;
  AI_CalkForecasts(Battle, 1, 1);
  const TBattleForecast f = BattleUnit_Forecast(mage);
  EXPECT_EQ(f.AttackValue, 8);  // sqrt(16 x 4)
  // Nobody threatens it: health 20 over F = 1 gives z close to its ceiling, 1.2036.
  EXPECT_GT(f.Value, 8 * 11900);
  EXPECT_LT(f.Value, 8 * 12036);
}

TEST_F(AIForecastsTest, NeighbourThreatensAndActingDamageIsNoted) {
  Fighter(1, 1, 0, 3, 30);
  Fighter(2, 1, 1, 3, 30);
  AI_CalkForecasts(Battle, 2, 1);
  const int32_t blow = Battle_CalkHit(Battle, 2, 1, 1, 1, 0);
  ASSERT_GT(blow, 0);
  const TBattleForecast f = Battle_Forecast(S, 1, 1);
  EXPECT_EQ(f.Threat, blow);
  EXPECT_EQ(f.ThreatCount, 1);
  EXPECT_EQ(f.MeleeThreat, blow);
  EXPECT_EQ(f.ActingDamage, blow);
  EXPECT_EQ(Battle_Forecast(S, 2, 1).MaxDamage, blow);
  EXPECT_EQ(f.TargetCount, 1);
  EXPECT_GT(f.AttackValue, 0);
}

// Reach cells round one unit can outnumber the list's 15 places: the weakest give way and the
// rest keep their order.
TEST_F(AIForecastsTest, ApproachListKeepsTheBestFifteen) {
  TApproachTable table{};
  const int32_t strengths[ApproachCandidates] = {9,  4, 30, 2, 17, 8,  8, 25, 1,
                                                 40, 6, 12, 3, 22, 15, 7, 11, 5};
  for (int32_t c = 0; c < ApproachCandidates; ++c) table[size_t(c)][size_t(c % 4)].All = strengths[c];
  EXPECT_EQ(ApproachTable_KeepBest(table, ApproachCandidates), ApproachCells);
  std::vector<int32_t> all;
  for (int32_t c = 0; c < ApproachCells; ++c) {
    int32_t best = 0;
    for (const auto& e : table[size_t(c)]) best = std::max(best, e.All);
    all.push_back(best);
  }
  EXPECT_EQ(all, std::vector<int32_t>({9, 4, 30, 17, 8, 8, 25, 40, 6, 12, 22, 15, 7, 11, 5}));
  for (int32_t c = ApproachCells; c < ApproachCandidates; ++c)
    for (const auto& e : table[size_t(c)]) EXPECT_EQ(e.All, 0);
  EXPECT_EQ(ApproachTable_KeepBest(table, 7), 7);
}

// One pass worked out by hand. The acting spearman stands in a corner with three free cells
// round it; two swordsmen can come at it, the first by two of those cells, the second by one.
TEST_F(AIForecastsTest, APassByHand) {
  W.SetBonusValue(B::eCounterPos, 50);
  W.SetBonusValue(B::bSpear, 80);
  TUnit& spearman = Fighter(1, 1, -3, 2, 30, 10);
  GiveBonus(spearman, B::bSpear);
  spearman.CurrentBonus[2] = uint8_t(B::bSpear);
  spearman.Facing = 31416;  // towards the enemy
  Fighter(2, 1, 0, 2, 20, 8);
  Fighter(2, 2, 0, 4, 20, 12);
  AI_CalkForecasts(Battle, 1, 1);
  // Approach cells: (-2, 2) and (-2, 3) two steps from the first, (-2, 3) alone from the second.
  // Blows on the spearman 8 - 2 = 6 and 12 - 2 = 10. The smaller sum goes first: the second takes
  // (-2, 3) with 10, the first then (-2, 2) with 6. Both act after the spearman.
  const TBattleForecast f = Battle_Forecast(S, 1, 1);
  EXPECT_EQ(f.Threat, 16);
  EXPECT_EQ(f.ThreatCount, 2);
  EXPECT_EQ(f.MeleeThreat, 16);
  EXPECT_EQ(f.MeleeThreatCount, 2);
  EXPECT_EQ(f.ThreatBeforeTurn, 0);
  EXPECT_EQ(f.ThreatBeforeTurnCount, 0);
  // Its own blows 10 - 2 = 8 on each, from two steps: A = (16 / 2 + 3 x 16 / 2) / 4 = 8;
  // incoming: now (16 - 10) div 1 + 10 = 16, total 16: F = (48 + 16) / 4 + 1 = 17;
  // t = 30 / 17, s = 3.1142, z = 1.1294: Value 8 x 1.1294.
  EXPECT_EQ(f.TargetCount, 2);
  EXPECT_EQ(f.KillCount, 0);
  EXPECT_EQ(f.AttackValue, 8);
  EXPECT_EQ(f.Value, 90352);
  // Its first strikes: from the stance (10 x 150 / 100) - 2 = 13, with the spear 10 x 80 / 100 - 2
  // = 6; the swordsmen lose nothing to it.
  for (int32_t x = 1; x <= 2; ++x) {
    const TBattleForecast e = Battle_Forecast(S, 2, x);
    EXPECT_EQ(e.FirstStrikeValue, 13) << x;
    EXPECT_EQ(e.CounterValue, 6) << x;
    EXPECT_EQ(e.FirstStrikeSaving, 0) << x;
    EXPECT_EQ(e.StrikeBack, 0) << x;
  }
  EXPECT_EQ(Battle_Forecast(S, 2, 1).MaxDamage, 6);
  EXPECT_EQ(Battle_Forecast(S, 2, 2).MaxDamage, 10);
}

// The same state always gives the same forecasts, and a preview writes only the second copy.
TEST_F(AIForecastsTest, PassIsRepeatableAndPreviewKeepsTheRealCopy) {
  Fighter(1, 1, 0, 3, 30);
  Fighter(1, 2, -1, 3, 25);
  Fighter(2, 1, 1, 3, 30);
  Fighter(2, 2, 2, 4, 18, 12);
  AI_CalkForecasts(Battle, 1, 1);
  const TBattleState first = S;
  AI_CalkForecasts(Battle, 1, 1);
  EXPECT_TRUE(first == S);
  for (int32_t side = 1; side <= 2; ++side)
    for (int32_t u = 1; u <= 2; ++u) W.Unit(side, u).PreviewHealth = W.Unit(side, u).Health;
  BattleUnit_CalkStats(Battle, 2, 2, -1);
  ASSERT_EQ(S.WorkSide, 2);
  AI_CalkForecasts(Battle, 1, 1);
  S.WorkSide = S.WorkUnit = 0;
  for (int32_t side = 1; side <= 2; ++side)
    for (int32_t u = 1; u <= 2; ++u) {
      EXPECT_EQ(
          std::memcmp(W.Unit(side, u).Forecast, first.Sides[size_t(side - 1)].Units[u - 1].Forecast, 108), 0);
      EXPECT_EQ(std::memcmp(W.Unit(side, u).PreviewForecast, W.Unit(side, u).Forecast, 108), 0);
    }
}

// Blows carried to the next decision: a mass cure's answer over its side is dropped when a unit it
// read gets a new neighbour, on either side, and kept when the move was elsewhere.
TEST_F(AIForecastsTest, CarriedCureAnswersFollowMovesNextToTheUnitsTheyRead) {
  for (int32_t side : {1, 2})
    for (bool next : {true, false}) {
      SCOPED_TRACE(std::to_string(side) + (next ? " next to" : " away"));
      TBattleTestWorld w;
      w.PlaceUnit(1, 1, -3, 1);
      w.PlaceUnit(1, 2, -3, 6);
      w.PlaceUnit(2, 1, 3, 1);
      w.PlaceUnit(2, 2, 3, 6);
      TForecastBlows blows;
      TBlowCarry carry;
      blows.CarryOver(w.Battle, carry);
      // Unit 2's answer on itself, which read of unit 1 only what a cure's sum reads.
      const int32_t self = (side - 1) * BattleUnitsPerSide + 1;
      const size_t index = size_t(self * TForecastBlows::Units + self);
      blows.Entries[index] = {5, UnitRead_Bit(side, 2), 0, UnitRead_Bit(side, 1), blows.Generation};
      blows.Listed[size_t(blows.ListedCount++)] = uint16_t(index);
      // The other side's unit 2 steps next to unit 1, or to the middle of the field.
      const int32_t other = 3 - side;
      TUnit& mover = w.Unit(other, 2);
      const TCell watched = BattleUnit_Cell(*w.State, side, 1);
      TCell to = Cell_Make(0, 3);
      for (int32_t dir = 1; next && dir <= 6; ++dir) {
        TCell n;
        if (Hex_Neighbour(watched.X, watched.Y, dir, n.Y, n.X) && CellMap_Get(w.State->Occupancy, n) == 0) {
          to = n;
          break;
        }
      }
      ASSERT_EQ(Hex_Distance(to, watched) <= 1, next);
      CellMap_Set(w.State->Occupancy, BattleUnit_Cell(*w.State, other, 2), 0);
      CellMap_Set(w.State->Occupancy, to, other == 1 ? 2 : -2);
      mover.FormationColumn = to.X;
      mover.FormationRow = to.Y;
      blows.CarryOver(w.Battle, carry);
      EXPECT_EQ(blows.Entries[index].Generation == blows.Generation, !next);
    }
}

}  // namespace

/*
 * Plays whole battles through Battle_Simulate and checks the state they leave, then feeds
 * hand-built sides straight to Battle_CalkResults and to the battle dump. The fixture builds units
 * in State; TakeInput moves the sides into Input and clears State, so that Run can start again and
 * again from the same armies. Tests of the setup alone throw from Context.BeforeTurn, which ends
 * the simulation before its first turn. The results tests skip Run and set strengths, fates and
 * outcomes by hand before they ask for the totals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "BattleTestSupport.h"
#include "battle/Simulate.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/FileSystem.h"
#include "tests/battle/NearestEnemyDecide.h"

namespace {

// Input keeps the armies apart from State, because a run fights in State and the tests wipe it
// between runs.
struct SimulateTest : ::testing::Test, TBattleTestWorld {
  std::unique_ptr<TBattleSides> Input = std::make_unique<TBattleSides>();
  TBattleSimContext Context;
  void SetUp() override {
    // The clock stands still at 1000 ms, so nothing in a test depends on how long the machine
    // takes.
    TimeSource = [](bool) { return 1000u; };
    Context.Decide = NearestEnemyDecide;
  }
  // TimeSource is global: without the reset, the next test would read the clock this one
  // installed.
  void TearDown() override { TimeSource_Reset(); }

  // Places a unit at full health with one action. The reference points into State, so a test can
  // adjust the unit further, but only before TakeInput clears State. Attack class 13 makes
  // NearestEnemyDecide shoot from any distance; the default 4 has to stand next to its target.
  TUnit& Soldier(int32_t side, int32_t unit, int32_t x, int32_t y, TUnitStats stats,
                 uint8_t attackClass = 4) {
    TUnit& u = PlaceUnit(side, unit, x, y, stats.Hits, attackClass);
    u.CurrentStats = stats;
    // The current stats and the battle copy start equal, so a unit enters the battle with no
    // change to its stats pending.
    std::memcpy(u.BattleStatsCopy, &stats, sizeof stats);
    u.ActionsPerRound = u.ActionsLeft = 1;
    u.Strength = 100;
    u.BattleStartHealth = stats.Hits;
    u.NextLevelExperience = 100;
    return u;
  }
  // Two small armies: three swordsmen and an archer each.
  void TwoArmies() {
    // The armies mirror each other about x = 0: side 1 has its swordsmen at x = -1 and its archer
    // at -2, side 2 at 1 and 2. The front lines start close together, so the fight begins within a
    // few turns.
    for (int32_t side = 1; side <= 2; ++side) {
      const int32_t sign = side == 1 ? -1 : 1;
      Soldier(side, 1, sign * 1, 2, {30, 6, 12, 0, 0, 4, 4, 0});
      Soldier(side, 2, sign * 1, 3, {30, 5, 11, 0, 0, 5, 4, 0});
      Soldier(side, 3, sign * 1, 4, {30, 4, 10, 0, 0, 6, 4, 0});
      Soldier(side, 4, sign * 2, 3, {20, 5, 0, 9, 0, 2, 3, 0}, 13);
    }
    State->Sides[0].ArmyId = 1;
    State->Sides[1].ArmyId = 2;
    TakeInput();
  }
  // The copy must come before the clearing, or Input would receive empty sides.
  void TakeInput() {
    *Input = State->Sides;
    *State = TBattleState{};
  }
  // Both sides come from Input and never from State, so a test may clear State and call this again
  // with another mode. In these tests mode 2 leaves the battle as it ended, while 0, 1 and 3 leave
  // it as a forecast.
  void Run(uint8_t mode) { Battle_Simulate(Battle, (*Input)[0], (*Input)[1], 0, 0, mode, Context); }
};

TEST_F(SimulateTest, ABattleRepeatsByteForByte) {
  TwoArmies();
  Run(2);
  ASSERT_TRUE(State->Ended);
  EXPECT_GT(State->Round, 0);
  // The copy has to be taken before State is cleared for the second run, which overwrites it.
  const auto first = std::make_unique<TBattleState>(*State);
  *State = TBattleState{};
  Run(2);
  EXPECT_TRUE(*State == *first);
  // The raw comparison also counts bytes that belong to no field, so stray padding would show up
  // here.
  EXPECT_EQ(std::memcmp(&State->Sides, &first->Sides, sizeof(TBattleSides)), 0);
  // Somebody lost health, and the totals were kept.
  EXPECT_EQ(State->Sides[0].EndTotals[0], State->Sides[0].StartHealth);
  int32_t health = 0;
  // A dead unit counts as 0. Health below zero would otherwise be subtracted from the survivors'
  // health and make the loss look larger.
  for (const TBattleArmy& side : State->Sides)
    for (const TUnit& u : side.Units) health += std::max<int32_t>(u.Health, 0);
  EXPECT_LT(health, State->Sides[0].StartHealth + State->Sides[1].StartHealth);
}

// A battle fought out shows nothing, so it never waits for the clock: a program that has not read
// its clock yet (a headless replay of the game) or one whose clock reads past 2^31 ms fights the
// same battle.
TEST_F(SimulateTest, ABattleFoughtOutIgnoresTheClock) {
  TwoArmies();
  Run(2);
  ASSERT_TRUE(State->Ended);
  const auto fought = std::make_unique<TBattleState>(*State);
  // The two readings are the extremes: 0 stands for a clock not read yet, and 0x80000001 is 2^31 +
  // 1, which turns negative when held in a signed 32-bit number.
  for (const uint32_t clock : {0u, 0x80000001u}) {
    SCOPED_TRACE(clock);
    TimeSource = [clock](bool) { return clock; };
    *State = TBattleState{};
    Run(2);
    EXPECT_TRUE(State->Ended);
    EXPECT_EQ(State->Round, fought->Round);
    EXPECT_EQ(std::memcmp(&State->Sides, &fought->Sides, sizeof(TBattleSides)), 0);
  }
}

TEST_F(SimulateTest, AForecastPutsBothSidesBack) {
  TwoArmies();
  Run(0);
  const auto fought = std::make_unique<TBattleState>(*State);
  // The same call stopped before its first turn leaves the sides it would restore.
  *State = TBattleState{};
  // Run is called without a guard, so the simulation itself has to catch this exception and still
  // leave the sides in order.
  Context.BeforeTurn = [](int32_t) { throw std::runtime_error("stop"); };
  Run(0);
  // EndTotals are left out of the comparison: one battle was fought and the other stopped before
  // its first turn, so their totals may differ. Everything else in the sides must match byte for
  // byte.
  for (TBattleArmy* side : {&fought->Sides[0], &fought->Sides[1], &State->Sides[0], &State->Sides[1]})
    std::memset(side->EndTotals, 0, sizeof side->EndTotals);
  EXPECT_EQ(std::memcmp(&fought->Sides, &State->Sides, sizeof(TBattleSides)), 0);
  EXPECT_EQ(fought->Occupancy, State->Occupancy);
  EXPECT_EQ(fought->SideBlocks, State->SideBlocks);
  EXPECT_EQ(fought->Sides[0].PlayerFlag, 1);
  EXPECT_EQ(fought->Sides[1].PlayerFlag, 0);
  EXPECT_FALSE(fought->Ended);
  EXPECT_EQ(fought->HoldTime, 400);
  EXPECT_EQ(fought->KeepChanges, 1);
  // Proof that the forecast really played: without it, a call that did nothing would pass the
  // comparisons above as well.
  EXPECT_GT(fought->RoundsFought, 0);
  for (int32_t u = 1; u <= 4; ++u)
    EXPECT_EQ(fought->Sides[0].Units[u - 1].Health, (*Input)[0].Units[u - 1].Health);
}

// The battle played after a forecast starts without the forecast's losses of its last round, which
// the battle kept to the end (mode 2) still holds.
TEST_F(SimulateTest, AForecastLeavesNoLossesOfItsLastRound) {
  TwoArmies();
  Run(2);
  // The control for the loop below: this battle does lose health in its last round, so the zeros
  // expected of the forecasts mean that the losses were cleared.
  ASSERT_GT(State->RoundLoss[0] + State->RoundLoss[1], 0);
  for (uint8_t mode : {0, 1, 3}) {
    SCOPED_TRACE(int(mode));
    *State = TBattleState{};
    Run(mode);
    EXPECT_GT(State->RoundsFought, 0);
    EXPECT_EQ(State->RoundLoss[0], 0);
    EXPECT_EQ(State->RoundLoss[1], 0);
    EXPECT_EQ(State->KeepChanges, mode != 3 ? 1 : 0);
  }
}

TEST_F(SimulateTest, AnEmptySideLosesWithoutDividingByNothing) {
  Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  // The unit is on the field but has no health, so side 2 enters the battle with a start count of
  // 0.
  Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0}).Health = 0;
  State->Sides[0].ArmyId = 1;
  State->Sides[1].ArmyId = 2;
  TakeInput();
  Run(2);
  EXPECT_TRUE(State->Ended);
  EXPECT_EQ(State->Sides[1].StartCount, 0);
  auto out1 = std::make_unique<TBattleArmy>(), out2 = std::make_unique<TBattleArmy>();
  Battle_CalkResults(Battle, *out1, *out2, false);
  EXPECT_EQ(out2->Strength, 0);
  EXPECT_EQ(out2->Outcome, 3);
  EXPECT_EQ(out1->Outcome, 0);
  // A division by the empty side's strength of 0 would give infinity or NaN, and both fail this
  // check.
  EXPECT_TRUE(std::isfinite(out1->StrengthFactor));
  EXPECT_TRUE(std::isfinite(out2->StrengthFactor));
}

TEST_F(SimulateTest, TheSiegeVolleyNeverKills) {
  // The attacker's number equals the ArmyId given to side 1 below, which is how the volley finds
  // its target.
  SiegeInfo.Attacker = 7;
  SiegeInfo.Volley = 60;
  SiegeInfo.SiegeValue = 0;
  Soldier(1, 1, -2, 3, {30, 5, 12, 0, 0, 4, 10, 0});
  Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  State->Sides[0].ArmyId = 7;
  State->Sides[1].ArmyId = 2;
  TakeInput();
  // Stopping before the first turn leaves only the volley's effect on the health; no blow has been
  // struck yet.
  Context.BeforeTurn = [](int32_t) { throw std::runtime_error("stop"); };
  Run(2);
  EXPECT_EQ(State->Sides[0].Units[0].Health, 5);  // 60 - 10 - 10 = 40 on 30 health
  // The start health is lowered too, so the volley's damage is not part of the loss measured from
  // the start of the battle.
  EXPECT_EQ(State->Sides[0].Units[0].BattleStartHealth, 5);
  EXPECT_EQ(State->Sides[1].Units[0].Health, 30);  // no shooters: no answer
}

TEST_F(SimulateTest, OnlyTwelveUnitsFight) {
  // Fourteen units fill columns of five: unit 1 stands at (-3, 1), unit 6 at (-2, 1) and unit 14
  // at (-1, 4). No two share a cell, so only the limit of twelve can drop any.
  for (int32_t u = 1; u <= 14; ++u)
    Soldier(1, u, -3 + (u - 1) / 5, 1 + (u - 1) % 5, {10, 5, 5, 0, 0, 1, 1, 0});
  Soldier(2, 1, 3, 3, {10, 5, 5, 0, 0, 1, 1, 0});
  TakeInput();
  Context.BeforeTurn = [](int32_t) { throw std::runtime_error("stop"); };
  Run(2);
  EXPECT_EQ(State->Sides[0].StartCount, 12);
  EXPECT_EQ(State->Sides[0].UnitCount, 12);
}

TEST_F(SimulateTest, AFreezeIsReportedInAWindowByTheSideNumber) {
  Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  // Negative army numbers differ from the side numbers, so "army #1" in the message can only come
  // from the side.
  State->Sides[0].ArmyId = -1;
  State->Sides[1].ArmyId = -2;
  TakeInput();
  // Each unit is told to move to the cell it already stands on, so the battle makes no progress
  // and the freeze check has to end it.
  Context.Decide = [](TBattle& battle, TBattleTurn& turn) {
    const TCell cell = BattleUnit_Cell(battle.State, turn.Side, turn.Unit);
    turn.Action = mMove;  // never uses the action
    turn.CellX = cell.X;
    turn.CellY = cell.Y;
    return true;
  };
  std::string text, caption;
  Context.Windowed = true;
  Context.ShowMessage = [&](const std::string& t, const std::string& c) { text = t, caption = c; };
  Run(2);
  EXPECT_EQ(caption, "Batte AI");
  // rfind from position 0 tests only the beginning of the text; what follows the unit number is
  // free to vary.
  EXPECT_EQ(text.rfind("Battle AI test battle freeze.\nCurTurn 0, army #1, unit #1 ", 0), 0u) << text;
}

TEST_F(SimulateTest, ResultsFactorFollowsTheStrengthRatio) {
  struct TCase {
    int32_t Own, Other;
    int64_t Factor;
  };
  // Equal strengths give 10000. Against a stronger side the factor grows with the square root:
  // 10000 x sqrt(3000 / 1000) = 17321. Against a weaker one it falls with the plain ratio: 10000 x
  // 1000 / 4000 = 2500.
  for (const TCase& c : {TCase{1000, 1000, 10000}, TCase{1000, 3000, 17321}, TCase{4000, 1000, 2500}}) {
    *State = TBattleState{};
    TUnit& own = Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
    TUnit& other = Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
    own.Strength = uint16_t(c.Own);
    other.Strength = uint16_t(c.Other);
    other.Fate = 6;  // nothing of the other side is left
    other.Health = 0;
    for (TBattleArmy& side : State->Sides) side.StartCount = side.Outcome = 1;
    auto out1 = std::make_unique<TBattleArmy>(), out2 = std::make_unique<TBattleArmy>();
    Battle_CalkResults(Battle, *out1, *out2, false);
    EXPECT_EQ(out1->Strength, c.Own);
    // For 1000 against 3000 this is 17321 x 3000 / 80 / 10000, about 64.95.
    EXPECT_FLOAT_EQ(out1->StrengthFactor, float(c.Factor * (long double)c.Other / 80 / 10000))
        << c.Own << c.Other;
    EXPECT_EQ(out1->Outcome, 0);
    EXPECT_EQ(out2->Outcome, 3);
  }
}

// A side whose units rate at nothing still stands on the field: only the division is guarded,
// the outcome is the battle's.
TEST_F(SimulateTest, AZeroStrengthSideStandingIsNotDeclaredLost) {
  TUnit& own = Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  TUnit& other = Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  own.Strength = 1000;
  other.Strength = 0;
  // Both outcomes start at 1, so finding 1 afterwards shows that the results left them alone.
  for (TBattleArmy& side : State->Sides) side.StartCount = side.Outcome = 1;
  auto out1 = std::make_unique<TBattleArmy>(), out2 = std::make_unique<TBattleArmy>();
  Battle_CalkResults(Battle, *out1, *out2, false);
  EXPECT_EQ(out2->Strength, 0);
  EXPECT_EQ(out1->Outcome, 1);
  EXPECT_EQ(out2->Outcome, 1);
  EXPECT_TRUE(std::isfinite(out1->StrengthFactor));
  EXPECT_TRUE(std::isfinite(out2->StrengthFactor));
}

TEST_F(SimulateTest, ExperienceFollowsMerit) {
  TUnit& first = Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  TUnit& second = Soldier(1, 2, -1, 4, {30, 5, 12, 0, 0, 4, 4, 0});
  TUnit& fallen = Soldier(1, 3, -1, 2, {30, 5, 12, 0, 0, 4, 4, 0});
  TUnit& enemy = Soldier(2, 1, 1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  // Two units of 4000 against one of 8000 make the sides equal, which gives the plain factor of
  // 10000.
  first.Strength = second.Strength = 4000;
  fallen.Strength = 0;
  enemy.Strength = 8000;
  for (TUnit* u : {&fallen, &enemy}) u->Fate = 6, u->Health = 0;
  for (TUnit* u : {&first, &second, &fallen}) u->NextLevelExperience = 10000;
  first.Merit = 3;
  second.Merit = 1;
  fallen.Merit = 4;
  // An old value on the dead unit, so the 0 expected later shows that it was overwritten.
  fallen.BattleExperience = 9;
  State->Sides[0].ArmyId = 3;
  State->Sides[0].ExpFactor = 1.0f;
  State->Sides[0].StartCount = 3;
  State->Sides[1].StartCount = 1;
  auto out1 = std::make_unique<TBattleArmy>(), out2 = std::make_unique<TBattleArmy>();
  Battle_CalkResults(Battle, *out1, *out2, false);
  // Factor 10000; 10000 x 8000 / 80 / 10000 = 100 experience to share by merit 3 : 1 : 4.
  EXPECT_EQ(out1->Units[0].BattleExperience, 38);
  // The shares are 100 x 3 / 8 = 37.5 and 100 x 1 / 8 = 12.5; the expected 38 and 12 are these
  // halves rounded to the even number.
  EXPECT_EQ(out1->Units[1].BattleExperience, 12);
  EXPECT_EQ(out1->Units[2].BattleExperience, 0);  // the dead earn nothing
  // 38 + 12: the half that falls to the dead unit's merit is lost and not shared among the living.
  EXPECT_EQ(out1->ExpTotal, 50);
  // The second call writes into the same out1, and the total must be worked out afresh: adding to
  // the old one would give 100.
  Battle_CalkResults(Battle, *out1, *out2, true);
  EXPECT_EQ(out1->ExpTotal, 50);
}

TEST_F(SimulateTest, TheDumpHoldsBothSidesWithTheAssault) {
  Soldier(1, 1, -1, 3, {30, 5, 12, 0, 0, 4, 4, 0});
  State->Sides[0].ArmyId = 4;
  SiegeInfo.Attacker = 4;
  SiegeInfo.Volley = 33;
  SiegeInfo.SiegeValue = 44;
  SiegeInfo.SiegeLevel = 2;
  const std::vector<uint8_t> image = BattleDump_Image(State->Sides[0], State->Sides[1], SiegeInfo);
  ASSERT_EQ(image.size(), size_t(52720));
  for (int32_t i = 0; i < BattleDumpMapsSize; ++i) ASSERT_EQ(image[size_t(i)], 0);
  auto side = std::make_unique<TBattleArmy>();
  // The first side begins at byte 672 of the image. It is copied out because a byte buffer
  // promises no alignment for a TBattleArmy.
  std::memcpy(side.get(), image.data() + 672, sizeof(TBattleArmy));
  // The test sets these values only in SiegeInfo, so the image must have taken them from there for
  // the side whose ArmyId is the attacker's.
  EXPECT_EQ(side->SiegeVolley, 33);
  EXPECT_EQ(side->SiegeValue, 44);
  EXPECT_EQ(side->SiegeLevel, 2);
  EXPECT_EQ(side->Units[0].Health, 30);

  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tv_battle_dump";
  // Files left by an earlier run are removed first, so the size below belongs to the file written
  // now.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "/";
  ASSERT_TRUE(Save_BattleDump(State->Sides[0], State->Sides[1], SiegeInfo, folder, "Wolves", true));
  EXPECT_EQ(std::filesystem::file_size(dir / "Error! Wolves.Bgd"), 52720u);
  // Cleared so that the text found after the failing save can only come from that save.
  Engine_ClearErrorText();
  EXPECT_FALSE(
      Save_BattleDump(State->Sides[0], State->Sides[1], SiegeInfo, folder + "missing/", "Wolves", false));
  EXPECT_NE(Engine_ErrorText().find("Save_BattleDump"), std::string::npos);
  Engine_ClearErrorText();
  std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Pits an army against another army or a building's garrison in the battle simulation. A forecast
 * prepares both sides in the calling thread's scratch and hands back a summary; a fight first
 * arranges the campaign's formations and prepares the sides in storage its caller supplies. Both
 * turn the target into an army record, refuse bad numbers and meet in FightOut, which runs the
 * battle and computes the results. The batch spreads forecasts over workers, and Bind installs
 * these functions as callbacks that hold references to their objects.
 */
#include "campaign_battle/CampaignBattles.h"

#include <algorithm>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "campaign/Relations.h"
#include "engine/Tv6_System/Parallelizer.h"

namespace {

// The battle state and the two sides are large; each thread keeps one set for its battles.
struct TBattleScratch {
  TBattleState Battle;
  TBattleArmy Sides[2];
};

// Made on the thread's first battle and kept until the thread ends. The next battle on the same
// thread overwrites it, so anything worth keeping must be copied out first.
TBattleScratch& Scratch() {
  thread_local std::unique_ptr<TBattleScratch> scratch;
  if (!scratch) scratch = std::make_unique<TBattleScratch>();
  return *scratch;
}

// The army record of a target: the army, or the garrison of building -target; -1 outside.
int32_t TargetArmy(const TCampaignState& state, int32_t target) {
  if (target >= 0) return size_t(target) < state.ArmyTable.size() ? target : -1;
  // Widened before negating, since the lowest int32_t has no positive counterpart. Buildings count
  // from 1, so with 4 buildings -4 passes and -5 does not.
  if (-int64_t(target) > state.BuildingCount) return -1;
  const int32_t garrison = Target_Index(state, target);
  // A negative garrison index becomes a huge size_t and fails the same test.
  return size_t(garrison) < state.ArmyTable.size() ? garrison : -1;
}

bool KnownArmy(const TCampaignState& state, int32_t a) {
  return a >= 0 && size_t(a) < state.ArmyTable.size() && size_t(a) < state.ArmyUnitsTable.size();
}

// A unit of the army that knows a summoning spell: its battles may draw the shared random generator
// (a summoned unit is made with random equipment), so they keep their turn.
bool MaySummon(const TCampaignBattles& battles, int32_t army) {
  const TCampaignState& state = battles.Units.Campaign.State;
  // Places count from 1, and the cap keeps the loop inside the roster whatever count the army
  // carries.
  const int32_t count = std::min<int32_t>(state.ArmyTable[size_t(army)].UnitCount, RosterPlaces);
  for (int32_t i = 1; i <= count; ++i)
    for (const TUnitSpell& known : state.ArmyUnitsTable[size_t(army)].Place(i).SpellBook) {
      const TSpell* spell = Spell_Of(battles.Units.Rules, known.Spell);
      if (spell && spell->Summons) return true;
    }
  return false;
}

// Jobs points into the caller's vector, which must not grow or shrink while the workers run.
struct TForecastBatch {
  TCampaignBattles* Battles = nullptr;
  std::vector<TForecastJob*> Jobs;
  std::atomic<size_t> Next{0};
};

// Each worker takes the next forecast not yet taken.
void RunForecasts(int32_t, void* data) {
  TForecastBatch& batch = *static_cast<TForecastBatch*>(data);
  // The atomic increment returns the old value, so no index is handed out twice. Each worker stops
  // on its first index past the end: 5 jobs and 3 workers leave Next at 8.
  for (size_t i = batch.Next++; i < batch.Jobs.size(); i = batch.Next++) {
    TForecastJob& job = *batch.Jobs[i];
    job.Done = CampaignBattles_Forecast(*batch.Battles, job.Army, job.Target, job.Outcome);
  }
}

void FightOut(TCampaignBattles& battles, const TSiegeInfo& siege, TBattleArmy& side1, TBattleArmy& side2) {
  const TUnitRules unitRules = battles.Units.UnitRules();
  const TBattleHooks hooks = Battle_StandardHooks(unitRules);
  TBattle battle{Scratch().Battle, unitRules, battles.BattleRules, siege, hooks};
  Battle_Simulate(battle, side1, side2, 0, battles.Units.Campaign.State.DayPart, 2, battles.SimContext);
  Battle_CalkResults(battle, side1, side2, false);
}

}  // namespace

// The unit context is kept by reference and has to outlive this object.
TCampaignBattles::TCampaignBattles(const TUnitContext& units) : Units(units) {
  SimContext.Decide = AI_ChooseAction;
}

bool CampaignBattles_Forecast(TCampaignBattles& battles, int32_t a, int32_t target,
                              TForecastOutcome& forecast) {
  const TCampaign& campaign = battles.Units.Campaign;
  const TCampaignState& state = campaign.State;
  const int32_t other = TargetArmy(state, target);
  // An army could otherwise meet itself as the garrison of a targeted building. Refusal comes
  // before the counter and leaves the forecast untouched.
  if (!KnownArmy(state, a) || !KnownArmy(state, other) || other == a) return false;
  battles.Forecasts.fetch_add(1, std::memory_order_relaxed);
  TBattleScratch& scratch = Scratch();
  TBattleArmy& side1 = scratch.Sides[0];
  TBattleArmy& side2 = scratch.Sides[1];
  // Formations are taken as they stand: arranging them, as a fight does, would write to the
  // campaign that other threads may be reading.
  Battle_PrepareSide(campaign, battles.Units.Rules, a, false, side1);
  Battle_PrepareSide(campaign, battles.Units.Rules, other, true, side2);
  // An army is fought in the open; a building is assaulted with its own walls and shooters,
  // whatever assault is pending on the map.
  TSiegeInfo siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  if (target < 0)
    Siege_Begin(
        state, a, -target, [&state](int32_t j, int32_t t, uint8_t d) { return Relation_Get(state, j, t, d); },
        siege);
  FightOut(battles, siege, side1, side2);

  forecast.Side1Outcome = side1.Outcome;
  for (int32_t s = 0; s < 2; ++s) {
    const TBattleArmy& side = scratch.Sides[s];
    TBattleForecastSide& out = forecast.Sides[s];
    out.StartCount = std::clamp(side.StartCount, 0, RosterPlaces);
    // Assigning afresh drops units left from an earlier use of the same outcome.
    out.Units.assign(size_t(out.StartCount), TBattleForecastUnit{});
    for (int32_t k = 0; k < out.StartCount; ++k)
      out.Units[size_t(k)] =
          TBattleForecastUnit{side.Units[k].Fate, side.Units[k].Health, side.Units[k].FullHealth};
  }
  return true;
}

bool CampaignBattles_Fight(TCampaignBattles& battles, int32_t a, int32_t target, TBattleArmy& side1,
                           TBattleArmy& side2) {
  TCampaignState& state = battles.Units.Campaign.State;
  const int32_t other = TargetArmy(state, target);
  if (!KnownArmy(state, a) || !KnownArmy(state, other) || other == a) return false;
  battles.Fights.fetch_add(1, std::memory_order_relaxed);
  // Arranging comes before preparing, since the sides are built from the campaign's armies. It
  // changes the campaign, so no forecast may run meanwhile.
  Army_ArrangeFormation(state, a);
  Army_ArrangeFormation(state, other);
  Battle_PrepareSide(battles.Units.Campaign, battles.Units.Rules, a, false, side1);
  Battle_PrepareSide(battles.Units.Campaign, battles.Units.Rules, other, true, side2);
  // The assault the contact check prepared for this army, if any.
  FightOut(battles, state.SiegeInfo, side1, side2);
  return true;
}

void CampaignBattles_ForecastBatch(TCampaignBattles& battles, TParallelizer* workers,
                                   std::vector<TForecastJob>& jobs) {
  // Leaving early touches no job, so its Done flag stays as the caller set it and the forecast is
  // still to be made.
  if (!workers || workers->WorkerCount() < 2) return;
  const TCampaignState& state = battles.Units.Campaign.State;
  TForecastBatch batch;
  batch.Battles = &battles;
  for (TForecastJob& job : jobs) {
    const int32_t other = TargetArmy(state, job.Target);
    if (KnownArmy(state, job.Army) && KnownArmy(state, other) && !MaySummon(battles, job.Army) &&
        !MaySummon(battles, other))
      batch.Jobs.push_back(&job);
  }
  // A single battle gains nothing from the pool.
  if (batch.Jobs.size() < 2) return;
  battles.ForecastsAhead.fetch_add(int64_t(batch.Jobs.size()), std::memory_order_relaxed);
  workers->Run(&RunForecasts, 0, workers->WorkerCount(), &batch, true);
}

void CampaignBattles_Bind(TCampaignBattles& battles, TStrategicAI& ai, TCampaignDriver* driver) {
  ai.Services.Battle_Forecast = [&battles](int32_t a, int32_t target, TForecastOutcome& forecast) {
    return CampaignBattles_Forecast(battles, a, target, forecast);
  };
  // The pool is looked up at each call, so the AI may get its workers after binding.
  ai.Services.Battle_ForecastBatch = [&battles, &ai](std::vector<TForecastJob>& jobs) {
    CampaignBattles_ForecastBatch(battles, ai.Services.Workers, jobs);
  };
  if (driver)
    driver->Fight = [&battles](int32_t a, int32_t target, TBattleArmy& side1, TBattleArmy& side2) {
      return CampaignBattles_Fight(battles, a, target, side1, side2);
    };
}

#pragma once
// The battle rules and the battle AI fighting a headless campaign's forecasts and encounters:
// each battle is fought out on copies of both rosters in the mode that keeps the end, with both
// sides' results computed.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/CampaignDriver.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/campaign/HeadlessCampaign.h"

namespace campaign_battle {

struct TCampaignBattles {
  TCampaign& Campaign;
  TRulesTables& Rules;
  TUnitContext& Units;
  TBattleRules BattleRules;
  std::unique_ptr<TBattleState> Battle = std::make_unique<TBattleState>();
  std::unique_ptr<TBattleSides> Sides = std::make_unique<TBattleSides>();
  TBattleSimContext SimContext;
  int64_t Forecasts = 0;
  int64_t Fights = 0;

  TCampaignBattles(TCampaign& campaign, TRulesTables& rules, TUnitContext& units)
      : Campaign(campaign), Rules(rules), Units(units) {
    SimContext.Decide = AI_ChooseAction;
  }
  TCampaignBattles(const TCampaignBattles&) = delete;
  TCampaignBattles& operator=(const TCampaignBattles&) = delete;

  // The strategic AI's forecasts and the driver's encounters go to Fight.
  void Bind(TStrategicAI& strategic, TCampaignDriver& driver) {
    strategic.Services.Battle_Forecast = [this](int32_t a, int32_t target, TForecastOutcome& forecast) {
      ++Forecasts;
      TBattleArmy& side1 = (*Sides)[0];
      TBattleArmy& side2 = (*Sides)[1];
      if (!Fight(a, target, side1, side2)) return false;
      forecast.Side1Outcome = side1.Outcome;
      for (int32_t s = 0; s < 2; ++s) {
        const TBattleArmy& side = (*Sides)[size_t(s)];
        TBattleForecastSide& out = forecast.Sides[s];
        out.StartCount = std::clamp(side.StartCount, 0, RosterPlaces);
        out.Units.assign(size_t(out.StartCount), TBattleForecastUnit{});
        for (int32_t k = 0; k < out.StartCount; ++k)
          out.Units[size_t(k)] =
              TBattleForecastUnit{side.Units[k].Fate, side.Units[k].Health, side.Units[k].FullHealth};
      }
      return true;
    };
    driver.Fight = [this](int32_t a, int32_t target, TBattleArmy& side1, TBattleArmy& side2) {
      ++Fights;
      return Fight(a, target, side1, side2);
    };
  }

  // Army a against the target (an army, or -b for building b's garrison).
  bool Fight(int32_t a, int32_t target, TBattleArmy& side1, TBattleArmy& side2) {
    TCampaignState& state = Campaign.State;
    const int32_t other = target >= 0 ? target : Target_Index(state, target);
    if (other < 0 || size_t(other) >= state.ArmyTable.size()) return false;
    Army_ArrangeFormation(state, a);
    Army_ArrangeFormation(state, other);
    Battle_PrepareSide(Campaign, Rules, a, false, side1);
    Battle_PrepareSide(Campaign, Rules, other, true, side2);
    if (side1.LiveCount < 1 || side2.LiveCount < 1) return false;  // no unit fit to fight
    const TUnitRules unitRules = Units.UnitRules();
    const TBattleHooks hooks = Battle_StandardHooks(unitRules);
    TBattle battle{*Battle, unitRules, BattleRules, state.SiegeInfo, hooks};
    Battle_Simulate(battle, side1, side2, 0, state.DayPart, 2, SimContext);
    Battle_CalkResults(battle, side1, side2, false);
    return true;
  }
};

// The headless game with its battles fought by the battle rules and the battle AI.
struct TCampaignBattleGame : THeadlessCampaign {
  TParallelizer PlanWorkers;
  TCampaignBattles Battles{Campaign, *Rules, Units};

  TCampaignBattleGame() {
    TimeSource = [](bool) { return 1000u; };
  }
  ~TCampaignBattleGame() { TimeSource_Reset(); }
  TCampaignBattleGame(const TCampaignBattleGame&) = delete;
  TCampaignBattleGame& operator=(const TCampaignBattleGame&) = delete;

  // Binds the services and the battles and starts the scenario as a new game.
  void StartScenario() {
    Strategic.Services.TimeSource = [] { return 1000u; };
    Battles.Bind(Strategic, Driver);
    StartCampaign();
  }

  // The waves of each step's plans run side by side on that many workers from now on.
  void PlanSideBySide(int32_t workers) {
    PlanWorkers.InitExact(workers);
    Strategic.Services.Workers = &PlanWorkers;
    AI_FitWaveSlots(Strategic);
  }

  // The running game copied from another game of the same scenario.
  void CopyGameFrom(const TCampaignBattleGame& other) {
    State = other.State;
    Context = other.Context;
    Outcome = other.Outcome;
    Map->EventVariableValues = other.Map->EventVariableValues;
  }
};

}  // namespace campaign_battle

/*
 * Turns one possible target of an army into a weight for the path search. The two AI_Army_TargetTo
 * functions check the indices, run the scoring inside a catch and answer 0 when it fails. A
 * hostile target with something to fight goes through ForecastWeight, which takes a battle fought
 * ahead or fights one now, and the weight stays in the relation cell until Recompute is set again.
 * Friendly armies are scored by the time since the last meeting, friendly buildings by their best
 * offer. The two ForecastDue functions repeat conditions of the scoring, so a change to those
 * belongs in both places.
 */
#include "campaign/TargetScores.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/CampaignClock.h"
#include "campaign/Descriptions.h"
#include "campaign/EconomySupport.h"
#include "campaign/MapDistance.h"
#include "campaign/Prices.h"
#include "campaign/Relations.h"

namespace {

// Real division, rounded half to even.
int64_t Div(long double num, long double den) { return den == 0 ? 0 : Economy_Round(num / den); }

const TMainAIRules& AttitudeRules(const TCampaign& campaign, const TGameArmy& army) {
  return campaign.Rules.MainAIRules[std::min<size_t>(army.Attitude, campaign.Rules.MainAIRules.size() - 1)];
}
const TArmyBehaviorRule& BehaviourRule(const TCampaign& campaign, const TGameArmy& army) {
  return campaign.Rules
      .ArmyBehaviorRules[std::min<size_t>(army.Behaviour, campaign.Rules.ArmyBehaviorRules.size() - 1)];
}

// An army that has a task but may pick targets freely sees other goals at half their lead over
// 1000: weight 200 becomes 600, weight 1 becomes 501. Penalties and 0 pass unchanged.
int32_t FreeTargetingWeight(const TGameArmy& army, int32_t w) {
  if (w > 0 && army.TaskKind != 0 && army.FreeTargeting) return 1000 - (1000 - w) / 2;
  return w;
}

void ReportFailure(TStrategicAI& ai, const std::string& routine, const std::string& text,
                   const std::string& reason) {
  ai.Campaign().Context.AIErrorText = text;
  Economy_ReportOnce(routine, text, reason);
}

std::string TimeText(const TStrategicAI& ai) {
  const TCampaign& campaign = ai.Campaign();
  return GameClock_ToText(campaign.State, campaign.Map.ScenarioHeader.StartDate, 0);
}

// The forecast fought ahead for this plan, once.
bool TakeForecastAhead(TStrategicAI& ai, int32_t a, int32_t target, TForecastOutcome& forecast) {
  for (TForecastJob& job : ai.ForecastsAhead)
    if (job.Army == a && job.Target == target && job.Done && !job.Taken) {
      // The outcome is moved out, so the job is marked taken; a second request for the same pair
      // must not get the emptied one.
      job.Taken = true;
      forecast = std::move(job.Outcome);
      return true;
    }
  return false;
}

// The forecast's attack score as a weight; false when no forecast could be made.
bool ForecastWeight(TStrategicAI& ai, int32_t a, int32_t target, int32_t r, int32_t& w) {
  TForecastOutcome forecast;
  if (!TakeForecastAhead(ai, a, target, forecast) &&
      (!ai.Services.Battle_Forecast || !ai.Services.Battle_Forecast(a, target, forecast)))
    return false;
  const TGameArmy& army = ai.State().ArmyTable[size_t(a)];
  const TMainAIRules& rules = AttitudeRules(ai.Campaign(), army);
  w = AI_ScoreToWeight(AI_AttackScore(forecast, Relation_Factor(r), rules.AtackArmyPriorityNormal,
                                      rules.AtackArmyPrioritySuicidal, army.Aggression));
  return true;
}

int32_t ArmyScore(TStrategicAI& ai, int32_t a, int32_t d) {
  TCampaignState& state = ai.State();
  const TCampaign& campaign = ai.Campaign();
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  TArmyRelation& cell = state.ArmyRelationTable[size_t(a)][size_t(d)];
  const int32_t r1 = Relation_Get(state, a, d, 0);
  const int32_t r2 = Relation_Get(state, d, a, 0);
  int32_t w = 0;
  // Ill will on one side is enough to make the pair hostile, but the forecast weight uses only a's
  // own relation r1.
  if (r1 < 0 || r2 < 0) {
    if (!army.AIOptions[0]) {
      w = 0;
    } else if (!cell.Recompute) {
      w = cell.Score;
    } else {
      if (!ForecastWeight(ai, a, d, r1, w)) {
        ReportFailure(ai, "AI_Army_TargetToArmy",
                      "AI_Army_TargetToArmy, time " + TimeText(ai) + ", army " +
                          Army_Caption(campaign, a, 1) + ", to army " + Army_Caption(campaign, d, 1),
                      "NO BATTLE FORECAST");
        return 0;
      }
      // The cell keeps the weight before FreeTargetingWeight, so a changed task applies without a
      // new battle. A failed forecast has returned above with Recompute still set, so the next
      // call tries again.
      cell.Recompute = 0;
      cell.Score = Economy_ToInt16(w);
    }
  } else {
    const int64_t M = AttitudeRules(campaign, army).MaxTalkingTarget;
    // T and H are days x 10000, as the clock counts 10000 per minute. Armies that have not met
    // count as r1 days apart. With r1 = 5 the wait H is 2 days; after 4 days the ratio is 2, so M
    // = 800 gives S = 600 x 10000 and a weight of 401. From r1 = 9 on, H is 0 or less and the
    // curve gives nothing.
    const long double T = cell.LastMeeting > 0 ? (long double)(state.GameClock - cell.LastMeeting) / 1440
                                               : (long double)r1 * 10000;
    const long double H = (5 - (r1 + 1) / 2.0L) * 10000;
    int64_t S = 0;
    if (army.MeetingTargets && T > H && H > 0) {
      cell.Meeting = 1;
      const long double ratio = T / H;
      S = Economy_Round((M - M / (ratio * ratio)) * 10000);
    } else {
      cell.Meeting = 0;
    }
    // This option overrides the curve: one day apart is enough for the full M.
    if (army.AIOptions[3] && T >= 10000) {
      S = M * 10000;
      cell.Meeting = 1;
    }
    if (S > 0) w = AI_ScoreToWeight(S);
  }
  w = FreeTargetingWeight(army, w);
  if (w > 0) cell.Goal = 1;
  return w;
}

// The best of what a friendly or neutral building offers the army, x 10000.
int64_t OfferScore(TStrategicAI& ai, int32_t a, int32_t b, const TMapBuilding& scenario,
                   const TGameBuilding& building) {
  const TCampaign& campaign = ai.Campaign();
  const TGameArmy& army = campaign.State.ArmyTable[size_t(a)];
  const TMainAIRules& rules = AttitudeRules(campaign, army);
  int64_t best = 0;
  const auto offer = [&best](int64_t term) { best = std::max(best, term); };

  if (army.AIOptions[2]) {
    const int64_t B = rules.BypassPossession;
    if (building.OwnerArmy == a)
      offer(B * 10000);
    else if (building.OwnerFaction == army.Faction)
      offer(B / 2 * 10000);
    else
      offer(B / 3 * 10000);
  }
  if (scenario.Healing && army.WoundPercent > 0)
    offer((Div((long double)(rules.MaxHealingTarget - rules.MinHealingTarget) * army.WoundPercent, 100) +
           rules.MinHealingTarget) *
          10000);
  if (Building_HasHireSlots(scenario)) {
    // Rates what the army can afford, capped at 5 for the scale. A slot of class 0 counts 3 while
    // there is room for recruits, one of class 1 or 2 counts 1, so a single class 0 slot offers
    // the minimum plus three fifths of the span.
    int32_t count = 0;
    for (int32_t s = 1; s <= 9; ++s) {
      const int32_t type = building.HireSlots[s - 1].UnitType;
      if (type == 0 || !ai.Units.Rules.UnitTypeTable.InRange(type)) continue;
      const int32_t price = Building_CalkHirePrice(ai.Units, b, s, a);
      if (price >= army.Gold) continue;
      const uint8_t hireClass = scenario.Hire[s - 1].RecruitMode;
      if (hireClass == 0) {
        if (army.LivingRecruits < army.RecruitLimit) count += 3;
      } else if (hireClass == 1 || hireClass == 2) {
        const int64_t upkeep = Unit_CalkMaintenance(campaign.Rules, ai.Units.Rules.UnitTypeTable[type]);
        // The army must stay solvent for five days with the new upkeep: 500 gold, price 300,
        // balance -20 and upkeep 15 leave 200 - 175 = 25, so the slot counts.
        if ((int64_t(army.DailyBalance) - upkeep) * 5 + (int64_t(army.Gold) - price) > 0) ++count;
      }
    }
    if (count >= 1)
      offer((Div((long double)(rules.MaxRecruitTarget - rules.MinRecruitTarget) * std::min(count, 5), 5) +
             rules.MinRecruitTarget) *
            10000);
  }
  const TArmyBehaviorRule& behaviour = BehaviourRule(campaign, army);
  const bool market = scenario.BlackMarket == 0 ? behaviour.MarketKind0 : behaviour.MarketOther;
  if (Building_SellsGoods(scenario) && market) {
    const int64_t money = int64_t(army.Gold) + 5 * int64_t(army.DailyBalance);
    const auto& items = campaign.State.ArmyItemsTable[size_t(a)];
    const int32_t itemCount = std::min<int32_t>(army.ItemCount, int32_t(items.size()) - 1);
    if (itemCount > 0) {
      int64_t V = 0;
      for (int32_t i = 1; i <= itemCount; ++i) V += Item_CalkPrice(ai.Units, 1, items[size_t(i)], a, b);
      // Selling is offered when the goods are worth more than both the threshold and the money at
      // hand. With V = 1000 and money = 400 the offer is the minimum plus 0.6 of the span; an army
      // in debt gets the maximum.
      if (V > rules.GoldSellingTarget && V > money) {
        if (money < 0)
          offer(int64_t(rules.MaxSellingTarget) * 10000);
        else
          offer((Div((long double)(V - money) * rules.SellingSpan, V) + rules.MinSellingTarget) * 10000);
      }
    }
    if (money > rules.GoldPurchaseTarget && army.Gold > rules.GoldPurchaseTarget) {
      // k runs from 10000 to 25000 with the square root of gold over the threshold. Four times the
      // threshold gives k = 20000, two thirds of the span; the cap is reached at 6.25 times. A
      // threshold of 0 or less takes the cap and avoids the division.
      const long double k =
          rules.GoldPurchaseTarget > 0
              ? std::min<long double>(std::sqrt((long double)army.Gold / rules.GoldPurchaseTarget) * 10000,
                                      25000)
              : 25000;
      offer(int64_t(rules.MinPurchaseTarget) * 10000 + Div((k - 10000) * 10000, 15000) * rules.PurchaseSpan);
    }
  }
  return best;
}

int32_t BuildingScore(TStrategicAI& ai, int32_t a, int32_t b) {
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  const TMapBuilding& scenario = *Economy_ScenarioBuilding(campaign, b);
  const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  TBuildingRelation& cell = state.BuildingRelationTable[size_t(a)][size_t(b)];
  const int32_t r = Relation_Get(state, a, -b, 0);
  int32_t w = 0;
  // A recent visit skips offers and attacks alike, but the time window below can still set a
  // weight.
  if (!(cell.LastVisit + Score_VisitPause > state.GameClock)) {
    if (r >= 0) {
      w = AI_ScoreToWeight(OfferScore(ai, a, b, scenario, building));
    } else if (building.OwnerArmy >= 0 || building.OwnerFaction >= 0) {
      const int32_t g = Target_Index(state, b);
      const bool defended =
          size_t(g) < state.ArmyTable.size() && state.ArmyTable[size_t(g)].HealthyCount != 0;
      if (!defended) {
        const int64_t F = Relation_Factor(r);
        int64_t S = F * AttitudeRules(campaign, army).AtackBuildingPriorityNormal;
        const int32_t s = army.Aggression;
        // Aggression closes s percent of the gap to the top: S = 6,000,000 with s = 50 becomes
        // 8,000,000, a weight of 201.
        if (s > 0) S = Score_Top - Div((long double)(100 - s) * (Score_Top - S), 100);
        w = AI_ScoreToWeight(S);
      } else if (!cell.Recompute) {
        w = cell.Score;
      } else {
        if (!ForecastWeight(ai, a, -b, r, w)) {
          ReportFailure(ai, "AI_Army_TargetToBuilding",
                        "AI_Army_TargetToBuilding, time " + TimeText(ai) + ", army " +
                            Army_Caption(campaign, a, 1) + ", building " + Building_Caption(campaign, b),
                        "NO BATTLE FORECAST");
          return 0;
        }
        cell.Recompute = 0;
        cell.Score = Economy_ToInt16(w);
      }
    }
  }

  const TArmyBehaviorRule& behaviour = BehaviourRule(campaign, army);
  const TMapArmy* record = Economy_ScenarioArmy(campaign, a);
  const bool kindWanted =
      scenario.BuildingType < 32 && ((behaviour.BuildingKinds >> scenario.BuildingType) & 1u);
  if (kindWanted && record && record->LimitedLifetime && r >= 0) {
    long double t = (long double)AI_Army_TimeWindow(campaign, a) * 10000;
    if (t < 0) t = 10000;
    if (t > 0) {
      // An army that cannot move has no travel time to weigh.
      const long double travel =
          army.Speed > 0 ? (long double)Map_Distance(Army_MapPoint(army), Building_MapPoint(scenario)) * 4 /
                               army.Speed * 1e8L
                         : 0;
      const long double window = (long double)behaviour.WindowMinutes * 10000;
      // Applies only when the trip takes longer than the time left, and then replaces the weight
      // found above. With 60 minutes left, a window of 120 and 120 of travel, t is 25 percent and
      // base 26, so the weight is 26 for the army's own building, 52 for its faction's and 104 for
      // others.
      if (t < window && t - travel < 0 && window + travel > 0) {
        t = (long double)Div(100 * t, window + travel) * 10000;
        const int64_t base = Div(t + 10000, 10000);
        const int64_t factor = building.OwnerArmy == a ? 1 : (building.OwnerFaction == army.Faction ? 2 : 4);
        w = Economy_ToInt32(base * factor);
      }
    }
  }
  return FreeTargetingWeight(army, w);
}

bool ArmyPairExists(const TCampaignState& state, int32_t a, int32_t d) {
  return a >= 0 && d >= 0 && a <= state.ArmyCount && d <= state.ArmyCount &&
         size_t(a) < state.ArmyTable.size() && size_t(d) < state.ArmyTable.size() &&
         size_t(a) < state.ArmyRelationTable.size() &&
         size_t(d) < state.ArmyRelationTable[size_t(a)].size() && size_t(a) < state.ArmyItemsTable.size();
}

}  // namespace

bool AI_ArmyForecastDue(const TCampaignState& state, int32_t a, int32_t d) {
  if (!ArmyPairExists(state, a, d) || !state.ArmyTable[size_t(a)].AIOptions[0]) return false;
  const bool hostile = Relation_Get(state, a, d, 0) < 0 || Relation_Get(state, d, a, 0) < 0;
  return hostile && state.ArmyRelationTable[size_t(a)][size_t(d)].Recompute;
}

// Repeats the tests that lead BuildingScore to a fresh forecast: a stale cell, no recent visit, an
// owner, a garrison and ill will.
bool AI_BuildingForecastDue(const TCampaign& campaign, int32_t a, int32_t b) {
  const TCampaignState& state = campaign.State;
  if (a < 0 || b < 1 || size_t(a) >= state.BuildingRelationTable.size() ||
      size_t(b) >= state.BuildingRelationTable[size_t(a)].size() ||
      size_t(b) >= state.BuildingStateTable.size())
    return false;
  const TBuildingRelation& cell = state.BuildingRelationTable[size_t(a)][size_t(b)];
  const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
  const int32_t g = Target_Index(state, b);
  const bool defended = size_t(g) < state.ArmyTable.size() && state.ArmyTable[size_t(g)].HealthyCount != 0;
  return cell.Recompute && !(cell.LastVisit + Score_VisitPause > state.GameClock) &&
         (building.OwnerArmy >= 0 || building.OwnerFaction >= 0) && defended &&
         Relation_Get(state, a, -b, 0) < 0;
}

// Worse relations weigh more: r = -5 gives 10000, r = 0 gives 6875 and r = 11 gives 0.
int64_t Relation_Factor(int32_t r) { return Div((long double)(11 - int64_t(r)) * 10000, 16); }

int64_t Forecast_SideLoss(const TBattleForecastSide& side) {
  int64_t loss = Score_LossWhole;
  const int32_t n = side.StartCount;
  if (n <= 0) return loss;
  // The loss starts whole and units give back part of their share. Of four units, worth 250,000
  // each, two at full health give back 500,000 and one in state 3 gives back 62,500; with the
  // fourth lost the loss is 437,500. Units absent from the list count as lost.
  const int64_t share = Div(100.0L * 10000, n);
  for (int32_t k = 1; k <= n && size_t(k) <= side.Units.size(); ++k) {
    const TBattleForecastUnit& unit = side.Units[size_t(k - 1)];
    switch (unit.State) {
      case 0:
      case 2: {
        const long double health = unit.FullHealth > 0 ? (long double)unit.Health / unit.FullHealth : 0;
        loss -= Div(share * (health + 1), 2);
        break;
      }
      case 3:
        loss -= Div(share, 4);
        break;
      case 4:
        loss -= Div(share, 5);
        break;
      case 5:
        loss -= Div(share, 3);
        break;
      default:
        break;
    }
  }
  return loss;
}

int64_t AI_AttackScore(const TForecastOutcome& forecast, int64_t F, int64_t N, int64_t U, int32_t s) {
  int64_t S = 0;
  if (forecast.Side1Outcome == 0) {
    const int64_t L = Forecast_SideLoss(forecast.Sides[0]);
    const int64_t X = F * N;
    // A factor of 0 (relation 11) weighs no losses rather than dividing by it.
    const int64_t lossTerm = F != 0 ? Div((long double)L * 10000, F) : 0;
    // A cautious army scales the losses up and turns away when too little is left. F = 10000, N =
    // 600, s = -40 and L = 100,000 give 6,000,000 - 1,000,000 - 100,000 = 4,900,000. With L =
    // 300,000 S falls to 2,700,000, below N * 5000, and becomes -1,700,000, a penalty of radius
    // 34.
    if (s < 0) {
      S = X + Div((long double)L * s, 4);
      S -= lossTerm;
      if (S < N * 5000) S = int64_t(s) * 10000 - L - Score_LossWhole;
    } else {
      S = X - lossTerm;
      S = Score_Top - Div((long double)(Score_Top - S) * (100 - s), 100);
    }
  } else {
    const int64_t L = Forecast_SideLoss(forecast.Sides[1]);
    // The loss is at most 1,000,000, so a battle that would be lost ends as a penalty here: L =
    // 400,000 gives radius 72 with s = 0 and radius 108 with s = -50.
    if (s <= 0) {
      S = Div((long double)(L - 4000000) * (100 - s), 100);
    } else {
      const int64_t Q = F * U;
      // An aggressive army accepts a lost battle when the enemy loses more than s percent. From
      // there S runs from F * U up to F * N at total loss: F = 10000, N = 600, U = 200, s = 50 and
      // L = 750,000 give 4,000,000. The test for s >= 100 also keeps 100 - s from being 0.
      if (L <= int64_t(s) * 10000 || s >= 100)
        S = L + int64_t(s) * 10000 - 3000000;
      else
        S = Div((long double)Q * 10000 + Div((long double)(L - int64_t(s) * 10000) * (F * N - Q), 100 - s),
                10000);
    }
  }
  return S;
}

// S = 10,000,000 gives 1, 5,000,000 gives 501 and an S just above 0 gives 1001, so a positive
// score stays a goal all the way to Score_Top.
int32_t AI_ScoreToWeight(int64_t S) {
  if (S > 0) return Economy_ToInt32(Div((long double)(10010000 - S), 10000));
  return Economy_ToInt32(Div(Div(S, 5), 10000));
}

int32_t AI_Army_TargetToArmy(TStrategicAI& ai, int32_t a, int32_t d) {
  if (!ArmyPairExists(ai.State(), a, d) || a == d) {
    Economy_ReportOnce("AI_Army_TargetToArmy", std::to_string(a) + ", " + std::to_string(d),
                       "ARMY OUT OF RANGE");
    return 0;
  }
  try {
    return ArmyScore(ai, a, d);
  } catch (const std::exception&) {
    const TCampaign& campaign = ai.Campaign();
    ReportFailure(ai, "AI_Army_TargetToArmy",
                  "AI_Army_TargetToArmy, time " + TimeText(ai) + ", army " + Army_Caption(campaign, a, 1) +
                      ", to army " + Army_Caption(campaign, d, 1),
                  "STEP FAILED");
    return 0;
  }
}

int32_t AI_Army_TargetToBuilding(TStrategicAI& ai, int32_t a, int32_t b) {
  const TCampaignState& state = ai.State();
  if (!ArmyPairExists(state, a, a) || !Economy_ScenarioBuilding(ai.Campaign(), b) ||
      size_t(b) >= state.BuildingStateTable.size() ||
      size_t(b) >= state.BuildingRelationTable[size_t(a)].size()) {
    Economy_ReportOnce("AI_Army_TargetToBuilding", std::to_string(a) + ", " + std::to_string(b),
                       "OUT OF RANGE");
    return 0;
  }
  try {
    return BuildingScore(ai, a, b);
  } catch (const std::exception&) {
    const TCampaign& campaign = ai.Campaign();
    ReportFailure(ai, "AI_Army_TargetToBuilding",
                  "AI_Army_TargetToBuilding, time " + TimeText(ai) + ", army " +
                      Army_Caption(campaign, a, 1) + ", building " + Building_Caption(campaign, b),
                  "STEP FAILED");
    return 0;
  }
}

int32_t AI_Army_TimeWindow(const TCampaign& campaign, int32_t a) {
  const TCampaignState& state = campaign.State;
  if (a < 0 || size_t(a) >= state.ArmyTable.size()) return 0;
  const TArmyBehaviorRule& rule = BehaviourRule(campaign, state.ArmyTable[size_t(a)]);
  // m is the minutes since the preferred minute, 0 to 1439. With that minute at 660, a clock at
  // minute 600 gives m = 1380 and the result 60, a clock at 700 gives m = 40 and the result -40.
  // The exact minute becomes 1, since 0 means outside the window.
  const int64_t minutes = (state.GameClock + 14400000 - int64_t(rule.PreferredMinute) * 10000) / 10000;
  const int64_t m = ((minutes % 1440) + 1440) % 1440;
  int64_t result = m > 720 ? 1440 - m : -m;
  if (result == 0) result = 1;
  if (std::llabs(result) > rule.WindowMinutes) return 0;
  return int32_t(result);
}

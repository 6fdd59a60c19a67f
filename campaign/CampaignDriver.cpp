#include "campaign/CampaignDriver.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "campaign/ArmiesInBuildings.h"
#include "campaign/ArmyMovement.h"
#include "campaign/CampaignClock.h"
#include "campaign/Contacts.h"
#include "campaign/EconomySupport.h"
#include "campaign/SavedTables.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

// Events carried out before one step at most: an event that holds again right after it ran, with no
// repetition limit, would otherwise keep the step from ever ending.
constexpr int32_t MaxEventsPerStep = 32;

// Thirty years of 50,000-tick steps; a run asked for more is cut there.
constexpr int64_t MaxDriverSteps = 30LL * 365 * 1440 * 10000 / CampaignDriver_StepTicks;

int64_t Now(const TCampaignDriver& driver) { return driver.Nanoseconds ? driver.Nanoseconds() : 0; }

bool HeroAmongContacts(const TCampaignState& state) {
  for (const int32_t contact : state.ContactList)
    if (contact == HeroArmy) return true;
  return false;
}

void Dispatch(TCampaignDriver& driver, int32_t a, int32_t code) {
  TStrategicAI& ai = driver.AI;
  TCampaignState& state = ai.State();
  switch (code) {
    case ContactBattle:
    case ContactAssault:
    case ContactDefended:
      // A fight with the hero waits for the battle screen; the scripted hero never takes it up.
      if (driver.FirstAIArmy > HeroArmy && HeroAmongContacts(state)) return;
      ++driver.Stats.Encounters;
      if (!state.ContactList.empty() && state.ContactList.front() < 0) ++driver.Stats.BuildingFights;
      AI_ResolveEncounter(ai.Units, driver.Outcome, driver.Fight, a);
      return;
    case ContactUndefended:
      if (!state.ContactList.empty() && state.ContactList.front() < 0) {
        ++driver.Stats.Captures;
        Building_ChangeOwner(ai.Units, driver.Outcome.Notices, a, -state.ContactList.front(), 0);
      }
      return;
    case ContactEnter:
      ++driver.Stats.BuildingVisits;
      AI_Army_MoveInBuilding(ai, a);
      return;
    default:
      return;
  }
}

// The story check the map screen makes before each step: the first event that holds starts, and
// the scripted player answers it with the variant its choice mode picked, else the first choice;
// the next event follows at once. The map results are the event screen's; none is taken up here.
void StoryStep(TCampaignDriver& driver) {
  TStrategicAI& ai = driver.AI;
  TCampaign& campaign = ai.Campaign();
  TStoryContext story{ai.Units, ai.Economy};
  story.Services.Army_SetWait = [&ai](int32_t army, bool on, int32_t minutes) {
    Army_SetWait(ai, army, on, minutes);
  };
  story.Services.Land_PointOnSurface = ai.Services.Land_PointOnSurface;
  for (int32_t n = 0; n < MaxEventsPerStep; ++n) {
    const int32_t e = StoryEvent_ScanAll(campaign);
    if (e <= 0) break;
    const TStoryState& state = campaign.State.Story;
    StoryEvent_Execute(story, e, state.EventVariantChosen ? state.EventVariantIndex : 0);
    campaign.State.Story.MapResultList.clear();
    ++driver.Stats.StoryEvents;
    if (driver.StoryEventDone) driver.StoryEventDone(e);
  }
}

void Fnv(uint64_t& hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ULL;
  }
}

}  // namespace

int64_t CampaignDriver_SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CampaignDriver_Bind(TCampaignDriver& driver) {
  TCampaignDriver* owner = &driver;
  driver.AI.Economy.Building_ChangeOwner = [owner](int32_t army, int32_t building, int32_t cause) {
    Building_ChangeOwner(owner->AI.Units, owner->Outcome.Notices, army, building, cause);
  };
}

bool CampaignDriver_Ready(const TCampaignDriver& driver) {
  if (driver.Fight && driver.AI.Services.Battle_Forecast) return true;
  Economy_ReportOnce("CampaignDriver_Step", "", "NO BATTLE BINDING");
  return false;
}

bool CampaignDriver_Step(TCampaignDriver& driver, int64_t step) {
  if (!CampaignDriver_Ready(driver)) return false;
  TStrategicAI& ai = driver.AI;
  TCampaign& campaign = ai.Campaign();
  TCampaignState& state = campaign.State;
  const int64_t start = Now(driver);
  ++driver.Stats.Steps;
  if (!driver.StoryAfterArmies) StoryStep(driver);

  const int64_t hourlyMark = state.HourlyMark;
  const bool daily = GameClock_Advance(campaign, step);
  const int64_t afterClock = Now(driver);
  if (daily) {
    ++driver.Stats.DailyPasses;
    driver.Stats.DailyNs += afterClock - start;
  } else if (state.HourlyMark != hourlyMark) {
    ++driver.Stats.HourlyPasses;
    driver.Stats.HourlyNs += afterClock - start;
  }

  if (state.PendingReplans > 0) {
    if (driver.Replan)
      driver.Replan(ai);
    else
      AI_ReplanArmies(ai);
    ++driver.Stats.Replans;
    for (const std::vector<int32_t>& queue : state.ReplanQueues)
      if (!queue.empty()) driver.Stats.PlannedArmies += queue[0];
  }
  const int64_t afterReplan = Now(driver);
  driver.Stats.ReplanNs += afterReplan - afterClock;

  // The hero (army 0) stands still unless the driver moves it.
  for (int32_t a = std::max(driver.FirstAIArmy, HeroArmy); a <= state.ArmyCount && size_t(a) < state.ArmyTable.size();
       ++a) {
    if (!AI_Army_Active(ai, a)) continue;
    if (!Army_Move(ai, a, step)) continue;
    const int32_t code = Army_CheckContact(campaign, a);
    Dispatch(driver, a, code);
  }
  if (driver.StoryAfterArmies) StoryStep(driver);
  const int64_t end = Now(driver);
  driver.Stats.ArmiesNs += end - afterReplan;
  driver.Stats.SlowestStepNs = std::max(driver.Stats.SlowestStepNs, end - start);
  return true;
}

bool CampaignDriver_RunUntil(TCampaignDriver& driver, int64_t gameClock) {
  const TCampaignState& state = driver.AI.State();
  for (int64_t steps = 0; state.GameClock < gameClock; ++steps) {
    if (steps >= MaxDriverSteps) {
      Economy_ReportOnce("CampaignDriver_RunUntil", std::to_string(gameClock), "RUN TOO LONG");
      return false;
    }
    if (!CampaignDriver_Step(driver)) return false;
  }
  return true;
}

uint64_t SavedTables_Hash(const TCampaign& campaign) {
  const TCampaignState& state = campaign.State;
  uint64_t hash = 14695981039346656037ULL;
  TDatFile file;
  file.Init();
  // A hash of tables that were not written would pin nothing: the run stops here instead.
  auto fail = [&file](const std::string& what) {
    file.Done();
    throw std::runtime_error("SavedTables_Hash: " + what + ": " + Engine_ErrorText());
  };
  if (!SavedTables_Write(file, state, campaign.Map.EventVariableValues))
    fail("the saved tables were not written");
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < file.EntryCount(); ++i) {
    const std::string name = file.Entry(i).NameText();
    Fnv(hash, name.data(), name.size());
    if (!file.ReadEntry(i, bytes)) fail("table " + name + " was not read back");
    Fnv(hash, bytes.data(), bytes.size());
  }
  file.Done();
  Fnv(hash, &state.GameClock, sizeof state.GameClock);
  Fnv(hash, &state.GameStartMinute, sizeof state.GameStartMinute);
  Fnv(hash, &state.GameSeed, sizeof state.GameSeed);
  Fnv(hash, state.GoldHistory.data(), sizeof(int32_t) * state.GoldHistory.size());
  Fnv(hash, &state.DailyBattleCount, sizeof state.DailyBattleCount);
  return hash;
}

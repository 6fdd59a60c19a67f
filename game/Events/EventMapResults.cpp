/*
 * Carries out what an event's answer left in MapResultList, through callbacks, the battle queue
 * and map commands, and then looks for the scenario's end. ApplyOne handles one result, while
 * Event_ApplyMapResults runs the list in order, empties it and compares the header's victory and
 * defeat events with the story's fire counts. Event_Hold and Event_ScenarioEnd outlive the call,
 * because the functions installed by EventMapResults_Bind read them later to decide whether the
 * map may step.
 */
#include "game/Events/EventMapResults.h"

#include "campaign/CampaignState.h"
#include "campaign/Relations.h"
#include "campaign/StoryResults.h"
#include "game/Front/PendingBattles.h"
#include "game/Front/ScenarioStart.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/MapTables.h"

TEventMapLinks EventMapLinks;
bool Event_Hold = false;
bool Event_ScenarioEnd = false;
std::string Event_NextScenario;

namespace {

template <class F, class... A>
void Call(const F& f, A... args) {
  if (f) f(args...);
}

// An unset link answers false, so its branch is skipped.
bool Linked(const std::function<bool()>& f) { return f && f(); }

// Events are stored in the header as number x 10.
int32_t RunCount(const TCampaignState& state, int32_t stored) {
  // 57 means event 5. Numbers below 10 give 0 or less, which counts as never run, as does an event
  // beyond the table.
  const int32_t e = stored / 10;
  if (e <= 0 || size_t(e) >= state.StoryEventStates.size()) return 0;
  return state.StoryEventStates[size_t(e)].FireCount;
}

void ApplyOne(TCampaignState& state, const TMapResult& r) {
  switch (r.Kind) {
    case MapResultArmyModel:
      if (r.Sub == MapResultArmySub) {
        Call(EventMapLinks.RefreshArmy, r.Value);
        BattleQueue_Compact(state);
        // Army 0 is the player's, the one the building window's panel shows.
        if (r.Value == 0 && Linked(EventMapLinks.BuildingCovered)) Call(EventMapLinks.RebindBuildingPanel);
      }
      Call(EventMapLinks.RequestPicking);
      break;
    case MapResultBattle:
      if (r.Sub == MapResultArmySub) BattleQueue_Add(r.Value);
      Event_Hold = true;
      break;
    case MapResultCamera:
      Call(EventMapLinks.HeroMoved);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
      MapCommand_Add(r.Kind, 0, 0, 0);
      break;
    case 11: {
      if (state.ArmyTable.empty()) break;
      const TGameArmy& hero = state.ArmyTable[0];
      // A hero with TaskKind 7 and TaskTarget 12 queues (11, 12, 1, 2); a task other than 4, 6 or
      // 7 queues nothing.
      const int32_t extra = hero.TaskKind == 4 ? 1 : hero.TaskKind == 7 ? 2 : hero.TaskKind == 6 ? 3 : 0;
      if (extra != 0) MapCommand_Add(11, hero.TaskTarget, 1, extra);
      break;
    }
    case 12:
      MapCommand_Add(12, r.Value, Event_WaitDuration(r.Value), 0);
      break;
    case 15:
    case 16:
      MapCommand_Add(r.Kind, 0, 1000, 0);
      break;
    default:
      break;
  }
}

}  // namespace

// 60 minutes give 4800, but 61 give the flat 2000.
int32_t Event_WaitDuration(int32_t minutes) { return minutes <= 60 ? minutes * 80 : 2000; }

void Event_ApplyMapResults(const TEventMapWorld& world) {
  TCampaignState& state = world.State;
  Event_Hold = false;
  // The loop walks the live list, so a link called from ApplyOne must not add to it or clear it.
  for (const TMapResult& r : state.Story.MapResultList) ApplyOne(state, r);
  const bool covered = Linked(EventMapLinks.BuildingCovered);
  if (Event_Hold) {
    if (covered) Call(EventMapLinks.BuildingCloseRequest);
  } else if (!state.ArmyTable.empty() && state.ArmyTable[0].Building > 0 &&
             Relation_Get(state, 0, -state.ArmyTable[0].Building, 0) < 0) {
    // Buildings go into the relation lookup as negative numbers. This test is skipped when a
    // battle holds the events.
    Call(EventMapLinks.BuildingHostile);
    if (covered) Call(EventMapLinks.BuildingCloseRequest);
  }
  state.Story.MapResultList.clear();

  Event_ScenarioEnd = false;
  Event_NextScenario.clear();
  // Victory is tested first, so it wins when both events have run.
  if (RunCount(state, world.Header.VictoryEvent) > 0) {
    Event_ScenarioEnd = true;
    for (int32_t i = 0; i < 3; ++i)
      if (RunCount(state, world.Header.NextMapEvents[i]) > 0) {
        // The lowest slot whose event has run decides.
        Event_NextScenario = world.Texts.NextMapNames[i];
        break;
      }
  } else if (RunCount(state, world.Header.DefeatEvent) > 0) {
    Event_ScenarioEnd = true;
  }
  if (!Event_ScenarioEnd) return;
  if (!state.ArmyTable.empty() && state.ArmyTable[0].Building > 0 && Linked(EventMapLinks.BuildingOpen))
    Call(EventMapLinks.CloseBuilding);
  if (world.Header.Tutorial != 0) Call(EventMapLinks.TutorialCompleted);
  MapSuspended = true;
  // False after a defeat, and after a victory that named no next map.
  Call(EventMapLinks.ShowScenarioEnd, !Event_NextScenario.empty());
}

void EventMapResults_Bind() {
  ScenarioStartHooks.NextScenario = [] { return Event_NextScenario; };
  ScenarioStartHooks.ClearScenarioEnd = [] {
    Event_NextScenario.clear();
    Event_ScenarioEnd = false;
  };
  MapScreenLinks.ClearEventHold = [] { Event_Hold = false; };
  // A shown event holds the map's step unless its results asked for a battle; an ended scenario
  // holds it for good.
  MapScreenLinks.StoryBlocksStep = [] { return (Event_Current != 0 && !Event_Hold) || Event_ScenarioEnd; };
}

void Event_ApplyMapResults() {
  TGameSession& session = Map_Session();
  Event_ApplyMapResults({session.State, session.Map.ScenarioHeader, session.Map.ScenarioTexts});
}

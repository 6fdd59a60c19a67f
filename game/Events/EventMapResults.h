#pragma once
// What the map does after a story event's answer: army models refreshed, battles queued, the
// camera over a moved hero, scripted commands (input locks, marches, rests, fades); then whether
// the scenario has ended, which opens the transfer or the scenario-end screen.
#include <cstdint>
#include <functional>
#include <string>

struct TCampaignState;
struct TMapStory;
struct TMapStoryTexts;

// What the results change outside the command queue and the battle queue; empty does nothing.
struct TEventMapLinks {
  std::function<void(int32_t army)> RefreshArmy;  // the army's map model placed again
  std::function<void()> HeroMoved;                // camera over the hero, building plates, path stopped
  std::function<void()> RequestPicking;           // the map's picking passes again
  std::function<bool()> BuildingOpen;             // a building window is open
  std::function<bool()> BuildingCovered;          // the building window lies under the event window
  std::function<void()> RebindBuildingPanel;      // its army panel on the player's army again
  std::function<void()> BuildingCloseRequest;
  std::function<void()> BuildingHostile;
  std::function<void()> CloseBuilding;
  std::function<void()> TutorialCompleted;
  // The map closed and suspended; the transfer screen (next scenario set) or the scenario end.
  std::function<void(bool transfer)> ShowScenarioEnd;
};
extern TEventMapLinks EventMapLinks;

// An answer queued a battle: the event chain waits for it.
extern bool Event_Hold;
// The scenario-end test of the last results, and the next campaign scenario (empty: none).
extern bool Event_ScenarioEnd;
extern std::string Event_NextScenario;
// The scenario start takes the next campaign scenario from here and forgets it once tried; a
// battle the map starts releases the event chain that waited for it.
void EventMapResults_Bind();

// The campaign the results act on.
struct TEventMapWorld {
  TCampaignState& State;
  const TMapStory& Header;
  const TMapStoryTexts& Texts;
};
// Turns the map result list into actions and commands, empties it, then tests the scenario end.
void Event_ApplyMapResults(const TEventMapWorld& world);
// The running game's (Map_Session()).
void Event_ApplyMapResults();
// The real-time length of a rest's wait of that many game minutes.
int32_t Event_WaitDuration(int32_t minutes);

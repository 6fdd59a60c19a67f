#pragma once
// Carrying out a story event with the chosen answer: its result rows in stored order change the
// campaign (gold, experience, items, units, variables, relations, timing of other events, event
// points, armies, buildings, the hero) and leave traces for the results panel and a list of map
// results for the event screen.
#include <cstdint>
#include <functional>
#include <string_view>

#include "campaign/EconomyServices.h"
#include "campaign/EquipmentOps.h"

// Rules of other parts of the game that the results call. An empty entry is skipped, except the
// achievement, which then goes to the game's Steam binding.
struct TStoryServices {
  // Army_SetWait(army, on, minutes) of the movement.
  std::function<void(int32_t army, bool on, int32_t minutes)> Army_SetWait;
  // Puts a position on the terrain surface (or a bridge).
  std::function<void(float (&position)[3])> Land_PointOnSurface;
  // Asks the map scene to place the army's model again (its render entry's flag).
  std::function<void(int32_t army)> MapArmyRender_Refresh;
  std::function<bool(std::string_view uid)> Steam_SetAchievement;
};

struct TStoryContext {
  const TUnitContext& Units;
  const TEconomyServices& Economy;
  TStoryServices Services{};

  TCampaign& Campaign() const { return Units.Campaign; }
  TCampaignState& State() const { return Units.Campaign.State; }
};

// Result kinds.
enum : uint8_t {
  rsGold = 0,
  rsExperience = 1,
  rsItems = 2,
  rsUnits = 3,
  rsArmy = 4,
  rsBuilding = 5,
  rsVariable = 6,
  rsJournal = 7,
  rsQuest = 8,
  rsDiplomacy = 9,
  rsEventTime = 10,
  rsPoint = 11,
  rsEvent = 12,
  rsHero = 13,
};

// Map result kinds and subs.
constexpr uint8_t MapResultArmyModel = 2;
constexpr uint8_t MapResultBattle = 4;
constexpr uint8_t MapResultCamera = 6;
constexpr uint8_t MapResultArmySub = 10;
constexpr uint8_t MapResultCommandSub = 16;

// Carries out event e with choice c (0-based).
void StoryEvent_Execute(const TStoryContext& context, int32_t e, int32_t c);
void EventMapResult_Add(TCampaignState& state, uint8_t kind, uint8_t sub, int32_t value);
// Adds amount to the heavy wounds of the unit in roster place slot of the army, within 0..its
// wound capacity, and rescales its health and initiative.
void Unit_ChangeWounds(const TUnitContext& context, int32_t army, int32_t slot, int32_t amount);
// Whether army a names a row in the army tables (heroes, scenario armies and garrisons).
bool StoryResult_ArmyExists(const TCampaignState& state, int32_t a);
// Asks the map scene to place army a's model again.
void StoryResult_RefreshModel(const TStoryContext& context, int32_t a);

/*
 * Gives a scenario's tables their capacities, each with a record added for the unused slot 0, and
 * hands out the game's one state and the header's unique numbers.
 */
#include "gamedata/Global/MapTables.h"

TMapScenario::TMapScenario()
    : MapTrees(Map_MaxTrees + 1),
      MapBuildings(Map_MaxBuildings + 1),
      BuildingTexts(Map_MaxBuildings + 1),
      MapObjects(Map_MaxObjects + 1),
      MapArmies(Map_MaxArmies + 1),
      ArmyTexts(Map_MaxArmies + 1),
      MapPoints(Map_MaxPoints + 1),
      PointTexts(Map_MaxPoints + 1),
      StoryEvents(1),
      StoryEventRows(1),
      StoryEventCalk(1),
      NamedCharacters(Map_MaxNamedCharacters + 1) {}

TMapState& GameMap() {
  static TMapState* state = new TMapState();  // lives for the whole program, like the tables it stands for
  return *state;
}

void TMapState::Reset() { *this = TMapState(); }

int32_t Map_NextUID(TMapStory& header, uint8_t kind) {
  // Kinds above 5 get 0 and change no counter; a counter at 0 gives 1 first.
  if (kind > 5) return 0;
  return ++header.UIDCounters[kind];
}

#pragma once
// The fixed small world of the saved-game fuzz target and its seeds: a 64 map with two computer
// armies of two factions, three buildings, a map point and two event variables, and a game of it
// with a few items, relations and gold history, as a save would find it.
#include <memory>

#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"

namespace game_saves_fuzz {

inline void MakeWorld(TMapState& map, TRulesTables& rules) {
  rules.UnitCount = 4;
  for (int32_t t = 1; t <= 4; ++t) rules.UnitTypeTable[t].TypeIndex = rules.UnitTypeTable[t].BaseType = t;
  map.ScenarioBaseName = "fuzz";
  map.ScenarioHeader.GroupCount = 2;
  map.ScenarioHeader.StartDate = 600;
  map.ScenarioHeader.HeroClasses[0].StartGold = 100;
  map.ScenarioTexts.Name = u"Fuzz";
  map.ScenarioTexts.GroupTable = {{0, 0, 0}, {0, 100, -100}, {0, -100, 100}};
  map.MapInitRecord.MapSide = 64;
  map.MapArmyCount = 2;
  for (int32_t a = 1; a <= 2; ++a) {
    map.MapArmies[size_t(a)].Group = uint8_t(a);
    map.MapArmies[size_t(a)].X = map.MapArmies[size_t(a)].Z = float(10 * a);
    map.MapArmies[size_t(a)].UID = 10 + a;
  }
  map.MapBuildingCount = 3;
  for (int32_t b = 1; b <= 3; ++b) {
    TMapBuilding& building = map.MapBuildings[size_t(b)];
    building.CellX = building.CellZ = int16_t(8 * b);
    building.Owner = -1;
    building.Group = 1 + b % 2;
    building.Garrison[0] = TUnitSlot{int16_t(b), 1, 0, -1, {}, {}};
    building.UID = 20 + b;
  }
  map.MapPointCount = 1;
  map.MapPoints[1].Kind = 1;
  map.EventVariableCount = 2;
  map.EventVariableValues = {0, 5, -5};
}

// A game of the world with buildings buildings held (the world's own 3, or fewer as an older
// scenario had them).
inline void MakeGame(TGameSession& session, int32_t buildings) {
  TCampaignState& state = session.State;
  state.ArmyCount = 2;
  state.BuildingCount = buildings;
  state.GroupCount = 2;
  CampaignState_SizeTables(state);
  state.FactionRelationTable = {{0, 0, 0}, {0, 100, -100}, {0, -100, 100}};
  for (int32_t a = 0; a <= 2 + buildings; ++a) {
    TGameArmy& army = state.ArmyTable[size_t(a)];
    army.Faction = uint8_t(a <= 2 ? a : 1 + a % 2);
    army.Gold = 100 * a;
    army.UnitCount = 1;
    state.ArmyUnitsTable[size_t(a)].Places[0].TypeIndex = int16_t(1 + a % 4);
  }
  state.ArmyTable[1].ItemCount = 2;
  state.ArmyItemsTable[1] = {0, 7, 9};
  state.ArmyRelationTable[1][2].Value = -40;
  state.StoryEventStates.assign(1, TStoryEventState{});
  state.PointStates.assign(2, TPointState{0, 0});
  state.GameClock = 123456789;
  state.GameStartMinute = 600;
  state.GameSeed = 777;
  state.GoldHistory.fill(50);
  session.Context.HeroType = 1;
}

}  // namespace game_saves_fuzz

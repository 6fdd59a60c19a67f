#pragma once
// A small world for the building, economy and hiring rules: armies, buildings with scenario
// records and names, and the unit rules around them, all built in code.
#include <cstring>
#include <string>

#include "campaign/EconomyServices.h"
#include "campaign/EconomySupport.h"
#include "tests/campaign/UnitRulesTestSupport.h"

struct TEconomyFixture : TUnitCampaignFixture {
  TEconomyServices Services;

  TEconomyFixture() {
    TMapState& map = Game.Map;
    map.MapBuildings.Clear();
    map.MapArmies.Clear();
    map.MapBuildingCount = 0;
    map.MapArmyCount = 0;
    map.ArmyTexts.clear();
    map.BuildingTexts.clear();
    Game.Context.Campaign_Difficulty = 2;
    Economy_BindUnitServices(Context);
  }

  // Armies 1..armies with scenario records, buildings 1..buildings named and ownerless.
  void MakeWorld(int32_t armies, int32_t buildings) {
    Game.MakeArmies(armies, buildings);
    Game.Map.MapArmyCount = armies;
    Game.Map.MapBuildingCount = buildings;
    Game.Map.ArmyTexts.assign(size_t(armies) + 1, TTextInfo{});
    Game.Map.BuildingTexts.assign(size_t(buildings) + 1, TTextInfo{});
    for (int32_t b = 1; b <= buildings; ++b) {
      Game.Map.BuildingTexts[size_t(b)].Name = "Building " + std::to_string(b);
      Building(b).OwnerArmy = -1;
      Building(b).OwnerFaction = -1;
      Scenario(b).Owner = -1;
      Scenario(b).Group = -1;
    }
    Game.State.LinkedBuildings.assign(size_t(buildings) + 1, {});
  }

  TMapBuilding& Scenario(int32_t b) { return Game.Map.MapBuildings[size_t(b)]; }
  TMapArmy& ScenarioArmy(int32_t a) { return Game.Map.MapArmies[size_t(a)]; }
  TGameBuilding& Building(int32_t b) { return Game.State.BuildingStateTable[size_t(b)]; }
  TGameArmy& Army(int32_t a) { return Game.State.ArmyTable[size_t(a)]; }
  TUnit& Unit(int32_t a, int32_t place) { return Game.State.ArmyUnitsTable[size_t(a)].Place(place); }
  int32_t Garrison(int32_t b) { return Target_Index(Game.State, b); }
  TDifficultyRules& Difficulty() { return Game.Rules.DifficultyRules[2]; }
};

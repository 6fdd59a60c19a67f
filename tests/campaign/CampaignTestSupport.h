#pragma once
// A small campaign built in code: its own state objects, one shared map state (the terrain grids
// are large, so the tests of a program share one and reset what they touch).
#include <memory>

#include "campaign/Campaign.h"

inline TMapState& SharedTestMap() {
  static std::unique_ptr<TMapState> map = std::make_unique<TMapState>();
  return *map;
}

struct TTestCampaign {
  TCampaignState State;
  TGameContext Context;
  TMainAIOptions Rules;
  TCampaignHooks Hooks;
  TMapState& Map = SharedTestMap();
  TCampaign Campaign{State, Context, Rules, Map, Hooks};

  // The tables these tests touch go back to empty; the vertex grid is left to the tests that use it.
  TTestCampaign() {
    Map.ScenarioHeader = {};
    Map.MapInitRecord = {};
    Map.MapPoints.Clear();
    Map.MapPointCount = 0;
    Map.MapObjects.Clear();
    Map.MapObjectCount = 0;
  }

  // Armies 0..armies and garrisons of buildings 1..buildings, all alive.
  void MakeArmies(int32_t armies, int32_t buildings) {
    State.ArmyCount = armies;
    State.BuildingCount = buildings;
    CampaignState_SizeTables(State);
    for (TGameArmy& army : State.ArmyTable) army.Alive = 1;
  }

  // A unit in place 1 of army a with the given health of the maximum.
  TUnit& GiveUnit(int32_t a, int16_t health, int16_t maximum) {
    TGameArmy& army = State.ArmyTable[size_t(a)];
    army.UnitCount = 1;
    TUnit& unit = State.ArmyUnitsTable[size_t(a)].Place(1);
    unit.TypeIndex = 1;
    unit.Health = health;
    unit.CurrentStats.Hits = maximum;
    return unit;
  }
};

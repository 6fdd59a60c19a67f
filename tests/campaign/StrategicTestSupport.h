#pragma once
// A small world for the scenario start, the movement and the strategic AI: the economy's world
// with a path grid over a small map, trackers on it and a fake millisecond clock.
#include "campaign/ArmyMovement.h"
#include "campaign/PathGrid.h"
#include "tests/campaign/EconomyTestSupport.h"

struct TStrategicFixture : TEconomyFixture {
  TStrategicAI AI{Context, Game.Hooks, {}, {}, {}, {}};
  uint32_t NowMs = 1000;

  TStrategicFixture() {
    AI.Services.TimeSource = [this] { return NowMs; };
    Game.State.Paths = TPathTables{};
  }

  // A side x side map whose playable ground (128..side - 128) costs cost everywhere, with the
  // grid made from it and every army's tracker on it at the army's cell.
  void MakeMap(int32_t side = 512, uint8_t cost = 2) {
    Game.Map.MapInitRecord.MapSide = side;
    for (int32_t x = 0; x <= side && x <= Map_MaxSide; ++x)
      for (int32_t y = 0; y <= side && y <= Map_MaxSide; ++y) {
        TMapVertex& v = Game.Map.MapVertices(x, y);
        v.MoveCost = cost;
        v.Passability = cost;
        v.PassabilityCopy = cost;
        v.CoveringBuilding = 0;
        v.VertexKind = 0;
      }
    Game.State.Paths.PathFindingOn = 1;
    Game.State.Paths.PassabilityCopyOn = 1;
    PathMap_Rebuild(Game.Campaign);
    InitTrackers();
  }
  void InitTrackers() {
    TCampaignState& state = Game.State;
    state.Paths.ArmyTrackerTable.resize(size_t(state.ArmyCount) + 1);
    state.ArmyMoveStates.assign(size_t(state.ArmyCount) + 1, TArmyMoveState{});
    state.NearDistances.assign(size_t(state.ArmyCount) + 1, 0);
    state.ReplanLevels.assign(size_t(state.ArmyCount) + 1, 0);
    for (int32_t a = 0; a <= state.ArmyCount; ++a) {
      state.Paths.ArmyTrackerTable[size_t(a)].Init(state.Paths.PathFinderMap, PathGrid_Band, false);
      state.Paths.ArmyTrackerTable[size_t(a)].Reset(Army_MapPoint(Army(a)));
    }
  }
  void Place(int32_t a, float x, float z) {
    TGameArmy& army = Army(a);
    army.Position[0] = x;
    army.Position[2] = z;
    army.CellX = int16_t(std::lrint(x));
    army.CellY = int16_t(std::lrint(z));
  }
  // Relation values of a to b and b to a (the stored value; Relation_Get divides by 20).
  void Relate(int32_t a, int32_t b, int16_t value) {
    Game.State.ArmyRelationTable[size_t(a)][size_t(b)].Value = value;
    Game.State.ArmyRelationTable[size_t(b)][size_t(a)].Value = value;
  }
  // A path of way points after the army's own cell, the first leg started.
  void GivePath(int32_t a, std::vector<uint32_t> points) {
    TPF_Tracker& tracker = Game.State.Paths.ArmyTrackerTable[size_t(a)];
    tracker.WayPoints.assign(1, Army_MapPoint(Army(a)));
    tracker.WayPoints.insert(tracker.WayPoints.end(), points.begin(), points.end());
    tracker.LastWayPoint = int32_t(tracker.WayPoints.size()) - 1;
    Army_StartLeg(AI, a, false);
  }
};

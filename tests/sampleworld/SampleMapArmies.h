// Each of a scenario's armies on the map scene, led by its avatar's unit type as the rules give
// it: the figures the map screen shows, without a running campaign. Shared by the frame test and
// the map frame benchmark.
#pragma once

#include <vector>

#include "gamedata/Global/Units.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/WorldResources.h"

// leaders must outlive armies (its source points into it).
inline void SampleMap_AddArmies(TMapSceneContext& context, TMapArmies& armies, std::vector<TUnit>& leaders,
                                const TMapState& map, TWorldResources& world, const TMapRenderHost& host,
                                TRulesTables& rules) {
  leaders.resize(size_t(map.MapArmyCount) + 1);
  for (int32_t a = 1; a <= map.MapArmyCount; ++a) {
    const int32_t type = map.MapArmies[size_t(a)].Avatar;
    leaders[size_t(a)] = rules.UnitTypeTable[type];
    leaders[size_t(a)].TypeIndex = type;
  }
  armies.UnitAvatarMeshes = &world.UnitAvatarMeshes;
  armies.Rules.Rules = &rules;
  armies.Source = [&map, &leaders](int32_t n, TArmyOnMap& out) {
    if (n < 1 || n > map.MapArmyCount) return false;
    const TMapArmy& army = map.MapArmies[size_t(n)];
    out.Leader = &leaders[size_t(n)];
    out.Alive = true;
    out.Position = {army.X, army.Y, army.Z};
    return true;
  };
  armies.LoadAvatar = [&world, &host, &rules](int32_t type) {
    return Army_LoadAvatar(world, host, rules.UnitTypeTable[type], type);
  };
  armies.DrawingWorkerRunning = [] { return false; };
  MapScene_AddArmies(context, armies, map.MapArmyCount);
}

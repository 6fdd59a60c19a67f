#pragma once
// Small maps built in code for the terrain tests and benchmarks.
#include <cstdint>
#include <memory>
#include <random>

#include "gamedata/Global/MapTables.h"

// A flat map of side n: every cell LandFlat, 100 percent texture 1, height 0, dry.
inline std::unique_ptr<TMapState> Terrain_FlatMap(int32_t n) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = n;
  map->MapInitRecord.CliffAngle = 45;
  map->MapInitRecord.ScatterHeight = 1000.0f;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      cell.Kind = 4;  // LandFlat
      cell.Height = 0;
      cell.WaterHeight = -1000;
      cell.TextureWeights[0] = 100;
    }
  return map;
}

// A rough map: hills, water below 0, cliffs on steep cells, up to five painted textures a cell,
// trees, buildings and objects. The same seed gives the same map.
inline std::unique_ptr<TMapState> Terrain_RandomMap(int32_t n, uint32_t seed, int32_t trees = 2000) {
  auto map = Terrain_FlatMap(n);
  std::mt19937 random(seed);
  auto below = [&](int32_t limit) { return static_cast<int32_t>(random() % uint32_t(limit)); };
  map->MapInitRecord.ScatterHeight = 5.0f;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      const double wave = std::sin(x * 0.07) * 900 + std::cos(z * 0.05) * 700;
      cell.Height = static_cast<int16_t>(wave + below(120) - (below(50) == 0 ? 800 : 0));
      cell.WaterHeight = 0;
      cell.Slope = static_cast<uint8_t>(below(60));
      cell.Kind = cell.Height < -200 ? 0
                  : cell.Height < 0  ? 1
                  : cell.Slope > 50  ? 7
                                     : static_cast<uint8_t>(4 + 2 * below(4));
      for (uint8_t& w : cell.TextureWeights) w = 0;
      const int32_t used = 1 + below(5);
      for (int32_t i = 0; i < used; ++i)
        cell.TextureWeights[below(16)] += static_cast<uint8_t>(1 + below(60));
    }
  map->MapTreeCount = trees;
  for (int32_t t = 1; t <= trees; ++t) {
    TMapTree& tree = map->MapTrees[t];
    tree.X = static_cast<float>(below(n * 100 + 1)) / 100.0f;
    tree.Z = static_cast<float>(below(n * 100 + 1)) / 100.0f;
    tree.Kind = 1 + below(13);
    tree.Variant = below(4);
  }
  map->MapBuildingCount = 20;
  for (int32_t b = 1; b <= 20; ++b) {
    map->MapBuildings[b].X = static_cast<float>(below(n + 1));
    map->MapBuildings[b].Z = static_cast<float>(below(n + 1));
    map->MapBuildings[b].Category = 1 + below(31);
    map->MapBuildings[b].Model = below(3);
  }
  map->MapObjectCount = 20;
  for (int32_t o = 1; o <= 20; ++o) {
    map->MapObjects[o].X = static_cast<float>(below(n + 1));
    map->MapObjects[o].Z = static_cast<float>(below(n + 1));
    map->MapObjects[o].Kind = 1 + below(6);
  }
  return map;
}

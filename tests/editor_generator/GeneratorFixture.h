#pragma once
// A map of side n built in code, and a hash of its cells.
#include <cstdint>
#include <memory>
#include <string>

#include "editor/LandscapeEdit/ForestGeneration.h"
#include "editor/LandscapeEdit/Levels.h"
#include "gamedata/Global/MapTables.h"

struct TGenMap {
  explicit TGenMap(int32_t side);
  std::unique_ptr<TMapState> Map;
  TGenContext Context;
  int32_t N;
  TMapCell& Cell(int32_t x, int32_t z) { return Map->MapCells(x, z); }
};

// FNV-1a over the cells 0..N both ways.
uint64_t CellHash(const TMapScenario& map);
// A picture of the relief for a person to look at: water blue, land from green to white.
void WriteReliefPicture(const TMapScenario& map, const std::string& name);
// Every work layer filled with v.
void FillWorkLayer(int32_t layer, int16_t v);

// Models of the tree kinds 1..13 as a small resource set would have them.
inline constexpr TTreeModelCounts kTestTreeModels{0, 3, 2, 3, 2, 3, 3, 4, 2, 2, 1, 1, 2, 1};
// FNV-1a over the tree records 1..count.
uint64_t TreeHash(const TMapScenario& map);

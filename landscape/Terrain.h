#pragma once
// The terrain pass: everything the renderer and the game rules need per grid vertex, derived from
// the stored cells after each load or rebuild (positions, water heights, texture layers, move
// costs, the items standing on each vertex, vertex kinds, smooth normals), plus the land cell and
// block counts and the block grid.
#include <cstdint>
#include <functional>
#include <vector>

#include "gamedata/Global/MapTables.h"
#include "landscape/BlockGrid.h"
#include "landscape/TerrainGrid.h"

struct TParallelizer;

// Vertex kinds, the terrain class the game rules read.
enum TVertexKind : uint8_t {
  VertexDeepWater = 1,
  VertexShallowWater = 2,
  VertexSwamp = 3,
  VertexHummocks = 4,
  VertexStoneRoad = 5,
  VertexRoad = 6,
  VertexFields = 7,
  VertexPlain = 8,
  VertexCliff = 9,
  VertexLightConifers = 10,
  VertexLightForest = 11,
  VertexDenseConifers = 12,
  VertexDenseForest = 13,
};

constexpr int32_t TERRAIN_TEXTURE_COUNT = 16;
extern const char* const TerrainTextureNames[21];
// Move cost factor of each terrain texture 1..16 (index 0 unused); 0 = Swamp's own rule.
extern const float TexMoveFactors[TERRAIN_TEXTURE_COUNT + 1];

// The landscape's own state beside the map tables.
struct TTerrainState {
  int32_t LandCellsPerRow = 0;
  int32_t LandCellCount = 0;
  int32_t ForestCellsPerRow = 0;
  int32_t ForestCellCount = 0;
  TBlockGrid BlockGrid;
};

// Models loaded per tree kind (index = kind 1..13), building category and object kind; a model
// number not below its count is repaired to 0.
struct TLandModelCounts {
  std::vector<int32_t> TreeKinds;
  std::vector<int32_t> BuildingCategories;
  std::vector<int32_t> ObjectKinds;
};

struct TLandPassOptions {
  // Rows run on these workers when given; the results are the same bytes as on one thread.
  TParallelizer* Workers = nullptr;
  // Without model tables (no world loaded) model numbers are left as they are.
  const TLandModelCounts* Models = nullptr;
  // One loading progress step; called on the calling thread.
  std::function<void()> ProgressStep;
};

void Land_CalkTexturesAndNormals(TMapState& map, TTerrainState& terrain,
                                 const TLandPassOptions& options = {});
// Single-vertex forms for the editor's tools, over the grid as it stands.
void Land_CalkVertexTextures(TMapState& map, int32_t x, int32_t z);
void Land_CalkVertexKind(TMapState& map, int32_t x, int32_t z);
void Land_CalkTriangle(TMapState& map, int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t x3,
                       int32_t z3);
void Land_CalkMoveCost(TMapState& map, int32_t x, int32_t z);

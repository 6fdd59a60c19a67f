#pragma once
// Trees merged into three meshes per cell, one per plant part (crowns, trunks, grass): the editor
// merges per forest cell of 16 x 16 quads, the game per land cell of 64 x 64 quads with one
// sub-mesh per 16 x 16 block.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapRender.h"
#include "landscape/Render/WorldResources.h"

struct TParallelizer;
struct TBridgeDecks;

constexpr int32_t PLANT_PART_COUNT = 3;  // crowns, trunks, grass, in this order

struct TForestCells {
  int32_t ForestCellsPerRow = 0;
  int32_t ForestCellCount = 0;
  // Editor: per forest cell 1..ForestCellCount; game: per land cell 1..LandCellCount (-1: none).
  std::vector<int32_t> PlantFoliageMeshes, PlantTrunkMeshes, PlantGrassMeshes;
  std::vector<int32_t> PlantFoliageSceneMeshes, PlantTrunkSceneMeshes, PlantGrassSceneMeshes;
  // Tree numbers of each forest cell, ascending; only during a build.
  std::vector<TWordArray> TreesByCell;
  // The editor's timing sums of a whole build, in milliseconds: trees into cells, merging, meshes.
  double CountMs = 0, MergeMs = 0, MeshMs = 0;
};

// What a forest build reads.
struct TForestInputs {
  const TMapState* Map = nullptr;
  const TWorldResources* World = nullptr;
  float DefTreeScale = 0.6f;
  const TBridgeDecks* Decks = nullptr;  // grass bends onto bridge decks too when given
};

// One cell's three parts before they go into meshes.
struct TForestCellGeometry {
  std::array<T3D_VertexArray, PLANT_PART_COUNT> Vertices;
  std::array<TWordArray, PLANT_PART_COUNT> Indices;
  std::array<std::array<int32_t, LAND_BLOCKS_PER_CELL>, PLANT_PART_COUNT> BlockIndexCounts{};
};

// The plant part of table entry p (0 crowns, 1 trunks, 2 grass).
constexpr std::array<TPlantType, PLANT_PART_COUNT> ForestPartTypes = {ptFoliage, ptTrunk, ptGrass};

void Forest_BuildTreesByCell(TForestCells& cells, const TMapState& map);
// The world's model of a tree of kind 1..13 and its variant; 0 when there is none (not drawn).
int32_t Forest_TreeModel(const TWorldResources& world, int32_t kind, int32_t variant);
// The vertices of the model's sub-meshes of the part (0 crowns, 1 trunks, 2 grass) as the
// renderer holds them: what one such tree adds to its cell's merged mesh.
int64_t Forest_PartVertexCount(const TWorldResources& world, T3D_Render& render, int32_t model, int32_t part);
// Appends the trees of forest cell f whose model sub-meshes are of the part's plant type.
void Forest_AppendCell(const TForestCells& cells, const TForestInputs& in, const TMapRenderHost& host,
                       int32_t f, int32_t part, T3D_VertexArray& vertices, TWordArray& indices);
// The game's geometry of land cell c: per part, the trees of the forest cell under each block.
void Cell_BuildForestGeometry(const TForestCells& cells, const TForestInputs& in, const TMapRenderHost& host,
                              int32_t landCellsPerRow, int32_t cell, TForestCellGeometry& out);

// Every cell: forest cells in the editor, land cells in the game (geometry on the workers when
// given, meshes on the calling thread).
void Cells_BuildForest(TForestCells& cells, const TForestInputs& in, int32_t forestCellsPerRow,
                       int32_t landCellsPerRow, const TMapRenderHost& host, TParallelizer* workers = nullptr);
// One editor cell: new meshes (create) or the cell's own meshes with new geometry.
void Cell_BuildForest(TForestCells& cells, const TForestInputs& in, int32_t cell, bool create,
                      const TMapRenderHost& host);

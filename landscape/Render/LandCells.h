#pragma once
// The terrain as mesh cells of 64 x 64 grid quads: per cell a water, a plain-land and a hill-land
// mesh. A land vertex carries four texture layers of the shared atlas with their blend weights,
// the baked sky visibility and light factor, and the grid point it came from. Each mesh has one
// sub-mesh per 16 x 16 block, so the renderer culls by block.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/Render/MapRender.h"

struct TParallelizer;

enum : int32_t { LAND_WATER = 0, LAND_PLAIN = 1, LAND_HILL = 2 };
constexpr int32_t LAND_KIND_COUNT = 3;
constexpr int32_t LAND_BLOCKS_PER_CELL = 16;
// Block index A of each visiting number: the four blocks of each 2 x 2 group follow each other.
constexpr std::array<int32_t, LAND_BLOCKS_PER_CELL> LandBlockOrder = {0, 1, 4,  5,  2,  3,  6,  7,
                                                                      8, 9, 12, 13, 10, 11, 14, 15};
// Combination keys run over 17^4 values: up to four textures 1..16, 0 for an empty layer.
constexpr int32_t LAND_KEY_SPACE = 83521;

// One cell's geometry per kind, before it goes into meshes.
struct TLandCellGeometry {
  std::array<T3D_VertexArray, LAND_KIND_COUNT> Vertices;
  std::array<TIntArray, LAND_KIND_COUNT> Indices;
  // Index count per block, in visiting order.
  std::array<std::array<int32_t, LAND_BLOCKS_PER_CELL>, LAND_KIND_COUNT> BlockIndexCounts{};
  // Milliseconds spent on the texture keys, the staging arrays and the triangles (editor's log).
  double KeyMs = 0, StagingMs = 0, TriangleMs = 0;
};

struct TLandCells {
  int32_t LandCellsPerRow = 0;
  int32_t LandCellCount = 0;
  // Mesh slots per cell 1..LandCellCount, and the scene-mesh indices the map scene fills.
  std::vector<int32_t> WaterCellMeshes, PlainCellMeshes, HillCellMeshes;
  std::vector<int32_t> WaterCellSceneMeshes, PlainCellSceneMeshes, HillCellSceneMeshes;
  int32_t WaterCellCount = 0, PlainCellCount = 0, HillCellCount = 0;
  // The editor's timing sums of a whole build, in milliseconds: keys, staging, triangles, meshes.
  double KeyMs = 0, StagingMs = 0, TriangleMs = 0, MeshMs = 0;
};

// The picked texture layers of a triangle: up to four textures by the largest summed weight of
// its three vertices (ties to the lower number); 0 marks an empty layer.
std::array<uint8_t, 4> Land_TriangleLayers(const TMapVertex& a, const TMapVertex& b, const TMapVertex& c);
int32_t Land_CombinationKey(const std::array<uint8_t, 4>& layers);
// Atlas coordinates of texture t (1..16) at (x, z) in the block with origin (bx, bz).
void Land_AtlasUV(int32_t t, float x, float z, float bx, float bz, float& u, float& v);

// Builds the geometry of cell (1..perRow^2) of the map.
void Cell_BuildLandGeometry(const TMapState& map, int32_t perRow, int32_t cell, TLandCellGeometry& out);
// Builds every cell's meshes (new meshes); the geometry of the cells is made on the workers when
// given, the meshes on the calling thread in cell order.
void Cells_BuildLand(TLandCells& cells, const TMapState& map, int32_t landCellsPerRow,
                     const TMapRenderHost& host, TParallelizer* workers = nullptr);
// One cell: new meshes (create) or the cell's own meshes with new geometry.
void Cell_BuildLand(TLandCells& cells, const TMapState& map, int32_t cell, bool create,
                    const TMapRenderHost& host);
// Puts a built geometry into the cell's meshes.
void Cell_StoreLand(TLandCells& cells, int32_t cell, bool create, const TMapRenderHost& host,
                    const TLandCellGeometry& geometry);

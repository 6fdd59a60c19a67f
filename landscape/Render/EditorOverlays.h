#pragma once
// The editor's line drawings over the terrain, one line-list mesh per land cell with one sub-mesh
// per 16 x 16 block: the grid ("GridCell"), the passability marks ("MoveCell") and the flow arrows
// of the block grid ("FlowCell").
#include <cstdint>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/BlockGrid.h"
#include "landscape/Render/MapRender.h"

struct TBridgeDecks;

struct TOverlayCells {
  int32_t LandCellsPerRow = 0;
  int32_t LandCellCount = 0;
  std::vector<int32_t> GridCellMeshes, MoveCellMeshes, FlowCellMeshes;
  std::vector<int32_t> GridCellSceneMeshes, MoveCellSceneMeshes, FlowCellSceneMeshes;
};

enum : int32_t { OVERLAY_GRID = 0, OVERLAY_MOVE = 1, OVERLAY_FLOW = 2 };

// One overlay of one cell before it goes into its mesh.
struct TOverlayGeometry {
  T3D_VertexArray Vertices;
  TIntArray Indices;
  std::array<int32_t, 16> BlockIndexCounts{};
};

// With decks, the passability marks of vertices on a bridge deck lie on the deck, where they show.
void Cell_BuildOverlayGeometry(const TMapState& map, const TBlockGrid& blocks, int32_t landCellsPerRow,
                               int32_t overlay, int32_t cell, TOverlayGeometry& out,
                               const TBridgeDecks* decks = nullptr);

// Cell 0: every cell into new meshes; below 0: every cell into its meshes; 1 and up: that cell.
void Cells_BuildGrid(TOverlayCells& cells, const TMapState& map, int32_t landCellsPerRow, int32_t cell,
                     const TMapRenderHost& host);
void Cells_BuildMove(TOverlayCells& cells, const TMapState& map, int32_t landCellsPerRow, int32_t cell,
                     const TMapRenderHost& host, const TBridgeDecks* decks = nullptr);
void Cells_BuildFlow(TOverlayCells& cells, const TMapState& map, const TBlockGrid& blocks,
                     int32_t landCellsPerRow, int32_t cell, const TMapRenderHost& host);

/*
 * Recomputes what depends on edited ground and keeps the 3D scene in step with it. Passability
 * goes through Tool_CalkPassability, from where Tool_UpdateBlocks carries listed chunks, or
 * CalkWholePassability the whole map, into the path grid. Meshes are rebuilt per chunk or forest
 * cell; ShowCell then fits their scene instances to the new geometry and SceneChanged marks the
 * pipe. Chunk and cell numbers start at 1, and an empty chunk list means the whole map to
 * Tool_CalkPassability.
 */
#include "editor/LandscapeEdit/ChunkRebuild.h"

#include <cmath>
#include <thread>
#include <vector>

#include "campaign/CampaignState.h"
#include "campaign/PathGrid.h"
#include "campaign/PathGridBlocks.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/Levels.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "engine/Tv6_Render/Scene.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/PassabilityMap.h"
#include "landscape/TerrainGrid.h"

// Only sets a flag on the pipe; without a pipe there is nothing to tell.
void TToolContext::SceneChanged() const {
  if (View.Pipe) View.Pipe->MapSceneChanged = 1;
}

namespace {

// A cell's scene mesh shows exactly when the cell has a mesh (-1 none). The scene took it as
// drawable or not by its geometry when it was added: a kind the cell had none of then (a hill
// raised on the plain) stays out of every pass until this follows the new geometry.
void ShowCell(T3D_Scene* scene, const std::vector<int32_t>& slots, const std::vector<int32_t>& instances,
              int32_t cell) {
  // The instance list is shorter than the cell number, or empty, when the cells were not added to
  // the scene.
  if (!scene || size_t(cell) >= instances.size()) return;
  if (T3D_SceneMesh* sm = scene->MeshAt(instances[size_t(cell)])) {
    sm->Visible = size_t(cell) < slots.size() && slots[size_t(cell)] >= 0 ? 1 : 0;
    const T3D_Mesh* mesh = sm->GetMesh();
    sm->Drawable = mesh && mesh->VertexCount > 0 ? 1 : 0;
  }
}

}  // namespace

// The sign carries the grid choice: -5 rebuilds chunk 5 and leaves its grid lines. 0 is dropped by
// the range check of Tool_RebuildLandChunks.
void Tool_RebuildLandChunk(TToolContext& tool, int32_t chunk) {
  const int32_t c = std::abs(chunk);
  Tool_RebuildLandChunks(tool, std::span<const int32_t>(&c, 1), chunk >= 0);
}

void Tool_RebuildLandChunks(TToolContext& tool, std::span<const int32_t> chunks, bool grid) {
  if (!tool.View.Map || !tool.Terrain) return;
  const TMapState& map = *tool.View.Map;
  const int32_t perRow = tool.ChunksPerSide();
  std::vector<int32_t> list;
  // Numbers off the map are dropped here, so the loops below need to check just the upper bound of
  // their own cell tables.
  for (const int32_t c : chunks)
    if (c >= 1 && c <= perRow * perRow) list.push_back(c);
  if (list.empty()) return;
  const TMapRenderHost& host = tool.View.Host;
  TLandCells* land = tool.View.Land;
  // The geometry only reads the map, as the overlays do; the device is touched on this thread.
  std::vector<TLandCellGeometry> geometry(list.size());
  std::vector<std::thread> builders;
  // Destroying a thread that is still joinable ends the program. If an exception leaves this
  // function early, this guard joins the builders first; being declared last, it is destroyed
  // before the threads and the geometry they write to.
  struct TJoinAll {
    std::vector<std::thread>& Threads;
    ~TJoinAll() {
      for (std::thread& t : Threads)
        if (t.joinable()) t.join();
    }
  } joinAll{builders};
  // One thread per chunk, each writing only its own geometry[i], so no lock is needed. list and
  // geometry must not be resized while the threads run.
  if (land)
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] <= land->LandCellCount)
        builders.emplace_back([&map, land, &list, &geometry, i] {
          Cell_BuildLandGeometry(map, land->LandCellsPerRow, list[i], geometry[i]);
        });
  for (const int32_t c : list) {
    // The overlays may hold fewer cells than the terrain has chunks, none at all before they are
    // built.
    if (c > tool.Overlays.LandCellCount) continue;
    if (grid) Cells_BuildGrid(tool.Overlays, map, perRow, c, host);
    Cells_BuildMove(tool.Overlays, map, perRow, c, host, &tool.Decks);
    Cells_BuildFlow(tool.Overlays, map, tool.Terrain->BlockGrid, perRow, c, host);
  }
  // The geometry may be read only after this; the joined threads are then no longer joinable and
  // the guard skips them.
  for (std::thread& t : builders) t.join();
  if (land) {
    T3D_Scene* scene = MapPipe_Scene(host);
    for (size_t i = 0; i < list.size(); ++i) {
      const int32_t c = list[i];
      if (c > land->LandCellCount) continue;
      if (host.Editor()) host.Step();
      Cell_StoreLand(*land, c, false, host, geometry[i]);
      if (host.Editor()) host.Step();
      // An edit can give a chunk a kind of ground it lacked or take one away, so all three kinds
      // are checked, not just the one that was edited.
      ShowCell(scene, land->WaterCellMeshes, land->WaterCellSceneMeshes, c);
      ShowCell(scene, land->PlainCellMeshes, land->PlainCellSceneMeshes, c);
      ShowCell(scene, land->HillCellMeshes, land->HillCellSceneMeshes, c);
    }
  }
  tool.SceneChanged();
}

// Uses tool.Decks as last rebuilt, so after a change to the buildings the passability comes first.
void Tool_RebuildForestChunk(TToolContext& tool, int32_t cell) {
  TForestCells* forest = tool.View.Forest;
  if (!tool.View.Map || !forest || cell < 1 || cell > forest->ForestCellCount) return;
  const TForestInputs inputs{tool.View.Map, tool.View.World, tool.DefTreeScale, &tool.Decks};
  Cell_BuildForest(*forest, inputs, cell, false, tool.View.Host);
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  ShowCell(scene, forest->PlantTrunkMeshes, forest->PlantTrunkSceneMeshes, cell);
  ShowCell(scene, forest->PlantFoliageMeshes, forest->PlantFoliageSceneMeshes, cell);
  ShowCell(scene, forest->PlantGrassMeshes, forest->PlantGrassSceneMeshes, cell);
  tool.SceneChanged();
}

void Tool_CalkPassability(TToolContext& tool, std::span<const int32_t> chunks) {
  if (!tool.View.Map || !tool.Terrain) return;
  // The buildings, gates and bridges come from the view's own index picture, drawn on its device
  // as the game draws it; the decks follow the buildings as they stand now.
  Tool_RebuildDecks(tool);
  Land_CalkPassabilityOnMap(*tool.View.Map, *tool.Terrain, chunks, tool.View.Pipe, tool.View.Host,
                            tool.View.World, tool.Decks);
}

namespace {

// Passability of the whole map, copied into the path grid.
void CalkWholePassability(TToolContext& tool) {
  // Passability must be fresh before the copy, since the path grid takes over each vertex's
  // PassabilityCopy. The copy starts at PathGrid_Band, where the path grid begins, and stops at
  // the smaller of the path map's limit and Map_MaxSide.
  TMapState& map = *tool.View.Map;
  Tool_CalkPassability(tool, {});
  if (tool.Paths && tool.Paths->Paths.PathGrid) {
    const int32_t limit = std::min(tool.Paths->Paths.MapLimit, Map_MaxSide);
    for (int32_t x = PathGrid_Band; x <= limit; ++x)
      for (int32_t z = PathGrid_Band; z <= limit; ++z)
        PathMap_SetCellXY(*tool.Paths, x, z, map.MapVertices(x, z).PassabilityCopy);
  }
}

}  // namespace

// The lines are built after the passability, which also refreshes the decks they are given.
void Tool_CalkMoveAll(TToolContext& tool, const TGenLevels& levels) {
  if (!tool.View.Map || !tool.Terrain) return;
  TMapState& map = *tool.View.Map;
  TGenContext context(map);
  context.Levels = levels;
  Gen_LevelsAndCliffs(context, -1);
  const int32_t n = Land_MapSide(map);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) Land_CalkMoveCost(map, x, z);
  CalkWholePassability(tool);
  TOverlayCells& lines = tool.Overlays;
  Cells_BuildMove(lines, map, tool.Terrain->LandCellsPerRow, -1, tool.View.Host, &tool.Decks);
  // Set before MapScene_AddOverlays, which is handed the view and nothing else.
  tool.View.Overlays = &lines;
  // Overlays already in the scene follow their rebuilt meshes; adding them again would draw twice.
  if (lines.MoveCellSceneMeshes.empty()) {
    MapScene_AddOverlays(tool.View);
  } else {
    T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
    for (size_t c = 1; c < lines.MoveCellMeshes.size(); ++c)
      ShowCell(scene, lines.MoveCellMeshes, lines.MoveCellSceneMeshes, int32_t(c));
  }
  tool.SceneChanged();
}

// Without forest meshes the passability and path grid are still brought up to date.
void Tool_RebuildForest(TToolContext& tool) {
  if (!tool.View.Map || !tool.Terrain) return;
  CalkWholePassability(tool);
  if (TForestCells* forest = tool.View.Forest)
    for (int32_t f = 1; f <= forest->ForestCellCount; ++f) Tool_RebuildForestChunk(tool, f);
}

// The test for an empty list matters: Tool_CalkPassability reads an empty list as the whole map,
// so an edit that touched nothing would recompute everything.
void Tool_UpdateBlocks(TToolContext& tool, std::span<const int32_t> chunks) {
  if (!tool.View.Map || !tool.Terrain || chunks.empty()) return;
  TMapState& map = *tool.View.Map;
  Tool_CalkPassability(tool, chunks);
  if (tool.Paths) PathMap_UpdateBlocks(*tool.Paths, map, tool.ChunksPerSide(), chunks);
}

// Needs a loaded map, which it does not check. Points off the map give no chunk number above 0 and
// are skipped.
void Tool_AddItemChunks(const TToolContext& tool, int32_t kind, int32_t index, float x, float z,
                        std::vector<int32_t>& list) {
  const TMapState& map = *tool.View.Map;
  auto add = [&](float px, float pz) {
    if (const int32_t k = Land_ChunkIndex64(map, px, pz); k > 0) Tool_AddDirtyChunk(k, list, false);
  };
  const float cx = float(std::nearbyint(x)), cz = float(std::nearbyint(z));
  add(cx, cz);
  if (kind != TOOL_BUILDING) return;
  // The footprint's reach plus a two-cell margin, on every side alike.
  const float reach = Tool_BuildingRadius(tool, index) * map.MapBuildings[size_t(index)].Scale + 2;
  const int32_t dx[8] = {1, 0, -1, 0, 1, 1, -1, -1}, dz[8] = {0, 1, 0, -1, 1, -1, -1, 1};
  for (int32_t i = 0; i < 8; ++i)
    add(cx + float(std::nearbyint(float(dx[i]) * reach)), cz + float(std::nearbyint(float(dz[i]) * reach)));
}

void Tool_UpdateItemPassability(TToolContext& tool, int32_t kind, int32_t index, const TVec3* formerPos) {
  if (!tool.View.Map || !Tool_ItemExists(tool, kind, index) || (kind != TOOL_BUILDING && kind != TOOL_OBJECT))
    return;
  const TVec3 at = Tool_ItemPosition(tool, kind, index);
  // The list is shared, hence the clear before use. Tool_UpdateBlocks and the loop below read it
  // in place, so it must stay unchanged until the end.
  std::vector<int32_t>& list = DirtyChunks();
  list.clear();
  Tool_AddItemChunks(tool, kind, index, at.x, at.z, list);
  // A moved item frees the ground it left.
  if (formerPos) Tool_AddItemChunks(tool, kind, index, formerPos->x, formerPos->z, list);
  if (list.empty()) return;
  Tool_UpdateBlocks(tool, list);
  // Follows Tool_UpdateBlocks so that the lines are drawn from the new passability; no overlay
  // cells, no lines to redraw.
  if (tool.Overlays.LandCellCount > 0)
    for (const int32_t k : list)
      Cells_BuildMove(tool.Overlays, *tool.View.Map, tool.ChunksPerSide(), k, tool.View.Host, &tool.Decks);
}

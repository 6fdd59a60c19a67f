/*
 * Strips a map of its placed items and builds its scene again, and separately measures how far
 * building models reach sideways. The rebuild goes one way: old scene meshes first, then the
 * records and the vertex marks that name them, and last terrain, forest, path grid and overlays
 * from the emptied map. The measuring needs just the loaded models and a renderer, and leaves its
 * result in the tool context.
 */
#include "editor/LandscapeEdit/MapReset.h"

#include <cmath>
#include <cstring>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/RavOzav/Progress.h"
#include "engine/Tv6_Render/Render.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/TerrainGrid.h"

void Map_RebuildAll(TToolContext& tool, bool keepGeneratedForest, TProgressState* progress) {
  if (!tool.View.Map || !tool.Terrain) return;
  TMapState& map = *tool.View.Map;
  const int32_t n = Land_MapSide(map);
  // A side of 256 gives c = 16 and m = 256, so the progress starts with 32 + 64 + 16 + 8 = 120
  // steps.
  const int32_t c = (n / 64) * (n / 64), m = (n / 16) * (n / 16);
  if (progress) Progress_Start(*progress, 2 * c + m / 4 + c + c / 2, "Перестройка карты");
  // The scene calls below get just the view, so it must point at the tool's overlays before they
  // run.
  tool.View.Overlays = &tool.Overlays;
  MapScene_Clear(tool.View);
  for (std::vector<int32_t>& instances : tool.PointInstances) Tool_RemoveSceneMeshes(tool, instances);
  tool.PointInstances.assign(1, {});
  if (T3D_Render* render = tool.View.Host.Render)
    for (size_t k = 1; k < tool.Overlays.FlowCellMeshes.size(); ++k)
      if (tool.Overlays.FlowCellMeshes[k] >= 0) render->Mesh_Free(tool.Overlays.FlowCellMeshes[k]);

  const bool keepTrees = keepGeneratedForest && map.MapInitRecord.MapNumber != 0;
  if (!keepTrees) map.MapTreeCount = 0;
  map.MapBuildingCount = map.MapObjectCount = map.MapArmyCount = map.MapPointCount = 0;
  map.StoryEventCount = 0;
  // Entry 0 of the story tables stays, since items count from 1; the texts are shrunk but an empty
  // list is not grown.
  map.StoryEvents.resize(1);
  map.StoryEventRows.resize(1);
  map.StoryEventCalk.resize(1);
  if (map.StoryEventTexts.size() > 1) map.StoryEventTexts.resize(1);
  // No vertex may go on naming an item that is gone.
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapVertex& v = map.MapVertices(x, z);
      v.Building = v.Object = v.CoveringBuilding = 0;
      if (!keepTrees) v.Tree = 0;
    }

  // The progress hook goes into a copy of the host, so the tool's own host never keeps a pointer
  // to this call's progress state.
  TMapRenderHost host = tool.View.Host;
  if (progress) host.ProgressStep = [progress] { Progress_Step(*progress); };
  Land_CalkTexturesAndNormals(map, *tool.Terrain);
  const int32_t perRow = tool.Terrain->LandCellsPerRow;
  if (tool.View.Land) Cells_BuildLand(*tool.View.Land, map, perRow, host);
  if (tool.View.Forest)
    Cells_BuildForest(*tool.View.Forest, {&map, tool.View.World, tool.DefTreeScale, nullptr},
                      tool.Terrain->ForestCellsPerRow, perRow, host);
  MapScene_AddLandscape(tool.View);
  if (tool.Paths) {
    TPathTables& paths = tool.Paths->Paths;
    paths.MapLimit = n - 128;
    if (paths.PathFindingOn) paths.MakeGrid(std::max(n - 255, 0), std::max(n - 255, 0));
  }
  Tool_RebuildForest(tool);
  Cells_BuildGrid(tool.Overlays, map, perRow, 0, host);
  Cells_BuildMove(tool.Overlays, map, perRow, 0, host, &tool.Decks);
  Cells_BuildFlow(tool.Overlays, map, tool.Terrain->BlockGrid, perRow, 0, host);
  MapScene_AddOverlays(tool.View);
  tool.SceneChanged();
}

void Calc_ModelHeightMatrices(TToolContext& tool) {
  const TWorldResources* world = tool.View.World;
  T3D_Render* render = tool.View.Host.Render;
  const float s = tool.View.Scene ? tool.View.Scene->DefBuildingScale : 0.5f;
  // Sized and zeroed before the early return, so the table has its entries even without a
  // renderer.
  tool.ModelRadius.assign(world ? world->BuildingModels.size() : 1, 0.0f);
  if (!world || !render) return;
  for (size_t i = 1; i < world->BuildingModels.size(); ++i)
    for (const int32_t slot : world->BuildingModels[i]) {
      const T3D_Mesh* mesh = render->Mesh_Get(slot);
      // Three floats need 12 bytes; this also keeps a zero vertex size out of the division below.
      if (!mesh || mesh->VertexSize < 12) continue;
      const size_t count = std::min(size_t(std::max(mesh->VertexCount, 0)),
                                    mesh->VertexBlock.size() / size_t(mesh->VertexSize));
      for (size_t v = 0; v < count; ++v) {
        float p[3];
        std::memcpy(p, mesh->VertexBlock.data() + v * size_t(mesh->VertexSize), sizeof p);
        // Reach is taken from rounded coordinates: at scale 0.5 a vertex at x 7.2, z 6 becomes 4
        // and 3, a reach of 5.
        const double x = std::nearbyint(double(p[0] * s)), z = std::nearbyint(double(p[2] * s));
        tool.ModelRadius[i] = std::max(tool.ModelRadius[i], float(std::sqrt(x * x + z * z)));
      }
    }
  tool.View.Host.LogLine(6, "Рассчет матриц высот зданий и деревьев");
}

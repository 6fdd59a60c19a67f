/*
 * Keeps the path grid in step with the path costs held in the terrain's vertices. PathMap_Rebuild
 * sets the limit and the grid size that the later calls clip to. Cell writes go through
 * PathMap_SetCellXY, which shifts map cells by the band and marks the region labels stale when a
 * cell opens or closes; PathMap_Region relabels at the next query. Blocking a marked point changes
 * the vertices and the grid together.
 */
#include "campaign/PathGrid.h"

#include <algorithm>
#include <cmath>

#include "campaign/Campaign.h"

namespace {

// Point numbers start at 1. The state table's size is checked too, so callers may index
// PointStates with the same number.
const TMapPoint* FindPoint(const TCampaign& campaign, int32_t point) {
  const TMapState& map = campaign.Map;
  if (point < 1 || point > map.MapPointCount || size_t(point) >= map.MapPoints.size() ||
      size_t(point) >= campaign.State.PointStates.size())
    return nullptr;
  return &map.MapPoints[size_t(point)];
}

}  // namespace

void PathMap_Rebuild(TCampaign& campaign) {
  TPathTables& paths = campaign.State.Paths;
  // The vertex grid holds sides up to 1024; a larger claimed size never reaches it.
  const int32_t side = std::clamp(campaign.Map.MapSide(), 0, Map_MaxSide);
  paths.MapLimit = side - PathGrid_Band;
  if (paths.PathFindingOn) {
    // Both ends of 128..MapLimit count: side 1024 gives MapLimit 896 and 1025 - 256 = 769 cells
    // per side. A map too small for both bands gets 0.
    const int32_t cells = std::max(side + 1 - 2 * PathGrid_Band, 0);
    paths.MakeGrid(cells, cells);
    if (paths.PassabilityCopyOn) PathMap_CopyPassability(campaign);
  }
}

void PathMap_CopyPassability(TCampaign& campaign) {
  // The pass has to come before the loop, which copies the vertex costs it leaves behind.
  if (campaign.Hooks.Land_CalkPassability) campaign.Hooks.Land_CalkPassability();
  TCampaignState& state = campaign.State;
  const int32_t limit = std::min(state.Paths.MapLimit, Map_MaxSide);
  if (limit < PathGrid_Band) return;
  for (int32_t x = PathGrid_Band; x <= limit; ++x)
    for (int32_t y = PathGrid_Band; y <= limit; ++y)
      PathMap_SetCellXY(state, x, y, campaign.Map.MapVertices(x, y).PassabilityCopy);
}

uint16_t PathMap_GetCell(const TCampaignState& state, uint32_t point) {
  return PF_GetCell(state.Paths.PathGrid.get(), MapPoint_X(point) - PathGrid_Band,
                    MapPoint_Y(point) - PathGrid_Band);
}

void PathMap_SetCellXY(TCampaignState& state, int32_t x, int32_t y, uint16_t cost) {
  TPF_Grid* grid = state.Paths.PathGrid.get();
  const int32_t gx = x - PathGrid_Band, gy = y - PathGrid_Band;
  // Regions depend only on which cells are open, so a change from cost 5 to 9 keeps the labels.
  // The old cost must be compared before PF_SetCell overwrites it.
  if (grid && gx >= 0 && gy >= 0 && gx < grid->Width && gy < grid->Height &&
      (PF_GetCell(grid, gx, gy) == 0) != (cost == 0))
    state.Paths.RegionsStale = true;
  PF_SetCell(grid, gx, gy, cost);
}

int32_t PathMap_Region(TCampaignState& state, uint32_t point) {
  TPathTables& paths = state.Paths;
  const TPF_Grid* grid = paths.PathGrid.get();
  if (!grid) return 0;
  const int32_t gx = MapPoint_X(point) - PathGrid_Band, gy = MapPoint_Y(point) - PathGrid_Band;
  if (gx < 0 || gy < 0 || gx >= grid->Width || gy >= grid->Height) return 0;
  // Labelling waits for a query, so many cell edits cost one pass. The size test also catches
  // labels made for a grid of another size.
  if (paths.RegionsStale || paths.Regions.size() != grid->Cells.size()) {
    PF_LabelRegions(*grid, paths.Regions);
    paths.RegionsStale = false;
  }
  return paths.Regions[size_t(gy) * size_t(grid->Width) + size_t(gx)];
}

void PathMap_SetCell(TCampaignState& state, uint32_t point, uint16_t cost) {
  PathMap_SetCellXY(state, MapPoint_X(point), MapPoint_Y(point), cost);
}

void MapPoint_SetBlocked(TCampaign& campaign, int32_t point) {
  const TMapPoint* record = FindPoint(campaign, point);
  if (!record) return;
  TCampaignState& state = campaign.State;
  const int32_t r = record->Radius;
  const int32_t cx = record->CellX, cy = record->CellZ;
  const int32_t limit = std::min(state.Paths.MapLimit, Map_MaxSide);
  const int32_t x0 = std::max(cx - r, PathGrid_Band), x1 = std::min(cx + r, limit);
  const int32_t y0 = std::max(cy - r, PathGrid_Band), y1 = std::min(cy + r, limit);
  // An empty y range needs no test, since the inner loop then never runs.
  if (x0 > x1) return;
  const bool blocked = state.PointStates[size_t(point)].Blocked != 0;
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      // The loops cover the clipped square; this cuts it down to the circle.
      if (PF_Distance(x, y, cx, cy) > r) continue;
      TMapVertex& vertex = campaign.Map.MapVertices(x, y);
      if (blocked)
        vertex.PassabilityCopy = 0;
      else
        vertex.PassabilityCopy = vertex.Passability != 0 ? vertex.Passability : vertex.MoveCost;
      // The vertex holds the same cost because the bulk copies into the grid read it from there.
      PathMap_SetCellXY(state, x, y, vertex.PassabilityCopy);
    }
  }
}

void MapPoint_ShowObjects(TCampaign& campaign, int32_t point) {
  const TMapPoint* record = FindPoint(campaign, point);
  if (!record || !campaign.Hooks.MapScene_SetObjectVisible) return;
  const TMapState& map = campaign.Map;
  const bool visible = campaign.State.PointStates[size_t(point)].ObjectsHidden == 0;
  // Element 0 is not an object, so the last index is size - 1; an empty table gives -1 and the
  // loop is skipped.
  const int32_t count = std::min<int32_t>(map.MapObjectCount, int32_t(map.MapObjects.size()) - 1);
  for (int32_t o = 1; o <= count; ++o) {
    const TMapObject& object = map.MapObjects[size_t(o)];
    const uint32_t packed = MapPoint_Pack(int32_t(std::lrint(object.X)), int32_t(std::lrint(object.Z)));
    if (PF_Distance(MapPoint_X(packed), MapPoint_Y(packed), record->CellX, record->CellZ) <= record->Radius)
      campaign.Hooks.MapScene_SetObjectVisible(o, visible);
  }
}

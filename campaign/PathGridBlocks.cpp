/*
 * Refreshes the path grid from the vertices for listed chunks only, writing through
 * PathMap_SetCellXY so region labels go stale when needed.
 */
#include "campaign/PathGridBlocks.h"

#include <algorithm>

#include "campaign/CampaignState.h"
#include "campaign/PathGrid.h"
#include "gamedata/Global/MapTables.h"

void PathMap_UpdateBlocks(TCampaignState& state, const TMapState& map, int32_t chunksPerSide,
                          std::span<const int32_t> chunks) {
  const int32_t n = std::clamp(map.MapSide(), 0, Map_MaxSide);
  if (chunksPerSide <= 0) return;
  // Both ends are inclusive and neighbours share a border: index 3 gives 191..255, index 4 gives
  // 255..319. With n 1024, index 15 would end at 1023 and is widened to 1024.
  auto range = [&](int32_t index, int32_t& lo, int32_t& hi) {
    lo = std::max(0, index * 64 - 1);
    hi = lo + 64;
    if (hi >= n - 1) hi = n;
  };
  for (const int32_t k : chunks) {
    if (k < 1 || k > chunksPerSide * chunksPerSide) continue;
    int32_t x0, x1, z0, z1;
    range((k - 1) / chunksPerSide, x0, x1);
    range((k - 1) % chunksPerSide, z0, z1);
    if (x0 < PathGrid_Band || z0 < PathGrid_Band || x1 > n - PathGrid_Band || z1 > n - PathGrid_Band)
      continue;
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t z = z0; z <= z1; ++z)
        PathMap_SetCellXY(state, x, z, map.MapVertices(x, z).PassabilityCopy);
  }
}

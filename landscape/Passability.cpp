/*
 * Works out how hard each vertex is to cross, with 0 meaning blocked. Land_CalkPassability runs
 * its steps in a fixed order: reset from MoveCost, then trees, then buildings read from a rendered
 * index picture, then objects. The steps build on the Passability left by the earlier ones, so the
 * order matters and MoveCost must be up to date beforehand. CoveringBuilding, cleared by the reset
 * and set by the building step, tells the object step which vertices to leave alone.
 */
#include "landscape/Passability.h"

#include <algorithm>
#include <cmath>

#include "landscape/PickCodes.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"

namespace {

bool OnMap(const TMapState& map, int32_t x, int32_t z) {
  const int32_t n = Land_MapSide(map);
  return x >= 0 && z >= 0 && x <= n && z <= n;
}

bool BuildingOnMap(const TMapState& map, int32_t building) {
  return building >= 1 && building <= map.MapBuildingCount && building <= Map_MaxBuildings;
}

void ResetRange(TMapState& map, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t z = z0; z <= z1; ++z) Land_ResetPassability(map, x, z);
}

}  // namespace

void Land_ResetPassability(TMapState& map, int32_t x, int32_t z) {
  if (!OnMap(map, x, z)) return;
  TMapVertex& vertex = map.MapVertices(x, z);
  vertex.CoveringBuilding = 0;
  // Costs 0 and 1 both become 0, which blocks cliffs and deep water alike.
  vertex.Passability = vertex.MoveCost >= 2 ? vertex.MoveCost : 0;
  vertex.PassabilityCopy = vertex.Passability;
}

// A blocked vertex stays blocked. Hard marks block for k 0 to 8 and add 2 or 1 further along the
// neighbour table; soft marks only add. Marks from several trees add up to a limit: for a hard
// mark with k = 12, 4 goes to 6, then 8, and stays there.
void Land_MarkNeighbour(TMapState& map, int32_t x, int32_t z, int32_t k, bool soft) {
  if (!Land_NeighbourInMap(map, x, z, k, 1)) return;
  TMapVertex& vertex = map.MapVertices(x + NeighbourDX[size_t(k)], z + NeighbourDZ[size_t(k)]);
  uint8_t& p = vertex.Passability;
  if (p == 0) return;
  if (soft) {
    if (k == 0) {
      if (p < 6) p = uint8_t(p + 2);
    } else if (k <= 8) {
      if (p < 7) p = uint8_t(p + 1);
    }
  } else if (k <= 8) {
    p = 0;
  } else if (k <= 20) {
    if (p < 8) p = uint8_t(p + 2);
  } else if (k <= 24) {
    if (p < 8) p = uint8_t(p + 1);
  }
  vertex.PassabilityCopy = p;
}

void Tree_MarkObstacle(TMapState& map, int32_t x, int32_t z, int32_t kind) {
  auto mark = [&](int32_t last, bool soft) {
    for (int32_t k = 0; k <= last; ++k) Land_MarkNeighbour(map, x, z, k, soft);
  };
  switch (kind) {
    case 7:  // bush
      mark(4, false);
      break;
    case 8:   // hummock
    case 9:   // flowers
    case 12:  // grass
      mark(8, true);
      break;
    case 11:  // stump
      mark(0, false);
      break;
    default:
      mark(24, false);
  }
}

// Expects the reset and the tree marks to be in place. Four picture samples decide: covered needs
// a building code in all of them, while a single object sample is enough to block an uncovered
// vertex.
void Land_MarkBuildings(TMapState& map, int32_t x, int32_t z, const TIndexPicture& picture,
                        const TPassabilitySources& sources) {
  if (!OnMap(map, x, z)) return;
  const int32_t n = Land_MapSide(map);
  bool anyObject = false, covered = true, allEntrance = true;
  int32_t building = 0;
  for (int32_t dc = 0; dc < 2; ++dc) {
    for (int32_t dr = 0; dr < 2; ++dr) {
      // Picture rows run against z: z = n reads rows 0 and 1, z = n - 1 reads rows 2 and 3.
      int32_t v = picture.At(2 * x + dc, 2 * (n - z) + dr);
      // A code that names no building on the map is ground, whatever the picture says.
      const int32_t named = v > PICK_ENTRANCE_BASE ? v - PICK_ENTRANCE_BASE : v;
      if ((v > 0 && v < 3000) || v > PICK_ENTRANCE_BASE)
        if (!BuildingOnMap(map, named)) v = 0;
      if (v > 3000 && v < 6000) anyObject = true;
      const bool entrance = v > PICK_ENTRANCE_BASE;
      covered = covered && ((v > 0 && v < 3000) || entrance);
      allEntrance = allEntrance && entrance;
      building = entrance ? v - PICK_ENTRANCE_BASE : v;
    }
  }

  TMapVertex& vertex = map.MapVertices(x, z);
  bool bridge = false;
  const bool isBridge = covered && BuildingOnMap(map, building) &&
                        map.MapBuildings[size_t(building)].Category == BRIDGE_CATEGORY;
  if (isBridge) {
    const TVec3 p = SetXYpointToLandscape(map, TVec3{float(x), 0.0f, float(z)}, false);
    const TVec3 q = Land_HeightOnBridge(map, sources.Decks, p, building);
    bridge = true;
    if (!(q.y > p.y)) covered = allEntrance = false;  // the deck is not above this point
  }

  if (covered) {
    vertex.CoveringBuilding = uint16_t(building);
    const bool named =
        size_t(building) < map.BuildingTexts.size() && !map.BuildingTexts[size_t(building)].Name.empty();
    if (named || bridge) {
      const bool collision = sources.ModelCollision && sources.ModelCollision(building);
      // A gate or pier opens the ground under it, even water or a cliff: 0 becomes 2.
      if (collision || allEntrance) {
        vertex.Passability = uint8_t(std::min(vertex.Passability + 2, 255));
      } else {
        vertex.Passability = 0;
      }
    } else {
      vertex.Passability = 0;
    }
    // A bridge vertex with nothing but entrance samples gets 4 whatever lies below, replacing the
    // value just set.
    if (isBridge && allEntrance) vertex.Passability = 4;
  } else if (anyObject) {
    vertex.Passability = 0;
  }
  vertex.PassabilityCopy = vertex.Passability;
}

// An empty cells list means the whole map; otherwise only the listed land cells are redone.
// Objects are applied across the map in both cases.
void Land_CalkPassability(TMapState& map, const TTerrainState& terrain, std::span<const int32_t> cells,
                          const TPassabilitySources& sources) {
  const int32_t n = Land_MapSide(map);
  TIndexPicture picture;
  if (!sources.RenderIndexPicture || !sources.RenderIndexPicture(picture)) picture = TIndexPicture{};
  auto step = [&] {
    if (sources.ProgressStep) sources.ProgressStep();
  };

  if (!cells.empty()) {
    const int32_t perRow = std::max(terrain.LandCellsPerRow, 1);
    for (const int32_t c : cells) {
      if (c < 1 || c > perRow * perRow) continue;
      // Starts one vertex before the cell where it can and stays within 1 to n - 1, so ranges of
      // neighbouring cells overlap and the map's edge is left out.
      auto range = [&](int32_t index, int32_t& lo, int32_t& hi) {
        lo = std::max(index * LAND_CELL_SIZE - 1, 1);
        hi = lo + LAND_CELL_SIZE >= n ? n - 1 : lo + LAND_CELL_SIZE;
      };
      int32_t x0, x1, z0, z1;
      // Cell numbers start at 1 and run along z first: with 4 per row, cell 7 has x index 1 and z
      // index 2.
      range((c - 1) / perRow, x0, x1);
      range((c - 1) % perRow, z0, z1);
      ResetRange(map, x0, x1, z0, z1);
      for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
          const int32_t tree = map.MapVertices(x, z).Tree;
          if (tree >= 1 && tree <= map.MapTreeCount)
            Tree_MarkObstacle(map, x, z, map.MapTrees[size_t(tree)].Kind);
        }
      for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) Land_MarkBuildings(map, x, z, picture, sources);
    }
  } else {
    step();
    ResetRange(map, 0, n, 0, n);
    step();
    const int32_t trees = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);
    for (int32_t t = 1; t <= trees; ++t) {
      const TMapTree& tree = map.MapTrees[size_t(t)];
      // The negated comparison also skips NaN, and the limit keeps the conversion to int32_t in
      // range.
      if (!(std::fabs(tree.X) < 1e6f) || !(std::fabs(tree.Z) < 1e6f)) continue;
      Tree_MarkObstacle(map, int32_t(std::nearbyint(tree.X)), int32_t(std::nearbyint(tree.Z)), tree.Kind);
    }
    for (int32_t z = 1; z <= n - 1; ++z) {
      for (int32_t x = 1; x <= n - 1; ++x) Land_MarkBuildings(map, x, z, picture, sources);
      if (z % 64 == 0) step();
    }
    step();
  }
  if (sources.ReleaseIndexPicture) sources.ReleaseIndexPicture();

  const int32_t objects = std::min<int32_t>(map.MapObjectCount, int32_t(map.MapObjects.size()) - 1);
  for (int32_t o = 1; o <= objects; ++o) {
    const TMapObject& object = map.MapObjects[size_t(o)];
    if (!(std::fabs(object.X) < 1e6f) || !(std::fabs(object.Z) < 1e6f)) continue;
    const int32_t x = int32_t(std::nearbyint(object.X)), z = int32_t(std::nearbyint(object.Z));
    if (!OnMap(map, x, z)) continue;
    TMapVertex& vertex = map.MapVertices(x, z);
    // An object blocks just its nearest vertex, and not where a building covers it, so a bridge or
    // gate stays open.
    if (vertex.CoveringBuilding == 0) vertex.Passability = vertex.PassabilityCopy = 0;
  }
}

/*
 * Answers how high the surface is at a point and gives trees a random tint. SetXYpointToLandscape
 * finds the ground, or the water above it; Land_PointOnSurface adds bridge decks on top, and the
 * army functions wrap that for a plain position array. The map is only read, except by the tint
 * functions, which write one tree record.
 */
#include "landscape/Surface.h"

#include <cmath>

#include "engine/Tv6_System/Random.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TVec3 VertexPosition(const TMapState& map, int32_t x, int32_t z) {
  const TMapVertex& v = map.MapVertices(x, z);
  return Vec3_Make(v.Position[0], v.Position[1], v.Position[2]);
}

// Height at (px, pz) of the plane through three points.
float PlaneHeight(const TVec3& a, const TVec3& b, const TVec3& c, float px, float pz) {
  // Takes the cross product of two edges as the normal and solves the plane for y. Points (0,0,0),
  // (1,2,0), (0,4,1) give the normal (2,-1,4), so the height at (0.5, 0.25) is 2. The points must
  // not lie on one line seen from above, or ny is 0.
  const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
  const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return static_cast<float>(a.y - (nx * (double(px) - a.x) + nz * (double(pz) - a.z)) / ny);
}

bool IsBridge(const TMapState& map, int32_t building) {
  const int32_t count = std::min<int32_t>(map.MapBuildingCount, int32_t(map.MapBuildings.size()) - 1);
  return building >= 1 && building <= count && map.MapBuildings[building].Category == BRIDGE_CATEGORY;
}

}  // namespace

TVec3 SetXYpointToLandscape(const TMapState& map, const TVec3& point, bool groundOnly) {
  const int32_t n = Land_MapSide(map);
  const float side = static_cast<float>(n);
  float px = point.x, pz = point.z;
  // The comparisons are negated so that a NaN coordinate fails them and becomes the far edge,
  // instead of reaching the integer casts below.
  if (!(px <= side)) px = side;
  if (!(pz <= side)) pz = side;
  if (!(px >= 0)) px = 0;
  if (!(pz >= 0)) pz = 0;
  TVec3 result = Vec3_Make(px, point.y, pz);
  if (n < 1) {
    result.y = map.MapVertices(0, 0).Position[1];
    return result;
  }

  // A point on the far edge belongs to the last quad, with a fraction of 1, so the corners at +1
  // stay on the map.
  const int32_t qx = std::min(static_cast<int32_t>(px), n - 1);
  const int32_t qz = std::min(static_cast<int32_t>(pz), n - 1);
  const float fx = px - static_cast<float>(qx), fz = pz - static_cast<float>(qz);
  const TVec3 c1 = VertexPosition(map, qx, qz), c2 = VertexPosition(map, qx + 1, qz);
  const TVec3 c3 = VertexPosition(map, qx, qz + 1), c4 = VertexPosition(map, qx + 1, qz + 1);
  const int32_t split = Land_QuadSplit(map, qx, qz);
  // Squared distances to opposite corners, each sum rounded to single before comparing.
  auto squares = [](float a, float b) { return static_cast<float>(a * a + b * b); };
  // The diagonal joins c2 and c3 here, and the farther of c1 and c4 is the corner left out. At fx
  // 0.75, fz 0.5 the squares are 0.8125 and 0.3125, so c2, c3, c4 carry the point. In the other
  // case the diagonal joins c1 and c4, and c2 competes with c3.
  if (split == 1 || split == 4) {
    if (squares(fx, fz) >= squares(1 - fx, 1 - fz))
      result.y = PlaneHeight(c2, c3, c4, px, pz);
    else
      result.y = PlaneHeight(c1, c2, c3, px, pz);
  } else {
    if (squares(fz, 1 - fx) >= squares(fx, 1 - fz))
      result.y = PlaneHeight(c1, c3, c4, px, pz);
    else
      result.y = PlaneHeight(c1, c2, c4, px, pz);
  }

  if (!groundOnly) {
    // The water level is that of the nearest vertex, not interpolated, and it can only raise the
    // point.
    const int32_t vx = Land_RoundToGrid(px, n), vz = Land_RoundToGrid(pz, n);
    const float water = map.MapVertices(vx, vz).WaterHeight;
    if (result.y < water) result.y = water;
  }
  return result;
}

float Bridge_DeckProfile(std::span<const TVec3> deck, float z) {
  // Finds the nearest deck vertices on both sides of z and interpolates: heights 2 at z 0 and 4 at
  // z 10 give 2.5 at z 2.5. Past an end, the far placeholder of height 0 stands in as the other
  // neighbour, so the result stays close to the end vertex.
  TVec3 low = Vec3_Make(0, 0, -100000.0f), high = Vec3_Make(0, 0, 100000.0f);
  for (const TVec3& v : deck) {
    if (v.z <= z && v.z > low.z) low = v;
    if (v.z >= z && v.z < high.z) high = v;
  }
  if (high.z == low.z) return low.y;  // on a deck vertex
  return low.y + (z - low.z) / (high.z - low.z) * (high.y - low.y);
}

TVec3 Land_HeightOnBridge(const TMapState& map, const TBridgeDecks& decks, const TVec3& point,
                          int32_t building) {
  TVec3 result = point;
  if (!IsBridge(map, building)) return result;
  const TMapBuilding& bridge = map.MapBuildings[building];
  const float scale = bridge.Scale * decks.DefBuildingScale;
  // A zero scale would make the division below fail, so the point is returned unchanged, as it is
  // without deck vertices.
  if (!(scale != 0.0f) || !decks.DeckVertices) return result;
  const std::span<const TVec3> deck = decks.DeckVertices(building);
  if (deck.empty()) return result;

  // Undoes the bridge's position, scale and rotation in turn, because the deck vertices are in the
  // model's own space. Only z along the deck matters after that; the height found is scaled and
  // moved back.
  const TVec3 offset = Vec3_Div(Vec3_Sub(point, Vec3_Make(bridge.X, bridge.Y, bridge.Z)), scale);
  TVec3 local = Vec3_Transform(offset, Matrix_RotationY(-bridge.Angle));
  local.y = 0;
  const float deckHeight = Bridge_DeckProfile(deck, local.z) * scale + bridge.Y;
  if (deckHeight > result.y) result.y = deckHeight;
  return result;
}

TVec3 Land_PointOnSurface(const TMapState& map, const TBridgeDecks& decks, const TVec3& point,
                          bool groundOnly) {
  const TVec3 result = SetXYpointToLandscape(map, point, groundOnly);
  const int32_t n = Land_MapSide(map);
  // Looks up the clamped result, not the point passed in, so the vertex is on the map.
  const int32_t building =
      map.MapVertices(Land_RoundToGrid(result.x, n), Land_RoundToGrid(result.z, n)).CoveringBuilding;
  if (building == 0 || !IsBridge(map, building)) return result;
  return Land_HeightOnBridge(map, decks, result, building);
}

void Land_PutArmyOnSurface(const TMapState& map, const TBridgeDecks& decks, float (&position)[3]) {
  // Asks for ground only, so water does not lift an army while a bridge deck still does.
  const TVec3 at = Land_PointOnSurface(map, decks, Vec3_Make(position[0], position[1], position[2]), true);
  position[0] = at.x, position[1] = at.y, position[2] = at.z;
}

std::function<void(float (&position)[3])> Land_ArmySurface(const TMapState& map, TBridgeDecks decks) {
  // The map is captured by reference and must outlive the returned function; the decks are moved
  // into it.
  return
      [&map, decks = std::move(decks)](float(&position)[3]) { Land_PutArmyOnSurface(map, decks, position); };
}

void Tree_RandomTint(TMapState& map, int32_t tree) {
  Tree_RandomTint(map, tree, TTintDraws{[] { return static_cast<long double>(RandomFloat()); }, RandomInt});
}

void Tree_RandomTint(TMapState& map, int32_t tree, const TTintDraws& draws) {
  const int32_t count = std::min<int32_t>(map.MapTreeCount, int32_t(map.MapTrees.size()) - 1);
  // An invalid tree number returns before any draw, so it does not advance the random sequence.
  if (tree < 1 || tree > count) return;
  TMapTree& record = map.MapTrees[tree];
  const float angle = static_cast<float>(draws.Real()) * static_cast<float>(2 * kPi);
  const int32_t range = (record.Kind >= 8 && record.Kind <= 12) ? 3 : 6;
  const int32_t first = draws.Int(range);
  // The strength is the gap between two draws times 20: draws of 4 and 1 give 60.
  const uint32_t strength = static_cast<uint32_t>(std::abs(first - draws.Int(range)) * 20);
  auto channel = [&](double shift) {
    // The cosine keeps each channel within 155..255, so it fits its byte. The channels sit a third
    // of a turn apart: angle 0 gives 255, 180, 180, and with strength 60 the tint is 0x3CFFB4B4.
    return static_cast<uint32_t>(std::nearbyint(std::cos(double(angle) + shift) * 50.0 + 205.0));
  };
  record.Tint = (strength << 24) | (channel(0) << 16) | (channel(2 * kPi / 3) << 8) | channel(4 * kPi / 3);
}

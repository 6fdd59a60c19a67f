// Base move cost of a vertex: its terrain kind, scaled by its texture layers and its slope.
#include <cmath>

#include "landscape/Terrain.h"

// Indexed by a layer's texture number; entry 0 only fills the slot. A factor above 1 raises the
// cost, one below 1 lowers it, and 0 marks a texture that blocks where it dominates.
const float TexMoveFactors[TERRAIN_TEXTURE_COUNT + 1] = {
    0.0f,                                                //
    1.4f, 1.3f, 0.0f, 2.3f,  1.3f, 1.25f, 1.25f, 1.25f,  // Sand .. GrassHill
    1.5f, 2.1f, 2.1f, 0.75f, 0.5f, 1.5f,  1.5f,  1.7f};  // GrassForest .. HardRock

void Land_CalkMoveCost(TMapState& map, int32_t x, int32_t z) {
  const int32_t n = Land_MapSide(map);
  if (x < 0 || x > n || z < 0 || z > n) return;
  const TMapCell& cell = map.MapCells(x, z);
  TMapVertex& vertex = map.MapVertices(x, z);

  float cost = 0.0f;
  switch (cell.Kind) {
    case WaterDeep:
      cost = 1.0f;
      break;
    case WaterShalow:
      // The 1 given here and to deep water is below the 2 that Land_ResetPassability asks for, so
      // such vertices end up blocked.
      cost = int32_t(cell.Slope) >= map.MapInitRecord.CliffAngle ? 1.0f : 12.0f;
      break;
    case LandBeach:
    case LandFlat:
    case LandHill:
    case LandRock:
      cost = 4.0f;
      break;
    case LandHigh:
      cost = 5.0f;
      break;
    default:  // cliffs
      cost = 0.0f;
  }

  if (cost == 4.0f || cost == 5.0f) {
    const int32_t layers = std::min<int32_t>(vertex.LayerCount, 3);
    for (int32_t i = 0; i < layers; ++i) {
      const int32_t texture = vertex.Layers[i].Texture;
      if (texture < 1 || texture > TERRAIN_TEXTURE_COUNT) continue;
      const float f = TexMoveFactors[texture];
      const float w = static_cast<float>(vertex.Layers[i].Weight);
      // A layer counts by its weight in percent: cost 4 with factor 1.4 at weight 50 becomes 4 x
      // 1.2 = 4.8. Once a zero factor has set the cost to 0, later layers cannot lift it.
      if (f > 0.0f)
        cost = cost * ((f - 1.0f) * w / 100.0f + 1.0f);
      else if (w >= 75.0f)
        cost = 0.0f;
      else
        cost = cost * (w / 100.0f + 1.0f);
    }
    // At 30 degrees the sine is 0.5, so 4.8 becomes 7.2 and is stored as 7.
    const float slope = static_cast<float>(cell.Slope) * 3.14159265358979f / 180.0f;
    cost = cost * (1.0f + std::sin(slope));
  }
  vertex.MoveCost = static_cast<uint8_t>(std::clamp(std::nearbyint(cost), 0.0f, 255.0f));
}

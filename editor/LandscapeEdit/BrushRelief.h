#pragma once
// The relief brush: one stroke raises, lowers, levels, fills, smooths or digs the ground (or sets
// the water surface) in a disc around a cell, then repairs only what the disc touched: normals,
// levels and cliffs, texturing, passability and the path grid, the terrain and forest meshes, and
// the items standing on the ground.
#include <cstdint>
#include <vector>

#include "editor/LandscapeEdit/Levels.h"
#include "editor/LandscapeEdit/ToolContext.h"

struct TBrushStamps;
struct TTerrainColours;

// What the brushes read from the main window besides the map.
struct TBrushSettings {
  const TBrushStamps* Stamps = nullptr;       // relief stamps; none strokes flat stamps
  const TTerrainColours* Textures = nullptr;  // palette texture entries 1..21
  int32_t Force = 0;                          // percent
  TGenLevels Levels;                          // the author's level heights for levels and texturing
};

inline constexpr int32_t BrushRadiusMax = 20;
// Radii from the mouse tools, held to the stamps there are.
int32_t Brush_Radius(int32_t radius);

// The 64 x 64 chunks whose meshes show the vertices within reach of (x, z): the centre's first,
// then the ends of its eight directions, each once (the list is emptied first). A chunk's meshes
// reach one vertex into the next chunk, so reach is one more than the farthest changed vertex.
void Brush_DirtyChunks(const TMapScenario& map, int32_t x, int32_t z, int32_t reach,
                       std::vector<int32_t>& list);

// Levels, cliffs and the automatic texturing of filter 0 or 22..24 within the disc, chunk by chunk.
void Brush_RetextureChunks(TMapState& map, const TGenLevels& levels, const std::vector<int32_t>& chunks,
                           int32_t x, int32_t z, int32_t radius, int32_t filter);

// One relief stroke at cell (x, z). kind 1..6 level kinds, 7 fill, 8 smooth, 9 dig; odd modes
// lower, even modes raise; stamp = set x 10 + variant, 0 or less for noise; high matters for kind
// 6 only; onLand false sets the water surface instead of the ground.
void Brush_Relief(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                  int32_t kind, int32_t mode, int32_t stamp, bool high, bool onLand);

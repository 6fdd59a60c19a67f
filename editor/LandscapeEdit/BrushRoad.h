#pragma once
// The road brush: a straight road between two points of the grid, its texture with a soft edge,
// the road bed sunk a little, then the repairs of the chunks it crossed and its own minimap patch.
#include <array>
#include <cstdint>

#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/RavOzav/Minimap.h"

// The minimap the road repaints (none: no patch) and the pixels it repainted.
struct TRoadMinimap {
  TMinimap* Minimap = nullptr;
  std::array<float, 3> Light{0, 1, 0};  // towards the sun
  TMinimap::TPixelBox Repainted;
};

// width 1..4 are the road kinds of the road menu (2 and 3 Road, 4 StoneRoad); any other width
// paints Road at 70. A zero-length road is a disc.
void Brush_Road(TToolContext& tool, TVec2 a, TVec2 b, int32_t width, TRoadMinimap* minimap = nullptr);

#pragma once
// The forest brushes of the 3D view: plant trees of one kind or one model in a disc around the
// cursor vertex, or erase the trees of a disc, then repair the chunks the stroke touched.
#include <cstdint>

#include "editor/LandscapeEdit/Levels.h"
#include "editor/LandscapeEdit/ToolContext.h"

// What a stroke reads beside the map: the force track bar, the option that paints the forest
// floor under trees, and the level heights the forest floor's retexturing uses.
struct TTreeBrush {
  int32_t Force = 0;  // percent
  bool AutoTreeTexture = false;
  TGenLevels Levels;
};

// Erases the trees standing on the vertices of the disc of radius - 1; the last tree of the table
// moves into each freed slot. refresh false only erases (the planting stroke's first step).
void Brush_EraseTrees(TToolContext& tool, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
                      bool refresh);
// entry 1..13 plants that kind with random models, above 13 model entry - 13 of the model list.
// Radius 1 puts one tree at the picked point (the tool's cursor point).
void Brush_Trees(TToolContext& tool, const TTreeBrush& brush, int32_t x, int32_t z, int32_t radius,
                 int32_t entry);

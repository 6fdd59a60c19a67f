#pragma once
// Emptying the map of its items after new map settings, and measuring the building models once
// at start-up for the levelling tool.
#include "editor/LandscapeEdit/ToolContext.h"

struct TProgressState;

// Takes every item off the map (trees stay only when a generated map keeps its forest) and builds
// the terrain, forest, overlays and path grid anew for the map's current size.
void Map_RebuildAll(TToolContext& tool, bool keepGeneratedForest, TProgressState* progress);
// tool.ModelRadius: per building model the largest horizontal reach of its loaded meshes at the
// default building scale; 0 for a model with no mesh data.
void Calc_ModelHeightMatrices(TToolContext& tool);

#pragma once
// The stages that make a classified noise relief playable: the low ground smoothed, small lakes
// and hollows cut off from water filled, the seams between profile modes smoothed, hills, a
// smoothed shore, and mountains along the border.
#include <cstdint>

#include "editor/LandscapeEdit/MapGenerator.h"

// Four in-place passes over the low ground, then the zones again.
void Gen_LowlandSmoothing(TGenContext& context, const TGenRun& run);
// Lakes of fewer than 1000 cells become shore.
void Gen_Puddles(TGenContext& context);
// Shore cells that reach no water (a knight's move counts) become lowland. The passes it took.
int32_t Gen_DryHollows(TGenContext& context);
// Cells where a mode layer changes mode get the 5-to-1 kernel.
void Gen_ModeSeams(TGenContext& context);
// Hills on the plateau edges, on the plains and on the plain edges.
void Gen_Hills(TGenContext& context);
// Mountain stamps along the four edges; water reaching the border keeps an opening.
void Gen_MountainBorder(TGenContext& context, const TGenRun& run);
// The 5-to-1 kernel on the shore next to water; then every vertex's position and sky.
void Gen_ShoreLine(TGenContext& context);

#pragma once
// The relief types: lines over the map (a ring of mountains, or rivers walked step by step) that
// raise or hollow the normalised relief by each cell's distance to them, and the coast tilt that
// lowers one or all sides into the sea.
#include <cstdint>
#include <vector>

#include "editor/LandscapeEdit/MapGenerator.h"

struct TReliefSegment {
  float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, Width = 0;
  uint8_t Flag = 0;  // 1: the ring
};

// The lines of types 1..4 (none for the others); the rivers draw random numbers.
std::vector<TReliefSegment> Gen_ReliefLines(TGenContext& context, int32_t reliefType, int32_t compass);
// Every type above 0: heights and the first mode layer by the distance to the lines.
void Gen_ReliefEffect(TGenContext& context, int32_t reliefType, const std::vector<TReliefSegment>& lines);
// Types 4, 5 and 6: the compass side, or every side, falls toward the edge.
void Gen_CoastTilt(TGenContext& context, int32_t reliefType, int32_t compass);

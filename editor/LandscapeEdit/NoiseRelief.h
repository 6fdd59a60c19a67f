#pragma once
// Fractal noise by midpoint displacement into one of the work layers, smoothed and normalised to
// 0..999. The noise depends only on (seed, side, amplitude mode, passes) and the complexity.
#include <array>
#include <cstdint>

#include "editor/LandscapeEdit/Levels.h"

// amp[1..10] of an amplitude mode (index 0 unused).
std::array<int32_t, 11> Gen_Amplitudes(int32_t mode, int32_t complexity);

// Fills layer[0..n][0..n] (element i * 1025 + j). The complexity comes from the map settings.
void Gen_NoiseRelief(TGenContext& context, int16_t* layer, int32_t seed, int32_t n, int32_t amplitudeMode,
                     int32_t smoothPasses);
// The displacement of one level under the current call's amplitudes: 0 below level 1, without a
// draw.
int32_t Gen_NoiseOffset(int32_t level);
// Displaces the square with corners (i0, j0) and (i1, j1) of the current call's layer, then its
// quarters.
void Gen_MidpointDisplace(int32_t j0, int32_t i0, int32_t j1, int32_t i1);

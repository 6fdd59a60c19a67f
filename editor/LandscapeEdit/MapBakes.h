#pragma once
// Per-map data the game only reads: for every cell the height of what stands on it, the openness
// of its sky and its wetness (the terrain lighting), and the ambient sound sources, one per
// 64 x 64 chunk of uniform ground plus one per town and market.
#include <cstdint>
#include <functional>

#include "gamedata/Global/MapTables.h"

struct TParallelizer;
struct TToolContext;

// Texel (x, z), x and z in 0..N - 1, of the top heights seen from straight above.
using THeightTexel = std::function<float(int32_t x, int32_t z)>;

struct TBakeRun {
  TParallelizer* Workers = nullptr;  // the sky pass shares its rows out
  std::function<void(int32_t maximum)> ProgressStart;
  std::function<void()> ProgressStep;
  TToolContext* Tools = nullptr;  // given: every terrain chunk is rebuilt after the shadows
  // The texel the object heights have reached, once a row (x, N - 1): the status bar's readout.
  std::function<void(int32_t x, int32_t z)> ShowTexel;
};

// Object heights (tenths above the ground, 0 when out of 0..255) of every cell from the texels.
void Bake_ObjectHeights(TMapState& map, const THeightTexel& texel,
                        const std::function<void(int32_t x, int32_t z)>& showTexel = {});
// Sky visibility and wetness of every vertex from the heights, object heights and vertex kinds.
// step, when given, is called once a row, on the calling thread.
void Bake_Sky(TMapState& map, TParallelizer* workers, const std::function<void()>& step = {});
// Both, then the terrain chunks.
void Bake_Shadows(TMapState& map, const THeightTexel& texel, const TBakeRun& run);
// The sound sources of the chunks' ground and of the towns and markets.
void Bake_SoundMap(TMapState& map, const TBakeRun& run);

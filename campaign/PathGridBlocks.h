#pragma once
// The path grid refreshed chunk by chunk after an edit of the terrain or its items.
#include <cstdint>
#include <span>

struct TCampaignState;
struct TMapState;

// Copies each vertex's path cost of the listed 64 x 64 chunks (1-based, x the row) into the path
// grid. The caller has recomputed their passability first. A block reaching into the 128-cell band
// along the map's edges is skipped whole; unknown chunks are ignored.
void PathMap_UpdateBlocks(TCampaignState& state, const TMapState& map, int32_t chunksPerSide,
                          std::span<const int32_t> chunks);

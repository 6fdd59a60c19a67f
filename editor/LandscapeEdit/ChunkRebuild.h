#pragma once
// Repairs after an edit, limited to the chunks it touched: passability and the path grid, the
// overlays and the terrain meshes of a 64 x 64 chunk, the forest meshes of a 16 x 16 cell.
#include <cstdint>
#include <span>

#include "editor/LandscapeEdit/ToolContext.h"

// Chunk c (1-based) with its grid lines; -c without them (the grid did not change).
void Tool_RebuildLandChunk(TToolContext& tool, int32_t chunk);
// The same for every chunk of the list (1-based); their terrain meshes are built on threads of
// their own while the overlays are rebuilt on the calling thread.
void Tool_RebuildLandChunks(TToolContext& tool, std::span<const int32_t> chunks, bool grid);
void Tool_RebuildForestChunk(TToolContext& tool, int32_t cell);
// Passability of the chunks (empty: the whole map) with the buildings and bridge decks of the
// view's scene; the view's device must be current.
void Tool_CalkPassability(TToolContext& tool, std::span<const int32_t> chunks);
// Passability and the path grid of the whole map, then every forest cell.
void Tool_RebuildForest(TToolContext& tool);
// The menu's recomputation of passability: levels and cliffs of the whole map (levels its caller's
// generator levels), every vertex's move cost, passability, the path grid and every cell's
// passability lines, shown in the scene.
struct TGenLevels;
void Tool_CalkMoveAll(TToolContext& tool, const TGenLevels& levels);
// Passability of the chunks, their blocks of the path grid and their passability lines.
void Tool_UpdateBlocks(TToolContext& tool, std::span<const int32_t> chunks);
// The chunks a building (4) or object (5) covers at the point, added to the list.
void Tool_AddItemChunks(const TToolContext& tool, int32_t kind, int32_t index, float x, float z,
                        std::vector<int32_t>& list);
// Passability around the item where it stands now (and where it stood, when given).
void Tool_UpdateItemPassability(TToolContext& tool, int32_t kind, int32_t index,
                                const TVec3* formerPos = nullptr);

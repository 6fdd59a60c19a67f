#pragma once
// Renders of the map scene besides picking: the top view of item codes that passability reads
// (the index map) and the top view of heights (the height map), with their projections.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/MapRender.h"

struct TMapPipe;

// Two texels per grid unit, X from 0 at the left edge, Z from N at the top edge; depth 0.5.
TMatrix4 MapPipe_IndexMapProjection(int32_t size, int32_t n);
// One texel per grid unit, X from 0 at the left, Z from N at the top; higher points are nearer.
TMatrix4 MapPipe_HeightMapProjection(int32_t size, int32_t n);

// Draws "MAP_INDEX" and copies it into IndexMapCopy; the standard passes are on again after.
void MapPipe_RenderIndexMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n, bool updateAttachments);
// Draws "MAP_HEIGHT" and copies it into HeightMapCopy.
void MapPipe_RenderHeightMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n);

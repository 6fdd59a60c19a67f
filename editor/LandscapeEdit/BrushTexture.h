#pragma once
// The texture brushes: painting a palette texture in a disc by the entry's land and cliff rules,
// painting one cell, and re-running the automatic texturing under the brush.
#include <cstdint>

#include "editor/LandscapeEdit/BrushRelief.h"

// Palette entry 1..21 at cell (x, z).
void Brush_Texture(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                   int32_t entry);
// Slot 1..16 at force percent (held to 0..100): the cell keeps the painted texture and the two
// strongest others, scaled by what the force leaves, and is marked as painted by hand.
void Brush_TextureCell(TMapState& map, int32_t x, int32_t z, int32_t slot, double force);
// Levels, cliffs and automatic texturing of the chunks under the brush, for the cells of filter
// 22 (all), 23 (land) or 24 (cliffs) within the radius.
void Brush_AutoTexture(TToolContext& tool, const TBrushSettings& brush, int32_t x, int32_t z, int32_t radius,
                       int32_t filter);

#pragma once
// Placing new map items and moving existing ones with a live preview in "MAP": the preview
// follows the pointer, turns and scales, and becomes (or moves) the item on a click.
#include <cstdint>

#include "editor/LandscapeEdit/ToolContext.h"

// The preview of palette entry PaletteEntry for tool 4..7 (building, object, army, point). An
// entry naming no model ends the tool: select mode, no entry, no preview.
void Tool_BeginNewObject(TToolContext& tool);
// The preview into a new item of the tool's kind; then select mode with no entry. False, with
// the tables unchanged, when the kind's table is full or the tool places nothing.
bool Tool_PlaceNewObject(TToolContext& tool);
// Hides item index of the kind and shows a preview of it in its place.
void Tool_BeginMoveObject(TToolContext& tool, int32_t kind, int32_t index);
// The moved item takes the preview's place, turn and scale.
void Tool_PlaceMovedObject(TToolContext& tool);

// The preview's turns, scale and position onto its root mesh.
void Tool_UpdatePreview(TToolContext& tool);
void Tool_DropPreview(TToolContext& tool);
// Out of sight until the next move puts it back.
void Tool_HidePreview(TToolContext& tool);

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
// What the pointer's buttons do to the preview as it moves: with none it follows the pointer (a
// moved item keeps where it was grabbed) and stands on the ground, or on the water for buildings
// and points; with the right button alone it turns to face away from the pointer, from the angle
// it had when the turn began; with any other it stays.
enum class TPreviewDrag : uint8_t { Follow, Turn, Stay };
void Tool_DragPreview(TToolContext& tool, TPreviewDrag drag);
// The wheel while the right button holds the preview: a notch of 120 scales it by 0.01.
void Tool_ScalePreview(TToolContext& tool, int32_t wheelDelta);
// The preview's scale against its kind's default, in percent, as the object box shows it.
int32_t Tool_PreviewScalePercent(const TToolContext& tool);
void Tool_DropPreview(TToolContext& tool);
// Out of sight until the next move puts it back.
void Tool_HidePreview(TToolContext& tool);

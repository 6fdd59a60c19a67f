#pragma once
// What lies under a pixel of the map view, found by rendering: "CP_XYZ" holds each pixel's ground
// position, "CP_INDEX" the picking code of the item drawn there. Each is drawn again only after
// the camera or the scene changed; reads between changes use the readable copy.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/MapRender.h"

struct TMapPipe;
struct TMapState;

struct TPickResult {
  TVec3 PickedPosition{0, 0, 0};
  int32_t PickedVertexX = 0;
  int32_t PickedVertexZ = 0;
  int32_t Renders = 0;  // picking renders made, for the caller's statistics
};

// X, Y: pixel coordinates in the pipe's targets. True when ground lies under the pixel; then the
// results are set (the height from the nearest grid vertex).
bool Pick_Position(TMapPipe& pipe, const TMapRenderHost& host, const TMapState& map, int32_t x, int32_t y,
                   TPickResult& result);
// The picking code under the pixel, 0 for none or a code no item carries.
int32_t Pick_Object(TMapPipe& pipe, const TMapRenderHost& host, int32_t x, int32_t y, TPickResult& result);

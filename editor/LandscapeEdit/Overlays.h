#pragma once
// The editor's helper drawings in "MAP" (brush circles, an army's patrol route, the outline of a
// road being drawn, the event point markers) and the camera of the palette icon renders.
#include <cstdint>
#include <string>

#include "editor/LandscapeEdit/ToolContext.h"

struct TWorldResources;

// Line geometry, before it goes into a mesh: vertices and pairs of indices.
struct TLineGeometry {
  T3D_VertexArray Vertices;
  TIntArray Lines;
};

// A centre cross of radius 0.5 and a ring of round(2 pi r) points, flat, around the origin.
TLineGeometry Tool_CircleGeometry(int32_t radius);
// The army's patrol points as octagons on the ground, each side cut into radius steps; points of
// radius 0 draw nothing. Empty for an unknown army.
TLineGeometry Tool_PatrolGeometry(const TMapState& map, int32_t army);
// The closed outline of a road of width w from start to end (x, z) on the ground: half circles
// around both ends joined by the straight sides.
TLineGeometry Tool_RoadLineGeometry(const TMapState& map, const float (&start)[2], const float (&end)[2],
                                    int32_t width);

// The marker models of the event points from the objects folder, and the 21 brush circles.
void Tool_LoadMarkers(TToolContext& tool, TWorldResources& world);
// The circle of brush size (0..20) around (x, z) given x 10000, laid on the ground.
void Tool_ShowMarker(TToolContext& tool, int32_t size, uint32_t colour, int64_t x, int64_t z);
void Tool_HideMarker(TToolContext& tool);
void Tool_ShowPatrolRoute(TToolContext& tool, int32_t army);
void Tool_ShowRoadLine(TToolContext& tool, const float (&start)[2], const float (&end)[2], int32_t width);
void Tool_HideRoadLine(TToolContext& tool);

// The camera looking at the origin from distance at the pitch and yaw, the projection tight
// around it, and the shadow cascade fitted as for a 128-cell map with heights -0.5..20. The map's
// own size and height range are left as they were.
void Tool_InitView(TToolContext& tool, float pitch, float yaw, float distance, float fieldOfView,
                   const TVec3& lightPos);

#pragma once
// The editor's helper drawings in "MAP" (brush circles, an army's patrol route, the outline of a
// road being drawn, the event point markers) and the camera of the palette icon renders.
#include <cstdint>

#include "editor/LandscapeEdit/ToolContext.h"

// The camera looking at the origin from distance at the pitch and yaw, the projection tight
// around it, and the shadow cascade fitted as for a 128-cell map with heights -0.5..20. The map's
// own size and height range are left as they were.
void Tool_InitView(TToolContext& tool, float pitch, float yaw, float distance, float fieldOfView,
                   const TVec3& lightPos);

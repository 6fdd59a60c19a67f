#include "editor/LandscapeEdit/Overlays.h"

#include <algorithm>

#include "landscape/Render/MapPipe.h"
#include "landscape/Render/Shadow.h"

void Tool_InitView(TToolContext& tool, float pitch, float yaw, float distance, float fieldOfView,
                   const TVec3& lightPos) {
  TMapPipe* pipe = tool.View.Pipe;
  if (!pipe || !tool.View.Map) return;
  pipe->MapCameraPos = {0, 0, 0};
  pipe->MapCameraDistance = distance;
  pipe->MapCameraYaw = yaw;
  pipe->MapCameraPitch = pitch;
  pipe->MapCameraViewAngle = fieldOfView;
  MapPipe_UpdateCamera(*pipe);
  const float w = float(std::max(pipe->ViewWidth, 1)), h = float(std::max(pipe->ViewHeight, 1));
  Matrix_Perspective(fieldOfView, h / w, std::max(distance - 50, 1.0f), distance + 50, pipe->MapProjMatrix);
  // The icons stand on a small patch: the cascade is fitted to that patch, then the map gets its
  // own size back so that the next view of the map fits the whole map again.
  TMapState& map = *tool.View.Map;
  const int32_t side = map.MapInitRecord.MapSide;
  const float lowest = map.MapLowestHeight, highest = map.MapHighestHeight;
  map.MapInitRecord.MapSide = 128;
  map.MapLowestHeight = -0.5f, map.MapHighestHeight = 20;
  Shadow_SetupCascades(*pipe, &tool.View.Host, map, lightPos, 0, true);
  map.MapInitRecord.MapSide = side;
  map.MapLowestHeight = lowest, map.MapHighestHeight = highest;
}

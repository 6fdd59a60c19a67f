/*
 * Answers what lies under a pixel by drawing the scene with one special pass, copying its target
 * to a readable copy and decoding the single texel asked for. The two queries share the pipe's
 * stale marks but each redraws only its own pass, so asking for a position does not pay for the
 * object codes.
 */
#include "landscape/Render/Picking.h"

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/TerrainGrid.h"

namespace {

// Both marks are raised together because PickSceneChanged is used up here: whichever query runs
// first, the other still finds its own mark set.
void MarkStale(TMapPipe& pipe) {
  if (pipe.MapCameraChanged || pipe.PickSceneChanged) {
    pipe.PickXYZStale = pipe.PickIndexStale = 1;
    pipe.PickSceneChanged = 0;
  }
}

// Draws one picking pass alone and copies its target into the readable copy.
void RenderPickPass(TMapPipe& pipe, const TMapRenderHost& host, const char* passName, const char* otherPass,
                    int32_t target, int32_t copy, TPickResult& result) {
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene) return;
  scene->RenderPass_Enable(passName, true);
  for (const char* name : {"1DEPTH", "EARLY_Z", "MAIN", otherPass}) scene->RenderPass_Enable(name, false);
  scene->Render(false);
  scene->RenderPass_Enable(passName, false);
  scene->RenderPass_Enable("1DEPTH", true);
  // EARLY_Z returns to the pipe's own setting, while the other two normal passes return to on.
  scene->RenderPass_Enable("EARLY_Z", pipe.EarlyZ);
  scene->RenderPass_Enable("MAIN", true);
  host.Render->Texture_GetRenderTargetData(target, copy);
  ++result.Renders;
}

}  // namespace

bool Pick_Position(TMapPipe& pipe, const TMapRenderHost& host, const TMapState& map, int32_t x, int32_t y,
                   TPickResult& result) {
  if (!host.Render) return false;
  MarkStale(pipe);
  if (pipe.PickXYZStale) {
    RenderPickPass(pipe, host, "CP_XYZ", "CP_INDEX", pipe.PickXYZTarget, pipe.PickXYZCopy, result);
    pipe.PickXYZStale = 0;
  }
  uint16_t texel[4] = {0, 0, 0, 0};
  host.Render->Texture_GetPixel(pipe.PickXYZCopy, x, y, texel);
  const TPickedGround ground = Pick_DecodePosition(texel[0], texel[1], texel[2], texel[3]);
  if (!ground.Hit) return false;
  const int32_t n = Land_MapSide(map);
  result.PickedVertexX = ground.VertexX, result.PickedVertexZ = ground.VertexZ;
  // Only the height lookup is clamped to the grid: with N = 64 a decoded vertex 70 reads the
  // height at 64, while PickedVertexX stays 70.
  const int32_t vx = std::min(ground.VertexX, n), vz = std::min(ground.VertexZ, n);
  result.PickedPosition = TVec3{ground.Position.x, map.MapVertices(vx, vz).Position[1], ground.Position.z};
  return true;
}

int32_t Pick_Object(TMapPipe& pipe, const TMapRenderHost& host, int32_t x, int32_t y, TPickResult& result) {
  if (!host.Render) return 0;
  MarkStale(pipe);
  if (pipe.PickIndexStale) {
    RenderPickPass(pipe, host, "CP_INDEX", "CP_XYZ", pipe.PickIndexTarget, pipe.PickIndexCopy, result);
    pipe.PickIndexStale = 0;
  }
  uint16_t code = 0;
  host.Render->Texture_GetPixel(pipe.PickIndexCopy, x, y, &code);
  // A texel whose class decodes to None becomes 0, so callers need to test for zero only.
  return Pick_Decode(code).Class == TPickClass::None ? 0 : code;
}

/*
 * Runs the whole-scene renders of the map: the view's frame, two top views copied out of their
 * targets, and a picture of the playable map. State travels through TMapPipe: each render first
 * writes the matrices, camera or time it needs there, then arranges the passes and has the scene
 * draw. The shadow cascades are set up before the light constants, which take their results. The
 * top views and the picture rearrange passes that the ordinary frame also uses, so they switch
 * them back after drawing.
 */
#include "landscape/Render/Frame.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Shader.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/Shadow.h"
#include "landscape/TerrainGrid.h"

namespace {

// Takes the matrix row by row, with the translation in the fourth column; entries the list leaves
// out stay zero.
TMatrix4 Rows(std::initializer_list<float> values) {
  TMatrix4 m{};
  size_t i = 0;
  for (const float v : values) m.m[i++] = v;
  return m;
}

// Draws one top-view pass alone, then turns the standard passes back on and copies its target.
void RenderTopView(TMapPipe& pipe, const TMapRenderHost& host, const char* passName, bool updateAttachments,
                   int32_t target, int32_t copy) {
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene) return;
  for (const char* name : {"1DEPTH", "EARLY_Z", "MAIN"}) scene->RenderPass_Enable(name, false);
  scene->RenderPass_Enable(passName, true);
  if (updateAttachments) scene->UpdateAttachments();
  if (T3D_RenderPass* pass = scene->RenderPass_Find(passName)) {
    // Culled by each mesh's own "Proj": a region without a constant would leave every mesh unseen.
    if (pass->RegionMatrixName.empty())
      pass->Set_RenderRegion(pass->Region.left, pass->Region.top, pass->Region.right, pass->Region.bottom,
                             "Proj");
    pass->Invalidate();
  }
  scene->Render(false);
  // 1DEPTH and MAIN come back on whatever their state was before, EARLY_Z only as pipe.EarlyZ
  // says. Attachments are not updated again here; MapPipe_RenderFrame does that itself before it
  // draws.
  scene->RenderPass_Enable("1DEPTH", true);
  scene->RenderPass_Enable("EARLY_Z", pipe.EarlyZ);
  scene->RenderPass_Enable("MAIN", true);
  scene->RenderPass_Enable(passName, false);
  host.Render->Texture_GetRenderTargetData(target, copy);
}

}  // namespace

TMatrix4 MapPipe_IndexMapProjection(int32_t size, int32_t n) {
  const float s = float(size), N = float(n);
  return Rows({4 / s, 0, 0, 1 / (2 * s) - 1,                        //
               0, 0, 4 / s, 2 * (s - 2 * N) / s - 1 - 1 / (2 * s),  //
               0, 0, 0, 0.5f,                                       //
               0, 0, 0, 1});
}

// Depth is 0.999 - 0.01 * height: height 0 gives 0.999 and height 20 gives 0.799. Heights from
// -0.1 to 99.9 stay within the depth range 0..1.
TMatrix4 MapPipe_HeightMapProjection(int32_t size, int32_t n) {
  const float s = float(size), N = float(n);
  return Rows({2 / s, 0, 0, -1,                   //
               0, 0, 2 / s, 2 * (s - N) / s - 1,  //
               0, -0.01f, 0, 0.999f,              //
               0, 0, 0, 1});
}

void MapPipe_RenderIndexMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n, bool updateAttachments) {
  pipe.IndexMapProjMatrix = MapPipe_IndexMapProjection(pipe.IndexMapSize, n);
  RenderTopView(pipe, host, "MAP_INDEX", updateAttachments, pipe.IndexMapTarget, pipe.IndexMapCopy);
}

void MapPipe_RenderHeightMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n) {
  pipe.HeightMapProjMatrix = MapPipe_HeightMapProjection(pipe.HeightMapSize, n);
  RenderTopView(pipe, host, "MAP_HEIGHT", true, pipe.HeightMapTarget, pipe.HeightMapCopy);
}

// Needs n above 256, because a, the side left without 128 units at each edge, is a divisor. With n
// = 512 and b = 0.5, x = 128 gives 0.5 - 1 = -0.5 and x = 384 gives 1.5 - 1 = 0.5.
TMatrix4 MapPipe_MapImageProjection(float b, int32_t n) {
  const float N = float(n), a = N - 256;
  return Rows({2 * b / a, 0, 0, -b * N / a,  //
               0, 0, 2 * b / a, -b * N / a,  //
               0, -0.01f, 0, 0.999f,         //
               0, 0, 0, 1});
}

namespace {

// Without a light the constants keep their last values. A given shadow replaces the sun position
// and sky point in a local copy only, so the values the view keeps in inputs survive the map
// image.
void SetLight(TMapPipe& pipe, const TMapRenderHost& host, TMapFrameInputs& inputs,
              const TShadowResults* shadow) {
  if (!inputs.Light) return;
  TLightPipeInputs in = inputs.LightInputs;
  if (shadow) in.LightPosView = shadow->LightPosView, in.SkyPoint = shadow->SkyPoint;
  MapPipe_SetLightConstants(pipe, host, *inputs.Light, in, inputs.Lists);
}

}  // namespace

bool MapPipe_RenderFrame(TMapPipe& pipe, const TMapRenderHost& host, TMapFrameInputs& inputs) {
  T3D_Scene* scene = MapPipe_Scene(host);
  // Kept in a local because the flag is cleared before the return. On the early return below both
  // change flags stay set, so the next frame that can draw still sees them.
  const bool cameraChanged = pipe.MapCameraChanged != 0;
  if (!scene || !inputs.Map) return cameraChanged;
  TShadowResults shadow;
  if (cameraChanged) {
    const TVec3 sun = inputs.Light ? inputs.Light->CurrentLight.LightPos : TVec3{0, LIGHT_SUN_DISTANCE, 0};
    const float filter = inputs.Light ? inputs.Light->CurrentLight.Set.ShadowFilter : 0;
    // The map shaders bring every position back to the map before the shadow matrix.
    shadow = Shadow_SetupCascades(pipe, &host, *inputs.Map, sun, filter, true);
    // Stored in inputs, not in a local, because frames with a resting camera skip this block and
    // light the map with these same values. The caller has to carry LightInputs over from frame to
    // frame.
    inputs.LightInputs.LightPosView = shadow.LightPosView, inputs.LightInputs.SkyPoint = shadow.SkyPoint;
    pipe.PickXYZStale = pipe.PickIndexStale = 1;
  }
  pipe.MapTimeValue = TimeSource ? float(TimeSource(true)) : 0;
  SetLight(pipe, host, inputs, nullptr);
  scene->UpdateAttachments();
  // With neither the camera nor the scene changed, the passes are not invalidated and the pipeline
  // is not calculated again; time and light are still refreshed above.
  if (cameraChanged || pipe.MapSceneChanged) {
    MapPipe_Invalidate(host);
    if (T3D_RenderPass* pipePass = scene->RenderPass_Find("PIPE")) pipePass->Pipeline_Calculate();
  }
  scene->Render(true);
  pipe.MapSceneChanged = pipe.MapCameraChanged = 0;
  return cameraChanged;
}

void MapPipe_RenderMapImage(TMapPipe& pipe, const TMapRenderHost& host, TMapFrameInputs& inputs,
                            int32_t pixelSize) {
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene || !inputs.Map) return;
  const int32_t n = Land_MapSide(*inputs.Map);
  const bool gui = scene->RenderPass_Find("GUI") != nullptr;
  if (gui) scene->RenderPass_Enable("GUI", false);
  MapPipe_SetPassTarget(host, "EARLY_Z", pipe.MapImageTarget);
  MapPipe_SetPassTarget(host, "MAIN", pipe.MapImageTarget);
  T3D_RenderPass* main = scene->RenderPass_Find("MAIN");
  T3D_RenderPass* pipePass = scene->RenderPass_Find("PIPE");
  T3D_RenderPass* depth = scene->RenderPass_Find("1DEPTH");
  if (!main || !pipePass || !depth) return;
  const int32_t mainFilter = main->GroupFilter, pipeFilter = pipePass->GroupFilter,
                depthFilter = depth->GroupFilter;
  // Region, fractions, matrix name and filters are saved here because the picture overwrites them,
  // and the view needs them back at the end.
  const TVideoRect mainRegion = main->Region;
  float fractions[4];
  std::copy(main->RegionFractions, main->RegionFractions + 4, fractions);
  const std::string regionName = main->RegionMatrixName;
  // Armies, grid and passability overlays, event markers and path arrows stay out of the picture.
  main->SetGroupFilter(mainFilter | 0x42D0), pipePass->SetGroupFilter(pipeFilter | 0x42D0);
  depth->SetGroupFilter(depthFilter | 0x42D0);
  // The region becomes the full square of the image target, and the fractions are set to the whole
  // as well, so that they agree with it.
  for (T3D_RenderPass* pass : {main, pipePass}) {
    pass->Set_RenderRegion(0, 0, pipe.MapImageSize, pipe.MapImageSize, regionName);
    const float whole[4] = {0, 0, 1, 1};
    std::copy(whole, whole + 4, pass->RegionFractions);
  }

  // Distance times the tangent of the view angle gives the playable side: for n = 512, 5120 * 0.05
  // = 256. The pitch is a quarter turn, straight down on the map's centre. These fields must be
  // set before the cascades, which are set up from the pipe.
  pipe.MapCameraDistance = float(n - 256) * 20;
  pipe.MapCameraYaw = 0, pipe.MapCameraPitch = 1.5707963267948966f;
  pipe.MapCameraViewAngle = std::atan(0.05f);
  pipe.MapCameraPos = {float(n) / 2, 0, float(n) / 2};
  TLightState* light = inputs.Light;
  const TVec3 sun = light ? light->CurrentLight.LightPos : TVec3{0, LIGHT_SUN_DISTANCE, 0};
  const TShadowResults shadow = Shadow_SetupCascades(pipe, &host, *inputs.Map, sun,
                                                     light ? light->CurrentLight.Set.ShadowFilter : 0, true);
  // Replaced only after the cascade setup. With identity camera matrices, MapProjMatrix alone
  // takes map positions to the picture.
  pipe.MapCameraMatrix = pipe.MapViewMatrix = pipe.MapInvCameraMatrix = Matrix_Identity();
  // The share of the target that the picture fills: 512 pixels in a target of 1024 give 0.5, and a
  // pixelSize of 0 gives 1.
  const float b = pixelSize != 0 ? float(pixelSize) / float(pipe.MapImageSize) : 1.0f;
  pipe.MapProjMatrix = MapPipe_MapImageProjection(b, n);
  pipe.MapTimeValue = TimeSource ? float(TimeSource(true)) : 0;
  // The shaders take the sun in map space, which the image's identity camera leaves as it is:
  // the sun stays where the view has it, as its shadow cascade does.
  SetLight(pipe, host, inputs, &shadow);
  // The camera stands far off only to look straight down: the view's distance fog would pale the
  // whole picture, so it starts beyond any point of the map.
  constexpr float noFog = 1e30f;
  // Set after SetLight, so that this fog value is the one in force when the scene renders.
  scene->Constants.SetVector4(SHADER_PIXEL, 4, "k_FogInfo", 1, noFog, noFog, 0, MAP_SHADER_GROUPS);
  scene->UpdateAttachments();
  MapPipe_Invalidate(host);
  pipePass->Pipeline_Calculate();
  scene->Render(false);

  // The passes were pointed at the image target above; -1 takes that setting back before the view
  // draws again.
  MapPipe_SetPassTarget(host, "EARLY_Z", -1);
  MapPipe_SetPassTarget(host, "MAIN", -1);
  if (gui)
    scene->RenderPass_Enable("GUI", true);
  else
    main->SetOverlay(true);
  main->SetGroupFilter(mainFilter), pipePass->SetGroupFilter(pipeFilter), depth->SetGroupFilter(depthFilter);
  for (T3D_RenderPass* pass : {main, pipePass}) {
    pass->Set_RenderRegion(mainRegion.left, mainRegion.top, mainRegion.right, mainRegion.bottom, regionName);
    // The fractions go back after the region, in the same order in which they were replaced.
    std::copy(fractions, fractions + 4, pass->RegionFractions);
  }
  if (host.Editor() && pipe.MapImageCopy >= 0)
    host.Render->Texture_GetRenderTargetData(pipe.MapImageTarget, pipe.MapImageCopy);
}

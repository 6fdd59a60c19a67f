#include "landscape/Render/Frame.h"

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "landscape/Render/MapPipe.h"

namespace {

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

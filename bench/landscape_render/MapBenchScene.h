// The map's land in a bench's "MAP" scene: cells placed as the map screen places them, and the
// sun's shadow aimed at the camera's point. Shared by the map and building frame benchmarks.
#pragma once

#include <string>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "landscape/Light.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"

inline int32_t MapBench_PlaceCell(T3D_Scene& scene, T3D_Render& render, const TMapRenderHost& host, int32_t slot,
                                  bool water) {
  const int32_t index = scene.Mesh_Add(slot, render.Mesh_Get(slot)->MeshName);
  T3D_SceneMesh* sm = scene.Mesh_Get(index);
  sm->Groups = 8;
  const std::string& shaders = host.Folders.LandscapeShadersFolder;
  sm->SetShader(shaders + (water ? "Water_VS.bin" : "Land_VS.bin"), "MAIN", 1);
  sm->SetShader(shaders + (water ? "Water_PS.bin" : "Land_PS.bin"), "MAIN", 0);
  sm->SetShader(shaders + "Shadow_Land_PS.bin", "1DEPTH", 0);
  sm->SetState(RS_CULL, 4), sm->SetState(RS_ALPHAMODE, 0);
  sm->Constants.SetMatrix(1, 4, "WORLD", -1);
  sm->Constants.SetMatrix(1, 0, "Proj", -1);
  sm->Constants.BindName("Proj", "WORLD");
  sm->Constants.BindMatrix("Proj", scene.Camera.m);
  sm->Constants.BindMatrix("Proj", scene.Projection.m);
  return index;
}

inline void MapBench_PlaceLand(T3D_Scene& scene, T3D_Render& render, const TMapRenderHost& host,
                               const TLandCells& cells) {
  for (int32_t c = 1; c <= cells.LandCellCount; ++c) {
    MapBench_PlaceCell(scene, render, host, cells.PlainCellMeshes[size_t(c)], false);
    MapBench_PlaceCell(scene, render, host, cells.HillCellMeshes[size_t(c)], false);
    MapBench_PlaceCell(scene, render, host, cells.WaterCellMeshes[size_t(c)], true);
  }
}

// A fixed 200-unit shadow box looking from the sun at the camera's point; call after the camera.
inline void MapBench_AimSun(TMapPipe& pipe, const TMapRenderHost& host, TLightState& light) {
  const TVec3 sun = Vec3_Normalize(light.CurrentLight.LightPos);
  Matrix_LookAt(Vec3_Add(pipe.MapCameraPos, Vec3_Scale(sun, 300)), pipe.MapCameraPos, {0, 1, 0},
                pipe.LightViewMatrix);
  pipe.LightProjMatrix = Matrix_Identity();
  pipe.LightProjMatrix(0, 0) = pipe.LightProjMatrix(1, 1) = 2.0f / 200;
  pipe.LightProjMatrix(2, 2) = 1.0f / 600, pipe.LightProjMatrix(2, 3) = -1.0f / 600;
  pipe.ShadowMatrix =
      Matrix_Multiply(Matrix_Multiply(pipe.LightViewMatrix, pipe.LightProjMatrix), pipe.ProjPixelBias);
  light.LightChanged = true;
  MapPipe_SetLightConstants(pipe, host, light, {}, {});
}

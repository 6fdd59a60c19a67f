#pragma once
// The map's shadow cascade: before a frame with a changed camera or light, the camera matrices
// and one shadow map fitted to the part of the map the camera sees, cut down to the slab between
// the map's lowest and highest heights.
#include <array>
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/MapRender.h"

struct TMapPipe;
struct TMapState;

struct TShadowFitRecord {
  std::array<TVec2, 4> Corners{};   // the region's corners in the matrix's device coordinates
  std::array<TVec3, 16> Outline{};  // mode 1: the visible ground outline
  int32_t OutlineCount = 0;
  float FitNear = 0, FitFar = 0;
};

// The map's box: side N, heights lowest..highest.
struct TShadowMapBox {
  float Side = 0;
  float Lowest = 0, Highest = 0;
};

// Cuts the view volume of the matrix (its depths zNear..zFar) down to the map's slab: the fitted
// depth range, and in mode 1 the ground outline too.
void Shadow_FitToMap(const TMatrix4& matrix, int32_t mode, TShadowFitRecord& record, float zFar, float zNear,
                     const TShadowMapBox& box);

struct TShadowResults {
  TVec3 MapCameraTarget{0, 0, 0};
  TVec3 SkyPoint{0, 0, 0};
  TVec3 LightPosView{0, 0, 0};
  float ShadowNear = 0, ShadowFar = 0;
  TVec4 Cascad1XY{0, 0, 0, 0};
  TVec4 LightP{0, 0, 0, 0};
};

// The camera matrices and the cascade; with a host the scene constants "Cascad1_XY" and "LightP"
// are set. World space: the main passes see world positions (the map image), not the camera's.
TShadowResults Shadow_SetupCascades(TMapPipe& pipe, const TMapRenderHost* host, const TMapState& map,
                                    const TVec3& lightPos, float shadowFilter, bool worldSpace);

/*
 * Fits the camera's depth range and one light projection to the visible part of the map.
 * Shadow_SetupCascades runs Shadow_FitToMap twice on one record: first through the camera matrix,
 * for tight depths and a ground outline, then through the light matrix, for the light's depths.
 * Between the two, the rectangle found around the outline as the light sees it becomes the corners
 * of the second fit, so the order is fixed. The results go into the pipe's matrices, the returned
 * record and, when there is a scene, its shader constants.
 */
#include "landscape/Render/Shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Scene.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/ShadowFit.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/TerrainGrid.h"

namespace {

// So narrow a field makes the light's rays nearly parallel, though the light still uses a
// perspective matrix.
constexpr float kLightFov = 0.00031415926f;
enum : uint8_t { PIXEL = 0, VERTEX = 1 };

// Takes a device-space point back through the inverse matrix, with z 0 on the near plane and 1 on
// the far one. Dividing by w undoes the perspective; a w of 0 returns the undivided point.
TVec3 Unproject(const TMatrix4& inverse, const TVec2& c, float z) {
  const TVec4 p = Vec4_Transform({c.x, c.y, z, 1}, inverse);
  return p.w != 0 ? TVec3{p.x / p.w, p.y / p.w, p.z / p.w} : TVec3{p.x, p.y, p.z};
}

TVec3 Sub(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const TVec3& a) { return std::sqrt(Dot(a, a)); }

// A plane through three points, as a unit normal and a point.
struct TPlanePoint {
  TVec3 Normal, Point;
  float Distance(const TVec3& p) const { return Dot(Normal, Sub(p, Point)); }
};
// The normal's direction depends on the order of the points, so a caller that cares about the side
// must test it. Points on one line give a zero normal, and then every distance is 0.
TPlanePoint PlaneThrough(const TVec3& a, const TVec3& b, const TVec3& c) {
  TVec3 n = Cross(Sub(b, a), Sub(c, a));
  const float l = Length(n);
  if (l > 0) n = {n.x / l, n.y / l, n.z / l};
  return {n, a};
}

// The lower bound is excluded and the upper one included: a point exactly at Lowest is outside.
bool InSlab(const TVec3& p, const TShadowMapBox& box) { return p.y > box.Lowest && p.y <= box.Highest; }

TMatrix4 Perspective(float fov, float aspect, float zNear, float zFar) {
  TMatrix4 m = Matrix_Identity();
  Matrix_Perspective(fov, aspect, zNear, zFar, m);
  return m;
}

}  // namespace

void Shadow_FitToMap(const TMatrix4& matrix, int32_t mode, TShadowFitRecord& record, float zFar, float zNear,
                     const TShadowMapBox& box) {
  TMatrix4 inverse;
  Matrix_Inverse(matrix, inverse);
  std::array<TVec3, 4> n{}, f{};
  for (size_t k = 0; k < 4; ++k)
    n[k] = Unproject(inverse, record.Corners[k], 0), f[k] = Unproject(inverse, record.Corners[k], 1);
  TPlanePoint nearPlane = PlaneThrough(n[3], n[0], n[1]);
  // Turns the normal towards the far corners, so that distances grow with depth whatever the order
  // of the corners.
  if (nearPlane.Distance(f[0]) < 0)
    nearPlane.Normal = {-nearPlane.Normal.x, -nearPlane.Normal.y, -nearPlane.Normal.z};

  float boxNear = 1e30f, boxFar = -1e30f;
  for (const float x : {0.0f, box.Side})
    for (const float y : {box.Lowest, box.Highest})
      for (const float z : {0.0f, box.Side}) {
        const float d = nearPlane.Distance({x, y, z});
        boxNear = std::min(boxNear, d), boxFar = std::max(boxFar, d);
      }
  // When the near plane cuts the box or has passed it, the nearest corner lies behind the plane;
  // depth then starts at the plane itself.
  boxNear = std::max(boxNear, 0.0f);

  // Slots 0 to 3 hold the volume's long edges at the lowest level, 4 to 7 the same edges at the
  // highest, and 8 to 11 the two side edges of the far plane, used in mode 1 only.
  std::array<TVec3, 12> hits{};
  std::array<bool, 12> hit{};
  for (size_t k = 0; k < 4; ++k) {
    hit[k] = Segment_CrossLevel(n[k], f[k], hits[k], box.Lowest);
    hit[4 + k] = Segment_CrossLevel(n[k], f[k], hits[4 + k], box.Highest);
  }
  if (mode == 1) {
    hit[8] = Segment_CrossLevel(f[0], f[3], hits[8], box.Highest);
    hit[10] = Segment_CrossLevel(f[0], f[3], hits[10], box.Lowest);
    hit[9] = Segment_CrossLevel(f[1], f[2], hits[9], box.Highest);
    hit[11] = Segment_CrossLevel(f[1], f[2], hits[11], box.Lowest);
    // A long edge that does not reach the lowest level ends at its far corner instead. Corners 0
    // and 1 are added only if the far plane's side edge does not cross the highest level either.
    if (!hit[0] && !hit[8]) hits[0] = f[0], hit[0] = true;
    if (!hit[1] && !hit[9]) hits[1] = f[1], hit[1] = true;
    if (!hit[2]) hits[2] = f[2], hit[2] = true;
    if (!hit[3]) hits[3] = f[3], hit[3] = true;
  }
  // Without a crossing these starting values leave the far depth no greater than the near one,
  // which the caller detects by testing far > near.
  float fitNear = 1000000.0f, fitFar = 0.0f;
  for (size_t i = 0; i < hits.size(); ++i)
    if (hit[i]) {
      const float d = nearPlane.Distance(hits[i]);
      fitNear = std::min(fitNear, d), fitFar = std::max(fitFar, d);
    }
  // A near corner inside the slab means that the visible part starts before the first crossing, so
  // the box's own near distance is taken.
  if (std::any_of(n.begin(), n.end(), [&](const TVec3& p) { return InSlab(p, box); }))
    fitNear = boxNear > 0 ? boxNear : 0;
  // Distances were measured from the near plane; adding zNear makes them depths from the eye. A
  // crossing 49 beyond a near plane at 1 gets depth 50.
  fitNear = std::max(fitNear, boxNear) + zNear;
  fitFar = std::min(fitFar, boxFar) + zNear;
  (void)zFar;
  record.FitNear = fitNear, record.FitFar = fitFar;

  if (mode != 1) return;
  record.OutlineCount = 0;
  for (size_t i = 0; i < hits.size(); ++i)
    if (hit[i] && record.OutlineCount < 16) record.Outline[size_t(record.OutlineCount++)] = hits[i];
  // Twelve crossings and four near corners at most, which just fill the 16 places.
  if (InSlab(n[0], box) || InSlab(n[3], box))
    for (size_t k = 0; k < 4 && record.OutlineCount < 16; ++k)
      record.Outline[size_t(record.OutlineCount++)] = n[k];
  // The apex of the view volume: where the edge N1-F1 meets the side plane through N4, N3, F3.
  const TPlanePoint side = PlaneThrough(n[3], n[2], f[2]);
  const TVec3 dir = Sub(f[0], n[0]);
  const float denominator = Dot(side.Normal, dir);
  TVec3 apex = n[0];
  // If the edge runs parallel to the side plane there is no meeting point, and the near corner
  // serves as the apex.
  if (denominator != 0) {
    const float t = -side.Distance(n[0]) / denominator;
    apex = {n[0].x + dir.x * t, n[0].y + dir.y * t, n[0].z + dir.z * t};
  }
  for (int32_t i = 0; i < record.OutlineCount; ++i) {
    TVec3& p = record.Outline[size_t(i)];
    const float d = nearPlane.Distance(p) + zNear;
    // Points beyond the fitted far depth are drawn in towards the apex in x and z, keeping their
    // height. With fitFar 300, a point at depth 600 keeps half of its horizontal offset.
    if (d > fitFar && d > 0) {
      const TVec3 e{apex.x, p.y, apex.z};
      p = {e.x + (p.x - e.x) * fitFar / d, p.y, e.z + (p.z - e.z) * fitFar / d};
    }
  }
}

TShadowResults Shadow_SetupCascades(TMapPipe& pipe, const TMapRenderHost* host, const TMapState& map,
                                    const TVec3& lightPos, float shadowFilter, bool worldSpace) {
  TShadowResults out;
  const float side = float(Land_MapSide(map));
  const TShadowMapBox box{side, map.MapLowestHeight, map.MapHighestHeight};
  // The camera turns about MapCameraPos, the point it looks at.
  out.MapCameraTarget = pipe.MapCameraPos;
  MapPipe_UpdateCamera(pipe);
  out.SkyPoint = Vec3_Transform({0, 1000000, 0}, pipe.MapCameraMatrix);

  // A wide first range, used only to build the volume that is then fitted. A camera 2500 away from
  // a map of side 512 gets zFar 3012.
  float zNear = 1, zFar = 2000;
  if (pipe.MapCameraDistance > 2000) zFar = pipe.MapCameraDistance + side;
  const float pipeW = float(std::max(pipe.PipeWidth, 1)), pipeH = float(std::max(pipe.PipeHeight, 1));
  const float aspect = pipeH / pipeW;
  pipe.MapProjMatrix = Perspective(pipe.MapCameraViewAngle, aspect, zNear, zFar);
  const TMatrix4 eye = Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix);
  TShadowFitRecord record;
  // The view may fill only part of the target: 960 of 1920 pixels gives w = 0.5, so the fit covers
  // device x from -0.5 to 0.5.
  const float w = float(pipe.ViewWidth) / pipeW, h = float(pipe.ViewHeight) / pipeH;
  record.Corners = {TVec2{-w, -h}, TVec2{w, -h}, TVec2{w, h}, TVec2{-w, h}};
  Shadow_FitToMap(Matrix_Multiply(eye, pipe.MapProjMatrix), 1, record, zFar, zNear, box);
  if (pipe.MapCameraViewAngle < 0.01f) record.FitFar += 1;
  out.ShadowNear = record.FitNear, out.ShadowFar = record.FitFar;
  // An empty or inverted fit keeps the wide projection made above.
  if (out.ShadowFar > out.ShadowNear && out.ShadowNear > 0)
    pipe.MapProjMatrix = Perspective(pipe.MapCameraViewAngle, aspect, out.ShadowNear, out.ShadowFar);

  Matrix_LookAt(lightPos, out.MapCameraTarget, {0, 1, 0}, pipe.LightViewMatrix);
  out.LightPosView = Vec3_Transform(lightPos, pipe.MapCameraMatrix);
  // Centres a range 4000 deep on the target: a light 10000 away gets depths 8000 to 12000. The
  // light must stand more than 2000 from the target for the near depth to be positive.
  const float d = Length(Sub(lightPos, out.MapCameraTarget)) - 2000;
  TMatrix4 lightProj = Perspective(kLightFov, 1, d, d + 4000);
  TMatrix4 lvp = Matrix_Multiply(pipe.LightViewMatrix, lightProj);

  TVec2 c1, c2, c3, c4;
  Shadow_MinAreaRect(std::span<const TVec3>(record.Outline.data(), size_t(record.OutlineCount)), lvp, c1, c2,
                     c3, c4);
  float l1 = 1, l2 = 1;
  TMatrix4 rect = Matrix_Identity();
  Shadow_RectMatrix(c1, c2, c3, l1, l2, rect, c4);
  record.Corners = {c4, c3, c2, c1};
  Shadow_FitToMap(lvp, 0, record, d + 4000, d, box);
  const float nearL = record.FitNear, farL = record.FitFar;
  // Near and far change only the depth terms of the projection, so the rectangle found with the
  // wide range still fits the new matrix.
  if (farL > nearL && nearL > 0) lightProj = Perspective(kLightFov, 1, nearL, farL);
  lvp = Matrix_Multiply(pipe.LightViewMatrix, lightProj);
  pipe.LightProjMatrix = Matrix_Multiply(lightProj, rect);
  // Positions that arrive in camera space are first taken back to world space, since the light's
  // matrix starts from there.
  const TMatrix4 s = worldSpace ? Matrix_Multiply(lvp, rect)
                                : Matrix_Multiply(Matrix_Multiply(pipe.MapInvCameraMatrix, lvp), rect);
  Shadow_TextureMatrix(s, pipe.ShadowMatrix, pipe.ShadowMapSize);

  // A filter of 1 gives q = 0.005, and a filter of 0 still leaves 0.0001. Dividing by the
  // rectangle's factors relates the step to its size; a zero factor yields 0.
  const float q = 0.0049f * shadowFilter + 0.0001f;
  out.Cascad1XY = {l2 != 0 ? q / l2 : 0, l1 != 0 ? q / l1 : 0, 0.5f, 0};
  const TVec3 t = Vec3_Transform(out.MapCameraTarget, pipe.MapCameraMatrix);
  const TVec3 dv = Sub(t, out.LightPosView);
  const float dl = Length(dv);
  if (dl > 0) {
    const TVec3 nv{dv.x / dl, dv.y / dl, dv.z / dl};
    // The plane faces along the light's direction and lies farL - nearL before the target, so its
    // value at the target is exactly that depth span.
    const float k = (farL - nearL) / dl;
    const TVec3 p{t.x - dv.x * k, t.y - dv.y * k, t.z - dv.z * k};
    out.LightP = {nv.x, nv.y, nv.z, -Dot(nv, p)};
  }
  if (host)
    if (T3D_Scene* scene = MapPipe_Scene(*host)) {
      scene->Constants.SetVector4(PIXEL, 12, "Cascad1_XY", out.Cascad1XY.x, out.Cascad1XY.y, out.Cascad1XY.z,
                                  out.Cascad1XY.w, MAP_SHADER_GROUPS);
      scene->Constants.SetVector4(VERTEX, 28, "LightP", out.LightP.x, out.LightP.y, out.LightP.z,
                                  out.LightP.w, MAP_SHADER_GROUPS);
    }
  return out;
}

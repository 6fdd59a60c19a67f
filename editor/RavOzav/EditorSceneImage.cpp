// The map picture made with the renderer: the whole map from straight above into the map-image
// target, read back from its copy, the view's camera and light left as they were.
#include <algorithm>
#include <cstring>

#include "editor/RavOzav/EditorScene.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"

bool TEditorScene::RenderMapImage(int32_t pixelSize, std::vector<uint32_t>& pixels, int32_t& side) {
  pixels.clear();
  side = 0;
  T3D_Render* render = Host.Render;
  if (!mapOpen_ || !render || !render->Device) return false;
  const T3D_Texture* copy = render->Texture_Get(Pipe.MapImageCopy);
  if (!copy || !copy->OffScreenSurface) return false;
  // The map image moves the camera, its matrices and the sun: all are put back.
  struct TKept {
    TVec3 Pos;
    float Distance, Yaw, Pitch, ViewAngle;
    TMatrix4 Camera, View, Proj, InvCamera;
    TVec3 Sun;
  } kept{Pipe.MapCameraPos,    Pipe.MapCameraDistance, Pipe.MapCameraYaw,   Pipe.MapCameraPitch,
         Pipe.MapCameraViewAngle, Pipe.MapCameraMatrix, Pipe.MapViewMatrix, Pipe.MapProjMatrix,
         Pipe.MapInvCameraMatrix, Light.CurrentLight.LightPos};
  MapPipe_RenderMapImage(Pipe, Host, inputs_, pixelSize);
  Pipe.MapCameraPos = kept.Pos, Pipe.MapCameraDistance = kept.Distance, Pipe.MapCameraYaw = kept.Yaw;
  Pipe.MapCameraPitch = kept.Pitch, Pipe.MapCameraViewAngle = kept.ViewAngle;
  Pipe.MapCameraMatrix = kept.Camera, Pipe.MapViewMatrix = kept.View, Pipe.MapProjMatrix = kept.Proj;
  Pipe.MapInvCameraMatrix = kept.InvCamera;
  Light.CurrentLight.LightPos = kept.Sun;
  Light.LightChanged = true;
  Pipe.MapCameraChanged = 1;
  Pipe.MapSceneChanged = 1;

  const int32_t s = std::min(copy->AllocWidth, copy->AllocHeight);
  if (s < 1) return false;
  TVideoLockedRect rect{};
  if (render->Device->LockRect(copy->OffScreenSurface, &rect, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
  if (rect.pitch < s * 4) {
    render->Device->UnlockRect(copy->OffScreenSurface);
    return false;
  }
  pixels.resize(size_t(s) * size_t(s));
  for (int32_t r = 0; r < s; ++r)
    std::memcpy(&pixels[size_t(r) * size_t(s)], static_cast<const uint8_t*>(rect.bits) + size_t(r) * size_t(rect.pitch),
                size_t(s) * 4);
  render->Device->UnlockRect(copy->OffScreenSurface);
  side = s;
  return true;
}

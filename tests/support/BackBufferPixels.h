#pragma once
// The offscreen device's back buffer read back as RGB rows (top first), for checks on what a
// frame shows and for the PNGs a person looks at.
#include <cstdint>
#include <vector>

#include "engine/Tv6_Render/Render.h"
#include "platform/Video/VideoDevice.h"

// Empty when the buffer cannot be copied or read.
inline std::vector<uint8_t> BackBuffer_ReadRgb(T3D_Render& render, int32_t w, int32_t h) {
  TVideoDevice* device = render.Device;
  TVideoSurface* copy = nullptr;
  if (!device || !render.BackBuffer ||
      device->CreateOffscreenPlainSurface(w, h, render.BackBuffer->Format(), D3DPOOL_SYSTEMMEM, &copy) !=
          D3D_OK)
    return {};
  std::vector<uint8_t> rgb;
  TVideoLockedRect locked{};
  if (device->GetRenderTargetData(render.BackBuffer, copy) == D3D_OK &&
      device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    rgb.resize(size_t(w * h * 3));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* texel = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
        for (int k = 0; k < 3; ++k) rgb[size_t((y * w + x) * 3 + k)] = texel[2 - k];
      }
    device->UnlockRect(copy);
  }
  device->Release(copy);
  return rgb;
}

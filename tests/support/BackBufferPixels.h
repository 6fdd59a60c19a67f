#pragma once
// A surface of the offscreen device (a frame's back buffer, a render target) read back as RGB rows
// (top first), for checks on what a frame shows and for the PNGs a person looks at.
#include <cstdint>
#include <vector>

#include "platform/Video/VideoDevice.h"

// w x h pixels of a 32-bit surface; black where it cannot be copied or read.
inline std::vector<uint8_t> Surface_ReadRgb(TVideoDevice* device, TVideoSurface* surface, int32_t w,
                                            int32_t h) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  TVideoSurface* copy = nullptr;
  if (!device || !surface ||
      device->CreateOffscreenPlainSurface(w, h, surface->Format(), D3DPOOL_SYSTEMMEM, &copy) != D3D_OK)
    return rgb;
  TVideoLockedRect locked{};
  if (device->GetRenderTargetData(surface, copy) == D3D_OK &&
      device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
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

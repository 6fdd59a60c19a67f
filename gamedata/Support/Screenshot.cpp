/*
 * Copies a rectangle of a 32-bit texture into a TGA image in memory and writes it out in one go.
 * The checks come first, then the choice of a surface to lock, the pixel copy, the release of the
 * temporary texture and last the write. Refusals go through one helper that logs the reason and
 * gives false.
 */
#include "gamedata/Support/Screenshot.h"

#include <vector>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char Routine[] = "RenderTarget_SaveTGA";
constexpr size_t TgaHeaderSize = 18;

bool Refuse(const std::string& fileName, const char* reason) {
  Engine_AppendError(Routine, fileName, reason);
  return false;
}

}  // namespace

bool RenderTarget_SaveTGA(T3D_Render& render, int32_t slot, const std::string& fileName, int32_t left,
                          int32_t top, int32_t right, int32_t bottom) {
  T3D_Texture* texture = render.Texture_Get(slot);
  if (!render.Device || texture == nullptr || T3D_Texture::BitsPerPixel(texture->Format) != 32)
    return Refuse(fileName, "TEXTURE NOT READABLE");
  // The rectangle must lie inside the surface: nothing past it is ever read.
  if (left < 0 || top < 0 || right <= left || bottom <= top || right > texture->AllocWidth ||
      bottom > texture->AllocHeight || right - left > 0xFFFF || bottom - top > 0xFFFF)
    return Refuse(fileName, "RECTANGLE OUTSIDE THE TEXTURE");

  // A render target is read through an off-screen copy of its own size.
  int32_t copySlot = -1;
  TVideoSurface* surface = texture->OffScreen ? texture->OffScreenSurface : nullptr;
  if (texture->RenderTarget && texture->Surface) {
    copySlot = render.Texture_Create(TEXTURE_OFFSCREEN, texture->AllocWidth, texture->AllocHeight, 1,
                                     texture->Format, 0);
    render.Texture_GetRenderTargetData(slot, copySlot);
    T3D_Texture* copy = render.Texture_Get(copySlot);
    surface = copy ? copy->OffScreenSurface : nullptr;
  }
  if (surface == nullptr) {
    // The copy's slot has to be given back on this early way out too.
    if (copySlot >= 0) render.Texture_Flush(copySlot, true);
    return Refuse(fileName, "TEXTURE NOT READABLE");
  }

  const int32_t w = right - left, h = bottom - top;
  // The buffer starts zeroed, so header bytes not set below stay 0. A 100 x 50 rectangle takes 18
  // + 100 * 50 * 3 = 15018 bytes.
  std::vector<uint8_t> file(TgaHeaderSize + size_t(w) * size_t(h) * 3, 0);
  file[2] = 2;  // uncompressed true colour
  // Sizes are stored low byte first: a width of 300 gives 44 and 1. Two bytes a side are why more
  // than 0xFFFF is refused above.
  file[12] = uint8_t(w), file[13] = uint8_t(w >> 8);
  file[14] = uint8_t(h), file[15] = uint8_t(h >> 8);
  file[16] = 24;
  file[17] = 0x20;  // top row first
  TVideoLockedRect locked{};
  TVideoRect rect{left, top, right, bottom};
  D3D_GUARD(OP_LOCKRECT, render.Device->LockRect(surface, &locked, &rect, D3DLOCK_READONLY));
  // Locking with a rectangle makes the bits start at its top left pixel, so left and top are not
  // added again below.
  const uint8_t* bits = static_cast<const uint8_t*>(locked.bits);
  uint8_t* out = file.data() + TgaHeaderSize;
  for (int32_t y = 0; y < h; ++y) {
    // Rows lie pitch bytes apart, which can be more than four times the width.
    const uint8_t* row = bits + size_t(y) * size_t(locked.pitch);
    for (int32_t x = 0; x < w; ++x, out += 3) {
      out[0] = row[x * 4];
      out[1] = row[x * 4 + 1];
      out[2] = row[x * 4 + 2];
    }
  }
  D3D_GUARD(OP_UNLOCKRECT, render.Device->UnlockRect(surface));
  // Comes after the unlock, because the locked surface belongs to this copy.
  if (copySlot >= 0) render.Texture_Flush(copySlot, true);
  if (!Platform_WriteFileAtomic(fileName, file.data(), file.size()))
    return Refuse(fileName, "FILE NOT WRITTEN");
  return true;
}

bool RenderTarget_SaveTGA(int32_t slot, const std::string& fileName, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  TSupportRender& s = SupportRender();
  if (!s.Render) return Refuse(fileName, "TEXTURE NOT READABLE");
  return RenderTarget_SaveTGA(*s.Render, slot, fileName, left, top, right, bottom);
}

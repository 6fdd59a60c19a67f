/*
 * Gives a test one object that owns a renderer, a temporary folder, a scene and a target texture.
 * Init must succeed first: it writes the shader pair, starts the renderer and creates the scene
 * and the target. The test then puts its fonts or images in Folder, queues sprites in the scene
 * and calls Draw, which empties the overlay and copies the target into memory. Red and LitColumns
 * answer from that copy until the next Draw. The free functions read back a given 32-bit surface
 * or make image bytes to load.
 */
#pragma once
// Draws a scene's overlay into a render target on the offscreen context and reads the pixels
// back: white-on-black blending, point sampling, so a drawn texel shows as its alpha in red.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/SpriteOverlay.h"
#include "engine/Tv6_Render/Texture.h"
#include "platform/System/FileSystem.h"

inline const char* kSpriteVertexShader =
    "in vec4 tv_Position; in vec2 tv_TexCoord; in vec4 tv_Color;\n"
    "out vec2 uv; out vec4 color;\n"
    "void main() { gl_Position = tv_Pretransformed(tv_Position); uv = tv_TexCoord; color = tv_Color; }\n";
// Texel and vertex colour are multiplied channel by channel, so a white vertex colour leaves the
// texel as it is. The names uv and color must match the outputs of the vertex shader.
inline const char* kSpritePixelShader =
    "in vec2 uv; in vec4 color;\n"
    "void main() { tv_FragColor = texture(tv_Sampler[0], uv) * color; }\n";

// The red channel of a 32-bit surface (a target's or the back buffer), row by row; width is set.
inline std::vector<uint8_t> Surface_ReadRed(TVideoDevice& device, TVideoSurface* surface, int32_t& width) {
  TVideoSurface* copy = nullptr;
  const int32_t w = surface->Width(), h = surface->Height();
  std::vector<uint8_t> red;
  // An empty vector is the sign of failure. This early return also leaves width as the caller
  // passed it, so check the vector first.
  if (device.CreateOffscreenPlainSurface(w, h, surface->Format(), D3DPOOL_SYSTEMMEM, &copy) != D3D_OK)
    return red;
  TVideoLockedRect locked{};
  if (device.GetRenderTargetData(surface, copy) == D3D_OK &&
      device.LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    red.resize(size_t(w) * size_t(h));
    // Rows are addressed through the pitch, which may exceed w * 4. With a pitch of 64, pixel (3,
    // 1) has its red byte at 64 + 12 + 2 = 78.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        red[size_t(y) * size_t(w) + size_t(x)] =
            static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2];
    device.UnlockRect(copy);
  }
  device.Release(copy);
  width = w;
  return red;
}

// An uncompressed 32-bit TGA of one colour (blue, green, red, alpha bytes), top row first.
inline std::vector<uint8_t> SolidTga(int w, int h, uint32_t bgra = 0xFFFFFFFF) {
  std::vector<uint8_t> tga(18, 0);
  // Sizes are stored low byte first: a width of 300 becomes 44 in byte 12 and 1 in byte 13.
  tga[2] = 2, tga[12] = static_cast<uint8_t>(w), tga[13] = static_cast<uint8_t>(w >> 8);
  tga[14] = static_cast<uint8_t>(h), tga[15] = static_cast<uint8_t>(h >> 8), tga[16] = 32, tga[17] = 0x28;
  // The lowest byte of bgra is written first, so 0x80FF0000 gives blue 0, green 0, red 255 and
  // alpha 128.
  for (int i = 0; i < w * h; ++i)
    tga.insert(tga.end(), {static_cast<uint8_t>(bgra), static_cast<uint8_t>(bgra >> 8),
                           static_cast<uint8_t>(bgra >> 16), static_cast<uint8_t>(bgra >> 24)});
  return tga;
}

class TOffscreenSprites {
 public:
  T3D_Render Render;
  std::string Folder;
  int32_t Scene = -1, VertexShader = -1, PixelShader = -1, Target = -1;
  int32_t Width = 0, Height = 0;

  // A fresh folder for the test's files, with the sprite shader pair in it.
  bool Init(const std::string& name, int32_t width, int32_t height) {
    Width = width, Height = height;
    // The process id keeps test programs that run side by side apart. Two objects with the same
    // name in one process would share the folder, and the second Init would delete the first one's
    // files.
    Folder =
        (std::filesystem::temp_directory_path() / ("tv_" + name + "_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    // Both sources must be on disk before the loads below, which use the same base names with a
    // .bin ending.
    Write("Sprite_VS.glsl", kSpriteVertexShader);
    Write("Sprite_PS.glsl", kSpritePixelShader);
    if (!Render.Init(nullptr, width, height, false, 0, 0, 75)) return false;
    VertexShader = Render.Shader_Load(Folder + "/Sprite_VS.bin", 1);
    PixelShader = Render.Shader_Load(Folder + "/Sprite_PS.bin", 0);
    Scene = Render.Scene_Create("2D");
    Target = Render.Texture_Create(1, width, height, 1, 21, 75);
    return Render.Texture_Get(Target) != nullptr && Render.Texture_Get(Target)->Surface != nullptr;
  }
  ~TOffscreenSprites() {
    // Sprites and fonts are freed here because Render, a member, is destroyed only after this body
    // ends.
    Render_FreeSprites(Render);
    Render_FreeFonts(Render);
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
  }
  void Write(const std::string& name, const std::string& text) {
    Platform_WriteFileAtomic(Folder + "/" + name, text.data(), text.size());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Platform_WriteFileAtomic(Folder + "/" + name, bytes.data(), bytes.size());
  }

  // Clears the target to black, draws the scene's overlay as a "GUI" pass would and empties it.
  void Draw() {
    TVideoDevice* device = Render.Device;
    T3D_Texture* target = Render.Texture_Get(Target);
    device->SetRenderTarget(0, target->Surface);
    device->SetDepthStencilSurface(target->DepthSurface);
    device->SetViewport(0, 0, Width, Height, 0, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    T3D_RenderStates states;
    RenderState_SetField(RS_CULL, 0, states);
    RenderState_SetField(RS_ZWRITE, 0, states);
    RenderState_SetField(RS_ZFUNC, 0, states);
    RenderState_SetField(RS_FILTER0, 0, states);
    RenderState_SetField(RS_ALPHAMODE, 0x02000000, states);
    RenderState_SetField(RS_SRCBLEND, 2, states);
    RenderState_SetField(RS_DESTBLEND, 2, states);
    Render.States_Apply(states);
    Render.Shaders_Set(VertexShader, PixelShader);
    T3D_Overlay& overlay = Render.Scene_Get(Scene)->Overlay;
    Sprite_DrawOverlay(Render, overlay, "GUI", template_);
    // Emptying the overlay and resetting its clip state lets the next Draw start with just what
    // was queued since.
    overlay.Items.clear();
    overlay.ClipDepth = 0;
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    ReadBack();
  }

  // Red channel of a pixel after Draw.
  int Red(int32_t x, int32_t y) const {
    // Outside the target the result is -1, so a test for "greater than 0" treats such a pixel as
    // unlit.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
    return pixels_[static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * 4 + 2];
  }
  // Columns of a row range holding anything drawn.
  std::vector<int32_t> LitColumns(int32_t y0, int32_t y1) const {
    std::vector<int32_t> columns;
    // Columns come out in ascending order, once each, because the break stops at the first lit
    // row. Row y1 itself is not examined.
    for (int32_t x = 0; x < Width; ++x)
      for (int32_t y = y0; y < y1; ++y)
        if (Red(x, y) > 0) {
          columns.push_back(x);
          break;
        }
    return columns;
  }

 private:
  void ReadBack() {
    TVideoDevice* device = Render.Device;
    TVideoSurface* copy = nullptr;
    // A failed ASSERT leaves just this function: Draw still returns normally, and pixels_ keeps
    // its earlier content.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(Width, Height, 21, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(Render.Texture_Get(Target)->Surface, copy), D3D_OK);
    TVideoLockedRect locked{};
    ASSERT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    pitch_ = locked.pitch;
    pixels_.assign(static_cast<uint8_t*>(locked.bits),
                   static_cast<uint8_t*>(locked.bits) + size_t(pitch_) * Height);
    device->UnlockRect(copy);
    device->Release(copy);
  }

  T3D_ConstantTemplate template_;
  std::vector<uint8_t> pixels_;
  int32_t pitch_ = 0;
};

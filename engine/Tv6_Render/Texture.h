#pragma once
// T3D_Texture: a picture read from a ".TGA" or ".DDS" file, or a surface made for drawing (render
// target, off-screen copy, default texture). Its pixel data waits in levels until it is uploaded;
// with keep-data set it stays, so the texture can be made again after a flush or a device reset.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Resource.h"
#include "engine/Tv6_System/PixelBuffer.h"

class TVideoTexture;
class TVideoSurface;

enum : uint8_t { TEXTURE_OFFSCREEN = 0, TEXTURE_RENDERTARGET = 1, TEXTURE_DEFAULT = 2 };

class T3D_Texture : public T3D_UniversalResource {
 public:
  int32_t Group = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;
  std::vector<TPixelBuffer*> Levels;  // level 0 first
  int32_t AllocWidth = 0, AllocHeight = 0;
  int32_t ByteSize = 0;
  int32_t Format = 0;
  int32_t LevelCount = 1;
  uint8_t RenderTarget = 0;
  uint8_t OffScreen = 0;
  uint8_t AutoMips = 0;
  TVideoTexture* Texture = nullptr;
  TVideoSurface* Surface = nullptr;       // level 0 of a render target
  TVideoSurface* DepthSurface = nullptr;  // a render target's own depth buffer
  int32_t DepthFormat = 0;
  TVideoSurface* OffScreenSurface = nullptr;

  T3D_Texture(T3D_Render* owner, bool autoMips, bool keepData);
  ~T3D_Texture();

  // Bits per texel of a format (4 for DXT1, 8 for DXT3 and DXT5, 0 for unknown formats).
  static int32_t BitsPerPixel(int32_t format);
  // The smallest power of two, at least 2, not below the size.
  static int32_t AllocatedSize(int32_t size);

  void LoadFile(const std::string& path);
  void Setup(const std::string& name, uint8_t kind, int32_t width, int32_t height, int32_t levels,
             int32_t format, int32_t depthFormat);
  void Update(bool recreate);
  void Release(bool freeData);
  void FreeLevels();

 private:
  void ReleaseObjects();
  void Upload();
};

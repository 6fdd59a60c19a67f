/*
 * Holds a picture's pixel levels in memory and turns them into device textures or surfaces.
 * LoadFile or Setup only records format, sizes and levels; Update then creates the device object,
 * or queues itself when the renderer wants the work deferred, and Upload copies the levels in.
 * Release undoes the creation, after which Update can make the object again. State tells whether
 * creation has been done, and the renderer's TextureBytes and LiveTextures have to be raised and
 * lowered in matching steps.
 */
#include "engine/Tv6_Render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Render.h"

T3D_Texture::T3D_Texture(T3D_Render* owner, bool autoMips, bool keepData)
    : T3D_UniversalResource(owner, keepData), AutoMips(autoMips ? 1 : 0) {}

T3D_Texture::~T3D_Texture() { FreeLevels(); }

// The result is in bits because DXT1 takes half a byte per texel: 256 by 256 gives 32768 bytes.
// The 0 for an unknown format makes its byte counts 0 and stops Upload for uncompressed data.
int32_t T3D_Texture::BitsPerPixel(int32_t f) {
  if (f == D3DFMT_DXT1) return 4;
  if (f == D3DFMT_DXT3 || f == D3DFMT_DXT5 || f == 50) return 8;
  switch (f) {
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 51:
    case 60:
    case 61:
    case 70:
    case 80:
    case 81:
    case 111:
      return 16;
    case 21:
    case 22:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 62:
    case 63:
    case 64:
    case 67:
    case 68:
    case 69:
    case 71:
    case 75:
    case 82:
    case 112:
    case 114:
      return 32;
    case 36:
    case 113:
    case 115:
      return 64;
    case 116:
      return 128;
    default:
      return 0;
  }
}

// Doubles from 2, so 300 gives 512, 256 stays 256, and 0 gives 2. The bound at 1 << 30 ends the
// loop before s could overflow.
int32_t T3D_Texture::AllocatedSize(int32_t size) {
  int32_t s = 2;
  while (s < size && s < (1 << 30)) s *= 2;
  return s;
}

void T3D_Texture::FreeLevels() { Image_FreeLevels(Levels); }

void T3D_Texture::LoadFile(const std::string& path) {
  SetFile(path);
  size_t dot = Name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : Name.substr(dot + 1);
  // Upper-casing lets ".dds" and ".DDS" pick the same reader. Any other extension leaves Levels
  // empty.
  for (char& c : ext) c = char(std::toupper(uint8_t(c)));
  FreeLevels();
  if (ext == "TGA") {
    TPixelBuffer* level = nullptr;
    int32_t format = 0;
    if (Load_TGA(path, format, level)) {
      Format = format;
      Levels.push_back(level);
      ImageWidth = level->width, ImageHeight = level->height;
    }
  } else if (ext == "DDS") {
    int32_t format = 0, width = 0, height = 0;
    if (Load_DDS(path, format, Levels, width, height)) {
      Format = format, ImageWidth = width, ImageHeight = height;
      // The file brought its own smaller levels, so none are to be generated.
      if (Levels.size() > 1) AutoMips = 0;
    }
  }
  // A size of 0 still becomes 2 here, so for a new texture whose file was refused it is the Format
  // of 0 that keeps Update from creating anything.
  AllocWidth = AllocatedSize(ImageWidth);
  AllocHeight = AllocatedSize(ImageHeight);
}

// Only the default kind is rounded up to powers of two; render targets and off-screen surfaces
// keep the exact size asked for. No device object exists until Update runs.
void T3D_Texture::Setup(const std::string& name, uint8_t kind, int32_t width, int32_t height, int32_t levels,
                        int32_t format, int32_t depthFormat) {
  Name = name;
  if (kind == TEXTURE_DEFAULT) {
    AllocWidth = AllocatedSize(width), AllocHeight = AllocatedSize(height);
  } else {
    AllocWidth = width, AllocHeight = height;
  }
  LevelCount = levels, Format = format, DepthFormat = depthFormat;
  OffScreen = kind == TEXTURE_OFFSCREEN ? 1 : 0;
  RenderTarget = kind == TEXTURE_RENDERTARGET ? 1 : 0;
}

void T3D_Texture::ReleaseObjects() {
  TVideoDevice* device = Owner ? Owner->Device : nullptr;
  if (RenderTarget) {
    // The level-0 surface belongs to the texture; the depth surface is its own object.
    if (device && DepthSurface) device->Release(DepthSurface);
    Surface = nullptr, DepthSurface = nullptr;
    if (Owner) {
      // Computed again from the current fields, so DepthFormat and the allocated size must still
      // be those Update counted with. A render target that Update created was counted twice in
      // LiveTextures, hence this decrement and the common one below.
      Owner->TextureBytes -= BitsPerPixel(DepthFormat) * AllocWidth * AllocHeight / 8;
      Owner->LiveTextures -= 1;
    }
  }
  if (device && Texture) device->Release(Texture);
  if (device && OffScreenSurface) device->Release(OffScreenSurface);
  Texture = nullptr, OffScreenSurface = nullptr;
  if (Owner) {
    Owner->TextureBytes -= ByteSize;
    Owner->LiveTextures -= 1;
  }
}

void T3D_Texture::Update(bool recreate) {
  T3D_Render* owner = Owner;
  if (owner && owner->Deferred_Required()) {
    // 64-bit arithmetic keeps large sizes from overflowing before the cost is capped; 512 by 512
    // at 32 bits costs 1048576 bytes.
    int64_t cost = int64_t(BitsPerPixel(Format)) * AllocWidth * AllocHeight / 8;
    owner->Deferred_Queue(DEFERRED_TEXTURE, int32_t(std::min<int64_t>(cost, INT32_MAX)), this);
    return;
  }
  if (!owner || !owner->Device) return;
  TVideoDevice* d = owner->Device;
  // The old object goes first, while ByteSize still holds the amount that was added for it.
  if (State == RESOURCE_MADE && recreate) ReleaseObjects();
  if (recreate || State != RESOURCE_MADE) {
    // A texture without a known format or size (a refused picture) gets no device object.
    if (Format == 0 || AllocWidth <= 0 || AllocHeight <= 0 || AllocWidth > owner->Adapter.maxTextureSize ||
        AllocHeight > owner->Adapter.maxTextureSize) {
      // Marked as made although there is no object, so a later Update without recreate does not
      // try again; Upload returns at once on the null Texture.
      State = RESOURCE_MADE;
      ByteSize = 0;
      owner->LiveTextures += 1;
      if (!KeepData) FreeLevels();
      return;
    }
    // The first matching branch wins, so a picture's own levels take precedence over generated
    // ones. Managed textures survive a device reset, while those in the default pool have to be
    // released before it and made again.
    if (RenderTarget) {
      D3D_GUARD(OP_CREATETEXTURE, d->CreateTexture(AllocWidth, AllocHeight, 1, D3DUSAGE_RENDERTARGET, Format,
                                                   D3DPOOL_DEFAULT, &Texture));
      D3D_GUARD(OP_GETSURFACELEVEL, d->GetSurfaceLevel(Texture, 0, &Surface));
      if (DepthFormat != 0)
        D3D_GUARD(
            OP_CREATEDEPTHSTENCILSURFACE,
            d->CreateDepthStencilSurface(AllocWidth, AllocHeight, DepthFormat, 0, 0, true, &DepthSurface));
      owner->TextureBytes += BitsPerPixel(DepthFormat) * AllocWidth * AllocHeight / 8;
      owner->LiveTextures += 1;
    } else if (OffScreen) {
      D3D_GUARD(OP_CREATEOFFSCREENPLAINSURFACE,
                d->CreateOffscreenPlainSurface(AllocWidth, AllocHeight, Format, D3DPOOL_SYSTEMMEM,
                                               &OffScreenSurface));
    } else if (Levels.size() > 1) {
      D3D_GUARD(OP_CREATETEXTURE, d->CreateTexture(AllocWidth, AllocHeight, int32_t(Levels.size()), 0, Format,
                                                   D3DPOOL_MANAGED, &Texture));
    } else if (AutoMips) {
      // A level count of 0 asks Direct3D for the full mip chain.
      D3D_GUARD(OP_CREATETEXTURE, d->CreateTexture(AllocWidth, AllocHeight, 0, D3DUSAGE_AUTOGENMIPMAP, Format,
                                                   D3DPOOL_MANAGED, &Texture));
    } else if (LevelCount < 2) {
      D3D_GUARD(OP_CREATETEXTURE,
                d->CreateTexture(AllocWidth, AllocHeight, 1, 0, Format, D3DPOOL_MANAGED, &Texture));
    } else {
      D3D_GUARD(OP_CREATETEXTURE,
                d->CreateTexture(AllocWidth, AllocHeight, LevelCount, 0, Format, D3DPOOL_DEFAULT, &Texture));
    }
    double bytes = double(AllocWidth) * double(AllocHeight);
    // Smaller levels add about a third: 256 by 256 goes from 65536 to 87381 texels, or 349524
    // bytes at 32 bits.
    if (Levels.size() > 1 || AutoMips || LevelCount > 1) bytes = std::nearbyint(bytes * 1.3333333);
    ByteSize = int32_t(std::min(bytes * BitsPerPixel(Format) / 8, double(INT32_MAX)));
    owner->TextureBytes += ByteSize;
    owner->LiveTextures += 1;
  }
  State = RESOURCE_MADE;
  // Also reached when nothing had to be created, so Update(false) sends newly loaded levels into
  // the existing texture. It must come before FreeLevels, which drops the pixels.
  if (!Levels.empty() && Levels[0]) Upload();
  if (!KeepData) FreeLevels();
}

void T3D_Texture::Upload() {
  TVideoDevice* d = Owner->Device;
  if (!Texture) return;
  if (Video_IsCompressed(Format)) {
    int32_t w = ImageWidth;
    // The device texture may have fewer levels than the picture, so the smaller count bounds the
    // loop.
    int32_t levels = std::min<int32_t>(int32_t(Levels.size()), Texture->Levels());
    for (int32_t i = 0; i < levels; ++i) {
      TPixelBuffer* b = Levels[i];
      // The picture's own blocks; the rest of a larger allocated level stays as made.
      int32_t lw = std::max(1, AllocWidth >> i), lh = std::max(1, AllocHeight >> i);
      // Compressed data is copied in 4 by 4 blocks, so a width of 10 is rounded up to 12, then cut
      // to the allocated level. In these buffers height counts rows of blocks and width serves as
      // the pitch in bytes.
      int32_t rw = std::min(((w + 3) / 4) * 4, lw), rh = std::min(b->height * 4, lh);
      if (rw > 0 && rh > 0)
        D3D_GUARD(OP_UNLOCKRECT,
                  d->UploadTextureLevel(Texture, i, 0, 0, rw, rh, b->data, b->width, b->height));
      w = std::max(1, w / 2);
    }
  } else {
    TPixelBuffer* b = Levels[0];
    int32_t bytes = BitsPerPixel(Format) / 8;
    // Pixels of another size than the format's would be read with the wrong pitch, so the texture
    // is left as made.
    if (bytes == 0 || b->bitsPerPixel / 8 != bytes) return;
    int32_t rw = std::min(b->width, AllocWidth), rh = std::min(b->height, AllocHeight);
    if (rw > 0 && rh > 0)
      D3D_GUARD(OP_UNLOCKRECT,
                d->UploadTextureLevel(Texture, 0, 0, 0, rw, rh, b->data, b->width * bytes, rh));
  }
}

// Without freeData the name, sizes and levels stay, ready for another Update. The sizes are
// cleared only after ReleaseObjects, which needs them for its byte count.
void T3D_Texture::Release(bool freeData) {
  if (State == RESOURCE_RELEASED) return;
  if (State == RESOURCE_MADE) ReleaseObjects();
  if (freeData) {
    Name.clear();
    Format = 0, AllocWidth = 0, AllocHeight = 0, Group = 0;
    FreeLevels();
  }
  State = RESOURCE_RELEASED;
}

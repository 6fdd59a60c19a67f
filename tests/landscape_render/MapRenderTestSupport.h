#pragma once
// Fixtures of the map render tests: a renderer on the offscreen context, a program folder with
// small landscape textures (solid DXT1 tiles), models written with the engine's saver, small maps,
// and the frame written out as a PNG for a person to look at.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/PngWrite.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/Render/MapRender.h"
#include "tests/support/TestSupport.h"

namespace maptest {

inline uint16_t Rgb565(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

// A DXT1 picture of tiles x tiles solid squares of 4-texel blocks each `blocks` blocks wide;
// colours[ty * tiles + tx] is the 0xRRGGBB of tile (tx, ty), top row first.
inline std::string TiledDds(int32_t tiles, int32_t blocks, const std::vector<uint32_t>& colours) {
  const int32_t size = tiles * blocks * 4;
  std::string f(128, '\0');
  std::memcpy(f.data(), "DDS ", 4);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  put(4, 124), put(8, 0x1007), put(12, size), put(16, size), put(28, 1), put(76, 32), put(80, 4);
  std::memcpy(&f[84], "DXT1", 4);
  for (int32_t by = 0; by < size / 4; ++by)
    for (int32_t bx = 0; bx < size / 4; ++bx) {
      const uint16_t c = Rgb565(colours[size_t((by / blocks) * tiles + bx / blocks)]);
      // colour0 > colour1 keeps the four-colour (opaque) mode; index 0 everywhere.
      const uint16_t c0 = c == 0 ? 1 : c, c1 = c == 0 ? 0 : uint16_t(c - 1);
      f.append(reinterpret_cast<const char*>(&c0), 2).append(reinterpret_cast<const char*>(&c1), 2);
      f.append(4, '\0');
    }
  return f;
}
inline std::string SolidDds(uint32_t rgb) { return TiledDds(1, 2, {rgb}); }

// A program folder with the landscape textures: texture 1 of the atlases green, 2 brown, 3 grey.
class TLandscapeFolder {
 public:
  explicit TLandscapeFolder(const std::string& prefix) : folder_(prefix) {
    std::vector<uint32_t> atlas(16, 0x808080);
    atlas[0] = 0x3C9628, atlas[1] = 0x8C6A3C, atlas[2] = 0x9A9A9A;
    Write("Landscape/LandTextures.DDS", TiledDds(4, 4, atlas));
    Write("Landscape/HillTextures.DDS", TiledDds(4, 4, atlas));
    for (const char* n :
         {"LandTextures_n", "HillTextures_n", "WaterRipple1_n", "WaterRipple2_n", "ForestTexture_n"})
      Write(std::string("Landscape/") + n + ".DDS", SolidDds(0x8080FF));
    Write("Landscape/WaterSky.DDS", SolidDds(0xA0C8F0));
    Write("Landscape/ForestTexture_d.DDS", SolidDds(0x2E7D32));
    Write("Landscape/Error.DDS", SolidDds(0xFF00FF));
  }
  std::string Engine() const { return NativeToEnginePath(folder_.Path().string()) + "\\"; }
  std::string Engine(const std::string& relative) const { return Engine() + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = folder_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  TMapRenderHost Host(T3D_Render* render, TMapProgram program = TMapProgram::Game) const {
    TMapRenderHost host;
    host.Render = render;
    host.Folders = Folders_Build(Engine());
    host.Folders.LandscapeShadersFolder =
        NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Landscape/Shaders") + "\\";
    host.Program = program;
    return host;
  }

 private:
  TTestFolder folder_;
};

// Writes RGB rows (top first) as a PNG into the build folder.
inline void WritePng(const std::string& name, int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  Png_Write(std::string(TV_BUILD_DIR) + "/" + name, w, h, rgb);
}

// A flat dry map of side n: texture 1 everywhere at full weight, kind LandFlat, full sky light.
inline std::unique_ptr<TMapState> FlatMap(int32_t n) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = n;
  map->MapInitRecord.CliffAngle = 45;
  map->MapInitRecord.ScatterHeight = 1000.0f;
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      cell.Kind = 4;
      cell.WaterHeight = -1000;
      cell.TextureWeights[0] = 100;
      cell.SkyLight = 255;
      cell.LightFactor = 255;
    }
  return map;
}

}  // namespace maptest

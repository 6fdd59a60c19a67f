#pragma once
// The map AI test's top view of the map without a window: the map's inner area (the cells
// 128 .. N - 128) on an S x S picture, the three base pictures made from the path finder's grids
// (terrain costs, one army's costs with its penalties, one army's distances), and the overlays a
// redraw puts on a copy of the base: the living computer armies with their headings, and the
// paths and patrol points of the two followed armies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

class TMapAITest;

// Pixels 0xFFRRGGBB, row by row. A redraw keeps which pixels it set over which base, so that the
// next redraw over the same base puts back only those instead of copying the whole picture.
struct TMapAIPicture {
  int32_t Side = 0;
  std::vector<uint32_t> Pixels;
  uint64_t Version = 0;      // a new number each time a picture is made
  uint64_t BaseVersion = 0;  // of the base a redraw copied
  std::vector<uint32_t> Touched;

  void Make(int32_t side, uint32_t colour = 0xFF000000u);
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Side && y < Side; }
  void Set(int32_t x, int32_t y, uint32_t colour) {
    if (!Inside(x, y)) return;
    const uint32_t i = uint32_t(y) * uint32_t(Side) + uint32_t(x);
    Pixels[i] = colour;
    Touched.push_back(i);
  }
  uint32_t At(int32_t x, int32_t y) const { return Inside(x, y) ? Pixels[size_t(y) * size_t(Side) + size_t(x)] : 0; }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
};

constexpr uint32_t MapAI_Rgb(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

struct TMapAIPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TMapAIPoint&) const = default;
};
// Map cell to picture point for a map of side n on a picture of side s.
TMapAIPoint MapAIPicture_MapToPicture(int32_t n, int32_t s, int32_t x, int32_t y);
// Picture point to the packed map cell (x + y x 65536) under it.
uint32_t MapAIPicture_PictureToMap(int32_t n, int32_t s, int32_t px, int32_t py);

// Colours of a cost, a penalised cost and a distance value.
uint32_t MapAIPicture_TerrainColour(int32_t v);
uint32_t MapAIPicture_DensityColour(int32_t v);
uint32_t MapAIPicture_DistanceColour(int32_t v);
enum class TMapAIGrid : uint8_t { Terrain, Density, Distance };
// The grid sampled pixel by pixel into a new picture (black where nothing is sampled).
TMapAIPicture MapAIPicture_Sample(const TPF_Grid* grid, int32_t n, int32_t s, TMapAIGrid kind);

// The overlay marks: the first entries of the ring of offsets round a point.
extern const std::array<TMapAIPoint, 21> MapAIRing;

// The redraw: a copy of base with the armies and, where showPath is set, the followed armies'
// paths and patrol points.
void MapAIPicture_Draw(const TMapAITest& test, const TMapAIPicture& base, const std::array<bool, 2>& showPath,
                       TMapAIPicture& image);

#pragma once
// The minimap painted from the terrain without the renderer: every grid vertex adds its shaded
// texture colours (or its water colours) to the pixels it falls on, weighted by how near it lies.
// A brush stroke repaints only the pixels around it. Colours are 0x00BBGGRR (red in the low byte).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TMinimapColours {
  std::array<uint32_t, 17> Land{};  // by texture slot 1..16
  uint32_t Shallow = 0, Deep = 0;
  int32_t MaxChannel = 1;  // the largest byte among the land colours
};
// From the settings' texture colours: the sixteen textures first, then the two waters last.
TMinimapColours Minimap_Colours(const int32_t* textureColours, int32_t count);

class TMinimap {
 public:
  static constexpr int32_t AccumulatorSide = 1025;
  TMinimap();

  // The whole map (cells 0..N) or its inner area (128..N - 128) at p x p pixels; rowStep runs
  // after every 32nd row. light: the direction to the sun.
  const std::vector<uint32_t>& Generate(const TMapState& map, const std::array<float, 3>& light,
                                        bool wholeMap, int32_t p, const std::function<void()>& rowStep = {});
  // Repaints the pixels around vertex (x, z) from the cells within radius; false when there is
  // no picture yet.
  bool UpdateCells(const TMapState& map, const std::array<float, 3>& light, int32_t x, int32_t z,
                   int32_t radius);
  // Adds vertex (x, z) to the accumulator.
  void PaintCell(const TMapState& map, int32_t x, int32_t z);
  // The pixels of a vertex box, both ends included: [I0, I1] along x, [O0, O1] along z (a
  // picture row is Side() - 1 - o).
  struct TPixelBox {
    int32_t I0 = 0, I1 = -1, O0 = 0, O1 = -1;
  };
  // Repaints the pixels of the vertex box x0..x1, z0..z1 from the vertices of the box that take
  // accepts; pixels that get none keep their colour. Empty when there is no picture.
  TPixelBox RepaintBox(const TMapState& map, const std::array<float, 3>& light, int32_t x0, int32_t x1,
                       int32_t z0, int32_t z1, const std::function<bool(int32_t x, int32_t z)>& take);

  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  int32_t Side() const { return side_; }
  // Channel sums and weight of one pixel.
  const float* Sums(int32_t px, int32_t pz) const { return &acc_[Index(px, pz)]; }

  TMinimapColours Colours;

 private:
  static size_t Index(int32_t px, int32_t pz) { return (size_t(px) * AccumulatorSide + size_t(pz)) * 4; }
  void Prepare(const TMapState& map, const std::array<float, 3>& light);
  void SetPixel(int32_t i, int32_t o, bool round);

  std::vector<float> acc_;  // allocated once: a minimap allocates nothing but its picture
  std::vector<uint32_t> pixels_;
  int32_t side_ = 0;
  bool whole_ = true;
  int32_t samples_ = 1;
  int32_t n_ = 0;
  float light_[3] = {0, 1, 0};
};

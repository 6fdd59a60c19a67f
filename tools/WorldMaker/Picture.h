#pragma once
// Pictures of the world maker: float RGBA pixels, seeded noise, simple anti-aliased shapes, and
// the two file encodings the game reads (DXT1/DXT5 DDS with every mip level, 32-bit TGA).
// Everything is a pure function of its seed, so a run gives the same bytes every time.
#include <cstdint>
#include <string>
#include <vector>

struct TRgba {
  float r = 0, g = 0, b = 0, a = 1;
};

TRgba Rgba(uint32_t rgb, float alpha = 1);  // 0xRRGGBB
TRgba Rgba_Mix(const TRgba& a, const TRgba& b, float t);
TRgba Rgba_Scale(const TRgba& c, float s);  // colour only, alpha kept

class TPicture {
 public:
  TPicture() = default;
  TPicture(int32_t width, int32_t height, TRgba fill = {0, 0, 0, 0});
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TRgba& At(int32_t x, int32_t y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  const TRgba& At(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Blends colour over the pixel with the given coverage (0..1) times the colour's alpha.
  void Blend(int32_t x, int32_t y, const TRgba& colour, float coverage);
  // Copies the picture into this one at (x, y).
  void Paste(const TPicture& source, int32_t x, int32_t y);

 private:
  int32_t width_ = 0, height_ = 0;
  std::vector<TRgba> pixels_;
};

// ---- Noise: every function tiles with the given period (in lattice cells). ----
uint32_t Hash_U32(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
float Hash_Unit(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);  // [0, 1)
// Smooth value noise in [0, 1].
float Noise_Value(uint32_t seed, float x, float y, int32_t period);
// Gradient (Perlin) noise in about [-1, 1].
float Noise_Perlin(uint32_t seed, float x, float y, int32_t period);
// Sum of octaves of gradient noise mapped to [0, 1]; the period doubles with each octave.
float Noise_Fractal(uint32_t seed, float x, float y, int32_t period, int32_t octaves,
                    float persistence = 0.5f);
// Distances to the nearest and second nearest feature point (one per cell), in cell units.
void Noise_Cells(uint32_t seed, float x, float y, int32_t period, float& f1, float& f2,
                 uint32_t* cellId = nullptr);

// ---- Shapes: coverage is worked out on a 4 x 4 grid inside each pixel. ----
struct TPoint2 {
  float x = 0, y = 0;
};
void Draw_Polygon(TPicture& picture, const std::vector<TPoint2>& points, const TRgba& colour);
void Draw_Ellipse(TPicture& picture, float cx, float cy, float rx, float ry, const TRgba& colour);
void Draw_Disc(TPicture& picture, float cx, float cy, float r, const TRgba& colour);
void Draw_Rect(TPicture& picture, float x0, float y0, float x1, float y1, const TRgba& colour);
void Draw_Line(TPicture& picture, float x0, float y0, float x1, float y1, float width, const TRgba& colour);
// A regular star of n points.
void Draw_Star(TPicture& picture, float cx, float cy, float outer, float inner, int32_t points,
               const TRgba& colour, float turn = 0);
// Darkens the rim of the opaque parts and lightens their upper left, so flat shapes read as objects.
void Picture_Shade(TPicture& picture, float strength);
// A dark outline around the opaque parts.
void Picture_Outline(TPicture& picture, const TRgba& colour);

// A tangent-space normal map from a height field (heights in the picture's red channel).
TPicture Picture_NormalsFromHeight(const TPicture& height, float strength);

// ---- Encodings ----
enum class TDxt { Dxt1, Dxt5 };
// A DDS file with the picture and its whole mip chain down to 1 x 1. Normal maps are
// renormalised on every level.
std::vector<uint8_t> Dds_Encode(const TPicture& picture, TDxt kind, bool normalMap = false);
// One 4 x 4 block: 8 bytes of DXT1 colour, or 16 bytes of DXT5 alpha then colour.
void Dxt_EncodeBlock(const TRgba block[16], TDxt kind, uint8_t* out);
// A 32-bit TGA, top row first.
std::vector<uint8_t> Tga_Encode(const TPicture& picture);
// A 24-bit BMP from RGB rows given top row first (the file keeps them bottom row first).
std::vector<uint8_t> Bmp24_Encode(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

// When set (the world maker's run), a second write of one file name, in any letter case, fails.
extern bool World_OneWriterPerFile;
// Writes a file under the output folder (native path, "/" separated relative name), making the
// folders on the way; the file appears whole or not at all.
bool World_WriteFile(const std::string& folder, const std::string& relative,
                     const std::vector<uint8_t>& bytes);

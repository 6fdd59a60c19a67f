// The map editor's palette sheets: one picture per palette page, cells of 92 pixels on a 93-pixel
// grid, three to a row, cell n (from 0) being palette entry n + 1. The ground cells are the
// landscape's own textures, the tree, building and object cells the map models themselves seen
// from above (drawn in the order the editor numbers the model files), the army cells the portraits
// of the units the armies are made of; the relief tools and the event points are drawn as symbols.
// Also the campaign map of the scenario dialog.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>

#include "gamedata/Global/RulesNames.h"
#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/Symbols.h"

namespace {

constexpr float kPi = 3.14159265f;
// The pitch is one pixel more than the side, so a line of the sheet's background stays visible to
// the right of and below every cell.
constexpr int32_t kSide = PaletteCellSide, kPitch = PaletteCellPitch, kColumns = PaletteSheetColumns;

// ---- Cells -------------------------------------------------------------------------------------

TPicture NewSheet(int32_t cells) {
  // The row count rounds up: 19 cells need (19 + 2) / 3 = 7 rows, 651 pixels. Places left over in
  // the last row keep this background colour.
  return TPicture(kColumns * kPitch, (cells + kColumns - 1) / kColumns * kPitch, Rgba(0x24262A));
}

// Cells count from 0, left to right and then down: cell 7 is column 1 of row 2, so its corner is
// at x = 93, y = 186.
int32_t CellX(int32_t cell) { return cell % kColumns * kPitch; }
int32_t CellY(int32_t cell) { return cell / kColumns * kPitch; }

// A cell's ground: top colour fading to the bottom colour.
void Ground(TPicture& sheet, int32_t cell, const TRgba& top, const TRgba& bottom) {
  // Overwrites all 92 x 92 pixels, so it has to come before anything else drawn in the cell.
  // Dividing by kSide - 1 lets the last row, 91, reach the bottom colour exactly.
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      sheet.At(CellX(cell) + x, CellY(cell) + y) = Rgba_Mix(top, bottom, float(y) / float(kSide - 1));
}

void Centre(TPicture& sheet, int32_t cell, const TPicture& picture) {
  Icon_Over(sheet, picture, CellX(cell) + (kSide - picture.Width()) / 2,
            CellY(cell) + (kSide - picture.Height()) / 2);
}

// A cell with nothing to choose: its plate crossed out.
void Unused(TPicture& sheet, int32_t cell) {
  // Starts by repainting the whole cell, so it can also be called on a cell that already has a
  // ground, as ArmySheet does.
  Ground(sheet, cell, Rgba(0x4A4C50), Rgba(0x3A3C40));
  const float x = float(CellX(cell)) + kSide / 2.0f, y = float(CellY(cell)) + kSide / 2.0f;
  Draw_Line(sheet, x - 14, y - 14, x + 14, y + 14, 5, Rgba(0x6A6C70));
  Draw_Line(sheet, x - 14, y + 14, x + 14, y - 14, 5, Rgba(0x6A6C70));
}

// Points from y0 to y1; y grows downward, so y1 > y0 points down. The shaft stops inside the head,
// so that its blunt end does not cover the tip: from 84 to 46 the shaft ends at 50.2, the head's
// base lies at 53 and its tip at 46.
void Arrow(TPicture& p, float x, float y0, float y1, const TRgba& ink) {
  const float head = y1 > y0 ? -7.0f : 7.0f;
  Draw_Line(p, x, y0, x, y1 + head * 0.6f, 3, ink);
  Draw_Polygon(p, {{x - 6, y1 + head}, {x + 6, y1 + head}, {x, y1}}, ink);
}

void Dashes(TPicture& p, float x0, float x1, float y, const TRgba& ink) {
  // Dashes of 5 pixels with gaps of 3, the last one cut at x1: from 4 to 88 the last dash starts
  // at 84 and ends at 88 instead of 89.
  for (float x = x0; x < x1; x += 8) Draw_Line(p, x, y, std::min(x + 5, x1), y, 2, ink);
}

// ---- Models seen from above --------------------------------------------------------------------

struct TPainted {
  // Not owned: the mesh must outlive the ModelView call that reads it.
  const TMeshBuilder* Mesh;
  // Asked once per triangle, with the mean of its three corners' texture coordinates.
  std::function<TRgba(float u, float v)> Colour;
};

// The meshes turned by yaw and seen from pitch above the horizon, fitted into side x side at the
// given share of it (3 x 3 samples a pixel), lit from the upper left; clear around them.
TPicture ModelView(const std::vector<TPainted>& parts, float yaw, float pitch, int32_t side, float fill) {
  // Works in three passes: the projected bounds give scale and offset, the triangles go through a
  // depth buffer at three times the resolution, and each block of 3 x 3 samples is averaged into
  // one pixel.
  constexpr int32_t ss = 3;
  const int32_t n = side * ss;
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Screen right, screen up, toward the viewer.
  const auto view = [&](const TVec3& v) {
    // First the turn about the vertical axis, then the tilt. At pitch 0 the model's y stays screen
    // up; at a quarter turn y points at the viewer and -z becomes screen up. There is no
    // perspective, so size does not depend on depth.
    const float x = v.x * cy - v.z * sy, z = v.x * sy + v.z * cy;
    return TVec3{x, v.y * cp - z * sp, z * cp + v.y * sp};
  };
  // The bounds start inside out, so that the first point sets all four. Vertices no index refers
  // to are left out and cannot shrink the model.
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const TPainted& part : parts)
    for (const int32_t i : part.Mesh->Indices) {
      const TVec3 p = view(part.Mesh->Vertices[size_t(i)].Position);
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  TPicture out(side, side);
  // No indices at all: the bounds are still inside out, and the picture stays clear.
  if (x1 < x0) return out;
  // The larger extent decides, so proportions are kept: with side 92 and fill 0.9 it covers 248.4
  // of the 276 samples. The lower limit prevents a division by zero when everything projects to
  // one point.
  const float scale = fill * float(n) / std::max({x1 - x0, y1 - y0, 1e-3f});
  // Puts the middle of the bounds at the middle of the picture. The signs differ because view's y
  // goes up while picture rows go down.
  const float ox = float(n) / 2 - scale * (x0 + x1) / 2, oy = float(n) / 2 + scale * (y0 + y1) / 2;
  // A larger depth is nearer to the viewer, so the buffer starts at the lowest value and the first
  // triangle to cover a sample wins it.
  std::vector<float> depth(size_t(n) * size_t(n), -std::numeric_limits<float>::max());
  std::vector<TRgba> colour(size_t(n) * size_t(n), TRgba{0, 0, 0, 0});
  // Given in the mesh's own axes, like the normals it is compared with below. A different yaw
  // therefore moves the light on the screen along with the model.
  const TVec3 light = Vec3_Normalize({-0.5f, 0.8f, 0.35f});
  for (const TPainted& part : parts) {
    const TMeshBuilder& m = *part.Mesh;
    // An incomplete triple at the end is ignored. The indices themselves are not checked against
    // the vertex count.
    for (size_t t = 0; t + 2 < m.Indices.size(); t += 3) {
      const T3D_Vertex* v[3] = {&m.Vertices[size_t(m.Indices[t])], &m.Vertices[size_t(m.Indices[t + 1])],
                                &m.Vertices[size_t(m.Indices[t + 2])]};
      TVec3 normal =
          Vec3_Cross(Vec3_Sub(v[1]->Position, v[0]->Position), Vec3_Sub(v[2]->Position, v[0]->Position));
      // A triangle without area has no direction, and normalizing its cross product would divide
      // by nearly zero.
      if (Vec3_Length(normal) < 1e-9f) continue;
      normal = Vec3_Normalize(normal);
      if (view(normal).z < 0) normal = Vec3_Scale(normal, -1);  // a face seen from behind is lit as its front
      // Faces turned away from the light keep 0.4 of their colour; one facing it squarely gets all
      // of it.
      const float shade = 0.4f + 0.6f * std::max(0.0f, Vec3_Dot(normal, light));
      // One flat colour for the whole triangle, so detail within a triangle's piece of the texture
      // does not show.
      const TRgba c = Rgba_Scale(part.Colour((v[0]->UV[0] + v[1]->UV[0] + v[2]->UV[0]) / 3,
                                             (v[0]->UV[1] + v[1]->UV[1] + v[2]->UV[1]) / 3),
                                 shade);
      TVec3 s[3];
      for (int32_t k = 0; k < 3; ++k) {
        const TVec3 p = view(v[k]->Position);
        s[k] = {ox + scale * p.x, oy - scale * p.y, p.z};
      }
      // Twice the signed area on the screen. Its sign depends on the winding; dividing the weights
      // by it makes them positive inside either way, so both sides of a face are drawn.
      const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
      // Seen edge-on the triangle covers nothing, and the weights would be divided by nearly zero.
      if (std::fabs(area) < 1e-6f) continue;
      // The box of samples to test, clipped to the buffer so that the indexing below stays within
      // it.
      const int32_t bx0 = std::max(0, int32_t(std::floor(std::min({s[0].x, s[1].x, s[2].x})))),
                    bx1 = std::min(n - 1, int32_t(std::ceil(std::max({s[0].x, s[1].x, s[2].x})))),
                    by0 = std::max(0, int32_t(std::floor(std::min({s[0].y, s[1].y, s[2].y})))),
                    by1 = std::min(n - 1, int32_t(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
      for (int32_t y = by0; y <= by1; ++y)
        for (int32_t x = bx0; x <= bx1; ++x) {
          const float px = float(x) + 0.5f, py = float(y) + 0.5f;
          // Barycentric weights of the sample's centre: each is the share of the area opposite its
          // corner, and they add up to 1.
          const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
          const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
          const float w2 = 1 - w0 - w1;
          // A weight of exactly 0 counts as inside, so a sample on an edge shared by two triangles
          // leaves no gap between them.
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          // Without perspective, depth changes linearly across the screen, so the plain weighted
          // mean is exact.
          const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
          const size_t at = size_t(y) * size_t(n) + size_t(x);
          // At equal depth the triangle drawn first stays, so the order of the parts decides
          // between faces that coincide.
          if (z <= depth[at]) continue;
          depth[at] = z;
          colour[at] = c;
        }
    }
  }
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      TRgba sum{0, 0, 0, 0};
      for (int32_t j = 0; j < ss; ++j)
        for (int32_t i = 0; i < ss; ++i) {
          const TRgba& c = colour[size_t(y * ss + j) * size_t(n) + size_t(x * ss + i)];
          // Colours are weighted by their alpha, so clear samples do not darken the outline: with
          // 3 of 9 samples opaque red, the pixel is full red at alpha 1/3.
          sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
        }
      if (sum.a > 0) out.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / float(ss * ss)};
    }
  return out;
}

// The shortcut for a model of one mesh coloured from an atlas, at the size of a cell.
TPicture ModelView(const TMeshBuilder& mesh, int32_t atlas, float yaw, float pitch, float fill) {
  return ModelView({{&mesh, [atlas](float u, float v) { return Model_AtlasColour(atlas, u, v); }}}, yaw,
                   pitch, kSide, fill);
}

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char other than EOF, which a byte above
  // 127 can be where char is signed.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The editor numbers the model files category by category, each category's files (those whose
// name begins with its word) sorted byte-wise: the made file of every model number, from 1.
std::vector<size_t> ModelNumbering(const std::vector<std::string>& categories,
                                   const std::vector<std::string>& files) {
  // Element m holds the index into files of model number m + 1. Where one category word begins
  // another, as Oak begins Oakwood, Oakwood01.d3d is listed under both, so the result can be
  // longer than files. A file that matches no category is left out.
  std::vector<size_t> order;
  for (const std::string& category : categories) {
    std::vector<size_t> listed;
    for (size_t f = 0; f < files.size(); ++f)
      if (Lower(files[f]).rfind(Lower(category), 0) == 0) listed.push_back(f);
    // Matching ignores case but sorting does not: capital letters come before small ones.
    std::sort(listed.begin(), listed.end(), [&](size_t a, size_t b) { return files[a] < files[b]; });
    order.insert(order.end(), listed.begin(), listed.end());
  }
  return order;
}

// ---- Ground textures ---------------------------------------------------------------------------

// A badge in the cell's lower right: where the texture may go (a peak: on mountains too or only).
void UseBadge(TPicture& sheet, int32_t cell, char kind) {
  // Codes with any other first letter get no badge.
  if (kind != 'M' && kind != 'A') return;
  // With radius 10 around (78, 80) the badge stays inside the cell. It has to be drawn after the
  // swatch, which would cover it.
  const float x = float(CellX(cell)) + 78, y = float(CellY(cell)) + 80;
  Draw_Disc(sheet, x, y, 10, Rgba(0x202020));
  Draw_Disc(sheet, x, y, 9, Rgba(kind == 'A' ? 0x4A7A2C : 0x6A6A72));
  Draw_Polygon(sheet, {{x - 6, y + 4}, {x - 1, y - 5}, {x + 2, y}, {x + 3.5f, y - 2}, {x + 7, y + 4}},
               Rgba(0xF0F0F0));
}

TPicture TextureSheet(const std::vector<std::string>& codes) {
  TPicture sheet = NewSheet(PaletteTextureCells);
  for (int32_t k = 1; k <= 21; ++k) {
    // A list shorter than 21 codes gives empty strings here, and those cells end up crossed out.
    const std::string code = size_t(k - 1) < codes.size() ? codes[size_t(k - 1)] : "";
    // A code is a letter followed by a two-digit slot; anything after that is ignored. M07 gives
    // slot 7, while a code without two digits in those places gives 0 and so an unused cell.
    const int32_t slot = code.size() >= 3 && std::isdigit(static_cast<unsigned char>(code[1])) &&
                                 std::isdigit(static_cast<unsigned char>(code[2]))
                             ? (code[1] - '0') * 10 + (code[2] - '0')
                             : 0;
    if (slot < 1 || slot > 16) {
      Unused(sheet, k - 1);
      continue;
    }
    sheet.Paste(LandTexture_Swatch(slot, code[0] == 'M', kSide), CellX(k - 1), CellY(k - 1));
    UseBadge(sheet, k - 1, code[0]);
  }
  // Automatic texturing: every cell, the plain cells, the cliff cells. A mosaic of what it lays
  // under a star.
  const int32_t mosaics[3][4] = {{6, 10, 15, -16}, {6, 10, 1, 11}, {-15, -16, -16, -15}};
  // Each mosaic has four quarters of 46 pixels: q % 2 chooses the column and q / 2 the row, so q =
  // 2 is the lower left.
  const int32_t half = kSide / 2;
  for (int32_t a = 0; a < 3; ++a) {
    const int32_t cell = 21 + a;
    for (int32_t q = 0; q < 4; ++q) {
      const int32_t slot = mosaics[a][q];
      // The sign carries the swatch's second argument, which the loop above takes from the letter
      // M: -16 is slot 16 with it set.
      const TPicture swatch = LandTexture_Swatch(std::abs(slot), slot < 0, kSide);
      // Copies the same quarter of the full-size swatch that it fills in the cell, so the texture
      // keeps its scale and is not shrunk.
      for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < half; ++x)
          sheet.At(CellX(cell) + q % 2 * half + x, CellY(cell) + q / 2 * half + y) =
              swatch.At(q % 2 * half + x, q / 2 * half + y);
    }
    const float cx = float(CellX(cell)) + kSide / 2.0f, cy = float(CellY(cell)) + kSide / 2.0f;
    Draw_Disc(sheet, cx, cy, 22, Rgba(0x202020, 0.8f));
    Symbol_Draw(sheet, TSymbol::Star, cx, cy, 30, Rgba(0xF0D050));
  }
  return sheet;
}

// ---- Relief tools ------------------------------------------------------------------------------

const TRgba kSky = Rgba(0xC8DCEC), kSkyLow = Rgba(0xEAF2F6), kEarth = Rgba(0x8A6A42), kTurf = Rgba(0x5A8A34),
            kWater = Rgba(0x3A6EB0), kLevel = Rgba(0xD02828), kInk = Rgba(0x202020);

// A cross-section of ground whose top at x (0..1 across the cell) is top(x), in cell pixels.
void Section(TPicture& sheet, int32_t cell, const std::function<float(float)>& top) {
  Ground(sheet, cell, kSky, kSkyLow);
  const float x0 = float(CellX(cell)), y0 = float(CellY(cell));
  // The outline runs from the bottom left corner along 47 points of the surface to the bottom
  // right. top counts pixels down from the cell's upper edge, so a larger value means lower
  // ground.
  std::vector<TPoint2> outline = {{x0, y0 + kSide}};
  for (int32_t i = 0; i <= 46; ++i) {
    const float u = float(i) / 46;
    outline.push_back({x0 + u * kSide, y0 + top(u)});
  }
  outline.push_back({x0 + kSide, y0 + kSide});
  Draw_Polygon(sheet, outline, kEarth);
  for (int32_t i = 0; i < 46; ++i) {
    const float u = float(i) / 46, w = 1.0f / 46;
    // Moved down by half its width of 3, so that the turf lies in the earth and its upper edge
    // follows the surface.
    Draw_Line(sheet, x0 + u * kSide, y0 + top(u) + 1.5f, x0 + (u + w) * kSide, y0 + top(u + w) + 1.5f, 3,
              kTurf);
  }
}

TPicture ReliefSheet() {
  TPicture sheet = NewSheet(PaletteReliefCells);
  // The level kinds, lowest (the shore) to highest (the peaks): the line the ground goes to.
  const float levels[6] = {76, 68, 60, 48, 36, 20};
  for (int32_t k = 0; k < 6; ++k) {
    // The same hill in all six cells; what changes is the level line, the number of dots and the
    // water.
    Section(sheet, k, [](float u) { return 84 - 60 * std::sin(u * kPi) * (0.8f + 0.2f * std::sin(u * 13)); });
    const float x0 = float(CellX(k)), y0 = float(CellY(k));
    // Comes after the section, so it covers the foot of the hill, and before the dashes, so the
    // level line stays on top.
    if (k < 2) Draw_Rect(sheet, x0, y0 + 80, x0 + kSide, y0 + kSide, kWater);
    Dashes(sheet, x0 + 4, x0 + kSide - 4, y0 + levels[k], kLevel);
    for (int32_t d = 0; d <= k; ++d) Draw_Disc(sheet, x0 + 8 + float(d) * 8, y0 + 8, 3, kInk);  // its number
  }
  const float x6 = float(CellX(6)), y6 = float(CellY(6));  // fill: the hollows come up
  // The hollow is 34 pixels deep below a rim at 40, where the level line lies. The arrow rises
  // from 84 and stops at 46, just short of that line.
  Section(sheet, 6, [](float u) { return 40 + 34 * std::sin(u * kPi); });
  Dashes(sheet, x6 + 4, x6 + kSide - 4, y6 + 40, kLevel);
  Arrow(sheet, x6 + kSide / 2.0f, y6 + 84, y6 + 46, kInk);
  const float x7 = float(CellX(7)), y7 = float(CellY(7));  // smooth: the bumps go
  // The section is the smoothed ground, and the thin ink line drawn over it is the rough profile.
  Section(sheet, 7, [](float u) { return 56 - 6 * std::sin(u * kPi); });
  for (int32_t i = 0; i < 22; ++i) {
    const float u = float(i) / 22, w = 1.0f / 22;
    const auto rough = [](float t) { return 48 - 6 * std::sin(t * kPi) - 10 * std::sin(t * 31); };
    Draw_Line(sheet, x7 + u * kSide, y7 + rough(u), x7 + (u + w) * kSide, y7 + rough(u + w), 1.5f, kInk);
  }
  const float x8 = float(CellX(8)), y8 = float(CellY(8));  // dig: the heights come down
  // Here the ground peaks at 28 in the middle and falls to 76 at the sides; the arrow points from
  // above the peak down toward the level line at 70.
  Section(sheet, 8, [](float u) { return 28 + 48 * (1 - std::sin(u * kPi)); });
  Dashes(sheet, x8 + 4, x8 + kSide - 4, y8 + 70, kLevel);
  Arrow(sheet, x8 + kSide / 2.0f, y8 + 14, y8 + 64, kInk);

  // Row 4: the four stroke modes in half cells (lower to the level, raise to it, lower and raise
  // in proportion), then where the stroke works: the land above, the water surface below.
  const float ry = float(CellY(9)), half = kPitch / 2.0f;
  for (int32_t mode = 1; mode <= 4; ++mode) {
    // Cells 9 and 10 start at the sheet's left edge and are shared by the four modes, each 46.5
    // pixels wide less a gap of one. Mode 3 starts at 93, exactly where cell 10 does.
    const float x0 = float(mode - 1) * half, x1 = x0 + half - 1;
    Draw_Rect(sheet, x0, ry, x1, ry + kSide, mode % 2 ? Rgba(0xE8DCCC) : Rgba(0xD4E4CC));
    const float cx = (x0 + x1) / 2;
    // Odd modes lower and even ones raise; modes 1 and 2 also show the level they stop at.
    const bool lower = mode % 2 == 1;
    if (mode <= 2) {
      Dashes(sheet, x0 + 4, x1 - 4, ry + (lower ? 70 : 22), kLevel);
      Arrow(sheet, cx, ry + (lower ? 18 : 74), ry + (lower ? 64 : 28), kInk);
    } else {
      for (int32_t b = 0; b < 3; ++b) {
        // Three arrows of 14, 24 and 34 pixels, all starting from the same height, stand for a
        // change in proportion.
        const float len = 14 + float(b) * 10, x = cx - 12 + float(b) * 12;
        Arrow(sheet, x, lower ? ry + 20 : ry + 74, lower ? ry + 20 + len : ry + 74 - len, kInk);
      }
    }
  }
  const float sx = float(CellX(11)), sy = ry;
  Section(sheet, 11, [](float u) { return 40 - 22 * std::sin(u * kPi); });
  // The land's surface lies between 18 and 40, above this rectangle, so the water covers earth
  // without cutting into the turf.
  Draw_Rect(sheet, sx, sy + 46, sx + kSide, sy + kSide, kWater);
  for (int32_t w = 0; w < 3; ++w)
    for (int32_t i = 0; i < 4; ++i) {
      const float x = sx + 6 + float(i) * 22, y = sy + 58 + float(w) * 10;
      Draw_Line(sheet, x, y, x + 6, y - 3, 1.5f, Rgba(0xC8E0F4));
      Draw_Line(sheet, x + 6, y - 3, x + 12, y, 1.5f, Rgba(0xC8E0F4));
    }

  // The stamps of levels 1..5 from above, shaded by their slopes; 6 a random noise; 7 none.
  for (int32_t level = 1; level <= 7; ++level) {
    const int32_t cell = 11 + level;
    Ground(sheet, cell, Rgba(0x3E5A2A), Rgba(0x34502A));
    const float x0 = float(CellX(cell)), y0 = float(CellY(cell));
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        // The middle of pixels 0..91 is 45.5, so u and v run from -1 to 1 across a disc of 40
        // pixels radius. Pixels outside the disc keep the ground.
        const float u = (float(x) - 45.5f) / 40, v = (float(y) - 45.5f) / 40;
        if (u * u + v * v >= 1) continue;
        float h = 0, slope = 0;
        if (level <= 5) {
          h = BrushStamp_Height(level, 0, u, v);
          // Compares with the height a little up and to the left: ground that falls toward the
          // lower right gets brighter, ground that rises that way darker. A difference of 0.02
          // gives a factor of 1.24; the clamp below keeps steep edges between 0.5 and 1.4.
          slope = (BrushStamp_Height(level, 0, u - 0.03f, v - 0.03f) - h) * 12;
        } else if (level == 6) {
          // One value for each block of 3 x 3 pixels, so the grain is coarse enough to see. Level
          // 7 skips both branches and stays flat under its cross.
          h = Hash_Unit(77, uint32_t(x / 3), uint32_t(y / 3)) * 0.6f;
        }
        const TRgba c = Rgba_Mix(Rgba(0x4A6A2E), Rgba(0xE0D8C0), h);
        sheet.At(int32_t(x0) + x, int32_t(y0) + y) = Rgba_Scale(c, std::clamp(1 + slope, 0.5f, 1.4f));
      }
    if (level == 7) {  // no stamp
      Draw_Line(sheet, x0 + 30, y0 + 30, x0 + 62, y0 + 62, 5, Rgba(0x9A9A9A));
      Draw_Line(sheet, x0 + 30, y0 + 62, x0 + 62, y0 + 30, 5, Rgba(0x9A9A9A));
    }
  }
  for (int32_t cell = 19; cell < PaletteReliefCells; ++cell) Unused(sheet, cell);
  return sheet;
}

// ---- Trees, buildings, objects -----------------------------------------------------------------

TPicture TreeView(int32_t kind, int32_t variant) {
  // painted keeps pointers into this vector, so it must stay alive and unchanged until ModelView
  // returns.
  const std::vector<TModelPart> parts = Model_Tree(kind, variant);
  std::vector<TPainted> painted;
  for (const TModelPart& part : parts)
    painted.push_back({&part.Mesh, [](float u, float v) {
                         // Treats the texture as 4 x 4 tiles numbered row by row: u = 0.3, v = 0.6
                         // is column 1 of row 2, tile 9. The clamp keeps a coordinate of exactly 1
                         // in the last tile.
                         return ForestTile_Colour(std::clamp(int32_t(v * 4), 0, 3) * 4 +
                                                  std::clamp(int32_t(u * 4), 0, 3));
                       }});
  // The second variant is the larger tree: it fills more of its cell.
  return ModelView(painted, kPi / 6, kPi / 7, kSide, variant == 0 ? 0.74f : 0.86f);
}

TPicture ForestSheet() {
  std::vector<std::string> kinds(ModelTreeKinds, ModelTreeKinds + ModelTreeKindCount), files;
  std::vector<std::pair<int32_t, int32_t>> made;  // kind, variant of each file
  for (int32_t k = 0; k < ModelTreeKindCount; ++k)
    for (int32_t v = 0; v < Model_TreeVariants(k); ++v) {
      // Variants count from 0 but file names from 1. The names are needed to reproduce the
      // editor's order and are not opened here.
      files.push_back(kinds[size_t(k)] + "0" + std::to_string(v + 1) + ".d3d");
      // Must grow in step with files: ModelNumbering returns indices into files, and the same
      // indices are used on made below.
      made.push_back({k, v});
    }
  const std::vector<size_t> models = ModelNumbering(kinds, files);
  TPicture sheet = NewSheet(ModelTreeKindCount + int32_t(models.size()));
  const auto plate = [&](int32_t cell) { Ground(sheet, cell, Rgba(0xD4E2EC), Rgba(0x8AA868)); };
  // Entries 1..13 plant a kind (one of its models at random): its first model and a die.
  for (int32_t k = 0; k < ModelTreeKindCount; ++k) {
    plate(k);
    Centre(sheet, k, TreeView(k, 0));
    const float x = float(CellX(k)) + 80, y = float(CellY(k)) + 12;
    // An ink square one pixel larger on each side than the light one drawn over it, which leaves
    // an outline.
    Draw_Rect(sheet, x - 8, y - 8, x + 8, y + 8, kInk);
    Draw_Rect(sheet, x - 7, y - 7, x + 7, y + 7, Rgba(0xF4F0E4));
    for (const float d : {-4.0f, 0.0f, 4.0f}) Draw_Disc(sheet, x + d, y + d, 1.6f, kInk);
  }
  // Then every model on its own.
  for (size_t m = 0; m < models.size(); ++m) {
    const int32_t cell = ModelTreeKindCount + int32_t(m);
    plate(cell);
    Centre(sheet, cell, TreeView(made[models[m]].first, made[models[m]].second));
  }
  return sheet;
}

TPicture BuildingSheet() {
  std::vector<std::string> categories, files;
  // The name table is read from index 1. Each category has one made file, so file index c - 1
  // belongs to category c, which the + 1 in the loop below turns back.
  for (int32_t c = 1; c <= ModelBuildingCategoryCount; ++c) {
    categories.emplace_back(BuildingCategoryNames[size_t(c)]);
    files.push_back(categories.back() + "01.d3d");
  }
  const std::vector<size_t> models = ModelNumbering(categories, files);
  TPicture sheet = NewSheet(int32_t(models.size()));
  for (size_t m = 0; m < models.size(); ++m) {
    const int32_t cell = int32_t(m), category = int32_t(models[m]) + 1;
    Ground(sheet, cell, Rgba(0xC8D8C0), Rgba(0x7E9A5E));
    const TMeshBuilder body = Model_Building(category);
    Centre(sheet, cell, ModelView(body, Model_BuildingRuined(category) ? 1 : 0, kPi / 6, kPi / 6, 0.9f));
  }
  return sheet;
}

TPicture ObjectSheet() {
  std::vector<std::string> kinds(ModelObjectKinds, ModelObjectKinds + ModelObjectKindCount), files;
  for (const std::string& kind : kinds) files.push_back(kind + "01.d3d");
  const std::vector<size_t> models = ModelNumbering(kinds, files);
  // Entries 1..6 scatter stones and rocks in three sizes; entry e from 7 is model e - 4.
  const int32_t cells = 6 + std::max(0, int32_t(models.size()) - 2);
  TPicture sheet = NewSheet(cells);
  const auto plate = [&](int32_t cell) { Ground(sheet, cell, Rgba(0xD0D8C8), Rgba(0x8A9A6A)); };
  // These arguments are places in ModelObjectKinds, not the editor's model numbers; the loop from
  // entry 7 uses models to get from one to the other.
  const TMeshBuilder stones = Model_Object(1), rock = Model_Object(0);
  for (int32_t e = 1; e <= 6; ++e) {
    plate(e - 1);
    // Shares of 0.9, 0.68 and 0.46 of the cell, first for the stones and then again for the rock.
    const float fill = 0.9f - 0.22f * float((e - 1) % 3);
    Centre(sheet, e - 1, ModelView(e <= 3 ? stones : rock, 2, kPi / 6, kPi / 6, fill));
  }
  for (int32_t e = 7; e < cells + 1; ++e) {
    plate(e - 1);
    // Model number e - 4 is at index e - 5: entry 7 shows model 3, models[2]. With 20 models there
    // are 24 cells, and entry 24 reads the last one, models[19]. With two models or fewer the loop
    // does not run.
    const TMeshBuilder object = Model_Object(int32_t(models[size_t(e - 5)]));
    Centre(sheet, e - 1, ModelView(object, 2, kPi / 6, kPi / 6, 0.8f));
  }
  return sheet;
}

// ---- Armies and event points -------------------------------------------------------------------

// The unit each army entry 1..15 places (the editor's army palette).
constexpr int32_t kArmyUnits[15] = {63, 62, 12, 17, 35, 38, 91, 60, 57, 70, 42, 8, 89, 87, 83};

TPicture ArmySheet(const std::vector<TRulesPictures::TUnit>& units) {
  TPicture sheet = NewSheet(PaletteArmyCells);
  // Cells 1..3: the event point markers, a flag each; the first, the hero's start, crowned.
  const uint32_t flags[3] = {0xE0B020, 0x3060D0, 0xC02828};
  for (int32_t k = 0; k < 3; ++k) {
    Ground(sheet, k, Rgba(0xD8E4EC), Rgba(0x90AC70));
    const float x = float(CellX(k)) + 34, y = float(CellY(k)) + 14;
    Draw_Ellipse(sheet, x + 4, y + 66, 20, 5, Rgba(0x000000, 0.3f));
    Draw_Line(sheet, x, y, x, y + 66, 3, Rgba(0x5A4030));
    // A dark pennant first, then a slightly smaller coloured one over it, which leaves a dark rim.
    Draw_Polygon(sheet, {{x + 1, y}, {x + 36, y + 10}, {x + 1, y + 22}}, kInk);
    Draw_Polygon(sheet, {{x + 2, y + 2}, {x + 32, y + 10}, {x + 2, y + 19}}, Rgba(flags[k]));
    if (k == 0) Symbol_Draw(sheet, TSymbol::Crown, x + 13, y + 10, 12, Rgba(0x5A3A10));
    for (int32_t d = 0; d <= k; ++d)
      Draw_Disc(sheet, float(CellX(k)) + 10 + float(d) * 8, float(CellY(k)) + 82, 3, kInk);
  }
  // Cells 4..18: the armies, the portrait of the unit each is made of.
  for (int32_t a = 0; a < 15; ++a) {
    const int32_t cell = 3 + a, unit = kArmyUnits[a];
    Ground(sheet, cell, Rgba(0xB8A888), Rgba(0x7A6A50));
    // Unit numbers start at 1. A rules list too short for this entry gives a crossed-out cell
    // instead of a read past its end.
    if (unit < 1 || size_t(unit) > units.size()) {
      Unused(sheet, cell);
      continue;
    }
    // Six pixels smaller than the cell, which leaves a border of 3 all around.
    Centre(sheet, cell, Icon_UnitBust(units[size_t(unit - 1)], kSide - 6));
  }
  return sheet;
}

// ---- The campaign map --------------------------------------------------------------------------

TPicture CampaignMap() {
  const int32_t w = CampaignMapWidth, h = CampaignMapHeight;
  TPicture map(w, h);
  const TRgba sea = Rgba(0x6A8EA8), shallow = Rgba(0x9AB8C4), lowland = Rgba(0xC8C088),
              upland = Rgba(0xA89060), peak = Rgba(0xE8E4DC), forest = Rgba(0x5A7A40),
              parchment = Rgba(0xE4D8B4);
  const auto height = [&](float x, float y) {
    const float u = x / float(w), v = y / float(h);
    // Falls from 1 at the centre to below 0 at the edges, so the sea closes in around the land.
    // With noise at 0.5 the height is 0.33 at the centre, which is land, but about -0.02 in the
    // middle of the left edge, which is sea.
    const float island = 1 - std::pow(std::max(std::fabs(u - 0.5f) * 2.1f, std::fabs(v - 0.5f) * 2.3f), 3.0f);
    return Noise_Fractal(5301, u * 4, v * 2, 8, 5) * 0.9f + island * 0.3f - 0.42f;
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float e = height(float(x), float(y));
      // The shore is at 0.05. Sea goes from deep at -0.15 to shallow at the shore, and land turns
      // to upland by 0.35: a height of 0.2 is an even mix.
      TRgba c = e < 0.05f ? Rgba_Mix(sea, shallow, std::clamp((e + 0.15f) / 0.2f, 0.0f, 1.0f))
                          : Rgba_Mix(lowland, upland, std::clamp((e - 0.05f) / 0.3f, 0.0f, 1.0f));
      if (e > 0.4f) c = Rgba_Mix(c, peak, std::clamp((e - 0.4f) / 0.08f, 0.0f, 1.0f));
      // Woods stay between the coast and the high ground, where a second noise exceeds its
      // threshold.
      if (e > 0.08f && e < 0.3f && Noise_Fractal(5302, float(x) / 40, float(y) / 40, 16, 3) > 0.56f)
        c = Rgba_Mix(c, forest, 0.7f);
      // Looks 1.5 pixels to the right, so the ink marks coasts with the sea on that side. It
      // replaces the land colours chosen above, so it has to follow them.
      if (e >= 0.05f && height(float(x) + 1.5f, float(y)) < 0.05f) c = Rgba(0x4A4030);  // the coast's ink
      map.At(x, y) = Rgba_Mix(c, parchment, 0.25f);
    }
  // Two nested frames one pixel thick, drawn after the parchment tint so that they keep their full
  // colour.
  for (const float inset : {2.0f, 5.0f}) {
    Draw_Rect(map, inset, inset, float(w) - inset, inset + 1, Rgba(0x5A4A30));
    Draw_Rect(map, inset, float(h) - inset - 1, float(w) - inset, float(h) - inset, Rgba(0x5A4A30));
    Draw_Rect(map, inset, inset, inset + 1, float(h) - inset, Rgba(0x5A4A30));
    Draw_Rect(map, float(w) - inset - 1, inset, float(w) - inset, float(h) - inset, Rgba(0x5A4A30));
  }
  return map;
}

// The palette's texture codes: [TextureMap] "UsedTexture" of the editor's settings file.
std::vector<std::string> UsedTextures(const std::string& settingsPath) {
  // A file that cannot be opened gives no lines, so the result is empty, the same as for a missing
  // entry.
  std::ifstream in(settingsPath);
  std::string line, section;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a Windows line ending, which would otherwise stay on
    // the section name and the last code.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') section = line;
    // Section and key must match exactly, case included, and start the line. The first match ends
    // the search.
    if (section != "[TextureMap]" || line.rfind("UsedTexture=", 0) != 0) continue;
    std::vector<std::string> codes;
    size_t from = line.find('=') + 1;
    // Empty pieces are kept, so later codes hold their cell. An entry with nothing after the
    // equals sign gives one empty code, not an empty list. Spaces are not trimmed, so a code has
    // to follow its comma directly.
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
      codes.push_back(line.substr(from, comma - from));
    codes.push_back(line.substr(from));
    return codes;
  }
  return {};
}

}  // namespace

void PaletteSheets_AddJobs(std::vector<TWorldJob>& jobs, const TRulesPictures& rules,
                           const std::string& dataFolder) {
  const std::string settings = dataFolder + "/Options_RavOzav.ini";
  // Nothing is read or drawn while the jobs are added; that happens when a job is called. The path
  // is therefore captured by value, since dataFolder may be gone by then.
  jobs.push_back({"editor texture palette", [settings](const std::string& out) {
                    const std::vector<std::string> codes = UsedTextures(settings);
                    // Empty means that the file or the entry was not found. The job then fails
                    // before it writes a picture.
                    if (codes.empty()) {
                      std::fprintf(stderr, "WorldMaker: %s: no [TextureMap] UsedTexture\n", settings.c_str());
                      return false;
                    }
                    return EditorPicture_WriteBmp(out, "IconTexture.bmp", TextureSheet(codes));
                  }});
  jobs.push_back({"editor relief and forest palettes", [](const std::string& out) {
                    // If the first picture cannot be written, the second is neither drawn nor
                    // written, and the job reports failure.
                    return EditorPicture_WriteBmp(out, "IconUpDown.Bmp", ReliefSheet()) &&
                           EditorPicture_WriteBmp(out, "IconForest.Bmp", ForestSheet());
                  }});
  jobs.push_back({"editor building and object palettes", [](const std::string& out) {
                    return EditorPicture_WriteBmp(out, "IconBuilding.Bmp", BuildingSheet()) &&
                           EditorPicture_WriteBmp(out, "IconObject.Bmp", ObjectSheet());
                  }});
  // A copy for the job to keep, so that it does not depend on rules still existing when it runs.
  const std::vector<TRulesPictures::TUnit> units = rules.Units;
  jobs.push_back({"editor army palette and campaign map", [units](const std::string& out) {
                    return EditorPicture_WriteBmp(out, "IconArmy.Bmp", ArmySheet(units)) &&
                           EditorPicture_WriteBmp(out, "GlobalMap.Bmp", CampaignMap());
                  }});
}

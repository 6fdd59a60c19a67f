// The landscape textures: the land and hill atlases of sixteen ground kinds (4 x 4 tiles, each
// tile seamless on its own since a 16 x 16 block of terrain shows one whole tile), their normal
// maps, the water ripples and sky, the forest atlas, the error texture and the interface's two
// plain pictures.
#include <algorithm>
#include <cmath>

#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// Computes ground, forest, ripple and sky pictures texel by texel from seeded noise and draws two
// small helper pictures. The registered jobs start the work: Ground and ForestTexel return a
// colour together with a height, the atlas makers collect both in two pictures of equal size, and
// the heights become the normal map that goes with the colours. World_WritePicture then picks the
// encoder from the file name. ForestTile_Colour and LandTexture_Swatch call the same texel
// functions, so their colours follow a change to the textures. No mutable state is shared between
// jobs, but the fixed seeds decide the patterns.
constexpr int32_t kTile = 256;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A smooth ramp from 0 at edge0 to 1 at edge1. The edges may be given in falling order: Step(0.05,
// 0, x) is 1 at x = 0, 0.5 at 0.025 and 0 from 0.05 up. They must differ, since their difference
// is the divisor.
float Step(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Colour and height of one ground texel; u, v in [0, 1) over the tile.
struct TGround {
  TRgba Colour;
  float Height = 0.5f;
};

// Layers broad patches, fine blades and medium tufts. The period handed to the noise equals the
// factor on u and v, which lets opposite edges of the tile meet; change the two together.
TGround Grass(uint32_t seed, float u, float v, TRgba low, TRgba high) {
  const float base = Noise_Fractal(seed, u * 4, v * 4, 4, 4);
  const float blades = Noise_Value(seed + 5, u * 128, v * 128, 128);
  const float tufts = Noise_Fractal(seed + 9, u * 16, v * 16, 16, 2);
  // The weights overshoot on purpose of range: noise values of 1 would give 1.05 and values of 0
  // would give -0.1, so the clamp keeps the mix between low and high.
  TRgba c = Rgba_Mix(low, high, Clamp01(base * 0.8f + blades * 0.35f - 0.1f));
  c = Rgba_Scale(c, 0.85f + 0.3f * tufts);
  return {c, 0.4f * base + 0.3f * blades + 0.3f * tufts};
}

TGround Rock(uint32_t seed, float u, float v, TRgba dark, TRgba light) {
  float f1, f2;
  Noise_Cells(seed, u * 6, v * 6, 6, f1, f2);
  // Cracks run where f1 and f2 are nearly equal. At a difference of 0 the colour drops to 0.55 of
  // its brightness, at 0.06 to 0.775, and from 0.12 up it is untouched. The height sinks along the
  // same lines.
  const float cracks = Step(0.0f, 0.12f, f2 - f1);
  const float grain = Noise_Fractal(seed + 3, u * 8, v * 8, 8, 5, 0.6f);
  TRgba c = Rgba_Mix(dark, light, grain);
  c = Rgba_Scale(c, 0.55f + 0.45f * cracks);
  return {c, 0.6f * grain + 0.4f * cracks};
}

TGround Stones(uint32_t seed, float u, float v, int32_t cells, TRgba mortar, TRgba stone, float variation) {
  float f1, f2;
  uint32_t id = 0;
  Noise_Cells(seed, u * float(cells), v * float(cells), cells, f1, f2, &id);
  const float edge = Step(0.02f, 0.14f, f2 - f1);
  // The low byte of id gives a whole stone one tone. With a variation of 0.5 the tone runs from
  // 0.55 to 1.05, with 0.4 from 0.6 to 1.
  const float tone = 0.8f + variation * (float(id & 255) / 255.0f - 0.5f);
  const float grain = Noise_Value(seed + 7, u * 64, v * 64, 64);
  TRgba c = Rgba_Mix(mortar, Rgba_Scale(stone, tone * (0.9f + 0.2f * grain)), edge);
  // The joints fall to height 0 because edge multiplies the whole term, and a stone rises towards
  // the point where f1 is smallest, which rounds its top.
  return {c, edge * (0.7f + 0.3f * (1 - f1))};
}

// Builds one texel of a ground kind: the switch gives the base, then hill tiles get rock, and snow
// on the last one, laid over it. Slots count from 1 to 16; any number without a case of its own
// becomes bare rock instead of failing. The seed depends on slot and hill, so the same kind has a
// different pattern in each atlas.
TGround Ground(int32_t texture, bool hill, float u, float v) {
  const uint32_t seed = uint32_t(texture) * 7919u + (hill ? 31u : 0u);
  TGround g;
  switch (texture) {
    case 1: {  // sand: pale with wind ripples
      // The 24 waves are a whole number, so the ripples join up between v = 1 and v = 0. The noise
      // bends them by shifting the phase, a noise value of 1 being worth three full waves.
      const float ripple =
          0.5f + 0.5f * std::sin((v * 24 + Noise_Fractal(seed, u * 4, v * 4, 4, 3) * 3) * 6.2831853f);
      const float grain = Noise_Value(seed + 1, u * 128, v * 128, 128);
      g.Colour = Rgba_Scale(Rgba(0xD8C48E), 0.86f + 0.1f * ripple + 0.08f * grain);
      g.Height = 0.6f * ripple + 0.4f * grain;
      break;
    }
    case 2: {  // pebbles on grey-brown earth
      const TGround earth = Grass(seed, u, v, Rgba(0x6B5E4A), Rgba(0x8C7F68));
      const TGround stones = Stones(seed + 2, u, v, 24, Rgba(0x5E5446), Rgba(0xA29C90), 0.5f);
      // Earth shows in the low joints up to a stone height of 0.3, and the stones cover it fully
      // from 0.6.
      g.Colour = Rgba_Mix(earth.Colour, stones.Colour, Step(0.3f, 0.6f, stones.Height));
      g.Height = stones.Height;
      break;
    }
    case 3: {  // swamp: dark moss with pools of still water
      const float wet = Noise_Fractal(seed, u * 4, v * 4, 4, 4);
      const TGround moss = Grass(seed + 1, u, v, Rgba(0x33401F), Rgba(0x5A6331));
      g.Colour = Rgba_Mix(moss.Colour, Rgba(0x2A3530), Step(0.55f, 0.62f, wet));
      // A constant height makes the pools flat in the normal map. The switch at 0.6 lies inside
      // the colour's blend from 0.55 to 0.62, so the change of relief falls within the shore.
      g.Height = wet > 0.6f ? 0.2f : moss.Height;
      break;
    }
    case 4: {  // hummocks: mounds of grass over dark earth
      float f1, f2;
      Noise_Cells(seed, u * 10, v * 10, 10, f1, f2);
      // A mound is 1 high where f1 is 0 and has sunk to bare earth level once f1 reaches 0.625;
      // the clamp keeps the ground between mounds level.
      const float mound = Clamp01(1 - f1 * 1.6f);
      const TGround grass = Grass(seed + 1, u, v, Rgba(0x4E5A2A), Rgba(0x7D8440));
      g.Colour = Rgba_Mix(Rgba(0x3D3424), grass.Colour, Step(0.1f, 0.45f, mound));
      g.Height = mound;
      break;
    }
    case 5:
      g = Grass(seed, u, v, Rgba(0x2F5A22), Rgba(0x4F7E33));
      break;  // wet meadow
    case 6:
      g = Grass(seed, u, v, Rgba(0x4A7A2C), Rgba(0x79A446));
      break;  // grass
    case 7:
      g = Grass(seed, u, v, Rgba(0x9A8E4E), Rgba(0xC9B872));
      break;   // dry steppe grass
    case 8: {  // hill grass with rock showing through
      const TGround grass = Grass(seed, u, v, Rgba(0x52762E), Rgba(0x83A04F));
      const TGround rock = Rock(seed + 1, u, v, Rgba(0x676259), Rgba(0x9B958A));
      // The same weight blends colour and height below, so the relief changes from grass to rock
      // exactly where the colour does.
      const float bare = Step(0.62f, 0.72f, Noise_Fractal(seed + 2, u * 3, v * 3, 3, 4));
      g.Colour = Rgba_Mix(grass.Colour, rock.Colour, bare);
      g.Height = grass.Height * (1 - bare) + rock.Height * bare;
      break;
    }
    case 9: {  // forest floor: dark grass, leaf litter
      const TGround grass = Grass(seed, u, v, Rgba(0x2E4A1E), Rgba(0x4A6A2C));
      const float litter = Step(0.5f, 0.7f, Noise_Fractal(seed + 1, u * 12, v * 12, 12, 3));
      g.Colour = Rgba_Mix(grass.Colour, Rgba(0x6A4A26), litter * 0.8f);
      g.Height = grass.Height;
      break;
    }
    case 10: {  // arable land: furrows
      // Sixteen whole waves over u make furrows that run along v and continue into the next tile;
      // a fractional count would break them at the seam.
      const float furrow = 0.5f + 0.5f * std::sin(u * 16 * 6.2831853f);
      const float clod = Noise_Fractal(seed, u * 16, v * 16, 16, 3);
      g.Colour = Rgba_Scale(Rgba(0x6E4E2E), 0.7f + 0.25f * furrow + 0.15f * clod);
      g.Height = 0.7f * furrow + 0.3f * clod;
      break;
    }
    case 11: {  // field of ripe grain in rows
      const float row = 0.5f + 0.5f * std::sin(u * 16 * 6.2831853f);
      const float ears = Noise_Value(seed, u * 128, v * 64, 128);
      g.Colour = Rgba_Mix(Rgba(0x8A6E2E), Rgba(0xE0C05A), Clamp01(row * 0.7f + ears * 0.5f));
      g.Height = 0.6f * row + 0.4f * ears;
      break;
    }
    case 12: {  // dirt road: packed earth with two wheel ruts across the tile
      // The shift is at most 0.02 of the tile for noise between 0 and 1, and both ruts use it, so
      // they sway together and keep their distance of 0.36.
      const float wobble = (Noise_Fractal(seed, u * 2, v * 2, 2, 2) - 0.5f) * 0.04f;
      const float rut = std::max(Step(0.05f, 0.0f, std::fabs(u - 0.32f + wobble)),
                                 Step(0.05f, 0.0f, std::fabs(u - 0.68f + wobble)));
      const float grain = Noise_Fractal(seed + 1, u * 16, v * 16, 16, 3);
      g.Colour = Rgba_Scale(Rgba(0x8A7250), 0.8f + 0.3f * grain - 0.2f * rut);
      g.Height = 0.5f + 0.3f * grain - 0.4f * rut;
      break;
    }
    case 13:
      g = Stones(seed, u, v, 12, Rgba(0x4E473E), Rgba(0x9A948A), 0.4f);
      break;    // cobbles
    case 14: {  // dust
      const float grain = Noise_Fractal(seed, u * 8, v * 8, 8, 5, 0.6f);
      g.Colour = Rgba_Mix(Rgba(0x9E8A6A), Rgba(0xC2AE8A), grain);
      g.Height = grain;
      break;
    }
    case 15: {  // rock with moss
      const TGround rock = Rock(seed, u, v, Rgba(0x55564E), Rgba(0x8E8C82));
      const float moss = Step(0.5f, 0.65f, Noise_Fractal(seed + 4, u * 4, v * 4, 4, 4));
      g.Colour = Rgba_Mix(rock.Colour, Rgba(0x4A6430), moss * 0.85f);
      g.Height = rock.Height;
      break;
    }
    default:
      g = Rock(seed, u, v, Rgba(0x5A5650), Rgba(0x9A968E));
      break;  // bare rock
  }
  if (hill) {
    // Hills show more stone, and their last tile lies under snow.
    const TGround rock = Rock(seed + 11, u, v, Rgba(0x5E5A52), Rgba(0x9C978C));
    // Up to slot 14 rock takes at most 0.35 of the mix, so the ground kind stays recognisable.
    // From slot 15 the weight is 1 and this rock replaces what the switch made.
    const float bare =
        texture >= 15 ? 1.0f : 0.35f * Step(0.45f, 0.75f, Noise_Fractal(seed + 12, u * 3, v * 3, 3, 4));
    g.Colour = Rgba_Mix(g.Colour, rock.Colour, bare);
    g.Height = g.Height * (1 - bare) + rock.Height * bare;
    if (texture == 16) {
      // Rock height helps the snow to settle: at a noise of 0.3, rock of height 1 gives 0.6 and is
      // fully covered, while rock of height 0 stays at 0.3 and bare.
      const float snow =
          Step(0.35f, 0.55f, Noise_Fractal(seed + 13, u * 4, v * 4, 4, 5) + 0.3f * rock.Height);
      g.Colour = Rgba_Mix(g.Colour, Rgba(0xEEF2F6), snow);
      g.Height = g.Height * (1 - snow) + 0.8f * snow;
    }
  }
  // Set last, so the ground is opaque whatever the mixing and scaling did to alpha.
  g.Colour.a = 1;
  return g;
}

// Fills the colour and height pictures in one pass, so Ground runs once a texel and the two stay
// aligned. If the colour file fails, the normal map is not attempted and the job returns false.
bool MakeAtlas(const std::string& out, const std::string& name, bool hill) {
  TPicture colour(kTile * 4, kTile * 4), height(kTile * 4, kTile * 4);
  for (int32_t t = 1; t <= 16; ++t) {
    // Slots start at 1 but the grid at 0, hence t - 1: slot 6 lands in column 1, row 1, at texel
    // 256, 256.
    const int32_t ox = ((t - 1) % 4) * kTile, oy = ((t - 1) / 4) * kTile;
    for (int32_t y = 0; y < kTile; ++y)
      for (int32_t x = 0; x < kTile; ++x) {
        const TGround g = Ground(t, hill, float(x) / kTile, float(y) / kTile);
        colour.At(ox + x, oy + y) = g.Colour;
        height.At(ox + x, oy + y) = {g.Height, g.Height, g.Height, 1};
      }
  }
  return World_WritePicture(out, "Landscape/" + name + ".DDS", colour) &&
         World_WritePicture(out, "Landscape/" + name + "_n.DDS", Picture_NormalsFromHeight(height, 3),
                            TDxt::Dxt1, true);
}

// The heights are an intermediate step; the file holds the normals derived from them. The period
// is both the scale and the wrap of the noise, so it must be whole for the ripples to tile, and a
// smaller one gives broader waves.
bool MakeRipples(const std::string& out, const std::string& name, uint32_t seed, int32_t period) {
  TPicture height(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      const float u = float(x) / 256, v = float(y) / 256;
      const float h = Noise_Fractal(seed, u * float(period), v * float(period), period, 4, 0.55f);
      height.At(x, y) = {h, h, h, 1};
    }
  return World_WritePicture(out, "Landscape/" + name + ".DDS", Picture_NormalsFromHeight(height, 4),
                            TDxt::Dxt1, true);
}

bool MakeSky(const std::string& out) {
  TPicture sky(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      const float u = float(x) / 256, v = float(y) / 256;
      // Noise below 0.5 leaves clear sky and from 0.75 up is solid cloud, with a soft rim between.
      const float cloud = Step(0.5f, 0.75f, Noise_Fractal(401, u * 4, v * 4, 4, 5, 0.55f));
      const TRgba blue = Rgba_Mix(Rgba(0x6E9ED8), Rgba(0xB4D2EE), v);
      sky.At(x, y) = Rgba_Mix(blue, Rgba(0xF4F6F8), cloud);
    }
  return World_WritePicture(out, "Landscape/WaterSky.DDS", sky);
}

// Forest atlas, 4 x 4 tiles: row 0 bark (four trees), row 1 leafy crowns, row 2 needles and bush,
// row 3 grass, flowers, dry branches, stump top. Crown and grass tiles are cut out by alpha.
TRgba ForestTexel(int32_t tile, float u, float v, float& height) {
  // Seeds of neighbouring tiles are 37 apart, which leaves room for the small offsets added below
  // without two tiles sharing a pattern.
  const uint32_t seed = 9000u + uint32_t(tile) * 37u;
  if (tile < 4) {
    static const uint32_t barks[4][2] = {
        {0x6E6A5E, 0xA9A596}, {0x4A3A2A, 0x6E5A44}, {0xD8D6CE, 0x3A3A36}, {0x4E3E30, 0x7A634A}};
    // The noise is scaled by 8 across and 2 along the trunk, so its features are drawn out four
    // times as long as wide and read as upright ridges.
    const float ridges = Noise_Fractal(seed, u * 8, v * 2, 8, 4, 0.6f);
    float t = ridges;
    // Tile 2 is pale bark with dark marks. Noise below 0.55 leaves t at 0.1 or less, and the
    // reversed mix in the return then gives mostly the dark second colour; above 0.6, t is at
    // least 0.8 and the pale one shows.
    if (tile == 2) t = Step(0.55f, 0.6f, Noise_Fractal(seed + 1, u * 6, v * 12, 6, 3)) * 0.8f + 0.1f * ridges;
    height = ridges;
    return Rgba_Mix(Rgba(barks[tile][0]), Rgba(barks[tile][1]), tile == 2 ? 1 - t : t);
  }
  if (tile < 12) {
    // Leaf clusters: cells of leaves with gaps between them.
    float f1, f2;
    uint32_t id = 0;
    // Finer cells for tiles 8 to 11 make their needles and bush leaves smaller than those of the
    // leafy crowns.
    const int32_t cells = tile < 8 ? 10 : 16;
    Noise_Cells(seed, u * float(cells), v * float(cells), cells, f1, f2, &id);
    const float edge = Noise_Fractal(seed + 2, u * 8, v * 8, 8, 3);
    // The noise moves the limit between 0.42 and 0.67, which frays the outline of the leaves so
    // that they are not plain discs.
    const bool leaf = f1 < 0.42f + 0.25f * edge;
    static const uint32_t greens[8][2] = {{0x5E8A2E, 0x9CC050}, {0x4E7A28, 0x88AE44}, {0x6A9A34, 0xB2CC5A},
                                          {0x3E6A22, 0x6E9A38}, {0x24442A, 0x3E6A3E}, {0x2E4E2A, 0x52764A},
                                          {0x3A5A26, 0x628A3A}, {0x4A6E2A, 0x7EA044}};
    height = leaf ? 1 - f1 : 0;
    TRgba c = Rgba_Mix(Rgba(greens[tile - 4][0]), Rgba(greens[tile - 4][1]), float(id & 255) / 255.0f);
    c = Rgba_Scale(c, 0.75f + 0.35f * (1 - f1));
    // Alpha is set after the mixing and scaling, so the cut-out is strictly 0 or 1.
    c.a = leaf ? 1 : 0;
    return c;
  }
  if (tile == 12 || tile == 13) {
    // Blades of grass rising from the bottom edge; flowers add coloured heads.
    const float column = Noise_Value(seed, u * 64, 0, 64);
    // v grows downwards, so top is where a blade ends: a column of 0 gives a tall blade from 0.15,
    // a column of 1 a short one from 0.75. The noise is read at a fixed second coordinate and
    // changes with u alone, which keeps the blades upright.
    const float top = 0.15f + 0.6f * column;
    const bool blade = v > top && Noise_Value(seed + 1, u * 96, 0, 96) > 0.35f;
    height = blade ? 1 - v : 0;
    TRgba c = Rgba_Mix(Rgba(0x3E6A22), Rgba(0x8AB850), 1 - v);
    c.a = blade ? 1 : 0;
    if (tile == 13) {
      float f1, f2;
      uint32_t id = 0;
      Noise_Cells(seed + 3, u * 8, v * 8, 8, f1, f2, &id);
      // Heads stay in the upper part of the tile. Assigning c anew also replaces the blade's
      // alpha, so a head is drawn whether or not a blade lies behind it.
      if (f1 < 0.18f && v < 0.6f) {
        static const uint32_t petals[4] = {0xE8D040, 0xE05050, 0xF0F0F0, 0x9070D8};
        c = Rgba(petals[id % 4]);
        height = 1;
      }
    }
    return c;
  }
  if (tile == 14) {  // dry branches
    // Branches follow the contour where the noise passes 0.5. The ramp falls to 0.5 at a distance
    // of 0.03, so the alpha test below keeps a thin band of that half-width.
    const float branch = Step(0.06f, 0.0f, std::fabs(Noise_Fractal(seed, u * 4, v * 4, 4, 3) - 0.5f));
    height = branch;
    TRgba c = Rgba(0x6A5A48);
    c.a = branch > 0.5f ? 1 : 0;
    return c;
  }
  // stump top: year rings
  const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  // A ring repeats every 0.079 of the tile (2 pi / 80), which puts between five and six rings
  // inside the radius of 0.45.
  const float rings = 0.5f + 0.5f * std::sin(r * 80);
  height = rings;
  return r < 0.45f ? Rgba_Mix(Rgba(0x9A7A50), Rgba(0xC8A878), rings) : Rgba(0x4A3A2A);
}

bool MakeForest(const std::string& out) {
  TPicture colour(1024, 1024), height(1024, 1024);
  for (int32_t y = 0; y < 1024; ++y)
    for (int32_t x = 0; x < 1024; ++x) {
      // Integer division finds the tile and the remainder the place in it: x = 600, y = 300 is
      // tile 6, at texel 88, 44.
      const int32_t tile = (y / 256) * 4 + x / 256;
      float h = 0;
      colour.At(x, y) = ForestTexel(tile, float(x % 256) / 256, float(y % 256) / 256, h);
      height.At(x, y) = {h, h, h, 1};
    }
  // Dxt5 keeps a full alpha channel for the cut-out crowns and grass; the normal map has no need
  // of one and takes the smaller Dxt1.
  return World_WritePicture(out, "Landscape/ForestTexture_d.DDS", colour, TDxt::Dxt5) &&
         World_WritePicture(out, "Landscape/ForestTexture_n.DDS", Picture_NormalsFromHeight(height, 2),
                            TDxt::Dxt1, true);
}

bool MakeErrorTexture(const std::string& out) {
  TPicture error(64, 64);
  // Squares of 8 texels alternate by the parity of their column plus row, so 8, 0 is magenta and
  // 8, 8 is dark again.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) error.At(x, y) = ((x / 8 + y / 8) % 2) ? Rgba(0xFF00FF) : Rgba(0x202020);
  return World_WritePicture(out, "Landscape/Error.DDS", error);
}

// The interface's fall-back picture: a question mark on a dark square, 16 x 16.
bool MakeUnknown(const std::string& out) {
  TPicture p(16, 16, Rgba(0x30282A));
  const TRgba ink = Rgba(0xF0D060);
  // Each stroke begins where the one before ended, which keeps the hook and stem unbroken at this
  // tiny size.
  Draw_Line(p, 5, 5.5f, 6.5f, 3.5f, 2, ink);
  Draw_Line(p, 6.5f, 3.5f, 9.5f, 3.5f, 2, ink);
  Draw_Line(p, 9.5f, 3.5f, 11, 5.5f, 2, ink);
  Draw_Line(p, 11, 5.5f, 8, 8.5f, 2, ink);
  Draw_Line(p, 8, 8.5f, 8, 10.5f, 2, ink);
  Draw_Disc(p, 8, 13, 1.3f, ink);
  return World_WritePicture(out, "Interface/Unknown.tga", p);
}

}  // namespace

TRgba ForestTile_Colour(int32_t tile) {
  // The mean of the tile's opaque texels on a coarse grid.
  TRgba sum{0, 0, 0, 1};
  float count = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      float height = 0;
      const TRgba c = ForestTexel(tile, (float(x) + 0.5f) / 16, (float(y) + 0.5f) / 16, height);
      // Gaps between leaves or blades still carry a colour, which would tint the mean if they were
      // counted.
      if (c.a < 0.5f) continue;
      sum.r += c.r, sum.g += c.g, sum.b += c.b, count += 1;
    }
  // A tile with no opaque sample skips the division by zero and comes back as opaque black.
  if (count > 0) sum.r /= count, sum.g /= count, sum.b /= count;
  return sum;
}

// Takes the same slot numbers as the atlas, 1 to 16, and calls Ground nine times a pixel, so the
// cost grows with the square of side. The samples sit at the centres of a 3 x 3 grid inside the
// pixel, which keeps u and v below 1.
TPicture LandTexture_Swatch(int32_t slot, bool hill, int32_t side) {
  // 3 x 3 samples a pixel: the tile's fine grain averages out as it does on the distant map.
  TPicture p(side, side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      TRgba sum{0, 0, 0, 1};
      for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
          const TRgba c = Ground(slot, hill, (float(x) + (float(i) + 0.5f) / 3) / float(side),
                                 (float(y) + (float(j) + 0.5f) / 3) / float(side))
                              .Colour;
          sum.r += c.r / 9, sum.g += c.g / 9, sum.b += c.b / 9;
        }
      p.At(x, y) = sum;
    }
  return p;
}

bool World_WritePicture(const std::string& outFolder, const std::string& relative, const TPicture& picture,
                        TDxt kind, bool normalMap) {
  // The length test comes first because size() - 4 would wrap round on a shorter name and make
  // substr throw. Just the spellings .tga and .TGA count; any other name is encoded as DDS.
  const bool tga = relative.size() > 4 && (relative.substr(relative.size() - 4) == ".tga" ||
                                           relative.substr(relative.size() - 4) == ".TGA");
  // For a TGA, kind and normalMap have no effect.
  return World_WriteFile(outFolder, relative,
                         tga ? Tga_Encode(picture) : Dds_Encode(picture, kind, normalMap));
}

// Appends the jobs without running them. The lambdas bind the fixed names, seeds and periods,
// because a job is called with the output folder alone; makers that need nothing more are passed
// directly.
void Textures_AddJobs(std::vector<TWorldJob>& jobs) {
  jobs.push_back(
      {"LandTextures", [](const std::string& out) { return MakeAtlas(out, "LandTextures", false); }});
  jobs.push_back(
      {"HillTextures", [](const std::string& out) { return MakeAtlas(out, "HillTextures", true); }});
  jobs.push_back(
      {"WaterRipple1", [](const std::string& out) { return MakeRipples(out, "WaterRipple1_n", 301, 8); }});
  jobs.push_back(
      {"WaterRipple2", [](const std::string& out) { return MakeRipples(out, "WaterRipple2_n", 302, 4); }});
  jobs.push_back({"WaterSky", MakeSky});
  jobs.push_back({"ForestTexture", MakeForest});
  jobs.push_back({"Error", MakeErrorTexture});
  jobs.push_back({"Unknown", MakeUnknown});
  jobs.push_back(
      {"Empty", [](const std::string& out) {
         // The zero alpha makes this picture wholly transparent.
         return World_WritePicture(out, "Interface/Common/Empty.tga", TPicture(8, 8, {0, 0, 0, 0}));
       }});
}

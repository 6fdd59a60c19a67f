// The arena scenes: one scene file per arena kind in "Arenas\" with the low-poly pieces they
// place (grounds, roads, houses, walls, trees, ruins, a church, a mill, a bridge, ship decks) and
// their textures. The battle field (x -7..7, z -1..10) is left clear; the pieces stand around it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// Builds low-poly scenery from boxes, prisms and quads and writes it out as scene folders, each
// holding scene texts, meshes and textures. Tables drive the work: arena kinds give light, ground
// and placed objects, and the scene table combines one base kind with the objects of its feature
// kinds. The job registered at the end resolves each scene, writes its text and notes which pieces
// its folder needs, then writes those meshes and their textures once per folder. Pieces, kinds and
// materials are tied together by name alone, so a renamed entry must be changed wherever it is
// quoted.
struct TArenaMaterial {
  const char* Name;
  uint32_t Colour;
  uint32_t Seed;
};

// Names here are matched against TPiece::Material and become the texture file names. Each entry
// has its own seed, so two materials do not share a noise pattern.
const TArenaMaterial Materials[] = {
    {"Grass", 0x5E8C3A, 1},   {"Dirt", 0x8C6A44, 2},   {"Cobble", 0x8A867E, 3}, {"Plank", 0x8B5E34, 4},
    {"Plaster", 0xD8CCB0, 5}, {"Roof", 0xA04A30, 6},   {"Stone", 0x9A948A, 7},  {"Bark", 0x5A3E26, 8},
    {"Leaves", 0x2E6B2A, 9},  {"Water", 0x3A6E9A, 10}, {"Sand", 0xD8C68C, 11},  {"Sail", 0xE8E0C8, 12},
    {"Wheat", 0xC8A848, 13},  {"Moss", 0x6A7A50, 14},  {"Canvas", 0xA88458, 15}, {"Rug", 0x7A3428, 16},
};

TPicture MaterialPicture(const TArenaMaterial& m) {
  TPicture p(64, 64);
  const TRgba base = Rgba(m.Colour);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      // The factor below is 0.85 + 0.25 * n, so a noise value of 0 darkens the base colour to 85
      // percent and a value of 1 lifts it to 110 percent.
      const float n = Noise_Fractal(m.Seed, float(x) / 8, float(y) / 8, 8, 3, 0.5f);
      p.At(x, y) = Rgba_Scale(base, 0.85f + 0.25f * n);
    }
  return p;
}

// One piece: a mesh file of one record, textured with one material.
struct TPiece {
  // One name serves three purposes: placed objects refer to it, the scene text gives it as
  // MeshName, and the mesh file is called after it.
  std::string Name;
  // Must be a name from Materials. It covers the whole mesh, so a tree's trunk shares the picture
  // of its leaves.
  const char* Material;
  TMeshBuilder Mesh;
};

// The texture rectangle runs to 4, which repeats the picture four times across a face; Once
// stretches it over the face a single time.
const TUvRect Tiled{0, 0, 4, 4};
const TUvRect Once{0, 0, 1, 1};

// The slab's top lies at height 0, where the field is. The 4.5 added to z centres it on the field,
// whose z range of -1..10 has its middle there: half = 40 covers z -35.5..44.5. A placement's own
// Z is added to that shift.
TPiece Ground(const char* name, const char* material, float half) {
  TPiece p{name, material, {}};
  p.Mesh.Box({-half, -0.3f, -half + 4.5f}, {half, 0, half + 4.5f}, {0, 0, 8, 8});
  return p;
}

// Lies 0.03 high so that it does not share a plane with the ground's top. Unlike Ground it is
// centred on its own origin, so the placement has to supply the 4.5 of the field's middle.
TPiece Strip(const char* name, const char* material, float width, float length) {
  TPiece p{name, material, {}};
  p.Mesh.Box({-width / 2, 0, -length / 2}, {width / 2, 0.03f, length / 2}, {0, 0, 1, 6});
  return p;
}

TPiece House(const char* name, const char* material, float w, float d, float h) {
  TPiece p{name, material, {}};
  p.Mesh.Box({-w / 2, 0, -d / 2}, {w / 2, h, d / 2}, Tiled);
  // A gable roof of two slopes overhanging the walls.
  const float r = h + w * 0.45f, e = w / 2 + 0.2f, z0 = -d / 2 - 0.2f, z1 = d / 2 + 0.2f;
  // The ridge runs along z. For a house 5 wide with walls 3 high, r is 5.25 and e is 2.7, so the
  // eaves stand 0.2 outside the walls and the slopes pass just above the wall tops.
  p.Mesh.Quad({-e, h, z0}, {0, r, z0}, {0, r, z1}, {-e, h, z1}, Tiled, true);
  p.Mesh.Quad({0, r, z0}, {e, h, z0}, {e, h, z1}, {0, r, z1}, Tiled, true);
  // The gables stay in the plane of the walls rather than at the overhang. The two triangles list
  // their corners in opposite directions so that each faces away from the house.
  p.Mesh.Triangle({-w / 2, h, -d / 2}, {0, r, -d / 2}, {w / 2, h, -d / 2}, Once);
  p.Mesh.Triangle({w / 2, h, d / 2}, {0, r, d / 2}, {-w / 2, h, d / 2}, Once);
  return p;
}

TPiece WallPiece(const char* name, const char* material, float length, float h, bool broken) {
  TPiece p{name, material, {}};
  if (!broken) {
    p.Mesh.Box({-length / 2, 0, -0.3f}, {length / 2, h, 0.3f}, Tiled);
    // Battlements 0.6 wide with gaps of 0.6. Stopping 0.4 before the end keeps the last one from
    // reaching more than 0.2 past the wall.
    for (float x = -length / 2; x < length / 2 - 0.4f; x += 1.2f)
      p.Mesh.Box({x, h, -0.3f}, {x + 0.6f, h + 0.5f, 0.3f}, Once);
    return p;
  }
  // Ruined: uneven stumps of the wall.
  float x = -length / 2;
  // Width and height come from the index, not from a random source, so the ruin is the same on
  // every run. With h = 3 the first stumps are 0.9, 1.3 and 1.7 wide and 0.9, 1.95 and 3 high. The
  // min cuts the last stump off at the wall's end.
  for (int32_t i = 0; x < length / 2; ++i) {
    const float w = 0.9f + 0.4f * float(i % 3), top = h * (0.3f + 0.7f * float((i * 7) % 5) / 4);
    p.Mesh.Box({x, 0, -0.3f}, {std::min(x + w, length / 2), top, 0.3f}, Tiled);
    x += w + 0.05f;
  }
  return p;
}

TPiece Tower(const char* name, const char* material, float r, float h) {
  TPiece p{name, material, {}};
  // Prism takes the centre's x and z, the bottom and top heights, the bottom and top radii and the
  // number of sides. With r = 2 and h = 8 the roof rises from 8 to 11.2 and starts at radius 2.3,
  // overhanging the shaft by 0.3; a top radius of 0 closes it to a point.
  p.Mesh.Prism(0, 0, 0, h, r, r, 10, Tiled);
  p.Mesh.Prism(0, 0, h, h + r * 1.6f, r * 1.15f, 0, 10, Tiled);
  return p;
}

TPiece Tree(const char* name, float h, bool spruce) {
  TPiece p{name, "Leaves", {}};
  // The trunk ends at 0.4 h while both kinds of crown begin lower, at 0.25 h or 0.35 h, so no gap
  // shows between them. The spruce's two cones overlap from 0.55 h to 0.7 h, whereas the oak's
  // lower part widens to 0.3 h and the upper part takes over at that same radius.
  p.Mesh.Prism(0, 0, 0, h * 0.4f, 0.18f, 0.12f, 6, Once);
  if (spruce) {
    p.Mesh.Prism(0, 0, h * 0.25f, h * 0.7f, h * 0.3f, h * 0.12f, 8, Tiled);
    p.Mesh.Prism(0, 0, h * 0.55f, h, h * 0.2f, 0, 8, Tiled);
  } else {
    p.Mesh.Prism(0, 0, h * 0.35f, h * 0.75f, h * 0.2f, h * 0.3f, 8, Tiled);
    p.Mesh.Prism(0, 0, h * 0.75f, h, h * 0.3f, 0.05f, 8, Tiled);
  }
  return p;
}

TPiece Church(const char* name) {
  TPiece p = House(name, "Stone", 5, 9, 4.5f);
  // The nave from House ends at z -4.5, so the tower, reaching to -4.4, cuts 0.1 into it and
  // leaves no slit. The spire is centred at z -5.6, the middle of the tower's depth.
  p.Mesh.Box({-1.2f, 0, -6.8f}, {1.2f, 9, -4.4f}, Tiled);
  p.Mesh.Prism(0, -5.6f, 9, 12, 1.7f, 0, 4, Tiled);
  return p;
}

TPiece Mill(const char* name) {
  TPiece p{name, "Plank", {}};
  p.Mesh.Prism(0, 0, 0, 6, 1.8f, 1.3f, 8, Tiled);
  p.Mesh.Prism(0, 0, 6, 7.6f, 1.5f, 0, 8, Tiled);
  // Four sails on the front.
  for (int32_t k = 0; k < 4; ++k) {
    // The sails stand at 45, 135, 225 and 315 degrees. The hub's z of -1.9 keeps them in front of
    // the body, whose widest radius is 1.8.
    const float a = 0.785f + 1.5708f * float(k), c = std::cos(a), s = std::sin(a);
    const TVec3 hub{0, 5.5f, -1.9f};
    // side is the sail's direction turned by 90 degrees and scaled to the width of 0.7. The quad
    // starts a fifth of the way out, 0.9 from the hub, and ends at 4.5.
    const TVec3 tip{hub.x + c * 4.5f, hub.y + s * 4.5f, hub.z}, side{-s * 0.7f, c * 0.7f, 0};
    p.Mesh.Quad(Vec3_Add(hub, Vec3_Scale(Vec3_Sub(tip, hub), 0.2f)), tip, Vec3_Add(tip, side),
                Vec3_Add(Vec3_Add(hub, Vec3_Scale(Vec3_Sub(tip, hub), 0.2f)), side), Once, true);
  }
  return p;
}

TPiece Bridge(const char* name) {
  TPiece p{name, "Plank", {}};
  // Built in field coordinates: z -4..13 is already centred on 4.5, so the bridge is placed at 0,
  // 0. The deck's top is at height 0, level with the field.
  p.Mesh.Box({-9, -0.3f, -4}, {9, 0, 13}, {0, 0, 6, 10});
  for (float z : {-4.0f, 12.7f}) p.Mesh.Box({-9, 0, z}, {9, 1, z + 0.3f}, Tiled);
  for (float x = -9; x <= 9; x += 3) p.Mesh.Box({x - 0.2f, -4, -4.4f}, {x + 0.2f, 0, -3.8f}, Once);
  return p;
}

// A ship's deck with its bulwarks, the field on the deck; masts stand apart.
TPiece Deck(const char* name, float length, float beam) {
  TPiece p{name, "Plank", {}};
  // The deck is centred on the field's middle and placed at 0, 0. A length of 20 gives z
  // -5.5..14.5; masts are separate pieces, so their Z must fall within this range to stand on the
  // deck.
  const float z0 = 4.5f - length / 2, z1 = 4.5f + length / 2;
  p.Mesh.Box({-beam / 2, -1.5f, z0}, {beam / 2, 0, z1}, {0, 0, 6, 12});
  for (float x : {-beam / 2 - 0.3f, beam / 2}) p.Mesh.Box({x, -2, z0}, {x + 0.3f, 1, z1}, Tiled);
  p.Mesh.Box({-beam / 2, -2, z0 - 0.3f}, {beam / 2, 1.6f, z0}, Tiled);
  p.Mesh.Prism(0, z1 + 1.5f, -2, 1.2f, beam / 2, 0.2f, 3, Tiled);  // the bow
  return p;
}

TPiece Mast(const char* name, float h) {
  TPiece p{name, "Sail", {}};
  p.Mesh.Prism(0, 0, 0, h, 0.25f, 0.15f, 8, Once);
  // The sail hangs 0.3 off the mast's axis, clear of the pole's radius of 0.25. For a mast of 12
  // it spans heights 4.8 to 10.8 and narrows from 7 to 6 wide.
  p.Mesh.Quad({-3.5f, h * 0.4f, 0.3f}, {3.5f, h * 0.4f, 0.3f}, {3, h * 0.9f, 0.3f}, {-3, h * 0.9f, 0.3f},
              Once, true);
  return p;
}

TPiece Crops(const char* name) {
  TPiece p{name, "Wheat", {}};
  // Nine rows, each 0.8 wide with 0.45 between them. The step of 1.25 is exact in a float, so the
  // row at x = 5 is reached.
  for (float x = -5; x <= 5; x += 1.25f) p.Mesh.Box({x - 0.4f, 0, -4}, {x + 0.4f, 0.7f, 4}, {0, 0, 1, 4});
  return p;
}

TPiece Rock(const char* name) {
  TPiece p{name, "Stone", {}};
  // The foot is sunk 0.2 below its placement so that no edge floats over the ground.
  p.Mesh.Prism(0, 0, -0.2f, 1.1f, 1.2f, 0.5f, 7, Once);
  return p;
}

// The camp's tent seen from inside: a rug on the floor, canvas walls behind and beside the
// personage (who stands at x -3.5) and the roof's slopes meeting over him; both sides drawn, the
// camera being within.
TPiece TentFloor(const char* name) {
  TPiece p{name, "Rug", {}};
  // Reaches beyond the walls on every side (they span x -11.5..3 and z -7..5), so no bare edge
  // shows inside. The Tent kind uses this piece as its ground.
  p.Mesh.Box({-14, -0.3f, -8}, {6, 0, 10}, {0, 0, 3, 3});
  return p;
}

TPiece TentWalls(const char* name) {
  TPiece p{name, "Canvas", {}};
  // mid is halfway between left and right, which puts the ridge over the tent's centre line. No
  // wall is built at front, leaving that end open.
  const float left = -11.5f, right = 3, back = 5, front = -7, eave = 3.2f, ridge = 7.5f, mid = -4.25f;
  const TUvRect cloth{0, 0, 3, 2};
  p.Mesh.Quad({left, 0, back}, {right, 0, back}, {right, eave, back}, {left, eave, back}, cloth, true);
  // The back gable is given twice with its corners in opposite order, so that it can be seen from
  // either side.
  p.Mesh.Triangle({left, eave, back}, {right, eave, back}, {mid, ridge, back}, Once);
  p.Mesh.Triangle({right, eave, back}, {left, eave, back}, {mid, ridge, back}, Once);
  p.Mesh.Quad({left, 0, front}, {left, 0, back}, {left, eave, back}, {left, eave, front}, cloth, true);
  p.Mesh.Quad({right, 0, back}, {right, 0, front}, {right, eave, front}, {right, eave, back}, cloth, true);
  p.Mesh.Quad({left, eave, front}, {left, eave, back}, {mid, ridge, back}, {mid, ridge, front}, cloth, true);
  p.Mesh.Quad({mid, ridge, front}, {mid, ridge, back}, {right, eave, back}, {right, eave, front}, cloth, true);
  return p;
}

TPiece TentPole(const char* name) {
  TPiece p{name, "Bark", {}};
  p.Mesh.Prism(0, 0, 0, 7.5f, 0.12f, 0.1f, 6, Once);
  return p;
}

TPiece Chest(const char* name) {
  TPiece p{name, "Plank", {}};
  p.Mesh.Box({-0.8f, 0, -0.5f}, {0.8f, 0.8f, 0.5f}, Once);
  p.Mesh.Prism(0, 0, 0.8f, 1.0f, 0.55f, 0.45f, 8, Once);
  return p;
}

TPiece Barrel(const char* name) {
  TPiece p{name, "Plank", {}};
  p.Mesh.Prism(0, 0, 0, 0.6f, 0.45f, 0.52f, 10, Once);
  p.Mesh.Prism(0, 0, 0.6f, 1.2f, 0.52f, 0.45f, 10, Once);
  return p;
}

// Builds every mesh afresh on each call. A placed name missing from this list gets the material
// "Stone" in the scene text and no mesh file, without an error, so a new piece must be added here
// as well as to the scenes.
std::vector<TPiece> AllPieces() {
  std::vector<TPiece> pieces;
  pieces.push_back(Ground("GroundGrass", "Grass", 40));
  pieces.push_back(Ground("GroundDirt", "Dirt", 40));
  pieces.push_back(Ground("GroundCobble", "Cobble", 40));
  pieces.push_back(Ground("GroundSand", "Sand", 40));
  pieces.push_back(Ground("GroundMoss", "Moss", 40));
  pieces.push_back(Ground("WaterPlane", "Water", 60));
  pieces.push_back(Ground("IslandSand", "Sand", 17));
  pieces.push_back(Strip("RoadStrip", "Dirt", 3, 50));
  pieces.push_back(House("HousePlaster", "Plaster", 5, 4, 3));
  pieces.push_back(House("HouseTimber", "Plank", 4, 4, 2.6f));
  pieces.push_back(House("Hall", "Stone", 9, 6, 4));
  pieces.push_back(WallPiece("CastleWall", "Stone", 16, 4, false));
  pieces.push_back(WallPiece("RuinWall", "Stone", 12, 3, true));
  pieces.push_back(WallPiece("Fence", "Plank", 10, 0.9f, false));
  pieces.push_back(Tower("TowerRound", "Stone", 2, 8));
  pieces.push_back(Tree("TreeOak", 5, false));
  pieces.push_back(Tree("TreeSpruce", 7, true));
  pieces.push_back(Church("ChurchHall"));
  pieces.push_back(Mill("WindMill"));
  pieces.push_back(Bridge("BridgeDeck"));
  pieces.push_back(Deck("KoggDeck", 20, 11));
  pieces.push_back(Deck("GaleraDeck", 26, 9));
  pieces.push_back(Mast("Mast", 12));
  pieces.push_back(Crops("CropRows"));
  pieces.push_back(Rock("Rock"));
  pieces.push_back(TentFloor("TentFloor"));
  pieces.push_back(TentWalls("TentWalls"));
  pieces.push_back(TentPole("TentPole"));
  pieces.push_back(Chest("Chest"));
  pieces.push_back(Barrel("Barrel"));
  return pieces;
}

// One scene object line set.
struct TPlaced {
  // Name of a piece from AllPieces.
  const char* Piece;
  float X, Z;
  int32_t Turn;  // degrees about the vertical
  const char* Tags = "";
  // Added to the heights within the mesh, where most pieces have their foot or deck at 0.
  float Y = 0;
};

struct TArenaDef {
  const char* Name;
  // Also a piece name. When it is empty, SceneText writes no ground object and the job requests no
  // ground mesh.
  const char* Ground;
  uint32_t Light, Shadow, Fog, Bkg;  // 0xBBGGRR colour values of the scene file
  int32_t LightRotate, LightHeight, SunPower;
  std::vector<TPlaced> Objects;
};

std::vector<TPlaced> Ring(const char* piece, float radius, int32_t count, const char* tags) {
  std::vector<TPlaced> out;
  for (int32_t i = 0; i < count; ++i) {
    // An ellipse around the field's middle, 1.2 times wider in x than in z. Radius 13 puts the
    // trees at x up to 15.6 and z from -8.5 to 17.5, outside the field. Turning each by a further
    // 47 degrees hides that they share one mesh; a count of 0 gives an empty list.
    const float a = 6.2831853f * float(i) / float(count);
    out.push_back({piece, std::cos(a) * radius * 1.2f, 4.5f + std::sin(a) * radius, (i * 47) % 360, tags});
  }
  return out;
}

std::vector<TArenaDef> ArenaDefs() {
  // With blue in the high byte, day is red 255, green 212, blue 156, a warm light, while shade is
  // red 170, green 194, blue 255, a cool one.
  const uint32_t day = 0x9CD4FF, shade = 0xFFC2AA, haze = 0xFFE599, sky = 0xF0C8A0;
  // The ruins' paler, colder light.
  const uint32_t ruinLight = 0xB0C8E0, ruinShade = 0xE0B0A0, ruinHaze = 0xC0C8C0, ruinSky = 0xB0B0A8;
  std::vector<TArenaDef> defs = {
      {"Road",
       "GroundGrass",
       day,
       shade,
       haze,
       sky,
       210,
       50,
       40,
       {{"RoadStrip", 0, 4.5f, 0, "road"},
        {"CropRows", -13, 16, 0, "field"},
        {"CropRows", 13, -8, 0, "field"},
        {"Fence", -12, -3, 90},
        {"TreeOak", 12, 14, 0},
        {"Rock", 9, -3, 30, "collision"}}},
      {"Town",
       "GroundCobble",
       day,
       shade,
       haze,
       sky,
       200,
       45,
       40,
       {{"HousePlaster", -11, 0, 90, "town"},
        {"HouseTimber", -11, 7, 90, "town"},
        {"HousePlaster", 11, 2, 270, "town"},
        {"HouseTimber", 11, 9, 270, "town"},
        {"Hall", 0, 16, 0, "town"},
        {"HousePlaster", -7, -6, 0, "town"}}},
      {"Castle",
       "GroundCobble",
       day,
       shade,
       haze,
       sky,
       220,
       40,
       40,
       {{"CastleWall", 0, 15, 0},
        {"TowerRound", -9, 15, 0},
        {"TowerRound", 9, 15, 0},
        {"CastleWall", -12, 4, 90},
        {"CastleWall", 12, 4, 90},
        {"Hall", 0, 22, 0}}},
      {"Village",
       "GroundDirt",
       day,
       shade,
       haze,
       sky,
       200,
       50,
       40,
       {{"HouseTimber", -11, 2, 80, "village"},
        {"HouseTimber", 12, 6, 260, "village"},
        {"Fence", -10, 12, 0},
        {"TreeOak", -13, 13, 0},
        {"TreeOak", 13, -2, 0},
        {"CropRows", 0, 18, 90, "field"}}},
      {"Mill",
       "GroundGrass",
       day,
       shade,
       haze,
       sky,
       210,
       50,
       40,
       {{"WindMill", 0, 17, 0, "mill"},
        {"CropRows", -13, 5, 0, "field"},
        {"CropRows", 13, 5, 0, "field"},
        {"HouseTimber", 10, 15, 200}}},
      {"House",
       "GroundDirt",
       day,
       shade,
       haze,
       sky,
       200,
       40,
       35,
       {{"HouseTimber", 0, 16, 0, "house"},
        {"Fence", -10, 4, 90},
        {"Fence", 10, 4, 90},
        {"TreeOak", -8, 15, 0}}},
      {"Tavern",
       "GroundCobble",
       day,
       shade,
       haze,
       sky,
       200,
       45,
       40,
       {{"Hall", 0, 16, 0, "tavern"}, {"HouseTimber", -11, 6, 90}, {"Fence", 11, 4, 90}, {"Rock", 8, -4, 0}}},
      {"Ruins",
       "GroundMoss",
       ruinLight,
       ruinShade,
       ruinHaze,
       ruinSky,
       230,
       55,
       30,
       {{"RuinWall", 0, 15, 0, "ruins"},
        {"RuinWall", -11, 4, 90, "ruins"},
        {"RuinWall", 11, 5, 90, "ruins"},
        {"Rock", -6, -4, 0},
        {"TreeSpruce", 13, 14, 0}}},
      {"RuinC",
       "GroundMoss",
       ruinLight,
       ruinShade,
       ruinHaze,
       ruinSky,
       230,
       55,
       30,
       {{"RuinWall", 0, 15, 0, "ruins"},
        {"TowerRound", -10, 15, 0, "ruins"},
        {"RuinWall", -12, 4, 90, "ruins"},
        {"RuinWall", 12, 4, 90, "ruins"}}},
      {"RuinT",
       "GroundMoss",
       ruinLight,
       ruinShade,
       ruinHaze,
       ruinSky,
       230,
       55,
       30,
       {{"RuinWall", 0, 15, 0, "ruins"},
        {"HousePlaster", -11, 6, 90, "ruins"},
        {"RuinWall", 11, 3, 90, "ruins"},
        {"Rock", 6, -4, 0}}},
      {"Church",
       "GroundCobble",
       day,
       shade,
       haze,
       sky,
       200,
       45,
       40,
       {{"ChurchHall", 0, 20, 0, "church"},
        {"Fence", -10, 4, 90},
        {"Fence", 10, 4, 90},
        {"TreeOak", -12, 14, 0}}},
      {"Bridge",
       "WaterPlane",
       day,
       shade,
       haze,
       sky,
       210,
       45,
       40,
       {{"BridgeDeck", 0, 0, 0, "bridge"},
        {"GroundGrass", 0, -52, 0, "", -0.2f},
        {"GroundGrass", 0, 61, 0, "", -0.2f}}},
      {"Kogg",
       "WaterPlane",
       day,
       shade,
       haze,
       sky,
       210,
       45,
       45,
       {{"KoggDeck", 0, 0, 0, "ship"}, {"Mast", 0, 13, 0, "ship"}, {"Mast", -3, 16, 0, "ship"}}},
      {"Galere",
       "WaterPlane",
       day,
       shade,
       haze,
       sky,
       210,
       45,
       45,
       {{"GaleraDeck", 0, 0, 0, "ship"}, {"Mast", 0, 14, 0, "ship"}}},
      {"Island",
       "WaterPlane",
       day,
       shade,
       haze,
       sky,
       210,
       50,
       45,
       {{"IslandSand", 0, 0, 0, "island", 0.1f},
        {"TreeOak", -11, 14, 0},
        {"Rock", 11, -3, 0},
        {"TreeOak", 12, 12, 0}}},
      {"Forest", "GroundMoss", 0xA0D0E0, 0xFFC8B0, 0xB8D8C0, 0xC8D8B8, 220, 40, 30,
       Ring("TreeSpruce", 13, 14, "forest")},
      // The camp's tent: a warm light from above the entrance.
      {"Tent",
       "TentFloor",
       0x90C8F0,
       0x605048,
       0x607080,
       0x506070,
       200,
       60,
       30,
       {{"TentWalls", 0, 0, 0},
        {"TentPole", -10.6f, 4.4f, 0},
        {"TentPole", 2.1f, 4.4f, 0},
        {"Chest", -7.6f, 3.2f, 10},
        {"Barrel", 0.6f, 3.6f, 0},
        {"Barrel", 1.7f, 2.9f, 0}}},
      // Nothing but the light: the speakers of the event window stand over the blurred map.
      {"Bare", "", day, shade, haze, sky, 210, 50, 40, {}},
  };
  return defs;
}

// The scene's ambient is the share of the sky the shade gets; every piece takes all of it (its own
// Ambient 100), as the figures do with their material settings.
std::string SceneText(const TArenaDef& d) {
  std::string s = "[Scene]\r\nUseShadow=Yes\r\nFixCamera=No\r\nGamma=100\r\nAmbient=35\r\nSkyLight=100\r\n";
  s += "Occlusion=100\r\nShadowBlur=10\r\nFog=Yes\r\nFogDistance=160\r\nFogStrength=0.6\r\n";
  // Colours are written as decimal numbers: 0x9CD4FF becomes 10278143.
  s += "SunPower=" + std::to_string(d.SunPower) + "\r\nLightRotate=" + std::to_string(d.LightRotate) +
       "\r\nLightHeight=" + std::to_string(d.LightHeight) + "\r\nLightColor=" + std::to_string(d.Light) +
       "\r\nShadowColor=" + std::to_string(d.Shadow) + "\r\nFogColor=" + std::to_string(d.Fog) +
       "\r\nBkgColor=" + std::to_string(d.Bkg) + "\r\n";
  s += "Angle_X=-0.55\r\nAngle_Y=0.35\r\nDistance=11\r\nTarget_pos=0,-0.8,-4.4\r\n";
  // Numbers run from 1 without gaps over the ground, the placed objects and the hex grid. The
  // section name and the UID line use the same value, so it may only advance once an object is
  // complete.
  int32_t uid = 1;
  auto object = [&](const TPlaced& o) {
    char position[96];
    std::snprintf(position, sizeof(position), "X=%.2f\r\nY=%.2f\r\nZ=%.2f\r\n", double(o.X), double(o.Y),
                  double(o.Z));
    // The scene stores the texture's name without extension, and it must match the .DDS file that
    // the job writes for this piece's material.
    const std::string material = [&] {
      for (const TPiece& p : AllPieces())
        if (p.Name == o.Piece) return std::string(p.Material);
      return std::string("Stone");
    }();
    s += "[Object" + std::to_string(uid) + "]\r\nUID=" + std::to_string(uid) + "\r\nName=" + o.Piece +
         "\r\nMeshName=" + o.Piece + "\r\nMesh_Type=NormalMapped\r\nTexture=" + material +
         "\r\nVisible=Yes\r\nShadow=Yes\r\nAmbient=100\r\nGamma=100\r\n" + position +
         "RotateV=" + std::to_string(o.Turn) + "\r\n";
    if (o.Tags[0]) s += std::string("Tags=") + o.Tags + "\r\n";
    ++uid;
  };
  // Water is lowered by 0.6 so that decks, island and banks rise out of it: the bridge's underside
  // at -0.3 clears the surface by 0.3. Other grounds keep their top at 0.
  if (d.Ground[0]) object({d.Ground, 0, 0, 0, "", std::string(d.Ground) == "WaterPlane" ? -0.6f : 0.0f});
  for (const TPlaced& o : d.Objects) object(o);
  // The battle field's hex grid: its mesh is the interface's, whatever the scene's folder; hidden
  // until the battle's loading shows it.
  s += "[Object" + std::to_string(uid) + "]\r\nUID=" + std::to_string(uid) +
       "\r\nName=HexBattlefield6x7\r\nMeshName=hexbattlefield\r\nMesh_Type=NormalMapped\r\n"
       "Visible=No\r\nShadow=No\r\nX=0\r\nY=0.01\r\nZ=0\r\n";
  return s;
}

// The scenes the battle loads, by the loading screen's name table: each is the base kind's scene
// with the pieces of the features it may show, tagged with the feature's word so that the
// terrain sample's features choose them.
struct TSceneFile {
  // Several scenes may share a folder, as the Plain ones do; they then share its meshes and
  // textures too.
  const char* Folder;
  const char* Name;
  // Gives ground, light, fog and sky. Its objects are used only when Features is empty, so a base
  // whose pieces should appear has to be listed among the features as well.
  const char* Base;
  std::vector<const char*> Features;
  uint32_t Light = 0;  // 0: the base scene's
};

std::vector<TSceneFile> SceneFiles() {
  const uint32_t noon = 0xB8E8FF, night = 0x705040;
  return {
      {"Plain", "Plain", "Road", {"Road", "Church"}},
      {"Plain", "Plain_Day", "Road", {"Road", "Church"}, noon},
      {"Plain", "Plain_Night", "Road", {"Road", "Church"}, night},
      {"Plain", "PlainTown", "Town", {"Town", "Road", "Tavern", "Church"}},
      {"Plain", "PlainVillage", "Village", {"Village", "Road", "Mill", "House"}},
      {"Plain", "PlainWild", "Road", {"Forest", "Road"}},
      {"Castle", "Castle", "Castle", {"Castle", "Road"}},
      {"Tower", "Tower", "RuinT", {"Castle", "RuinT"}},
      {"Ruins", "Ruins", "Ruins", {"Ruins", "RuinC", "RuinT"}},
      {"PineForest", "PineForest", "Forest", {"Forest", "Road"}},
      {"Forest", "Forest", "Forest", {"Forest", "Road", "House"}},
      {"Swamp", "Swamp", "Island", {"Forest", "Island"}},
      {"Lake", "Lake", "Island", {"Island", "Kogg", "Galere", "Bridge"}},
      {"Event", "Event", "Bare", {}},
      {"Tent", "Tent", "Tent", {}},
  };
}

std::string LowerWord(std::string word) {
  // The cast to uint8_t matters: std::tolower is undefined for negative values, which a plain char
  // can hold.
  for (char& c : word) c = char(std::tolower(uint8_t(c)));
  return word;
}

TArenaDef SceneDef(const TSceneFile& f, const std::vector<TArenaDef>& kinds) {
  auto find = [&](const char* name) -> const TArenaDef* {
    for (const TArenaDef& d : kinds)
      if (std::string(d.Name) == name) return &d;
    return nullptr;
  };
  // Base must name an entry of kinds, since the result is used unchecked; an unknown feature, by
  // contrast, is skipped. The copy leaves kinds unchanged for the scenes that follow.
  TArenaDef def = *find(f.Base);
  def.Name = f.Name;
  if (f.Light) def.Light = f.Light;
  // A scene without features (event, camp) shows its base's pieces as they are.
  if (f.Features.empty()) return def;
  def.Objects.clear();
  // Each piece keeps its own words and gains its feature's.
  static std::vector<std::string> tags;
  // def.Objects keeps pointers into these strings, so they must outlive the call and must not
  // move. Growing the vector would move them, and short strings carry their characters inside
  // themselves, so the total has to stay within the 256 reserved. One pass over the scene table
  // adds 199; count again when adding scenes or features.
  tags.reserve(256);
  for (const char* feature : f.Features) {
    const TArenaDef* d = find(feature);
    if (!d) continue;
    for (TPlaced o : d->Objects) {
      // The feature's word comes first. Under Road, the crops tagged "field" become "road field",
      // and the untagged fence becomes "road".
      tags.push_back(LowerWord(feature) + (o.Tags[0] ? std::string(" ") + o.Tags : std::string()));
      o.Tags = tags.back().c_str();
      def.Objects.push_back(o);
    }
  }
  return def;
}

// For Model_Write and texture references, which take a whole engine path; World_WriteFile and
// World_WritePicture get out and the relative path separately.
std::string EngineFile(const std::string& out, const std::string& relative) {
  return NativeToEnginePath(out + "/" + relative);
}

}  // namespace

// Only registers the job; meshes and files are made when it runs. It returns false at the first
// write that fails and leaves the files already written in place.
void Arenas_AddJobs(std::vector<TWorldJob>& /*pictures*/, std::vector<TWorldJob>& models) {
  models.push_back(
      {"arena scenes", [](const std::string& out) {
         T3D_Render& render = World_Renderer();
         const std::vector<TArenaDef> kinds = ArenaDefs();
         // The field's hex grid of the interface: a flat plate over the 7 x 6 cells, with the shared
         // sprites' grid picture.
         std::vector<TModelPart> hex(1);
         // Must equal the MeshName that SceneText gives to the grid object.
         hex[0].Name = "hexbattlefield";
         hex[0].Mesh.Box({-7, 0, -1}, {7, 0.01f, 10}, {0, 0, 7, 6});
         // The picture is only referred to here; this job does not write it.
         hex[0].Textures = {{0, EngineFile(out, "Interface/Common/HEX_grid.DDS")}};
         if (!Model_Write(render, EngineFile(out, "Interface/Common/HexBattlefield6x7.d3d"), hex))
           return false;
         // A scene finds its pieces and textures beside it: each folder gets the pieces its
         // scenes place, once.
         std::map<std::string, std::set<std::string>> pieces, textures;
         for (const TSceneFile& f : SceneFiles()) {
           const TArenaDef d = SceneDef(f, kinds);
           const std::string folder = std::string("Arenas/") + f.Folder + "/";
           // Sets remove the duplicates: the Plain scenes all place a road strip, yet its name is
           // kept once for the folder.
           if (d.Ground[0]) pieces[folder].insert(d.Ground);
           for (const TPlaced& o : d.Objects) pieces[folder].insert(o.Piece);
           const std::string text = SceneText(d);
           if (!World_WriteFile(out, folder + f.Name + ".aes",
                                std::vector<uint8_t>(text.begin(), text.end())))
             return false;
         }
         // Runs after the scene loop because a folder's list is complete only when all its scenes
         // have been seen.
         for (const auto& [folder, used] : pieces)
           for (TPiece& piece : AllPieces()) {
             if (!used.count(piece.Name)) continue;
             const std::string texture = folder + piece.Material + ".DDS";
             for (const TArenaMaterial& m : Materials)
               if (std::string(m.Name) == piece.Material && textures[folder].insert(m.Name).second &&
                   !World_WritePicture(out, texture, MaterialPicture(m)))
                 return false;
             std::vector<TModelPart> parts(1);
             parts[0].Name = piece.Name;
             parts[0].Mesh = piece.Mesh;
             parts[0].Textures = {{0, EngineFile(out, texture)}};
             if (!Model_Write(render, EngineFile(out, folder + piece.Name + ".D3D"), parts)) return false;
           }
         return true;
       }});
}

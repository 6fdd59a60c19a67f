// The landscape's models: a building for every building category (with its collision shape and,
// where armies go in, an entrance marked "Enter"), trees of the thirteen kinds and objects of the
// six kinds. One grid step of the map is one model unit.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/RulesNames.h"
#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

constexpr float kPi = 3.14159265f;

// The atlases' base colours by quadrant (stone, plaster, wood, roof): town, ruin, objects.
const uint32_t kAtlasColours[3][4] = {{0x9A948A, 0xD8CCB0, 0x7A5A3A, 0xA04A30},
                                      {0x7A766E, 0xA09A8A, 0x4A3A2A, 0x5A4A40},
                                      {0x8A867E, 0xC0B8A0, 0x6A4A2A, 0xC0A860}};

// Quadrants of the building and object atlases.
const TUvRect kStone{0, 0, 0.5f, 0.5f}, kPlaster{0.5f, 0, 1, 0.5f}, kWood{0, 0.5f, 0.5f, 1},
    kRoof{0.5f, 0.5f, 1, 1};

TPicture AtlasPicture(uint32_t seed, const uint32_t colours[4], bool sooty, TPicture& height) {
  TPicture p(256, 256);
  height = TPicture(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      const int32_t q = (y / 128) * 2 + x / 128;
      const float u = float(x % 128) / 128, v = float(y % 128) / 128;
      float h = Noise_Fractal(seed + uint32_t(q), u * 4, v * 4, 4, 4);
      if (q == 0) {  // ashlar: courses of blocks
        const float row = std::fmod(v * 8, 1.0f), col = std::fmod(u * 4 + (int32_t(v * 8) % 2) * 0.5f, 1.0f);
        h = (row < 0.08f || col < 0.04f) ? 0.1f : 0.6f + 0.4f * h;
      } else if (q == 2) {  // planks
        h = std::fmod(u * 6, 1.0f) < 0.06f ? 0.1f : 0.5f + 0.3f * Noise_Value(seed, u * 6, v * 40, 40);
      } else if (q == 3) {  // roof tiles in rows
        h = 0.3f + 0.7f * std::fmod(v * 10, 1.0f);
      }
      TRgba c = Rgba_Scale(Rgba(colours[q]), 0.6f + 0.5f * h);
      if (sooty) c = Rgba_Mix(c, Rgba(0x303030), 0.45f * Noise_Fractal(seed + 9, u * 3, v * 3, 3, 3) + 0.2f);
      p.At(x, y) = c;
      height.At(x, y) = {h, h, h, 1};
    }
  return p;
}

bool WriteAtlas(const std::string& out, const std::string& folder, const std::string& name, uint32_t seed,
                const uint32_t colours[4], bool sooty) {
  TPicture height;
  const TPicture p = AtlasPicture(seed, colours, sooty, height);
  return World_WritePicture(out, folder + name + "_d.DDS", p) &&
         World_WritePicture(out, folder + name + "_n.DDS", Picture_NormalsFromHeight(height, 3), TDxt::Dxt1,
                            true);
}

// ---- Building parts ----------------------------------------------------------------------------

void House(TMeshBuilder& m, float x, float z, float w, float d, float h, float turn, bool roof,
           const TUvRect& walls) {
  const TMatrix4 saved = m.Place;
  m.Place = Matrix_Multiply(Matrix_Multiply(Matrix_RotationY(turn), Matrix_Translation(x, 0, z)), saved);
  m.Box({-w / 2, 0, -d / 2}, {w / 2, h, d / 2}, walls);
  if (roof) {
    const float r = h + w * 0.45f;
    m.Quad({-w / 2 - 0.1f, h, d / 2 + 0.1f}, {-w / 2 - 0.1f, h, -d / 2 - 0.1f}, {0, r, -d / 2 - 0.1f},
           {0, r, d / 2 + 0.1f}, kRoof, true);
    m.Quad({w / 2 + 0.1f, h, -d / 2 - 0.1f}, {w / 2 + 0.1f, h, d / 2 + 0.1f}, {0, r, d / 2 + 0.1f},
           {0, r, -d / 2 - 0.1f}, kRoof, true);
    m.Triangle({-w / 2, h, d / 2}, {w / 2, h, d / 2}, {0, r, d / 2}, walls);
    m.Triangle({w / 2, h, -d / 2}, {-w / 2, h, -d / 2}, {0, r, -d / 2}, walls);
  }
  m.Box({-0.2f, 0, d / 2}, {0.2f, std::min(h, 1.0f) * 0.7f, d / 2 + 0.02f}, kWood);  // the door
  m.Place = saved;
}

void Tower(TMeshBuilder& m, float x, float z, float r, float h, bool roof, const TUvRect& walls) {
  m.Prism(x, z, 0, h, r, r * 0.95f, 8, walls);
  if (roof)
    m.Prism(x, z, h, h + r * 2.2f, r * 1.15f, 0, 8, kRoof);
  else
    for (int32_t k = 0; k < 8; k += 2) {  // battlements
      const float a = float(k) * kPi / 4;
      m.Box({x + std::cos(a) * r * 0.8f - 0.15f, h, z + std::sin(a) * r * 0.8f - 0.15f},
            {x + std::cos(a) * r * 0.8f + 0.15f, h + 0.35f, z + std::sin(a) * r * 0.8f + 0.15f}, walls);
    }
}

void Wall(TMeshBuilder& m, float x0, float z0, float x1, float z1, float thick, float h, const TUvRect& uv) {
  const float dx = x1 - x0, dz = z1 - z0, len = std::sqrt(dx * dx + dz * dz);
  const TMatrix4 saved = m.Place;
  m.Place = Matrix_Multiply(
      Matrix_Multiply(Matrix_RotationY(-std::atan2(dz, dx)), Matrix_Translation(x0, 0, z0)), saved);
  m.Box({0, 0, -thick / 2}, {len, h, thick / 2}, uv);
  m.Place = saved;
}

// Half the width of the lane through an enterable building's gate. A click on the building sends
// an army to the grid vertex nearest its middle, and a vertex is walkable there only when the
// index picture's texels it reads (up to 9/8 grid steps beside and behind it) all lie on the
// entrance: at the world's building scale (0.5) that takes 3 model units either way, wherever
// the building stands. The lane then also holds two whole columns of vertices.
constexpr float kGateHalfWidth = 3;

// Walls round a square of half size s with a gate as wide as the lane on the +z side and towers
// at the corners; gate towers flank it where they clear the corner towers.
void Enclosure(TMeshBuilder& m, float s, float h, float towerR, bool towers, const TUvRect& uv) {
  Wall(m, -s, -s, s, -s, 0.5f, h, uv);
  Wall(m, s, -s, s, s, 0.5f, h, uv);
  Wall(m, -s, s, -s, -s, 0.5f, h, uv);
  Wall(m, s, s, kGateHalfWidth, s, 0.5f, h, uv);
  Wall(m, -kGateHalfWidth, s, -s, s, 0.5f, h, uv);
  if (towers) {
    for (float x : {-s, s})
      for (float z : {-s, s}) Tower(m, x, z, towerR, h + 1.5f, true, uv);
    const float gateR = towerR * 0.8f, gateX = kGateHalfWidth + gateR;
    if (gateX + gateR < s - towerR)
      for (float x : {-gateX, gateX}) Tower(m, x, s, gateR, h + 0.8f, false, uv);
  }
}

void Church(TMeshBuilder& m, float x, float z, float scale, bool ruined, const TUvRect& walls) {
  House(m, x, z - 1.0f * scale, 2.4f * scale, 5 * scale, (ruined ? 1.6f : 2.6f) * scale, 0, !ruined, walls);
  const float th = (ruined ? 3 : 5.5f) * scale;
  m.Box({x - 0.8f * scale, 0, z + 1.4f * scale}, {x + 0.8f * scale, th, z + 3 * scale}, walls);
  if (!ruined) m.Prism(x, z + 2.2f * scale, th, th + 2.5f * scale, 1.1f * scale, 0, 4, kRoof);
}

struct TBuildingParts {
  TMeshBuilder Body, Collision, Enter;
};

// Footprint box and entrance pad. Armies march to the building's position, its middle: the pad of
// an enterable building runs from the gate to the lane's half width past the middle, through a
// lane left open in the footprint (over the whole of a narrower building).
void Marks(TBuildingParts& b, float halfX, float halfZ, bool enter, float enterZ) {
  if (!enter) {
    b.Collision.Box({-halfX, 0, -halfZ}, {halfX, 0.5f, halfZ}, kStone);
    return;
  }
  // The back wall stays, also behind the pad of a building shorter than it.
  const float lane = kGateHalfWidth, back = kGateHalfWidth, rear = std::max(halfZ, back + 0.4f);
  if (lane < halfX) {
    b.Collision.Box({-halfX, 0, -halfZ}, {-lane, 0.5f, halfZ}, kStone);
    b.Collision.Box({lane, 0, -halfZ}, {halfX, 0.5f, halfZ}, kStone);
  }
  b.Collision.Box({-lane, 0, -rear}, {lane, 0.5f, -back}, kStone);
  const float front = std::max(enterZ + 2, back);
  b.Enter.Quad({-lane, 0.05f, front}, {lane, 0.05f, front}, {lane, 0.05f, -back}, {-lane, 0.05f, -back},
               kStone);
}

void Village(TBuildingParts& b, int32_t houses, uint32_t seed, bool roofs, float spread) {
  for (int32_t k = 0; k < houses; ++k) {
    const float a = float(k) * 2.39996f, r = spread * std::sqrt((float(k) + 0.5f) / float(houses));
    const float w = 1.6f + Hash_Unit(seed, uint32_t(k)) * 0.8f,
                d = 2.2f + Hash_Unit(seed, uint32_t(k), 1) * 1.0f;
    House(b.Body, std::cos(a) * r, std::sin(a) * r, w, d, 1.4f + Hash_Unit(seed, uint32_t(k), 2) * 0.6f,
          Hash_Unit(seed, uint32_t(k), 3) * kPi, roofs, k % 3 ? kPlaster : kWood);
  }
  Marks(b, spread + 1, spread + 1, true, spread + 1);
}

// The building of a category (1..32); variant varies sizes.
void Building(int32_t category, TBuildingParts& b) {
  TMeshBuilder& m = b.Body;
  switch (category) {
    case 1: {  // Town: walled, with houses and a church inside
      Enclosure(m, 7, 2.2f, 1.0f, true, kStone);
      for (int32_t k = 0; k < 10; ++k) {
        const float x = -4.5f + float(k % 4) * 3, z = -4.5f + float(k / 4) * 3.2f;
        if (k == 5 || k == 6) continue;
        House(m, x, z, 1.8f, 2.2f, 1.8f + float(k % 3) * 0.4f, float(k % 2) * kPi / 2, true, kPlaster);
      }
      Church(m, 1.5f, -0.5f, 0.8f, false, kStone);
      Marks(b, 7.5f, 7.5f, true, 7.2f);
      break;
    }
    case 2:
    case 3:
    case 4: {  // castles: walls, corner towers and a keep
      const float s = category == 2 ? 6.0f : (category == 3 ? 4.5f : 3.2f);
      Enclosure(m, s, 2.4f, 1.0f, true, kStone);
      m.Box({-s * 0.4f, 0, -s * 0.5f}, {s * 0.4f, 4.5f + s * 0.3f, s * 0.2f}, kStone);
      Tower(m, 0, -s * 0.15f, s * 0.18f, 6 + s * 0.4f, true, kStone);
      Marks(b, s + 0.5f, s + 0.5f, true, s + 0.2f);
      break;
    }
    case 5: {  // fort: a timber palisade with a hall
      Enclosure(m, 4, 1.8f, 0.7f, false, kWood);
      House(m, 0, -1, 3, 4, 2, 0, true, kWood);
      for (float x : {-kGateHalfWidth - 0.6f, kGateHalfWidth + 0.6f}) Tower(m, x, 4, 0.6f, 3, true, kWood);
      Marks(b, 4.5f, 4.5f, true, 4.2f);
      break;
    }
    case 6:  // monastery: church, cloister and wall
      Enclosure(m, 5, 1.6f, 0.6f, false, kStone);
      Church(m, -1.5f, -0.5f, 0.9f, false, kStone);
      House(m, 2.5f, -1.5f, 1.8f, 5, 1.8f, 0, true, kPlaster);
      Marks(b, 5.5f, 5.5f, true, 5.2f);
      break;
    case 7:  // cathedral
      Church(m, 0, 0, 1.5f, false, kStone);
      House(m, 0, -3, 6, 1.8f, 3, 0, true, kStone);
      Marks(b, 3.5f, 6, true, 5);
      break;
    case 8:
      Church(m, 0, 0, 1.0f, false, kStone), Marks(b, 2, 4, true, 3.5f);
      break;
    case 9:  // chapel
      House(m, 0, 0, 1.8f, 2.6f, 1.8f, 0, true, kPlaster);
      m.Prism(0, 1.1f, 2.6f, 3.6f, 0.3f, 0, 4, kRoof);
      Marks(b, 1.2f, 1.6f, true, 1.4f);
      break;
    case 10:
      Village(b, 9, 10, true, 5);
      break;
    case 11:
      Village(b, 6, 11, true, 4);
      break;
    case 12:
      Village(b, 4, 12, true, 3);
      break;
    case 13:  // tavern: a long house with a sign
      House(m, 0, 0, 3, 4.5f, 2.2f, 0, true, kPlaster);
      m.Box({1.5f, 1.6f, 1.9f}, {2.3f, 2.2f, 2.0f}, kWood);
      Marks(b, 2, 2.6f, true, 2.3f);
      break;
    case 14:
      House(m, 0, 0, 2, 2.6f, 1.8f, 0, true, kPlaster), Marks(b, 1.3f, 1.6f, true, 1.4f);
      break;
    case 15:  // market: stalls with awnings round a square
      for (int32_t k = 0; k < 6; ++k) {
        const float a = float(k) * kPi / 3, x = std::cos(a) * 3.5f, z = std::sin(a) * 3.5f;
        m.Box({x - 0.8f, 0, z - 0.5f}, {x + 0.8f, 0.8f, z + 0.5f}, kWood);
        m.Quad({x - 1, 1.6f, z + 0.8f}, {x + 1, 1.6f, z + 0.8f}, {x + 1, 1.9f, z - 0.8f},
               {x - 1, 1.9f, z - 0.8f}, kRoof, true);
      }
      Marks(b, 4.5f, 4.5f, true, 4.2f);
      break;
    case 16:  // port: a pier on posts and a warehouse
      House(m, 0, -2, 3, 3, 2.2f, 0, true, kWood);
      m.Box({-1, 0.3f, 0}, {1, 0.5f, 7}, kWood);
      for (float z : {1.f, 3.f, 5.f, 7.f})
        for (float x : {-0.9f, 0.9f}) m.Box({x - 0.1f, -1, z - 0.1f}, {x + 0.1f, 0.5f, z + 0.1f}, kWood);
      Marks(b, 1.8f, 3.6f, true, -0.3f);
      break;
    case 17:
    case 18: {  // ruined castles: low broken walls, roofless towers
      const float s = category == 17 ? 5.5f : 4.0f;
      Wall(m, -s, -s, s, -s, 0.5f, 1.4f, kStone);
      Wall(m, s, -s, s, 0, 0.5f, 0.9f, kStone);
      Wall(m, -s, s, -s, -s, 0.5f, 1.8f, kStone);
      Tower(m, -s, -s, 1, 3.5f, false, kStone);
      Tower(m, s, s, 1, 1.8f, false, kStone);
      m.Box({-1, 0, -1}, {1.6f, 2.6f, 0.8f}, kStone);
      Marks(b, s + 0.5f, s + 0.5f, false, 0);
      break;
    }
    case 19:
      Tower(m, 0, 0, 1.2f, 4, false, kStone), Marks(b, 1.3f, 1.3f, false, 0);
      break;
    case 20:
      Church(m, 0, 0, 1.0f, true, kStone), Marks(b, 2, 4, false, 0);
      break;
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
    case 27: {  // abandoned (roofs standing) and ruined (burnt, roofless) villages
      const int32_t size = (category - 21) % 4;
      const bool abandoned = category <= 23;
      Village(b, size == 0 ? 8 : (size == 1 ? 5 : 3), uint32_t(category), abandoned,
              size == 0 ? 5.0f : (size == 1 ? 4.0f : 3.0f));
      b.Enter = TMeshBuilder();
      break;
    }
    case 24:
      House(m, 0, 0, 2, 2.6f, 1.5f, 0.3f, false, kPlaster), Marks(b, 1.4f, 1.6f, false, 0);
      break;
    case 28:  // graveyard: fence, stones and crosses
      for (int32_t k = 0; k < 4; ++k) {
        const float a = float(k) * kPi / 2;
        Wall(m, std::cos(a) * 3, std::sin(a) * 3, std::cos(a + kPi / 2) * 3, std::sin(a + kPi / 2) * 3, 0.1f,
             0.6f, kWood);
      }
      for (int32_t k = 0; k < 9; ++k) {
        const float x = -1.6f + float(k % 3) * 1.6f, z = -1.6f + float(k / 3) * 1.6f;
        if (k % 2) {
          m.Box({x - 0.05f, 0, z - 0.05f}, {x + 0.05f, 0.9f, z + 0.05f}, kWood);
          m.Box({x - 0.3f, 0.6f, z - 0.05f}, {x + 0.3f, 0.7f, z + 0.05f}, kWood);
        } else {
          m.Box({x - 0.3f, 0, z - 0.08f}, {x + 0.3f, 0.7f, z + 0.08f}, kStone);
        }
      }
      Marks(b, 3, 3, true, 3);
      break;
    case 29:  // altar: a stone table in a ring of standing stones
      m.Box({-0.8f, 0, -0.5f}, {0.8f, 0.9f, 0.5f}, kStone);
      for (int32_t k = 0; k < 7; ++k) {
        const float a = float(k) * 2 * kPi / 7;
        m.Box({std::cos(a) * 3 - 0.3f, 0, std::sin(a) * 3 - 0.3f},
              {std::cos(a) * 3 + 0.3f, 2.2f, std::sin(a) * 3 + 0.3f}, kStone);
      }
      Marks(b, 3.3f, 3.3f, true, 1);
      break;
    case 30:  // military camp: tents in a palisade
      Enclosure(m, 4.5f, 1.4f, 0.5f, false, kWood);
      for (int32_t k = 0; k < 6; ++k) {
        const float x = -2.5f + float(k % 3) * 2.5f, z = -2 + float(k / 3) * 3;
        m.Prism(x, z, 0, 1.6f, 1.0f, 0, 6, kPlaster);
      }
      Marks(b, 5, 5, true, 4.7f);
      break;
    case 31: {  // bridge along z: an arched deck on piers; the deck is the walkable "Enter" part
      // Long enough to span the deep water of a river bed at the global building scale, and wide
      // enough that a whole row of grid vertices lies on the deck wherever the bridge stands.
      constexpr float kSpan = 12, kHalfWidth = 2.4f, kRail = 2.6f;
      auto deckHeight = [](float z) { return 0.6f + 2.4f * (1 - (z / kSpan) * (z / kSpan)); };
      for (int32_t k = 0; k < 24; ++k) {
        const float z0 = -kSpan + float(k), z1 = z0 + 1;
        m.Quad({-kHalfWidth, deckHeight(z0), z0}, {kHalfWidth, deckHeight(z0), z0},
               {kHalfWidth, deckHeight(z1), z1}, {-kHalfWidth, deckHeight(z1), z1}, kStone, true);
        // Facing up, wound as the entrance pads are: the index picture is drawn from above.
        b.Enter.Quad({-kHalfWidth, deckHeight(z1), z1}, {kHalfWidth, deckHeight(z1), z1},
                     {kHalfWidth, deckHeight(z0), z0}, {-kHalfWidth, deckHeight(z0), z0}, kStone);
        for (float x : {-kRail, kRail}) {
          m.Quad({x, deckHeight(z0) - 0.8f, z0}, {x, deckHeight(z1) - 0.8f, z1}, {x, deckHeight(z1) + 1, z1},
                 {x, deckHeight(z0) + 1, z0}, kStone, true);
          b.Collision.Quad({x, deckHeight(z0), z0}, {x, deckHeight(z1), z1}, {x, deckHeight(z1) + 1, z1},
                           {x, deckHeight(z0) + 1, z0}, kStone, true);
        }
      }
      for (float z : {-5.0f, 5.0f}) m.Box({-2, -4, z - 1}, {2, deckHeight(z) - 0.2f, z + 1}, kStone);
      break;
    }
    default: {  // object: a windmill; its sails turn in a part of their own
      m.Prism(0, 0, 0, 4, 1.3f, 0.9f, 8, kPlaster);
      m.Prism(0, 0, 4, 5.5f, 1.1f, 0, 8, kRoof);
      Marks(b, 1.4f, 1.4f, true, 1.3f);
      break;
    }
  }
}

// The windmill's sails: four blades about the z axis, turned by one bone.
TModelPart MillSails(const std::string& texture) {
  TModelPart sails;
  sails.Name = "Sails_skinned";
  sails.Format = MESH_SKINNED;
  sails.Textures = {{0, texture}};
  TMeshBuilder& m = sails.Mesh;
  m.Place = Matrix_Translation(0, 4.2f, 1.3f);
  for (int32_t k = 0; k < 4; ++k) {
    const float a = float(k) * kPi / 2, c = std::cos(a), s = std::sin(a);
    auto at = [&](float along, float across) {
      return TVec3{c * along - s * across, s * along + c * across, 0};
    };
    m.Quad(at(0.3f, -0.1f), at(3.2f, -0.1f), at(3.2f, 0.5f), at(0.3f, 0.5f), kWood, true);
  }
  T3D_SkinBone hub;
  hub.JointName = hub.NodeName = "Hub";
  const TMatrix4 place = Matrix_Translation(0, 4.2f, 1.3f);
  Matrix_Inverse(place, hub.InverseBind);
  T3D_SkinTrack turn;
  for (int32_t k = 0; k <= 4; ++k) {
    turn.Times.push_back(float(k) * 2);
    turn.Keys.push_back(Matrix_Multiply(Matrix_RotationZ(float(k) * kPi / 2), place));
  }
  turn.Default = place;
  hub.Tracks.push_back(turn);
  sails.Skin.Bones.push_back(hub);
  sails.Skin.Animations.push_back({"turn", 8000});
  return sails;
}

// ---- Trees -------------------------------------------------------------------------------------

TUvRect ForestTile(int32_t tile) {
  const float u = float(tile % 4) * 0.25f, v = float(tile / 4) * 0.25f;
  return {u + 0.004f, v + 0.004f, u + 0.246f, v + 0.246f};
}

// Leaf cards round an ellipsoid crown.
void Crown(TMeshBuilder& m, float cy, float rx, float ry, int32_t cards, int32_t tile, uint32_t seed) {
  for (int32_t k = 0; k < cards; ++k) {
    const float y = 1 - 2 * (float(k) + 0.5f) / float(cards), r = std::sqrt(1 - y * y),
                a = float(k) * 2.39996f;
    const TVec3 n{std::cos(a) * r, y, std::sin(a) * r};
    const TVec3 c{n.x * rx * 0.7f, cy + n.y * ry * 0.7f, n.z * rx * 0.7f};
    TVec3 t = Vec3_Normalize(Vec3_Cross(n, std::fabs(n.y) > 0.9f ? TVec3{1, 0, 0} : TVec3{0, 1, 0}));
    const TVec3 b = Vec3_Cross(n, t);
    const float s = rx * (0.55f + 0.2f * Hash_Unit(seed, uint32_t(k)));
    auto p = [&](float i, float j) {
      return Vec3_Add(c, Vec3_Add(Vec3_Scale(t, i * s), Vec3_Scale(b, j * s)));
    };
    m.Quad(p(-1, -1), p(1, -1), p(1, 1), p(-1, 1), ForestTile(tile), true);
  }
}

// Crossed cards standing on the ground (grass, flowers, bushes).
void Tufts(TMeshBuilder& m, int32_t count, float spread, float height, int32_t tile, uint32_t seed) {
  for (int32_t k = 0; k < count; ++k) {
    const float x = (Hash_Unit(seed, uint32_t(k)) - 0.5f) * spread,
                z = (Hash_Unit(seed, uint32_t(k), 1) - 0.5f) * spread;
    const float a = Hash_Unit(seed, uint32_t(k), 2) * kPi, w = height * 0.6f;
    for (float turn : {0.0f, kPi / 2}) {
      const float c = std::cos(a + turn) * w, s = std::sin(a + turn) * w;
      m.Quad({x - c, 0, z - s}, {x + c, 0, z + s}, {x + c, height, z + s}, {x - c, height, z - s},
             ForestTile(tile), true);
    }
  }
}

TModelPart Part(const std::string& name, int32_t format) {
  TModelPart part;
  part.Name = name, part.Format = format;
  return part;
}

std::vector<TModelPart> Tree(int32_t kind, int32_t variant, const std::string& diffuse) {
  const uint32_t seed = uint32_t(kind * 10 + variant);
  const float size = 1 + 0.2f * float(variant);
  TModelPart trunk = Part("trunk", 3), crown = Part("coma", 8), grass = Part("grass", 9);
  static const int32_t barks[13] = {0, 1, 2, 3, 1, 1, 1, 3, 1, 3, 3, 1, 1};
  const TUvRect bark = ForestTile(barks[kind]);
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 12: {  // broadleaf trees
      static const float heights[13] = {4.5f, 3.5f, 4, 3.8f, 0, 0, 0, 0, 0, 0, 0, 0, 2.5f};
      static const float widths[13] = {1.0f, 1.8f, 1.2f, 2.2f, 0, 0, 0, 0, 0, 0, 0, 0, 1.3f};
      const float h = heights[kind] * size, w = widths[kind] * size;
      trunk.Mesh.Prism(0, 0, 0, h * 0.6f, 0.08f * w + 0.06f, 0.05f * w + 0.03f, 6, bark);
      Crown(crown.Mesh, h * 0.65f, w, h * 0.35f, 14, 4 + (kind == 12 ? 7 : kind), seed);
      Tufts(grass.Mesh, 3, 1.2f, 0.35f, 12, seed);
      break;
    }
    case 4:  // spruce: stacked cones of needles
      crown.Name = "spruce coma";
      trunk.Mesh.Prism(0, 0, 0, 4.2f * size, 0.12f, 0.04f, 6, bark);
      for (int32_t t = 0; t < 4; ++t) {
        const float y = (0.6f + float(t) * 0.9f) * size, r = (1.4f - float(t) * 0.3f) * size;
        crown.Mesh.Prism(0, 0, y, y + 1.4f * size, r, 0, 8, ForestTile(8), false);
      }
      break;
    case 5:  // pine: a tall bare trunk with a flat crown on top
      trunk.Mesh.Prism(0, 0, 0, 4.5f * size, 0.12f, 0.06f, 6, bark);
      Crown(crown.Mesh, 4.4f * size, 1.3f * size, 0.7f * size, 12, 9, seed);
      break;
    case 6:  // bush
      crown.Name = "bush coma";
      trunk.Mesh.Prism(0, 0, 0, 0.4f, 0.05f, 0.03f, 5, bark);
      Crown(crown.Mesh, 0.6f * size, 0.9f * size, 0.6f * size, 10, 10, seed);
      break;
    case 7:  // hummock: a grassy mound
      trunk.Mesh.Prism(0, 0, 0, 0.35f, 0.7f, 0.25f, 8, ForestTile(12));
      Tufts(grass.Mesh, 5, 1.0f, 0.5f, 12, seed);
      break;
    case 8:  // flowers
      grass.Name = "flowers";
      Tufts(grass.Mesh, 6, 1.4f, 0.45f, 13, seed);
      trunk = Part("trunk", 3);
      break;
    case 9: {  // dry tree: bare trunk and branches
      trunk.Mesh.Prism(0, 0, 0, 3 * size, 0.14f, 0.05f, 6, bark);
      for (int32_t k = 0; k < 5; ++k) {
        const float a = float(k) * 2.4f, y = (1.4f + 0.3f * float(k)) * size;
        trunk.Mesh.Place = Matrix_Multiply(Matrix_RotationZ(0.9f),
                                           Matrix_Multiply(Matrix_RotationY(a), Matrix_Translation(0, y, 0)));
        trunk.Mesh.Prism(0, 0, 0, 1.0f * size, 0.04f, 0.01f, 4, bark);
      }
      trunk.Mesh.Place = Matrix_Identity();
      Crown(crown.Mesh, 2.6f * size, 1.0f * size, 0.8f * size, 6, 14, seed);
      break;
    }
    case 10:  // stump with its cut face
      trunk.Mesh.Prism(0, 0, 0, 0.45f, 0.3f, 0.26f, 8, bark, false);
      trunk.Mesh.Quad({-0.27f, 0.45f, 0.27f}, {0.27f, 0.45f, 0.27f}, {0.27f, 0.45f, -0.27f},
                      {-0.27f, 0.45f, -0.27f}, ForestTile(15));
      break;
    default:  // grass
      Tufts(grass.Mesh, 7, 1.4f, 0.5f, 12, seed);
      trunk = Part("trunk", 3);
      break;
  }
  std::vector<TModelPart> parts;
  for (TModelPart* p : {&trunk, &crown, &grass})
    if (!p->Mesh.Empty()) {
      p->Textures = {{0, diffuse}};
      parts.push_back(std::move(*p));
    }
  return parts;
}

// ---- Objects -----------------------------------------------------------------------------------

void Boulder(TMeshBuilder& m, float x, float z, float r, uint32_t seed) {
  // A prism with jittered rings reads as a rough stone.
  const int32_t sides = 7;
  const float heights[3] = {0, r * 0.8f, r * 1.3f};
  const float radii[3] = {r, r * 0.85f, r * 0.25f};
  for (int32_t ring = 0; ring < 2; ++ring)
    for (int32_t i = 0; i < sides; ++i) {
      auto p = [&](int32_t rr, int32_t k) {
        const float a = float(k % sides) * 2 * kPi / float(sides);
        const float j = 0.8f + 0.4f * Hash_Unit(seed, uint32_t(rr), uint32_t(k % sides));
        return TVec3{x + std::cos(a) * radii[rr] * j, heights[rr], z + std::sin(a) * radii[rr] * j};
      };
      m.Quad(p(ring, i + 1), p(ring, i), p(ring + 1, i), p(ring + 1, i + 1), kStone);
    }
}

TMeshBuilder Object(int32_t kind) {
  TMeshBuilder m;
  switch (kind) {
    case 0:
      Boulder(m, 0, 0, 1.6f, 1), Boulder(m, 1.5f, 0.8f, 0.8f, 2);
      break;  // rock
    case 1:   // stones
      for (int32_t k = 0; k < 5; ++k)
        Boulder(m, std::cos(float(k) * 1.3f) * 0.8f, std::sin(float(k) * 1.3f) * 0.8f, 0.3f,
                uint32_t(k) + 10);
      break;
    case 2:  // debris: planks and stones
      for (int32_t k = 0; k < 4; ++k) {
        m.Place = Matrix_Multiply(Matrix_RotationY(float(k) * 0.8f),
                                  Matrix_Translation(float(k) * 0.3f - 0.4f, float(k) * 0.08f, 0));
        m.Box({-0.8f, 0, -0.1f}, {0.8f, 0.08f, 0.1f}, kWood);
      }
      m.Place = Matrix_Identity();
      Boulder(m, 0.6f, 0.6f, 0.35f, 20);
      break;
    case 3:  // grave: headstone and mound
      m.Box({-0.35f, 0, -0.1f}, {0.35f, 0.8f, 0.1f}, kStone);
      m.Prism(0, 0.7f, 0, 0.2f, 0.5f, 0.35f, 6, kRoof);
      break;
    case 4:  // yard: fence with a haystack
      for (int32_t k = 0; k < 4; ++k) {
        const float a = float(k) * kPi / 2;
        Wall(m, std::cos(a) * 1.5f, std::sin(a) * 1.5f, std::cos(a + kPi / 2) * 1.5f,
             std::sin(a + kPi / 2) * 1.5f, 0.08f, 0.7f, kWood);
      }
      m.Prism(0.3f, 0, 0, 1.4f, 0.7f, 0.1f, 8, kRoof);
      break;
    default:  // well
      m.Prism(0, 0, 0, 0.7f, 0.6f, 0.6f, 8, kStone);
      m.Box({-0.6f, 0.7f, -0.05f}, {-0.5f, 1.6f, 0.05f}, kWood);
      m.Box({0.5f, 0.7f, -0.05f}, {0.6f, 1.6f, 0.05f}, kWood);
      m.Prism(0, 0, 1.6f, 2.1f, 0.8f, 0, 4, kRoof);
      break;
  }
  return m;
}

std::string EnginePath(const std::string& out, const std::string& relative) {
  return NativeToEnginePath(out + "/" + relative);
}

}  // namespace

const char* const ModelTreeKinds[ModelTreeKindCount] = {"Aspen", "Maple", "Birch",   "Oak",     "Spruce",
                                                        "Pine",  "Bush",  "Hummock", "Flowers", "Dry",
                                                        "Stump", "Grass", "Apple"};
const char* const ModelObjectKinds[ModelObjectKindCount] = {"Rock",  "Stone", "Debris",
                                                            "Grave", "Yard",  "Object"};

TMeshBuilder Model_Building(int32_t category) {
  TBuildingParts b;
  Building(category, b);
  return std::move(b.Body);
}

bool Model_BuildingRuined(int32_t category) {
  return category >= 17 && category <= 27 && category != 21 && category != 22 && category != 23;
}

TRgba Model_AtlasColour(int32_t atlas, float u, float v) {
  return Rgba(kAtlasColours[std::clamp(atlas, 0, 2)][(v >= 0.5f ? 2 : 0) + (u >= 0.5f ? 1 : 0)]);
}

int32_t Model_TreeVariants(int32_t kind) { return kind <= 5 || kind == 12 ? 2 : 1; }

std::vector<TModelPart> Model_Tree(int32_t kind, int32_t variant) { return Tree(kind, variant, ""); }

TMeshBuilder Model_Object(int32_t kind) { return Object(kind); }

void Models_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& jobs,
                    const TRulesPictures& rules) {
  pictures.push_back(
      {"building and object textures", [](const std::string& out) {
         return WriteAtlas(out, "Landscape/Buildings/Textures/", "Building", 51, kAtlasColours[0], false) &&
                WriteAtlas(out, "Landscape/Buildings/Textures/", "Ruin", 52, kAtlasColours[1], true) &&
                WriteAtlas(out, "Landscape/Objects/Textures/", "Object", 53, kAtlasColours[2], false);
       }});
  // The models read those textures back through the renderer, so they run as a later phase.
  jobs.push_back(
      {"buildings, trees and objects", [](const std::string& out) {
         T3D_Render& render = World_Renderer();
         bool ok = true;
         for (int32_t c = 1; c <= 32 && ok; ++c) {
           const bool ruin = Model_BuildingRuined(c);
           const std::string texture = EnginePath(
               out, std::string("Landscape/Buildings/Textures/") + (ruin ? "Ruin" : "Building") + "_d.DDS");
           TBuildingParts b;
           Building(c, b);
           std::vector<TModelPart> parts(1);
           parts[0].Name = "Body";
           parts[0].Mesh = std::move(b.Body);
           parts[0].Textures = {{0, texture}, {2, texture.substr(0, texture.size() - 6) + "_n.DDS"}};
           if (c == 32) parts.push_back(MillSails(texture));
           if (!b.Collision.Empty())
             parts.push_back(Part("Collision", 3)), parts.back().Mesh = std::move(b.Collision);
           if (!b.Enter.Empty()) parts.push_back(Part("Enter", 3)), parts.back().Mesh = std::move(b.Enter);
           ok = Model_Write(
               render, EnginePath(out, "Landscape/Buildings/" + std::string(BuildingCategoryNames[size_t(c)]) + "01.d3d"),
               parts);
         }
         const std::string forest = EnginePath(out, "Landscape/ForestTexture_d.DDS");
         for (int32_t k = 0; k < 13 && ok; ++k) {
           const int32_t variants = Model_TreeVariants(k);
           for (int32_t v = 0; v < variants && ok; ++v) {
             std::vector<TModelPart> parts = Tree(k, v, forest);
             ok = Model_Write(render,
                              EnginePath(out, std::string("Landscape/Trees/") + ModelTreeKinds[k] + "0" +
                                                  std::to_string(v + 1) + ".d3d"),
                              parts);
           }
         }
         const std::string things = EnginePath(out, "Landscape/Objects/Textures/Object_d.DDS");
         for (int32_t k = 0; k < 6 && ok; ++k) {
           std::vector<TModelPart> parts(1);
           parts[0].Name = ModelObjectKinds[k];
           parts[0].Mesh = Object(k);
           parts[0].Textures = {{0, things}};
           ok = Model_Write(
               render, EnginePath(out, std::string("Landscape/Objects/") + ModelObjectKinds[k] + "01.d3d"),
               parts);
         }
         return ok;
       }});
  Figures_AddJobs(pictures, jobs, rules);
}

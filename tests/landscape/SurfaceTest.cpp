#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Tv6_System/Random.h"
#include "landscape/Surface.h"
#include "landscape/Terrain.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

// A computed 8 x 8 map whose quad (2, 2) has corners 1, 2, 3 at 0 and corner 4 at height 1.
std::unique_ptr<TMapState> RaisedCornerMap() {
  auto map = Terrain_FlatMap(8);
  map->MapCells(3, 3).Height = 100;
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  return map;
}

}  // namespace

TEST(Surface, PointsAreClampedOntoTheMap) {
  auto map = RaisedCornerMap();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    TVec3 point, expected;
  };
  const Case cases[] = {
      {{13, 7, -3}, {8, 0, 0}},
      {{-1, 7, 1e30f}, {0, 0, 8}},
      {{nan, 7, 2.5f}, {8, 0, 2.5f}},
      {{2.9f, 7, 2.9f}, {2.9f, 0.8f, 2.9f}},  // the triangle of corners 2, 3, 4
      {{2.2f, 7, 2.9f}, {2.2f, 0.1f, 2.9f}},  // still nearer corner 4 than corner 1
      {{2.2f, 7, 2.3f}, {2.2f, 0, 2.3f}},     // corners 1, 2, 3: flat
      {{3.0f, 7, 3.0f}, {3, 1, 3}},
  };
  for (const Case& c : cases) {
    const TVec3 result = SetXYpointToLandscape(*map, c.point, true);
    EXPECT_EQ(result.x, c.expected.x);
    EXPECT_EQ(result.z, c.expected.z);
    EXPECT_NEAR(+result.y, c.expected.y, 1e-6) << c.point.x << " " << c.point.z;
  }
}

TEST(Surface, FarEdgeTakesTheLastQuadAtFractionOne) {
  auto map = Terrain_FlatMap(8);
  for (int32_t z = 0; z <= 8; ++z) {
    map->MapCells(8, z).Height = 200;
    map->MapCells(7, z).Height = 100;
  }
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  EXPECT_NEAR(+SetXYpointToLandscape(*map, {8, 0, 4.5f}, true).y, 2.0f, 1e-6);
  EXPECT_NEAR(+SetXYpointToLandscape(*map, {20, 0, 4.5f}, true).y, 2.0f, 1e-6);
  EXPECT_NEAR(+SetXYpointToLandscape(*map, {7.5f, 0, 4.5f}, true).y, 1.5f, 1e-6);
}

TEST(Surface, WaterLiftsOnlyWhenAsked) {
  auto map = Terrain_FlatMap(8);
  map->MapCells(4, 4).Height = -200;
  map->MapCells(4, 4).WaterHeight = 50;
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  EXPECT_NEAR(+SetXYpointToLandscape(*map, {4.2f, 0, 3.9f}, true).y, -1.4f, 1e-5);
  EXPECT_EQ(+SetXYpointToLandscape(*map, {4.2f, 0, 3.9f}, false).y, 0.5f);
  // The nearest vertex only: half a step away the water of (4, 4) no longer counts.
  EXPECT_LT(+SetXYpointToLandscape(*map, {4.6f, 0, 4.0f}, false).y, 0.0f);
}

TEST(Bridge, DeckProfile) {
  const std::vector<TVec3> deck = {{0, 1, -10}, {5, 1, -10}, {0, 3, 0}, {0, 3, 0}, {0, 2, 10}, {3, 9, 12}};
  struct Case {
    float z, height;
  };
  const Case cases[] = {
      {-5, 2},                     // halfway up the ramp
      {0, 3},                      // on a deck vertex: no 0 / 0
      {5, 2.5f},                   // halfway down
      {-10, 1},                    // the first of two equal vertices
      {11, 5.5f},                  // between the last two
      {-20, 99980.0f / 99990.0f},  // before the deck: from the start value (z -100000, height 0)
  };
  for (const Case& c : cases) EXPECT_NEAR(Bridge_DeckProfile(deck, c.z), c.height, 1e-4) << c.z;
  const std::vector<TVec3> level = {{0, 4, -10}, {0, 4, 10}};
  EXPECT_EQ(Bridge_DeckProfile(level, 3), 4.0f);
}

TEST(Bridge, PointsGoOntoTheDeckButNeverDown) {
  auto map = Terrain_FlatMap(32);
  for (int32_t x = 0; x <= 32; ++x)
    for (int32_t z = 0; z <= 32; ++z) map->MapCells(x, z).Height = x < 16 ? 100 : 0;  // a bank at x < 16
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  map->MapBuildingCount = 2;
  TMapBuilding& bridge = map->MapBuildings[1];
  bridge.X = 16, bridge.Y = 0, bridge.Z = 16, bridge.Scale = 2, bridge.Category = BRIDGE_CATEGORY;
  bridge.Angle = static_cast<float>(M_PI / 2);  // the bridge's length runs along world x
  map->MapBuildings[2] = bridge;
  map->MapBuildings[2].Category = 5;
  // Deck 0.25 model units high, ramping down to -1 at its far ends.
  const std::vector<TVec3> deck = {{0, -1, -8}, {0, 0.25f, -4}, {0, 0.25f, 4}, {0, -1, 8}};
  TBridgeDecks decks;
  decks.DefBuildingScale = 0.5f;  // scale 2 x 0.5: model units are world units
  decks.DeckVertices = [&](int32_t) { return std::span<const TVec3>(deck); };

  // Along the bridge (world x) the deck profile applies; the turn is about the vertical axis.
  const TVec3 middle = Land_HeightOnBridge(*map, decks, {16, 0, 16}, 1);
  EXPECT_NEAR(+middle.y, 0.25f, 1e-5);
  EXPECT_NEAR(+Land_HeightOnBridge(*map, decks, {22, -5, 16}, 1).y, -0.375f, 1e-4);
  EXPECT_NEAR(+Land_HeightOnBridge(*map, decks, {16, -5, 22}, 1).y, 0.25f, 1e-4);
  EXPECT_NEAR(+Land_HeightOnBridge(*map, decks, {18, 0, 16}, 1).y, 0.25f, 1e-5);
  // A deck lower than the point leaves it; not a bridge leaves it.
  EXPECT_EQ(+Land_HeightOnBridge(*map, decks, {16, 2, 16}, 1).y, 2.0f);
  EXPECT_EQ(+Land_HeightOnBridge(*map, decks, {16, 0, 16}, 2).y, 0.0f);
  EXPECT_EQ(+Land_HeightOnBridge(*map, decks, {16, 0, 16}, 99).y, 0.0f);

  // Land_PointOnSurface lifts only where a vertex is covered by the bridge.
  map->MapVertices(20, 16).CoveringBuilding = 1;
  map->MapVertices(12, 16).CoveringBuilding = 1;  // on the bank, above the deck there
  map->MapVertices(24, 16).CoveringBuilding = 2;
  EXPECT_NEAR(+Land_PointOnSurface(*map, decks, {20, 5, 16}, true).y, 0.25f, 1e-5);
  EXPECT_NEAR(+Land_PointOnSurface(*map, decks, {12, 5, 16}, true).y, 1.0f, 1e-5);
  EXPECT_EQ(+Land_PointOnSurface(*map, decks, {24, 5, 16}, true).y, 0.0f);
  EXPECT_EQ(+Land_PointOnSurface(*map, {}, {20, 5, 16}, true).y, 0.0f);  // no deck data
}

// A deck profile along the bridge's z on flat ground at 0: a level span, a rise, then a fall
// under the ground; the bridge stands at (16, 0, 16) unturned, one model unit a world unit.
TEST(Bridge, DeckHeightsAlongTheBridge) {
  auto map = Terrain_FlatMap(32);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  map->MapBuildingCount = 1;
  TMapBuilding& bridge = map->MapBuildings[1];
  bridge.X = 16, bridge.Y = 0, bridge.Z = 16, bridge.Scale = 1, bridge.Category = BRIDGE_CATEGORY;
  // Two vertices share z = -4 and z = 0 (the deck's two sides); x plays no part.
  const std::vector<TVec3> deck = {{-1, 1, -4}, {1, 1, -4}, {-1, 1, 0}, {1, 1, 0},
                                   {0, 2, 4},   {0, -1, 8}, {0, -1, -6}};
  TBridgeDecks decks;
  decks.DefBuildingScale = 1;
  decks.DeckVertices = [&](int32_t) { return std::span<const TVec3>(deck); };
  struct Case {
    const char* name;
    float z, y, expected;
  };
  const Case cases[] = {
      {"between equal-height vertices", -2, 0, 1},
      {"on the rise", 2, 0, 1.5f},
      {"exactly on a vertex", 4, 0, 2},
      {"on two vertices of one z", 0, 0, 1},
      {"on the ramp down", 5, 0, 1.25f},
      {"where the deck is lower than the ground", 7, 0, 0},
      {"off the far end", 10, 0, 0},
      {"off the near end", -9, 0, 0},
      {"above the deck", 2, 3, 3},
      {"below the ground under the deck", -2, -4, 1},
  };
  for (const Case& c : cases) {
    const TVec3 lifted = Land_HeightOnBridge(*map, decks, {16.5f, c.y, 16 + c.z}, 1);
    EXPECT_NEAR(+lifted.y, c.expected, 1e-5) << c.name;
    EXPECT_EQ(+lifted.x, 16.5f) << c.name;
    EXPECT_EQ(+lifted.z, 16 + c.z) << c.name;
  }
  // A deck with its ends up: beyond them the profile runs towards height 0 over the far bound, so
  // the point stays close to the end's height.
  const std::vector<TVec3> high = {{0, 3, -2}, {0, 3, 2}};
  decks.DeckVertices = [&](int32_t) { return std::span<const TVec3>(high); };
  EXPECT_NEAR(+Land_HeightOnBridge(*map, decks, {16, 0, 20}, 1).y, 3.0f, 1e-3);
  // No deck part: the point stays.
  decks.DeckVertices = [](int32_t) { return std::span<const TVec3>(); };
  EXPECT_EQ(+Land_HeightOnBridge(*map, decks, {16, 0.5f, 16}, 1).y, 0.5f);
}

TEST(Trees, RandomTintRanges) {
  auto map = Terrain_FlatMap(8);
  map->MapTreeCount = 2;
  map->MapTrees[1].Kind = 4;   // oak
  map->MapTrees[2].Kind = 12;  // grass
  Random_State() = 12345;
  for (int32_t i = 0; i < 200; ++i)
    for (int32_t t = 1; t <= 2; ++t) {
      Tree_RandomTint(*map, t);
      const uint32_t tint = map->MapTrees[t].Tint;
      const uint32_t strength = tint >> 24;
      EXPECT_EQ(strength % 20, 0u);
      EXPECT_LE(strength, t == 1 ? 100u : 40u);
      for (int32_t shift : {0, 8, 16}) {
        const uint32_t channel = (tint >> shift) & 0xFF;
        EXPECT_GE(channel, 155u);
        EXPECT_LE(channel, 255u);
      }
    }
  const uint32_t before = map->MapTrees[1].Tint;
  Tree_RandomTint(*map, 3);  // no such tree
  Tree_RandomTint(*map, 0);
  EXPECT_EQ(+map->MapTrees[1].Tint, before);
  EXPECT_EQ(+map->MapTrees[3].Tint, 0u);
}

// A tree of the brush takes its tint from the engine's generator: a real and two integers, three
// steps of that generator, and the general-purpose one is left alone. Another source gives its
// draws in the same order: the hue, then the two strengths.
TEST(Trees, RandomTintSources) {
  auto map = Terrain_FlatMap(8);
  map->MapTreeCount = 1;
  map->MapTrees[1].Kind = 7;  // bush
  RandSeed = 5;
  Random_State() = 1;
  Tree_RandomTint(*map, 1);
  EXPECT_EQ(RandSeed, 5u);
  EXPECT_EQ(Random_State(), Random_NextState(Random_NextState(Random_NextState(1))));

  static int32_t draws;
  static std::vector<int32_t> ranges;
  draws = 0, ranges.clear();
  // Hue 0.5: red Round(205 - 50) = 155, green and blue Round(205 + 25) = 230; strengths 4 and 1.
  const TTintDraws source{
      []() -> long double { return ++draws, 0.5L; },
      [](int32_t n) -> int32_t { return ranges.push_back(n), ranges.size() == 1 ? 4 : 1; }};
  Tree_RandomTint(*map, 1, source);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(ranges, (std::vector<int32_t>{6, 6}));
  EXPECT_EQ(uint32_t(map->MapTrees[1].Tint), 60u << 24 | 155u << 16 | 230u << 8 | 230u);
}

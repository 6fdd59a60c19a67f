/*
 * Checks how the terrain's movement values are derived, stage by stage, with GoogleTest. A vertex
 * gets a move cost from its cell kind, slope and texture layers; a reset turns that cost into
 * passability; trees, buildings, bridge decks and objects then change it. Buildings reach the
 * calculation through a picture of pick codes, which the tests paint by hand in place of a
 * renderer. Each test builds its own small map, so no state passes between them. The last suite
 * checks the pick codes themselves and the decoding of a picked position.
 */
#include <gtest/gtest.h>

#include <vector>

#include "landscape/Passability.h"
#include "landscape/PickCodes.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "tests/landscape/TerrainTestSupport.h"

namespace {

struct TLayerSpec {
  uint8_t Texture, Weight;
};

// Runs the cost calculation for a single vertex: cell and vertex (2,2) of a fresh flat map get the
// given kind, slope and layers, and everything else stays as Terrain_FlatMap made it. The layers
// are written without a range check, so a case may not hold more than a vertex has room for.
uint8_t MoveCostOf(uint8_t kind, uint8_t slope, std::vector<TLayerSpec> layers) {
  auto map = Terrain_FlatMap(4);
  map->MapCells(2, 2).Kind = kind;
  map->MapCells(2, 2).Slope = slope;
  TMapVertex& vertex = map->MapVertices(2, 2);
  vertex.LayerCount = uint8_t(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) vertex.Layers[i] = {layers[i].Texture, layers[i].Weight};
  Land_CalkMoveCost(*map, 2, 2);
  return vertex.MoveCost;
}

TEST(MoveCost, KindTexturesAndSlope) {
  struct Case {
    const char* Name;
    uint8_t Kind, Slope;
    std::vector<TLayerSpec> Layers;
    uint8_t Cost;
  };
  // Costs 0 and 1 both end up blocked once Land_ResetPassability has run; they are kept apart here
  // because this table checks the raw cost. Swamp (texture 3) shows that the weight matters: at 80
  // it gives 0, at 50 beside texture 5 it gives 7. Slope matters in shallow water too: 12 at slope
  // 10, but 1 at slope 45.
  const Case cases[] = {
      {"GrassFlat", LandFlat, 0, {{6, 100}}, 5},
      {"Road", LandFlat, 0, {{12, 100}}, 3},
      {"StoneRoad", LandFlat, 0, {{13, 100}}, 2},
      {"Hummocks on 30 degrees", LandFlat, 30, {{4, 100}}, 14},
      {"80% Swamp", LandFlat, 0, {{3, 80}, {6, 20}}, 0},
      {"Swamp and GrassWater", LandFlat, 0, {{3, 50}, {5, 50}}, 7},
      {"deep water", WaterDeep, 0, {{6, 100}}, 1},
      {"shallow water", WaterShalow, 10, {}, 12},
      {"steep shallow water", WaterShalow, 45, {}, 1},
      {"cliff", BreakHill, 0, {{6, 100}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveCostOf(c.Kind, c.Slope, c.Layers), c.Cost) << c.Name;
}

// A map whose every vertex has the given passability as its move cost.
std::unique_ptr<TMapState> UniformMap(int32_t n, uint8_t cost) {
  auto map = Terrain_FlatMap(n);
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  // Both loops include n, because a map of side n has n + 1 vertices along each edge.
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      map->MapVertices(x, z).MoveCost = cost;
      // The reset reads MoveCost, so it has to follow the assignment. It fills both Passability
      // and PassabilityCopy, which gives the later tests a known start; a cost below 2 would give
      // a blocked map instead.
      Land_ResetPassability(*map, x, z);
    }
  return map;
}

TEST(Passability, ResetBlocksCostsBelowTwo) {
  auto map = Terrain_FlatMap(4);
  const uint8_t costs[] = {0, 1, 2, 12};
  const uint8_t expected[] = {0, 0, 2, 12};
  for (size_t i = 0; i < 4; ++i) {
    map->MapVertices(1, 1).MoveCost = costs[i];
    // Set again in each round, because the reset of the round before has already cleared it;
    // otherwise only the first round would show the clearing.
    map->MapVertices(1, 1).CoveringBuilding = 3;
    Land_ResetPassability(*map, 1, 1);
    EXPECT_EQ(map->MapVertices(1, 1).Passability, expected[i]);
    EXPECT_EQ(map->MapVertices(1, 1).PassabilityCopy, expected[i]);
    EXPECT_EQ(int32_t(map->MapVertices(1, 1).CoveringBuilding), 0);
  }
}

// Tree kind 1 blocks the 3 x 3 square around it and makes the next ring dearer: + 2 along the
// sides and + 1 at the four corners. From a cost of 5 that gives 7 at (10,8) and (10,9), and 6 at
// (10,10). Three vertices away, at (11,8), the 5 is unchanged.
TEST(Passability, PineMarksItsSquareAndRingTwo) {
  auto map = UniformMap(16, 5);
  Tree_MarkObstacle(*map, 8, 8, 1);
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dz = -1; dz <= 1; ++dz) EXPECT_EQ(map->MapVertices(8 + dx, 8 + dz).Passability, 0);
  EXPECT_EQ(map->MapVertices(10, 8).Passability, 7);
  EXPECT_EQ(map->MapVertices(10, 9).Passability, 7);
  EXPECT_EQ(map->MapVertices(10, 10).Passability, 6);
  EXPECT_EQ(map->MapVertices(6, 6).PassabilityCopy, 6);
  EXPECT_EQ(map->MapVertices(11, 8).Passability, 5);
  // A second pine next to it adds again where the value is still below 8.
  Tree_MarkObstacle(*map, 9, 8, 1);
  EXPECT_EQ(map->MapVertices(11, 8).Passability, 7);
  EXPECT_EQ(map->MapVertices(11, 10).Passability, 6);  // its corner: 5 + 1
  EXPECT_EQ(map->MapVertices(10, 10).Passability, 8);  // 6 + 2
  // This vertex had 7 from the first pine; it now lies in the second pine's square, and blocking
  // replaces the earlier sum.
  EXPECT_EQ(map->MapVertices(10, 9).Passability, 0);
  // At 8 or more nothing is added.
  auto high = UniformMap(16, 9);
  Tree_MarkObstacle(*high, 8, 8, 1);
  EXPECT_EQ(high->MapVertices(10, 8).Passability, 9);
}

TEST(Passability, TreeKinds) {
  struct Case {
    int32_t Kind;
    uint8_t Centre, Side, Diagonal;
  };
  // Starting from 5, kind 7 blocks a plus shape and leaves the diagonals alone; kinds 8, 9 and 12
  // block nothing but add 2 at the centre and 1 on all eight neighbours; kind 11 blocks just its
  // own vertex.
  const Case cases[] = {{7, 0, 0, 5}, {8, 7, 6, 6}, {9, 7, 6, 6}, {12, 7, 6, 6}, {11, 0, 5, 5}};
  for (const Case& c : cases) {
    // Tree marks add up on a map, so each kind needs a fresh one.
    auto map = UniformMap(8, 5);
    Tree_MarkObstacle(*map, 4, 4, c.Kind);
    EXPECT_EQ(map->MapVertices(4, 4).Passability, c.Centre) << c.Kind;
    EXPECT_EQ(map->MapVertices(5, 4).Passability, c.Side) << c.Kind;
    EXPECT_EQ(map->MapVertices(5, 5).Passability, c.Diagonal) << c.Kind;
  }
  // Off the map nothing is written, and a tree on the edge marks only what lies inside.
  auto map = UniformMap(8, 5);
  Tree_MarkObstacle(*map, 0, 0, 1);
  EXPECT_EQ(map->MapVertices(2, 0).Passability, 7);
  // Both coordinates are far outside 0..8. There is no value to compare: the test passes if the
  // call returns without touching memory outside the grid.
  Tree_MarkObstacle(*map, -50, 9000, 1);
}

// A picture of a map of side n, every pixel ground.
struct TTestPicture {
  int32_t N;
  std::vector<uint16_t> Pixels;
  // Every vertex owns 2 x 2 pixels and there are n + 1 vertices along a side, hence 2n + 2 pixels.
  // The fill value 0 is the code that decodes to no item, that is, ground.
  explicit TTestPicture(int32_t n) : N(n), Pixels(size_t(2 * n + 2) * size_t(2 * n + 2), 0) {}
  // The view points into Pixels, so the picture must outlive it. The picture is square and its
  // rows have no padding, so one number serves for all three sizes.
  TIndexPicture View() const { return {Pixels.data(), 2 * N + 2, 2 * N + 2, 2 * N + 2}; }
  // Gives all four pixels of a vertex the same code. Rows run from z = N at the top down to z = 0:
  // with N = 16, vertex (3,4) starts at column 6 of row 2 * (16 - 4) = 24, which is index 24 * 34
  // + 6 = 822.
  void SetVertex(int32_t x, int32_t z, uint16_t code) {
    for (int32_t dc = 0; dc < 2; ++dc)
      for (int32_t dr = 0; dr < 2; ++dr)
        Pixels[size_t(2 * (N - z) + dr) * size_t(2 * N + 2) + size_t(2 * x + dc)] = code;
  }
  void SetPixel(int32_t x, int32_t z, int32_t dc, int32_t dr, uint16_t code) {
    Pixels[size_t(2 * (N - z) + dr) * size_t(2 * N + 2) + size_t(2 * x + dc)] = code;
  }
};

TPassabilitySources SourcesFor(const TTestPicture& picture, std::vector<bool> collision = {}) {
  TPassabilitySources sources;
  // The picture is captured by reference and must live as long as the returned sources; the
  // collision list below is copied into its function.
  sources.RenderIndexPicture = [&picture](TIndexPicture& view) {
    view = picture.View();
    return true;
  };
  sources.ModelCollision = [collision](int32_t building) {
    // Buildings past the end of the list count as having no collision shapes, so the default empty
    // list means none has any. A negative number becomes a huge size_t and gets the same answer.
    return size_t(building) < collision.size() && collision[size_t(building)];
  };
  return sources;
}

TEST(Passability, BuildingsFromThePicture) {
  constexpr int32_t n = 16;
  auto map = UniformMap(n, 5);
  map->MapBuildingCount = 3;
  // Building numbers start at 1, so three buildings need four text slots and slot 0 stays unused.
  map->BuildingTexts.resize(4);
  map->BuildingTexts[1].Name = "Mill";
  map->BuildingTexts[2].Name = "Barracks";  // its model has collision shapes
  for (int32_t b = 1; b <= 3; ++b) map->MapBuildings[size_t(b)].Category = 1;
  TTestPicture picture(n);
  picture.SetVertex(3, 3, 1);                                   // named, no collision: blocked
  picture.SetVertex(3, 4, Pick_Code(TPickClass::Entrance, 1));  // its entrance: + 2
  picture.SetVertex(6, 6, 2);                                   // named with collision: + 2
  picture.SetVertex(9, 9, 3);                                   // unnamed: blocked
  picture.SetVertex(12, 12, 3005);                              // an object's model
  picture.SetVertex(4, 12, 1400);                               // no such building: ground
  picture.SetVertex(5, 12, uint16_t(PICK_ENTRANCE_BASE + 77));  // nor such entrance
  picture.SetPixel(1, 12, 1, 1, 1);                             // one pixel of four: not covered
  // Water and cliff under a gate and a pier: blocked ground, walkable under the building.
  map->MapVertices(3, 5).MoveCost = 1;
  picture.SetVertex(3, 5, Pick_Code(TPickClass::Entrance, 1));
  map->MapVertices(7, 6).MoveCost = 0;
  picture.SetVertex(7, 6, 2);
  map->MapVertices(9, 10).MoveCost = 0;
  picture.SetVertex(9, 10, 3);  // unnamed: stays blocked
  // An empty list of land cells stands for the whole map.
  const std::vector<int32_t> all;
  Land_CalkPassability(*map, TTerrainState{}, all, SourcesFor(picture, {false, false, true, false}));

  struct Expect {
    int32_t X, Z;
    uint8_t Passability;
    uint16_t Covering;
  };
  // Walkable building vertices get + 2 on top of the reset value: 5 + 2 = 7 at (3,4) and (6,6),
  // and 0 + 2 = 2 where the ground was blocked, at (3,5) and (7,6). The object at (12,12) blocks
  // without being recorded as a covering building. (2,3) and (3,2) show that a building leaves its
  // neighbours alone.
  const Expect expected[] = {{3, 3, 0, 1},  {3, 4, 7, 1},  {6, 6, 7, 2},  {9, 9, 0, 3}, {12, 12, 0, 0},
                             {4, 12, 5, 0}, {5, 12, 5, 0}, {1, 12, 5, 0}, {2, 3, 5, 0}, {3, 2, 5, 0},
                             {3, 5, 2, 1},  {7, 6, 2, 2},  {9, 10, 0, 3}};
  for (const Expect& e : expected) {
    EXPECT_EQ(map->MapVertices(e.X, e.Z).Passability, e.Passability) << e.X << "," << e.Z;
    EXPECT_EQ(map->MapVertices(e.X, e.Z).PassabilityCopy, e.Passability) << e.X << "," << e.Z;
    EXPECT_EQ(int32_t(map->MapVertices(e.X, e.Z).CoveringBuilding), e.Covering) << e.X << "," << e.Z;
  }
}

TEST(Passability, BridgeDeckAndObjects) {
  constexpr int32_t n = 32;
  auto map = UniformMap(n, 12);
  map->MapBuildingCount = 1;
  TMapBuilding& bridge = map->MapBuildings[1];
  bridge.X = 16, bridge.Y = 0, bridge.Z = 16, bridge.Scale = 1, bridge.Category = BRIDGE_CATEGORY;
  // A deck 1 unit up over model z -4..4, dropping under the ground beyond.
  const std::vector<TVec3> deck = {{0, -1, -8}, {0, 1, -4}, {0, 1, 4}, {0, -1, 8}};
  TTestPicture picture(n);
  const uint16_t entrance = Pick_Code(TPickClass::Entrance, 1);
  picture.SetVertex(16, 16, entrance);  // on the deck
  picture.SetVertex(16, 23, entrance);  // past the deck's end: under it is ground
  picture.SetVertex(17, 16, 1);         // the bridge's railing
  map->MapObjectCount = 2;
  // The nearest vertex is (4,6), which is blocked although the picture shows nothing there:
  // objects are also marked from their records.
  map->MapObjects[1].X = 4.2f, map->MapObjects[1].Z = 5.9f;  // nothing drawn for it
  map->MapObjects[2].X = 16, map->MapObjects[2].Z = 16;      // on the bridge: stays
  TPassabilitySources sources = SourcesFor(picture);
  sources.Decks.DefBuildingScale = 1;
  sources.Decks.DeckVertices = [&](int32_t) { return std::span<const TVec3>(deck); };
  int32_t steps = 0;
  sources.ProgressStep = [&] { ++steps; };
  Land_CalkPassability(*map, TTerrainState{}, {}, sources);

  // The deck sets its own value: the ground's 12 with the usual + 2 for an entrance would be 14.
  EXPECT_EQ(map->MapVertices(16, 16).Passability, 4);
  EXPECT_EQ(int32_t(map->MapVertices(16, 16).CoveringBuilding), 1);
  EXPECT_EQ(map->MapVertices(16, 23).Passability, 12);
  EXPECT_EQ(int32_t(map->MapVertices(16, 23).CoveringBuilding), 0);
  EXPECT_EQ(map->MapVertices(17, 16).Passability, 0);  // the railing: no collision shapes, not the deck
  EXPECT_EQ(map->MapVertices(4, 6).Passability, 0);
  EXPECT_EQ(map->MapVertices(4, 6).PassabilityCopy, 0);
  EXPECT_EQ(steps, 3);
}

TEST(Passability, LandCellsRecomputeOnlyTheirArea) {
  constexpr int32_t n = 128;
  auto map = UniformMap(n, 5);
  TTerrainState terrain;
  terrain.LandCellsPerRow = 2;
  map->MapTreeCount = 2;
  map->MapTrees[1] = TMapTree{};
  map->MapTrees[1].X = 10, map->MapTrees[1].Z = 100, map->MapTrees[1].Kind = 1;
  // The vertex holds the tree's number as well as the tree holding its position; the test keeps
  // the two in step by hand.
  map->MapVertices(10, 100).Tree = 1;
  map->MapTrees[2] = map->MapTrees[1];
  map->MapTrees[2].X = 100, map->MapTrees[2].Z = 10;
  map->MapVertices(100, 10).Tree = 2;
  TTestPicture picture(n);
  const std::vector<int32_t> cell2 = {2};  // x 1..64, z 63..127
  Land_CalkPassability(*map, terrain, cell2, SourcesFor(picture));
  EXPECT_EQ(map->MapVertices(10, 100).Passability, 0);
  EXPECT_EQ(map->MapVertices(12, 100).Passability, 7);
  // The second tree would have made this 0 had its area been recomputed.
  EXPECT_EQ(map->MapVertices(100, 10).Passability, 5);  // cell 3 untouched
  // Out-of-range cell numbers are skipped.
  const std::vector<int32_t> bad = {0, 5, -3};
  Land_CalkPassability(*map, terrain, bad, SourcesFor(picture));
  EXPECT_EQ(map->MapVertices(10, 100).Passability, 0);
}

TEST(PickCodes, ClassesAndEncodings) {
  EXPECT_EQ(Pick_Code(TPickClass::Army, 5), 6005);
  EXPECT_EQ(Pick_Code(TPickClass::Entrance, 12), 12 + 0x4000);
  EXPECT_EQ(Pick_Code(TPickClass::Building, 0), 0);
  EXPECT_EQ(Pick_Code(TPickClass::Object, 3000), 0);
  struct Case {
    uint16_t Code;
    TPickItem Item;
  };
  // Each class has a block of 3000 codes whose first code means nothing, so 3000, 6000, 9000 and
  // 12000 decode to no item, as does the entrance base 16384. Entrance 12 is 16384 + 12 = 16396.
  const Case cases[] = {{0, {}},
                        {1, {TPickClass::Building, 1}},
                        {2999, {TPickClass::Building, 2999}},
                        {3000, {}},
                        {3001, {TPickClass::Object, 1}},
                        {6000, {}},
                        {6005, {TPickClass::Army, 5}},
                        {9000, {}},
                        {11999, {TPickClass::Point, 2999}},
                        {12000, {}},
                        {16384, {}},
                        {16396, {TPickClass::Entrance, 12}},
                        {65535, {}}};
  for (const Case& c : cases) EXPECT_EQ(Pick_Decode(c.Code), c.Item) << c.Code;
  // Every code survives the 5-6-5 colour exactly.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const TVec3 colour = Color_FromRGB565(uint16_t(code));
    // The colour channels are fractions with 31, 63 and 31 steps. Rounding to the nearest step
    // matters: a cast would cut a product just below a whole number down to the step before.
    const uint16_t back =
        Pick_CodeFromRGB565(uint8_t(std::lround(colour.x * 31)), uint8_t(std::lround(colour.y * 63)),
                            uint8_t(std::lround(colour.z * 31)));
    ASSERT_EQ(back, code);
  }
  // The full 16-bit value 65535 stands for coordinate 1024, the largest map side, and must reach
  // it exactly. The last argument tells whether anything was hit; with 0 the same values give no
  // hit.
  const TPickedGround edge = Pick_DecodePosition(65535, 0, 0, 1);
  EXPECT_TRUE(edge.Hit);
  EXPECT_EQ(edge.Position.x, 1024.0f);
  EXPECT_EQ(edge.Position.z, 0.0f);
  EXPECT_EQ(edge.VertexX, 1024);
  EXPECT_EQ(edge.VertexZ, 0);
  EXPECT_FALSE(Pick_DecodePosition(65535, 0, 0, 0).Hit);
}

}  // namespace

// Passability from the index map drawn by the map scene: a building's collision footprint, its
// entrance, a bridge deck and an object, each read back exactly where it stands.
#include <gtest/gtest.h>

#include "engine/Tv6_Render/Render.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/PassabilityMap.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace {

using namespace maptest;

class PassabilityMap : public TMapSceneFixture {};

TEST_F(PassabilityMap, FootprintEntranceBridgeDeckAndObjectFromTheIndexMap) {
  constexpr int32_t n = 64;
  Start(64, 64, n);
  // A named mill: a collision box and an entrance in front of it, both with an entrance part,
  // so its model has no collision flag and the box blocks.
  BuildingModel(1, {Box("Mill", {-2, 0, -2}, {2, 5, 2}), Box("Mill_Collision", {9.8f, 0, 20}, {14, 3, 24.2f}),
                    Box("Mill_Enter", {9.8f, 0, 17}, {14, 0.1f, 20})});
  AddBuilding(1, {0, 0, 0}, "Mill");
  BuildingModel(BRIDGE_CATEGORY, {Box("Bridge", {-2, 0, -4}, {2, 1, 4}),
                                  Box("Bridge_Enter", {-2.2f, 0.9f, -4}, {2, 1, 4.2f})});
  AddBuilding(BRIDGE_CATEGORY, {40, 0, 40});
  ObjectModel(1, {Box("Rock", {-1.2f, 0, -1}, {1, 1, 1.2f})});
  AddObject(1, {50, 0, 10});
  MapScene_AddLandscape(context_);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) map_->MapVertices(x, z).MoveCost = 5;

  // The deck comes from the scene: the bridge's "Enter" part, 0.9 to 1 above the ground.
  Land_CalkPassabilityOnMap(*map_, terrain_, {}, &pipe_, host_, &world_, MapScene_BridgeDecks(context_));
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();

  // The picture holds the codes where the projection puts them.
  uint16_t code = 0;
  render_.Texture_GetPixel(pipe_.IndexMapCopy, 2 * 11, 2 * (n - 22), &code);
  EXPECT_EQ(code, 1);
  render_.Texture_GetPixel(pipe_.IndexMapCopy, 2 * 11, 2 * (n - 19), &code);
  EXPECT_EQ(code, Pick_Code(TPickClass::Entrance, 1));

  auto expected = [&](int32_t x, int32_t z) -> int32_t {
    // A vertex reads the texels around (x + 1/8, z - 1/8): a texel of each side of the box edges.
    if (x >= 10 && x <= 13 && z >= 20 && z <= 24) return 0;  // the collision box, and the row half on it
    if (x >= 10 && x <= 13 && z >= 18 && z <= 19) return 7;  // wholly the entrance: + 2
    if (x >= 38 && x <= 41 && z >= 37 && z <= 44) return 4;  // the deck
    if (x >= 49 && x <= 51 && z >= 9 && z <= 11) return 0;   // the rock: any texel of it blocks
    return 5;
  };
  for (int32_t x = 1; x < n; ++x)
    for (int32_t z = 1; z < n; ++z)
      ASSERT_EQ(map_->MapVertices(x, z).Passability, expected(x, z)) << x << "," << z;
  EXPECT_EQ(int32_t(map_->MapVertices(11, 22).CoveringBuilding), 1);
  EXPECT_EQ(int32_t(map_->MapVertices(11, 19).CoveringBuilding), 1);
  EXPECT_EQ(int32_t(map_->MapVertices(40, 40).CoveringBuilding), 2);
  // The standard passes are back and the index pass is off.
  EXPECT_FALSE(Scene().PassEnabled[Scene().RenderPass_IndexOf("MAP_INDEX")]);
  EXPECT_TRUE(Scene().PassEnabled[Scene().RenderPass_IndexOf("MAIN")]);
  EXPECT_FALSE(Scene().PassEnabled[Scene().RenderPass_IndexOf("EARLY_Z")]);
}

// The deck of a bridge is its model's entrance part as placed in the scene, read from the kept
// mesh data; other buildings, and a deck whose mesh keeps no data, have none.
TEST_F(PassabilityMap, BridgeDecksAreTheEntrancePartsKeptPositions) {
  Start(64, 64, 32);
  BuildingModel(1, {Box("Gate", {-1, 0, -1}, {1, 2, 1}), Box("Gate_Enter", {-1, 0, 1}, {1, 0.1f, 2})});
  AddBuilding(1, {8, 0, 8}, "Gate");
  const int32_t enter = Box("Bridge_Enter", {-1, 0.5f, -3}, {1, 0.75f, 3});
  BuildingModel(BRIDGE_CATEGORY, {Box("Bridge", {-1, 0, -3}, {1, 0.5f, 3}), enter});
  AddBuilding(BRIDGE_CATEGORY, {20, 0, 20});
  MapScene_AddLandscape(context_);

  const TBridgeDecks decks = MapScene_BridgeDecks(context_);
  EXPECT_EQ(decks.DefBuildingScale, 1.0f);
  ASSERT_TRUE(decks.DeckVertices);
  EXPECT_TRUE(decks.DeckVertices(1).empty());  // not a bridge
  const std::span<const TVec3> deck = decks.DeckVertices(2);
  const size_t vertices = size_t(render_.Mesh_Get(enter)->VertexCount);
  ASSERT_GT(vertices, 0u);
  ASSERT_EQ(deck.size(), vertices);
  for (const TVec3& v : deck) {
    EXPECT_TRUE(v.y == 0.5f || v.y == 0.75f) << v.y;
    EXPECT_TRUE(v.z == -3.0f || v.z == 3.0f) << v.z;
  }
  for (const int32_t building : {0, 3, -1}) EXPECT_TRUE(decks.DeckVertices(building).empty()) << building;
  // The deck carries a point in the middle of the bridge up to its profile.
  EXPECT_GE(+Land_HeightOnBridge(*map_, decks, {20, 0, 20}, 2).y, 0.5f);

  // A deck mesh that keeps no data gives no deck; the decks read before keep theirs.
  render_.Mesh_Get(enter)->KeepData = 0;
  EXPECT_TRUE(MapScene_BridgeDecks(context_).DeckVertices(2).empty());
  EXPECT_EQ(decks.DeckVertices(2).size(), vertices);
}

}  // namespace

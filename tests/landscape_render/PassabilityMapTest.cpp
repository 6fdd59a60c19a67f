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

  const std::vector<TVec3> deck = {{0, 1, -4}, {0, 1, 4}};
  TBridgeDecks decks;
  decks.DefBuildingScale = 1;
  decks.DeckVertices = [&](int32_t) { return std::span<const TVec3>(deck); };
  Land_CalkPassabilityOnMap(*map_, terrain_, {}, pipe_, host_, &world_, decks);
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

}  // namespace

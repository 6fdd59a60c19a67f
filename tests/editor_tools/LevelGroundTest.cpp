// Levelling under a building: the disc and its rim, trees, normals as a whole recompute gives
// them, the map's edges and records that name no model or an absurd scale.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/LevelGround.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace {

using namespace tooltest;

class LevelGround : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    BuildingModel(1, {Box("Hut", {-1, 0, -1}, {1, 1, 1})});
    tool_.View.World = &world_;
    tool_.ModelRadius = {0, 3};
  }
  // A slope with a bump, heights in hundredths.
  void Slope() {
    for (int32_t x = 0; x <= 128; ++x)
      for (int32_t z = 0; z <= 128; ++z) map_->MapCells(x, z).Height = int16_t(x * 13 + z * 7 + (x * z) % 50);
    Land_CalkTexturesAndNormals(*map_, terrain_);
  }
  static TVec3 Unit(const TMapVertex& v) {
    return Vec3_Normalize(Vec3_Make(v.Normal[0], v.Normal[1], v.Normal[2]));
  }
};

TEST_F(LevelGround, AFootprintOfThreeLevelsRadiusFiveWithTheInnerDiscAtTheCentreHeight) {
  Slope();
  const auto before = std::make_unique<TMapState>(*map_);
  AddBuilding(1, {40.4f, 0, 70});
  std::vector<int32_t> retextured;
  tool_.RetextureChunk = [&](int32_t k) { retextured.push_back(k); };
  Tool_LevelUnderBuilding(tool_, 1);
  const int32_t h0 = before->MapCells(40, 70).Height;
  for (int32_t dx = -7; dx <= 7; ++dx)
    for (int32_t dz = -7; dz <= 7; ++dz) {
      const int32_t x = 40 + dx, z = 70 + dz;
      const double d = std::sqrt(double(dx * dx + dz * dz));
      const int32_t h = before->MapCells(x, z).Height;
      int32_t want = h;
      if (d < 3)
        want = h0;
      else if (d <= 5)
        want = int32_t(std::nearbyint(h * (1 - (5 - d) * 0.5) + h0 * (5 - d) * 0.5));
      SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dz));
      EXPECT_EQ(map_->MapCells(x, z).Height, want);
      EXPECT_EQ(map_->MapVertices(x, z).Position[1], float(want) / 100);
      EXPECT_EQ(VertexMask()[WorkIndex(x, z)], d <= 5 ? 1 : 0);
    }
  EXPECT_EQ(retextured, (std::vector<int32_t>{2}));  // x 0..63, z 64..127
}

TEST_F(LevelGround, LevelledNormalsAreWhatAWholeRecomputeGivesAndTreesFollowTheGround) {
  Slope();
  const int32_t t = ++map_->MapTreeCount;
  map_->MapTrees[size_t(t)] = TMapTree{};
  map_->MapTrees[size_t(t)].X = 62, map_->MapTrees[size_t(t)].Z = 40, map_->MapTrees[size_t(t)].Kind = 1;
  map_->MapVertices(62, 40).Tree = uint16_t(t);
  AddBuilding(1, {64, 0, 40});
  Tool_LevelUnderBuilding(tool_, 1);
  EXPECT_EQ(map_->MapTrees[size_t(t)].Y, map_->MapCells(64, 40).Height / 100.0f);
  auto levelled = std::make_unique<TMapState>(*map_);
  Land_CalkTexturesAndNormals(*map_, terrain_);
  for (int32_t x = 57; x <= 71; ++x)
    for (int32_t z = 33; z <= 47; ++z) {
      if (!VertexMask()[WorkIndex(x, z)]) continue;
      const TVec3 a = Unit(levelled->MapVertices(x, z)), b = Unit(map_->MapVertices(x, z));
      EXPECT_NEAR(a.x, b.x, 1e-5) << x << "," << z;
      EXPECT_NEAR(a.y, b.y, 1e-5) << x << "," << z;
      EXPECT_NEAR(a.z, b.z, 1e-5) << x << "," << z;
    }
}

TEST_F(LevelGround, FlatGroundKeepsItsHeightsButGetsItsNormalsBack) {
  for (int32_t x = 40; x <= 60; ++x)
    for (int32_t z = 40; z <= 60; ++z) map_->MapVertices(x, z).Normal[0] = 5;
  AddBuilding(1, {50, 0, 50});
  const auto before = std::make_unique<TMapState>(*map_);
  Tool_LevelUnderBuilding(tool_, 1);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  for (int32_t x = 45; x <= 55; ++x)
    for (int32_t z = 45; z <= 55; ++z) {
      if (std::hypot(x - 50, z - 50) > 5) continue;
      EXPECT_NEAR(Unit(map_->MapVertices(x, z)).y, 1, 1e-6) << x << "," << z;
    }
}

TEST_F(LevelGround, EdgesAndBadRecordsLevelOnlyWhatLiesOnTheMap) {
  Slope();
  const auto before = std::make_unique<TMapState>(*map_);
  // Off the map, no model, a scale that is not a number or absurdly large.
  const TVec3 spots[] = {{-40, 0, 10}, {10, 0, 1e9f}, {20, 0, 20}, {30, 0, 30}, {90, 0, 90}};
  for (const TVec3& at : spots) AddBuilding(1, at);
  map_->MapBuildings[3].Category = 77;
  map_->MapBuildings[4].Scale = std::nanf("");
  map_->MapBuildings[5].Scale = 1e30f;
  for (int32_t b = 1; b <= 2; ++b) Tool_LevelUnderBuilding(tool_, b);
  EXPECT_TRUE(map_->MapCells == before->MapCells);
  for (int32_t b : {3, 4, 5, 0, 6, -1}) Tool_LevelUnderBuilding(tool_, b);
  // The model-less and not-a-number ones level radius 2; the huge one the whole map, at once.
  for (int32_t x = 0; x <= 128; x += 16)
    EXPECT_EQ(map_->MapCells(x, 128 - x).Height, before->MapCells(90, 90).Height);
  // In a corner only the quarter on the map.
  AddBuilding(1, {0, 0, 0});
  Tool_LevelUnderBuilding(tool_, 6);
  EXPECT_EQ(map_->MapCells(2, 0).Height, map_->MapCells(0, 0).Height);
}

}  // namespace

// The "Sample" map drawn whole through the MAP pipe with the generated world: from the player's
// start and from above, written as PNGs into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Light.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"
#include "tests/landscape_render/MapRenderTestSupport.h"
#include "tests/sampleworld/SampleMapArmies.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"
#include "tests/support/BackBufferPixels.h"

namespace sampleworld {
namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

class SampleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    GameData_Init(data_, EnginePath(""));
    Load_Bonuses(*rules_, data_, false);
    Load_Spells(*rules_, data_, false);
    Load_Items(*rules_, data_, false);
    Load_Units(*rules_, data_, false, false);

    ASSERT_TRUE(render_.Init(nullptr, kWidth, kHeight, false, 0, 0, D3DFMT_D24S8));
    host_.Render = &render_;
    host_.Folders = Folders_Build(EnginePath("") + "\\");
    host_.Program = TMapProgram::Game;
    pipe_.ShadowMapSize = 1024;
    pipe_.IndexMapSize = 256;
    ASSERT_TRUE(MapPipe_Create(pipe_, host_, kWidth, kHeight));
    Load_WorldResources(world_, host_, rules_.get(), [] {});

    TScenarioReadContext read;
    read.Data = &data_;
    read.Rules = rules_.get();
    ASSERT_TRUE(Map_ReadScenario(map_, EnginePath("Scenarios") + "\\Sample.Zvl", read)) << Engine_ErrorText();
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(map_, terrain);

    context_.Host = host_;
    context_.Pipe = &pipe_;
    context_.Scene = &items_;
    context_.Map = &map_;
    context_.World = &world_;
    Cells_BuildLand(land_, map_, terrain.LandCellsPerRow, host_);
    context_.Land = &land_;
    Cells_BuildForest(forest_, {&map_, &world_, 1.0f, nullptr}, terrain.ForestCellsPerRow,
                      terrain.LandCellsPerRow, host_);
    context_.Forest = &forest_;
    MapScene_AddLandscape(context_);

    SampleMap_AddArmies(context_, armies_, leaders_, map_, world_, host_, *rules_);

    Load_RavOzavOptions(light_, EnginePath("") + "\\");
    Light_SetTimeOfDay(light_, int64_t(14 * 60) * 10000);
    for (auto* cells : {&land_.PlainCellSceneMeshes, &land_.HillCellSceneMeshes, &land_.WaterCellSceneMeshes})
      inputs_.Lists.Land.push_back(cells);
    // Without their material constants the models and trees would be drawn black.
    for (auto* plants :
         {&forest_.PlantFoliageSceneMeshes, &forest_.PlantTrunkSceneMeshes, &forest_.PlantGrassSceneMeshes})
      inputs_.Lists.Forest.push_back(plants);
    for (auto* lists : {&items_.BuildingInstances, &items_.ObjectInstances})
      for (const std::vector<int32_t>& instances : *lists) inputs_.Lists.Items.push_back(&instances);
    inputs_.Lists.Armies = &armies_;
    inputs_.Map = &map_;
    inputs_.Light = &light_;
  }

  // The frame from the camera, read back as RGB rows and written into the build folder.
  std::vector<uint8_t> Frame(const TVec3& at, float distance, float pitch, float yaw,
                             const char* png = nullptr) {
    pipe_.MapCameraPos = at;
    pipe_.MapCameraDistance = distance;
    pipe_.MapCameraPitch = pitch;
    pipe_.MapCameraYaw = yaw;
    pipe_.MapCameraChanged = 1;
    MapPipe_RenderFrame(pipe_, host_, inputs_);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    const std::vector<uint8_t> rgb = Surface_ReadRgb(render_.Device, render_.BackBuffer, kWidth, kHeight);
    if (png) maptest::WritePng(png, kWidth, kHeight, rgb);
    return rgb;
  }

  // Where a map point lands in the last frame's camera; false off the frame or behind the eye.
  bool PixelOf(const TVec3& p, int32_t& x, int32_t& y) const {
    const TMatrix4 eye = Matrix_Multiply(pipe_.MapCameraMatrix, pipe_.MapViewMatrix);
    const TVec4 c = Vec4_Transform({p.x, p.y, p.z, 1}, Matrix_Multiply(eye, pipe_.MapProjMatrix));
    if (c.w <= 0) return false;
    x = int32_t((c.x / c.w * 0.5f + 0.5f) * float(kWidth));
    y = int32_t((0.5f - c.y / c.w * 0.5f) * float(kHeight));
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  }
  static const uint8_t* At(const std::vector<uint8_t>& rgb, int32_t x, int32_t y) {
    return &rgb[size_t((y * kWidth + x) * 3)];
  }
  static bool WaterBlue(const uint8_t* p) { return p[2] > p[0] + 15 && p[2] > p[1]; }
  static int32_t Brightness(const uint8_t* p) { return int32_t(p[0]) + p[1] + p[2]; }

  // Every army figure's scene meshes shown or hidden.
  void ShowArmies(bool shown) {
    T3D_Scene* scene = MapPipe_Scene(host_);
    auto show = [&](int32_t index) {
      if (T3D_SceneMesh* sm = index >= 0 ? scene->MeshAt(index) : nullptr) sm->Drawable = shown ? 1 : 0;
    };
    for (const TMapArmyGameRender& army : armies_.ArmyRenderTable) {
      show(army.Figure.BodySceneMesh);
      for (const TWeaponData& part : army.Figure.HardPoints) show(part.SceneMesh);
    }
  }

  // Many colours, none covering most of the frame.
  static void ExpectVaried(const std::vector<uint8_t>& rgb, const char* what) {
    std::map<uint32_t, int32_t> counts;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      ++counts[uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]];
    int32_t most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    EXPECT_GE(counts.size(), 500u) << what;
    EXPECT_LT(most, kWidth * kHeight * 6 / 10) << what;
  }

  // The hero start point, else the first army.
  TVec3 PlayerStart() const {
    for (int32_t p = 1; p <= map_.MapPointCount; ++p) {
      const TMapPoint& point = map_.MapPoints[size_t(p)];
      const int32_t kind = point.Kind;
      if (kind == 1) return {point.X, point.Y, point.Z};
    }
    const TMapArmy& army = map_.MapArmies[1];
    return {army.X, army.Y, army.Z};
  }

  TGameData data_;
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  T3D_Render render_;
  TMapRenderHost host_;
  TMapPipe pipe_;
  TMapState map_;
  TWorldResources world_;
  TMapScene items_;
  TMapSceneContext context_;
  TLandCells land_;
  TForestCells forest_;
  TMapArmies armies_;
  std::vector<TUnit> leaders_;
  TLightState light_;
  TMapFrameInputs inputs_;
};

TEST_F(SampleFrame, FromThePlayersStartAndFromAbove) {
  ASSERT_GT(map_.MapArmyCount, 0);
  const TVec3 start = PlayerStart();
  const std::vector<uint8_t> near = Frame(start, 40, 0.6f, 0.5f, "sample_frame_start.png");
  ExpectVaried(near, "start");
  EXPECT_GT(pipe_.MaterialMeshesWritten, 0);
  EXPECT_FALSE(light_.LightChanged);

  const float side = float(map_.MapInitRecord.MapSide);
  const std::vector<uint8_t> above =
      Frame({side / 2, 0, side / 2}, side * 0.8f, 1.5f, 0, "sample_frame_above.png");
  ExpectVaried(above, "above");
  // The light did not change: not one of the thousands of material constants is written again.
  EXPECT_EQ(pipe_.MaterialMeshesWritten, 0);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The old bridge over the river: its deck, not the water, lies where the bridge's middle is.
TEST_F(SampleFrame, TheOldBridgeSpansTheRiver) {
  int32_t bridge = 0;
  for (int32_t b = 1; b <= map_.MapBuildingCount; ++b)
    if (map_.MapBuildings[size_t(b)].Category == BRIDGE_CATEGORY) bridge = b;
  ASSERT_GT(bridge, 0);
  const TMapBuilding& b = map_.MapBuildings[size_t(bridge)];
  const std::vector<uint8_t> rgb = Frame({b.X, b.Y, b.Z}, 30, 0.7f, 0.4f, "sample_frame_bridge.png");
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PixelOf({b.X, b.Y + 1.4f, b.Z}, x, y));
  EXPECT_FALSE(WaterBlue(At(rgb, x, y))) << x << "," << y;
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The town's and the castle's gates from the road before them: the gate as wide as the lane an
// army walks in by, its towers beside it.
TEST_F(SampleFrame, TheTownAndCastleGatesFromTheRoad) {
  const char* pictures[] = {"", "sample_frame_town.png", "sample_frame_castle.png"};
  for (int32_t building : {1, 2}) {
    const TMapBuilding& b = map_.MapBuildings[size_t(building)];
    ASSERT_LE(b.Category, 4) << "a walled building";
    ExpectVaried(Frame({b.X, b.Y, b.Z + 2}, 22, 0.45f, 3.14159265f, pictures[building]), pictures[building]);
  }
}

// Straight down over the map's edge: where no ground lies the frame shows the sky, the clear
// colour of the blended light, and the ground beside it. (A view along the ground to the horizon
// shows the same sky, but makes the shadow cascades take the whole map: minutes on a software
// rasteriser.)
TEST_F(SampleFrame, TheSkyOfTheLightIsWhereNoGroundIs) {
  const float side = float(map_.MapInitRecord.MapSide);
  const std::vector<uint8_t> rgb = Frame({side / 2, 0, 0}, 60, 1.5f, 0, "sample_frame_edge.png");
  const uint32_t sky = light_.CurrentLight.SkyColor;
  ASSERT_NE(sky & 0xFFFFFFu, 0u) << "a black sky";
  const uint8_t skyRgb[3] = {uint8_t(sky >> 16), uint8_t(sky >> 8), uint8_t(sky)};
  int32_t skyPixels = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) skyPixels += std::memcmp(At(rgb, x, y), skyRgb, 3) == 0;
  EXPECT_GT(skyPixels, kWidth * kHeight / 3) << "the sky beyond the edge";
  EXPECT_LT(skyPixels, kWidth * kHeight * 2 / 3) << "the ground before it";
}

// From above, every water, dense forest and open plain vertex of the map shows as what it is:
// water blue, forest leaf-green and darker than the open plain, the plain not blue.
TEST_F(SampleFrame, WaterForestAndPlainLieWhereTheMapHasThem) {
  const int32_t n = map_.MapInitRecord.MapSide;
  const std::vector<uint8_t> rgb = Frame({float(n) / 2, 0, float(n) / 2}, float(n) * 0.8f, 1.5f, 0);
  struct TKind {
    const char* Name;
    int32_t Count = 0, Blue = 0, Leaf = 0;
    int64_t Light = 0;
  };
  TKind water{"water"}, forest{"forest"}, plain{"plain"};
  for (int32_t x = 4; x < n - 4; x += 2)
    for (int32_t z = 4; z < n - 4; z += 2) {
      // A vertex whose whole neighbourhood is of one kind, so that edges and trees beside it do not count.
      const uint8_t kind = map_.MapVertices(x, z).VertexKind;
      bool alike = true;
      for (int32_t dx = -1; dx <= 1 && alike; ++dx)
        for (int32_t dz = -1; dz <= 1 && alike; ++dz) {
          const TMapVertex& v = map_.MapVertices(x + dx, z + dz);
          alike = v.VertexKind == kind && (kind != VertexPlain || v.Tree == 0);
        }
      TKind* into = !alike                                                     ? nullptr
                    : kind == VertexDeepWater                                  ? &water
                    : kind == VertexDenseForest || kind == VertexDenseConifers ? &forest
                    : kind == VertexPlain                                      ? &plain
                                                                               : nullptr;
      int32_t px = 0, py = 0;
      const TMapVertex& v = map_.MapVertices(x, z);
      if (!into || !PixelOf({v.Position[0], v.Position[1], v.Position[2]}, px, py)) continue;
      const uint8_t* p = At(rgb, px, py);
      ++into->Count;
      into->Blue += WaterBlue(p);
      into->Leaf += p[1] > p[0] + 12 && p[1] > p[2] + 12;
      into->Light += Brightness(p);
    }
  for (const TKind* kind : {&water, &forest, &plain}) ASSERT_GE(kind->Count, 20) << kind->Name;
  EXPECT_GT(water.Blue, water.Count * 9 / 10) << "water shows blue";
  EXPECT_LT(forest.Blue, forest.Count / 10) << "forest is not water";
  EXPECT_LT(plain.Blue, plain.Count / 10) << "plain is not water";
  // The rest is the shade between the crowns (more of it where the leaves are filtered linearly).
  EXPECT_GT(forest.Leaf, forest.Count * 3 / 4) << "forest shows its leaves";
  EXPECT_LT(forest.Light * plain.Count * 20, plain.Light * forest.Count * 19)
      << "forest is darker than the plain";
}

// Every army standing in the start view shows its figure where the map puts it: the frame differs
// there from the same frame without the figures, and nowhere far from the armies. The figure is
// lit: a model without its material settings would draw black.
TEST_F(SampleFrame, ArmyFiguresStandWhereTheirArmiesAre) {
  const TVec3 start = PlayerStart();
  const std::vector<uint8_t> with = Frame(start, 40, 0.6f, 0.5f);
  ShowArmies(false);
  const std::vector<uint8_t> without = Frame(start, 40, 0.6f, 0.5f);
  ShowArmies(true);
  std::vector<uint8_t> nearArmy(size_t(kWidth * kHeight), 0);
  int32_t shown = 0;
  for (int32_t a = 1; a <= map_.MapArmyCount; ++a) {
    const TMapArmy& army = map_.MapArmies[size_t(a)];
    int32_t x = 0, y = 0;
    if (!PixelOf({army.X, army.Y + 1.5f, army.Z}, x, y)) continue;
    int32_t changed = 0, all = 0, light = 0;
    for (int32_t dy = -40; dy <= 40; ++dy)
      for (int32_t dx = -40; dx <= 40; ++dx) {
        const int32_t px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        nearArmy[size_t(py * kWidth + px)] = 1;
        if (std::abs(dx) > 6 || std::abs(dy) > 6) continue;
        ++all;
        if (std::memcmp(At(with, px, py), At(without, px, py), 3) == 0) continue;
        ++changed;
        // Black but for a few glints before the figures had their material settings.
        light += Brightness(At(with, px, py)) > 30;
      }
    EXPECT_GT(changed, all / 4) << "army " << a << " at " << x << "," << y;
    // Most of the figure's body is lit.
    EXPECT_GT(light, changed / 2) << "army " << a << " drawn dark at " << x << "," << y;
    ++shown;
  }
  EXPECT_GE(shown, 1) << "no army in the start view";
  int32_t strays = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (!nearArmy[size_t(y * kWidth + x)]) strays += std::memcmp(At(with, x, y), At(without, x, y), 3) != 0;
  EXPECT_LT(strays, kWidth * kHeight / 200) << "figures drawn away from their armies";
}

}  // namespace
}  // namespace sampleworld

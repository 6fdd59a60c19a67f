// The "Sample" map drawn whole through the MAP pipe with the generated world: from the player's
// start and from above, written as PNGs into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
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
#include "tests/sampleworld/SampleWorldTestSupport.h"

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

    // Each army's leader is its avatar unit type as the rules give it.
    leaders_.resize(size_t(map_.MapArmyCount) + 1);
    for (int32_t a = 1; a <= map_.MapArmyCount; ++a) {
      const int32_t type = map_.MapArmies[size_t(a)].Avatar;
      leaders_[size_t(a)] = rules_->UnitTypeTable[type];
      leaders_[size_t(a)].TypeIndex = type;
    }
    armies_.UnitAvatarMeshes = &world_.UnitAvatarMeshes;
    armies_.Rules.Rules = rules_.get();
    armies_.Source = [this](int32_t n, TArmyOnMap& out) {
      if (n < 1 || n > map_.MapArmyCount) return false;
      const TMapArmy& army = map_.MapArmies[size_t(n)];
      out.Leader = &leaders_[size_t(n)];
      out.Alive = true;
      out.Position = {army.X, army.Y, army.Z};
      return true;
    };
    armies_.LoadAvatar = [this](int32_t type) {
      return Army_LoadAvatar(world_, host_, rules_->UnitTypeTable[type], type);
    };
    armies_.DrawingWorkerRunning = [] { return false; };
    MapScene_AddArmies(context_, armies_, map_.MapArmyCount);

    Load_RavOzavOptions(light_, EnginePath("") + "\\");
    Light_SetTimeOfDay(light_, int64_t(14 * 60) * 10000);
    light_.LightChanged = true;
    for (auto* cells : {&land_.PlainCellSceneMeshes, &land_.HillCellSceneMeshes, &land_.WaterCellSceneMeshes})
      inputs_.Lists.Land.push_back(cells);
    // Without their material constants the models and trees would be drawn black.
    for (auto* plants :
         {&forest_.PlantFoliageSceneMeshes, &forest_.PlantTrunkSceneMeshes, &forest_.PlantGrassSceneMeshes})
      inputs_.Lists.Forest.push_back(plants);
    for (auto* lists : {&items_.BuildingInstances, &items_.ObjectInstances, &items_.ArmyInstances})
      for (const std::vector<int32_t>& instances : *lists) inputs_.Lists.Items.push_back(&instances);
    inputs_.Map = &map_;
    inputs_.Light = &light_;
  }

  // The frame from the camera, read back as RGB rows and written into the build folder.
  std::vector<uint8_t> Frame(const TVec3& at, float distance, float pitch, float yaw, const char* png) {
    pipe_.MapCameraPos = at;
    pipe_.MapCameraDistance = distance;
    pipe_.MapCameraPitch = pitch;
    pipe_.MapCameraYaw = yaw;
    pipe_.MapCameraChanged = 1;
    MapPipe_RenderFrame(pipe_, host_, inputs_);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    TVideoDevice* device = render_.Device;
    TVideoSurface* surface = render_.BackBuffer;
    TVideoSurface* copy = nullptr;
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(kWidth, kHeight, surface->Format(), D3DPOOL_SYSTEMMEM, &copy),
        D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> rgb(size_t(kWidth * kHeight * 3));
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint8_t* texel = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
        for (int k = 0; k < 3; ++k) rgb[size_t((y * kWidth + x) * 3 + k)] = texel[2 - k];
      }
    device->UnlockRect(copy);
    device->Release(copy);
    maptest::WritePng(png, kWidth, kHeight, rgb);
    return rgb;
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

  const float side = float(map_.MapInitRecord.MapSide);
  const std::vector<uint8_t> above =
      Frame({side / 2, 0, side / 2}, side * 0.8f, 1.5f, 0, "sample_frame_above.png");
  ExpectVaried(above, "above");
  int32_t water = 0, land = 0;
  for (size_t i = 0; i + 2 < above.size(); i += 3) {
    const int32_t r = above[i], g = above[i + 1], b = above[i + 2];
    if (b > r + 15 && b > g) ++water;
    if (g > r + 10 && g > b) ++land;
  }
  EXPECT_GT(water, 500) << "water-blue pixels";
  EXPECT_GT(land, 5000) << "green land pixels";
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

}  // namespace
}  // namespace sampleworld

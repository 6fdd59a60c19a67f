// The ARENA pipe: its passes, filters and targets, the scene constants, and the camera and sun
// with their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Texture.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

// Each test must call Start before anything else, because Scene() dereferences the pipe's scene
// and Pass() dereferences the lookup result without a null check. Afterwards a test edits
// arena_.Info, calls the Arena_ function that carries the edit into the scene, and reads passes or
// constants back by name.
class ArenaPipe : public ::testing::Test {
 protected:
  void Start(int32_t w, int32_t h) {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, w, h, false, 0, 0, D3DFMT_D24S8));
    arena_.Render = &render_;
    arena_.Folders = Folders_Build(NativeToEnginePath(std::string(TV_BUILD_DIR) + "/bin") + "\\");
    arena_.Folders.ArenaShadersFolder =
        NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Arenas/Shaders") + "\\";
    arena_.Folders.LandscapeShadersFolder =
        NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Landscape/Shaders") + "\\";
    arena_.ShadowSize = 512;
    arena_.ScreenWidth = w, arena_.ScreenHeight = h;
    Arena_SetDefaults(arena_);
    ASSERT_TRUE(Arena_CreatePipe(arena_));
    Arena_SetSunLight(arena_);
    Arena_ApplySceneConstants(arena_);
    Arena_SetViewport(arena_, w, h);
    Arena_UpdateView(arena_, true, true);
  }
  T3D_Scene& Scene() { return *Arena_Scene(arena_); }
  T3D_RenderPass& Pass(const char* name) { return *Scene().RenderPass_Find(name); }
  // Searches the scene's constants by name and returns the first match. A constant bound to
  // outside storage is read through External, otherwise from its own Value array, so the caller
  // sees whichever is in effect. An unknown name gives null.
  const float* SceneConstant(const char* name) {
    for (const T3D_Constant& c : Scene().Constants.Constants)
      if (c.Name == name) return c.External ? c.External : c.Value;
    return nullptr;
  }

  T3D_Render render_;
  TArena arena_;
};

TEST_F(ArenaPipe, CreatesThePassesInOrderWithTheirTargetsAndFilters) {
  Start(320, 240);
  const char* order[] = {"1DEPTH",   "DEPTHCLEAR1", "2DEPTH", "DEPTHCLEAR2", "3DEPTH", "DEPTHCLEAR3",
                         "CP_INDEX", "CP_DIRECT",   "GUI",    "MAIN",        "PIPE"};
  ASSERT_EQ(Scene().PassCount, 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Scene().Passes[i]->Name, order[i]);
  struct TCase {
    const char* pass;
    int32_t format, size, filter;
    bool enabled;
  };
  // These filters hold while shadows are off. A format of 0 marks a pass without a target of its
  // own: the loop then expects Target to be -1 and does not look at the size.
  const TCase cases[] = {
      {"1DEPTH", D3DFMT_R32F, 512, 83, true},
      {"3DEPTH", D3DFMT_R32F, 512, 83, true},
      {"CP_INDEX", D3DFMT_R5G6B5, 512, 88, false},
      {"CP_DIRECT", D3DFMT_R5G6B5, 512, -274, false},
      {"MAIN", 0, 0, 16, true},
      {"PIPE", 0, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pass);
    EXPECT_EQ(Pass(c.pass).GroupFilter, c.filter);
    EXPECT_EQ(Scene().PassEnabled[Scene().RenderPass_IndexOf(c.pass)] != 0, c.enabled);
    if (c.format == 0) {
      EXPECT_EQ(Pass(c.pass).Target, -1);
      continue;
    }
    const T3D_Texture* target = render_.Texture_Get(Pass(c.pass).Target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Format, c.format);
    EXPECT_EQ(target->AllocWidth, c.size);
  }
  // The clear pass has to share the target of the depth pass before it, otherwise it would clear a
  // texture that 2DEPTH never draws to.
  EXPECT_EQ(Pass("DEPTHCLEAR2").Target, Pass("2DEPTH").Target);
  // Shadows on: the depth passes draw the shadow casters.
  arena_.Info.UseShadow = true;
  Arena_ApplySceneConstants(arena_);
  EXPECT_EQ(Pass("2DEPTH").GroupFilter, 81);
}

TEST_F(ArenaPipe, SceneConstantsFollowTheRecord) {
  Start(64, 64);
  TSceneInfo& info = arena_.Info;
  // The record keeps red in the lowest byte, while the clear colour is ARGB. So 0x332211 becomes
  // 0xFF112233: red 0x11 and blue 0x33 change places and the alpha is filled in as opaque.
  info.BkgColor = 0x332211;
  info.Gamma = 150;
  info.SunPower = 40;
  Arena_ApplySceneConstants(arena_);
  const float* fog = SceneConstant("k_FogInfo");
  ASSERT_NE(fog, nullptr);
  // With fog off the first value is 1, and 1 raised to any distance stays 1, so nothing fades.
  EXPECT_EQ(fog[0], 1);
  EXPECT_EQ(fog[1], 50);
  EXPECT_EQ(fog[2], 100);
  EXPECT_EQ(fog[3], 0);
  EXPECT_EQ(Pass("MAIN").ClearColour, 0xFF112233u);
  EXPECT_FLOAT_EQ(SceneConstant("k_SunPower")[0], 2);
  EXPECT_FLOAT_EQ(SceneConstant("ks_AGSO")[1], 1.5f);
  const float* light = SceneConstant("color_Light");
  EXPECT_FLOAT_EQ(std::max({light[0], light[1], light[2]}), 1);  // normalised
  info.Fog = true;
  info.FogDistance = 50;
  Arena_ApplySceneConstants(arena_);
  fog = SceneConstant("k_FogInfo");
  // The first value is now a base that falls to one percent at four times the fog distance: for 50
  // it is 0.01 to the power 1/200, about 0.9772.
  EXPECT_NEAR(std::pow(fog[0], 4 * 50), 0.01, 1e-4);
  EXPECT_EQ(fog[1], 15);
}

// The sun sits 500000 units away. LightHeight counts down from the zenith, so 0 puts it straight
// overhead on y and 90 puts it on the horizon, along +x when the rotation is 0.
TEST_F(ArenaPipe, SunFollowsRotationAndHeight) {
  Start(64, 64);
  TSceneInfo& info = arena_.Info;
  info.LightHeight = 0;
  Arena_UpdateView(arena_, false, true);
  EXPECT_NEAR(info.SunPos.y, 500000, 1);
  EXPECT_NEAR(std::fabs(info.SunPos.x) + std::fabs(info.SunPos.z), 0, 1);
  // An overhead sun looks along the y axis, where a look-at built with y as its up vector
  // degenerates. The diagonal of an identity rotation sums to 3, so any other sum shows that a
  // real rotation was made.
  EXPECT_NE(info.SunView(0, 0) + info.SunView(1, 1) + info.SunView(2, 2), 3.0f);  // a real look-at
  info.LightHeight = 90, info.LightRotate = 0;
  Arena_UpdateView(arena_, false, true);
  EXPECT_NEAR(info.SunPos.x, 500000, 1);
  EXPECT_NEAR(info.SunNear, 500000 - 130, 1);
}

// The angle is held between -1 and -0.26 and the distance between 0 and 10. A positive wheel
// amount brings the camera nearer: 1 with +1200 stops at 0, and 9 with -1200 stops at 10.
TEST_F(ArenaPipe, FixedCameraKeepsItsLimits) {
  Start(64, 64);
  TSceneInfo& info = arena_.Info;
  info.FixCamera = true;
  const struct {
    float angle, distance, wheel, wantAngle, wantDistance;
  } cases[] = {
      {0, 5, 0, -0.26f, 5}, {-2, 5, 0, -1, 5}, {-0.5f, 1, 1200, -0.5f, 0}, {-0.5f, 9, -1200, -0.5f, 10}};
  for (const auto& c : cases) {
    info.Angle_X = c.angle, info.Distance = c.distance, info.WheelAmount = int32_t(c.wheel);
    Arena_UpdateView(arena_, true, false);
    EXPECT_FLOAT_EQ(info.Angle_X, c.wantAngle);
    EXPECT_FLOAT_EQ(info.Distance, c.wantDistance);
    // The update uses up the wheel amount, so the next frame does not apply the same movement
    // again.
    EXPECT_EQ(info.WheelAmount, 0);
    EXPECT_FLOAT_EQ(info.Target_pos.y, -1);
  }
}

TEST_F(ArenaPipe, CascadesSplitTheShadowRange) {
  Start(64, 64);
  TSceneInfo& info = arena_.Info;
  // Looking straight ahead: the upper corners never reach the ground.
  info.Angle_X = 0;
  Arena_UpdateView(arena_, true, false);
  EXPECT_FLOAT_EQ(Arena_ShadowRange(info), 130);
  // Looking steeply down from close by: the ground is near, and the range at least 3.
  info.Angle_X = -1.5f, info.Distance = -4.9f, info.Target_pos = {0, 2.8f, 0};
  Arena_UpdateView(arena_, true, false);
  const float range = Arena_ShadowRange(info);
  EXPECT_GE(range, 3);
  EXPECT_LT(range, 130);
  // Neighbouring cascades must share their boundary, as a gap would leave a band of depth that no
  // cascade covers. The loop reads Cascades[3] too, so the array needs at least four entries.
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(info.Cascades[size_t(i)].Far, info.Cascades[size_t(i + 1)].Near);
  // The last split lands half the near plane short of the range.
  EXPECT_NEAR(info.Cascades[2].Far, range - info.NearPlane / 2, 1e-3f);
  EXPECT_FLOAT_EQ(info.Cascades[0].Near, info.NearPlane);
}

// The odd screen size exercises the integer division. Centring 200 x 100 in 321 x 241 gives left
// 60 (from 60.5) and top 70 (from 70.5).
TEST_F(ArenaPipe, ViewportIsCentredAndScaledIntoThePickingTargets) {
  Start(321, 241);
  Arena_SetViewport(arena_, 200, 100);
  const TVideoRect main = Pass("MAIN").Region;
  EXPECT_EQ(main.left, 60);
  EXPECT_EQ(main.top, 70);
  EXPECT_EQ(main.right, 260);
  EXPECT_EQ(main.bottom, 170);
  const TVideoRect pick = Pass("CP_INDEX").Region;
  // The picking targets stay 512 square whatever the screen size, so each edge is scaled by 512
  // over the screen size and truncated: 60 becomes 95 and 170 becomes 361.
  EXPECT_EQ(pick.left, 60 * 512 / 321);
  EXPECT_EQ(pick.bottom, 170 * 512 / 241);
  const TMatrix4 before = arena_.Info.ProjMatrix;
  // Two zeros must reproduce the projection that the viewport call left behind.
  Arena_SetProjection(arena_, 0, 0);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(arena_.Info.ProjMatrix.m[k], before.m[k]);
  Arena_SetProjection(arena_, 65, 0);
  // Only the sum of four off-diagonal elements is compared, which leaves open which of them takes
  // up the 65.
  EXPECT_NE(arena_.Info.ProjMatrix.m[12] + arena_.Info.ProjMatrix.m[8] + arena_.Info.ProjMatrix.m[2] +
                arena_.Info.ProjMatrix.m[3],
            before.m[12] + before.m[8] + before.m[2] + before.m[3]);
}

// Every arena shader compiles on the device layer.
TEST_F(ArenaPipe, EveryArenaShaderCompiles) {
  Start(64, 64);
  int32_t count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TV_SOURCE_DIR) + "/data/Arenas/Shaders")) {
    if (entry.path().extension() != ".glsl") continue;  // shared parts they include
    const std::string base = entry.path().stem().string();
    SCOPED_TRACE(base);
    // A name ending in _VS is loaded as a vertex shader, every other one as a pixel shader. The
    // length test comes first because size() - 3 would wrap around for a shorter name.
    const bool vertex = base.size() > 3 && base.compare(base.size() - 3, 3, "_VS") == 0;
    const int32_t slot =
        render_.Shader_Load(arena_.Folders.ArenaShadersFolder + base + ".bin", vertex ? 1 : 0);
    EXPECT_GE(slot, 0);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    EXPECT_EQ(D3D_FailureCount(), 0);
    ++count;
  }
  // The lower bound keeps the test from passing on an empty or half-filled folder, where the loop
  // would check little or nothing.
  EXPECT_GE(count, 36);
}

}  // namespace

// Skeletal animation of scene meshes: play modes and key choice, the interpolate flag, blends of
// two animations, skinning matrices, and skins that must not be evaluated wrongly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

T3D_SkinTrack Track(float from, float to, float y, const TMatrix4& fallback) {
  T3D_SkinTrack t;
  t.Times = {0.0f, 1.0f};
  t.Keys = {Matrix_Translation(from, y, 0), Matrix_Translation(to, y, 0)};
  t.Default = fallback;
  return t;
}

class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    D3D_HaltProc = [] { ++halts_; };
    halts_ = 0;
    scene_ = render_.Scene_Get(render_.Scene_Create("ARENA"));
    const int32_t slot = render_.Mesh_Create(MESH_SKINNED, "Figure", 1);
    mesh_ = render_.Mesh_Get(slot);
    T3D_Skin& s = mesh_->Skin;
    s.BindShape = Matrix_Translation(0, 0, 2);
    s.Bones.resize(2);
    s.Bones[0] = {"j0", "Root", -1, Matrix_Identity(), {}};
    s.Bones[1] = {"j1", "Hand", 0, Matrix_Translation(0, -1, 0), {}};
    // "Walk": the root goes from x 0 to 10, the hand from y 1 to 2 above it. "Run": the root at 20.
    s.Animations = {{"Walk", 1000}, {"Run", 1000}};
    s.Bones[0].Tracks = {Track(0, 10, 0, Matrix_Translation(0, 5, 0)), Track(20, 20, 0, Matrix_Identity())};
    s.Bones[1].Tracks = {Track(0, 0, 1, Matrix_Translation(0, 7, 0)), Track(0, 0, 1, Matrix_Identity())};
    s.Bones[1].Tracks[0].Keys[1] = Matrix_Translation(0, 2, 0);
    figure_ = scene_->Mesh_Get(scene_->Mesh_Add(slot, "figure"));
  }
  void TearDown() override { D3D_HaltProc = savedHalt_; }
  TVec3 Bone(int32_t b) const { return Vec3_Transform({0, 0, 0}, *figure_->BoneMatrices[size_t(b)]); }

  T3D_Render render_;
  T3D_Scene* scene_ = nullptr;
  T3D_Mesh* mesh_ = nullptr;
  T3D_SceneMesh* figure_ = nullptr;
  void (*savedHalt_)() = nullptr;
  static inline int halts_ = 0;
};

TEST_F(Animation, PlayModesChooseTheTimeAndTheKey) {
  struct TCase {
    int32_t mode, time;
    float rootX, rootY;  // rootY 5: the track's default matrix (no key applies)
  };
  const TCase cases[] = {
      {0, 0, 0, 5},         // no key lies strictly before 0
      {0, 2500, 4.98f, 0},  // 2500 mod 1001 = 498
      {0, -300, 0, 5},      // negative times keep their sign: no key
      {1, 500, 5, 0},      {1, 1000, 10, 0}, {1, 1001, 10, 0}, {1, -5, 0, 0},
      {2, -5, 10, 0},      {2, 2000, 10, 0}, {3, -5, 0, 0},    {3, 2000, 0, 0},
  };
  for (const TCase& c : cases) {
    figure_->Calc_Animation(0, c.time, c.mode);
    EXPECT_NEAR(Bone(0).x, c.rootX, 1e-4) << c.mode << " " << c.time;
    EXPECT_NEAR(Bone(0).y, c.rootY, 1e-4) << c.mode << " " << c.time;
  }
  // The hand sits on the root: at 500 ms half way up its own keys, over the root.
  figure_->Calc_Animation(0, 500, 1);
  EXPECT_NEAR(Bone(1).x, 5, 1e-4);
  EXPECT_NEAR(Bone(1).y, 1.5f, 1e-4);
  // Skinning = bone . inverse bind . bind shape.
  const TVec3 skin = Vec3_Transform({0, 0, 0}, *figure_->SkinningMatrices[1]);
  EXPECT_NEAR(skin.x, 5, 1e-4);
  EXPECT_NEAR(skin.y, 0.5f, 1e-4);
  EXPECT_NEAR(skin.z, 2, 1e-4);
}

TEST_F(Animation, InterpolateFlagOnlyBindsTheSingleAnimation) {
  figure_->Interpolate = 0;
  figure_->Calc_Animation(0, 500, 1);
  EXPECT_NEAR(Bone(0).x, 0, 1e-4);  // the earlier key
  figure_->Calc_BlendedAnimation(0, -1, 500, 0, 1, 1, 0.7f);
  EXPECT_NEAR(Bone(0).x, 5, 1e-4);  // blends always interpolate
}

TEST_F(Animation, BlendsMixTwoPosesByTheFactor) {
  struct TCase {
    int32_t a, b;
    float factor, rootX;
  };
  const TCase cases[] = {
      {0, 1, 0, 5}, {0, 1, 1, 20}, {0, 1, 0.5f, 12.5f}, {0, -1, 0.5f, 5}, {0, 7, 1, 5}, {-1, 1, 0.5f, 20},
  };
  for (const TCase& c : cases) {
    figure_->Calc_BlendedAnimation(c.a, c.b, 500, 500, 1, 1, c.factor);
    EXPECT_NEAR(Bone(0).x, c.rootX, 1e-4) << c.a << " " << c.b << " " << c.factor;
  }
  // Neither valid: the pose stays as it was.
  figure_->Calc_BlendedAnimation(-1, -1, 0, 0, 0, 0, 0.5f);
  EXPECT_NEAR(Bone(0).x, 20, 1e-4);
}

TEST_F(Animation, UnknownAnimationsGiveIdentityLocalsAndNonSkinnedMeshesAreRefused) {
  figure_->PlayAnimation("Dance", 300, 0);
  EXPECT_TRUE(Vec3_Equal(Bone(1), {0, 0, 0}));
  EXPECT_EQ(Engine_ErrorText(), "");

  const int32_t plain = render_.Mesh_Create(MESH_NORMALMAPPED, "Rock", 1);
  T3D_SceneMesh* rock = scene_->Mesh_Get(scene_->Mesh_Add(plain, "rock"));
  rock->Calc_Animation(0, 0, 0);
  rock->Calc_BlendedAnimation(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Engine_ErrorText(),
            "\n\rT3D_SceneMesh(rock).Calc_Animation -> NOT SKINNED MESH!"
            "\n\rT3D_SceneMesh(rock).Calc_BlendedAnimation -> NOT SKINNED MESH!");
  EXPECT_EQ(halts_, 2);
}

TEST_F(Animation, ParentLoopsAndBonesAddedLaterAreSafe) {
  // Bones that name each other as parents: evaluation visits each once and ends.
  mesh_->Skin.Bones[0].Parent = 1;
  figure_->Calc_Animation(0, 500, 1);
  EXPECT_TRUE(std::isfinite(Bone(0).x));
  mesh_->Skin.Bones[0].Parent = -1;
  // A third bone loaded after the instance was placed gets its matrices at the next evaluation.
  mesh_->Skin.Bones.push_back({"j2", "Tail", 0, Matrix_Identity(), {Track(0, 0, -1, Matrix_Identity()), {}}});
  const TMatrix4* hand = figure_->BoneMatrices[1].get();
  figure_->Calc_Animation(0, 500, 1);
  ASSERT_EQ(figure_->BoneMatrices.size(), 3u);
  EXPECT_EQ(figure_->BoneMatrices[1].get(), hand);  // attached children keep valid addresses
  EXPECT_NEAR(Bone(2).y, -1, 1e-4);
  // A root bone outside the skin evaluates nothing.
  mesh_->Skin.RootBone = 9;
  figure_->Calc_Animation(0, 900, 1);
  EXPECT_NEAR(Bone(0).x, 5, 1e-4);
}

TEST_F(Animation, PreparedSkinsPoseLikeUnpreparedOnes) {
  // Key times with a repeat, and a track whose times go back: prepared skins find keys by halving
  // where the times never decrease and scan where they do not.
  T3D_SkinTrack& hand = mesh_->Skin.Bones[1].Tracks[0];
  hand.Times = {0.0f, 0.25f, 0.25f, 0.6f, 1.0f};
  hand.Keys = {Matrix_Translation(0, 1, 0), Matrix_RotationZ(0.3f), Matrix_Translation(1, 1, 0),
               Matrix_RotationX(0.5f), Matrix_Translation(0, 2, 0)};
  mesh_->Skin.Bones[0].Tracks[1].Times = {0.5f, 0.1f};
  const int32_t copy = render_.Mesh_Create(MESH_SKINNED, "Prepared", 1);
  render_.Mesh_Get(copy)->Skin = mesh_->Skin;
  Skin_Prepare(render_.Mesh_Get(copy)->Skin);
  EXPECT_EQ(render_.Mesh_Get(copy)->Skin.Bones[1].Tracks[0].Ordered, 1);
  EXPECT_EQ(render_.Mesh_Get(copy)->Skin.Bones[0].Tracks[1].Ordered, 0);
  T3D_SceneMesh* prepared = scene_->Mesh_Get(scene_->Mesh_Add(copy, "prepared"));
  for (int32_t animation : {0, 1})
    for (uint8_t interpolate : {0, 1})
      for (int32_t time : {-10, 0, 1, 250, 251, 400, 600, 601, 999, 1000, 1500}) {
        figure_->Interpolate = prepared->Interpolate = interpolate;
        figure_->Calc_Animation(animation, time, 1);
        prepared->Calc_Animation(animation, time, 1);
        for (size_t b = 0; b < 2; ++b)
          for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(figure_->BoneMatrices[b]->m[k], prepared->BoneMatrices[b]->m[k], 1e-5) << time;
            EXPECT_NEAR(figure_->SkinningMatrices[b]->m[k], prepared->SkinningMatrices[b]->m[k], 1e-5)
                << time;
          }
      }
}

TEST_F(Animation, WideAndPlainProductsPoseToTheSameBits) {
  T3D_SkinTrack& hand = mesh_->Skin.Bones[1].Tracks[0];
  hand.Keys = {Matrix_RotationZ(0.7f), Matrix_RotationX(-1.3f)};
  Skin_Prepare(mesh_->Skin);
  for (int32_t time : {0, 137, 500, 999}) {
    TMatrix4 wide[2][2], plain[2][2];
    for (bool useWide : {true, false}) {
      Pose_WideProducts = useWide;
      figure_->Calc_Animation(0, time, 1);
      for (size_t b = 0; b < 2; ++b) {
        (useWide ? wide : plain)[b][0] = *figure_->BoneMatrices[b];
        (useWide ? wide : plain)[b][1] = *figure_->SkinningMatrices[b];
      }
    }
    Pose_WideProducts = true;
    for (size_t b = 0; b < 2; ++b)
      for (int kind = 0; kind < 2; ++kind)
        for (int k = 0; k < 16; ++k)
          EXPECT_EQ(std::memcmp(&wide[b][kind].m[k], &plain[b][kind].m[k], sizeof(float)), 0)
              << "time " << time << " bone " << b << " element " << k;
  }
}

}  // namespace

// Scenes drawn on the offscreen context and read back: two passes where the second reads the
// first's target, a skinned mesh posed by an animation, an attachment following its bone; and
// the scene's bookkeeping (slots, clearing, sorting, attachment roots).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

const char* kFlatPixelShader = "in vec4 vColor;\nvoid main() { tv_FragColor = vColor; }\n";

std::string ShaderPath(const std::string& name) {
  return std::string(TV_SOURCE_DIR) + "/data/Interface/Shaders/" + name;
}

// A square of two triangles in the xy plane at depth z, one colour, all corners weighted to one bone.
void Square(float x0, float y0, float x1, float y1, float z, uint32_t colour, uint8_t bone,
            T3D_VertexArray& v, TIntArray& indices) {
  const int32_t base = int32_t(v.size());
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& c : corners) {
    T3D_Vertex vertex;
    vertex.Position = {c[0], c[1], z};
    vertex.Normal = {0, 0, -1};
    vertex.Color = colour;
    vertex.Bones[0] = bone;
    vertex.Weights[0] = 1;
    v.push_back(vertex);
  }
  for (int32_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

class SceneDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    Platform_WriteFileAtomic(folder_ + "/Flat_PS.glsl", kFlatPixelShader, std::strlen(kFlatPixelShader));
    ASSERT_TRUE(render_.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    scene_ = render_.Scene_Get(render_.Scene_Create("MAIN"));
    scene_->View = Matrix_Identity();
  }

  // A pass drawing scene meshes with the flat colour through "Proj" (registers 0-3).
  T3D_RenderPass* MeshPass(const std::string& name, int32_t colourFormat, int32_t size,
                           const char* vertexShader) {
    T3D_RenderPass* pass =
        scene_->Passes[scene_->RenderPass_Add(name, colourFormat, D3DFMT_D24S8, size, size)];
    pass->View_Init();
    pass->SetShader(ShaderPath(vertexShader), 1, -1);
    pass->SetShader(folder_ + "/Flat_PS.bin", 0, -1);
    pass->SetConstantSlot(1, 0, "Proj", 4);
    for (int32_t n = 0; n < 4; ++n) pass->SetConstantSlot(1, 32 + 3 * n, "Joint" + std::to_string(n), 3);
    pass->Set_RenderRegion(0, 0, size, size, "Proj");
    pass->SetState(RS_CULL, 0);
    return pass;
  }
  // A scene mesh whose "Proj" is its "WORLD" (positions already in clip space).
  T3D_SceneMesh* Place(int32_t meshSlot, const std::string& name) {
    T3D_SceneMesh* sm = scene_->Mesh_Get(scene_->Mesh_Add(meshSlot, name));
    sm->Constants.SetMatrix(1, 0, "Proj", -1);
    sm->Constants.BindName("Proj", "WORLD");
    return sm;
  }
  // Red channel of the back buffer or a target surface.
  std::vector<uint8_t> ReadBack(TVideoSurface* surface) {
    TVideoDevice* device = render_.Device;
    TVideoSurface* copy = nullptr;
    const int32_t w = surface->Width(), h = surface->Height();
    EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, surface->Format(), D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> red(size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        red[size_t(y * w + x)] = static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2];
    device->UnlockRect(copy);
    device->Release(copy);
    width_ = w;
    return red;
  }
  bool Lit(const std::vector<uint8_t>& red, int32_t x, int32_t y) const {
    return red[size_t(y * width_ + x)] > 128;
  }

  T3D_Render render_;
  T3D_Scene* scene_ = nullptr;
  TTestFolder testFolder_{"tv_scenes"};
  const std::string folder_ = testFolder_.Path().string();
  int32_t width_ = 0;
};

TEST_F(SceneDraw, SecondPassDrawsTheTargetTheFirstPassFilled) {
  T3D_RenderPass* first = MeshPass("FIRST", D3DFMT_A8R8G8B8, 32, "Normaled_VS.bin");
  first->SetGroupFilter(2);
  // The second pass draws its own quad into the back buffer, reading FIRST's target.
  T3D_RenderPass* second = scene_->Passes[scene_->RenderPass_Add("SECOND", 0, 0, 0, 0)];
  second->CreateQuad(false);
  second->SetShader(ShaderPath("Screen_VS.bin"), 1, -1);
  second->SetShader(ShaderPath("Screen_PS.bin"), 0, -1);
  second->SetInput("FIRST", 0, true, -1);
  second->SetState(RS_CULL, 0);
  EXPECT_EQ(render_.Texture_Get(first->Target)->Name, "MAIN.FIRST");

  const int32_t red = render_.Mesh_Create(MESH_NORMALMAPPED, "Red", 1);
  const int32_t green = render_.Mesh_Create(MESH_NORMALMAPPED, "Green", 1);
  T3D_VertexArray v;
  TIntArray indices;
  Square(-1, 0, 0, 1, 0.5f, 0xFFFF0000, 0, v, indices);  // top-left quarter of the target
  ASSERT_TRUE(render_.Mesh_Get(red)->ImportGeometry(v, indices));
  v.clear(), indices.clear();
  Square(-1, -1, 1, 1, 0.4f, 0xFF00FF00, 0, v, indices);  // the whole target, but filtered out
  ASSERT_TRUE(render_.Mesh_Get(green)->ImportGeometry(v, indices));
  Place(red, "red");
  Place(green, "green")->Groups = 2;

  scene_->Render(false);
  const std::vector<uint8_t> target = ReadBack(render_.Texture_Get(first->Target)->Surface);
  EXPECT_TRUE(Lit(target, 4, 4));
  EXPECT_FALSE(Lit(target, 28, 4));
  EXPECT_FALSE(Lit(target, 4, 28));
  const std::vector<uint8_t> screen = ReadBack(render_.BackBuffer);
  EXPECT_TRUE(Lit(screen, 10, 10));
  EXPECT_TRUE(Lit(screen, 30, 30));
  EXPECT_FALSE(Lit(screen, 40, 10));
  EXPECT_FALSE(Lit(screen, 10, 40));
  EXPECT_EQ(first->EntryCount, 1);  // the filtered mesh never got an entry
  EXPECT_EQ(second->StatDrawCalls, 1);
  EXPECT_EQ(scene_->StatPasses, 2);

  // Disabling the first pass leaves its target as drawn; the quad still shows it.
  scene_->RenderPass_Enable("FIRST", false);
  scene_->Render(false);
  EXPECT_TRUE(Lit(ReadBack(render_.BackBuffer), 10, 10));
  EXPECT_EQ(scene_->StatPasses, 1);
}

// Two bones: the root moves along x over the animation, the second sits one unit up the root
// and turns about z. A square bound to bone 1 must land where its skinning matrix puts it.
struct TTwoBones {
  static TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) { return Matrix_Multiply(b, a); }
  static void Build(T3D_Mesh& mesh) {
    T3D_Skin& s = mesh.Skin;
    s.RootBone = 0;
    s.BindShape = Matrix_Identity();
    s.Bones.resize(2);
    s.Bones[0].JointName = "j0", s.Bones[0].NodeName = "Root", s.Bones[0].Parent = -1;
    s.Bones[1].JointName = "j1", s.Bones[1].NodeName = "Hand", s.Bones[1].Parent = 0;
    s.Bones[0].InverseBind = Matrix_Identity();
    s.Bones[1].InverseBind = Matrix_Translation(0, -0.5f, 0);  // bind pose: the hand at y 0.5
    s.Animations.push_back({"Walk", 1000});
    T3D_SkinTrack root, hand;
    root.Times = {0.0f, 1.0f};
    root.Keys = {Matrix_Translation(-0.5f, 0, 0), Matrix_Translation(0.5f, 0, 0)};
    hand.Times = {0.0f, 1.0f};
    hand.Keys = {Matrix_Translation(0, 0.5f, 0),
                 Product(Matrix_RotationZ(1.0f), Matrix_Translation(0, 0.5f, 0))};
    hand.Default = Matrix_Translation(0, 0.5f, 0);
    s.Bones[0].Tracks = {root};
    s.Bones[1].Tracks = {hand};
  }
};

TEST_F(SceneDraw, SkinnedSquareLandsWhereItsBoneMatricesSay) {
  MeshPass("MAIN", 0, 64, "Skinned_VS.bin");
  const int32_t slot = render_.Mesh_Create(MESH_SKINNED, "Figure", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  T3D_VertexArray v;
  TIntArray indices;
  // In the bind pose the square sits around the hand at (0, 0.5).
  Square(-0.1f, 0.4f, 0.1f, 0.6f, 0.5f, 0xFFFF0000, 1, v, indices);
  TTwoBones::Build(*mesh);
  ASSERT_TRUE(mesh->ImportGeometry(v, indices));
  T3D_SceneMesh* figure = Place(slot, "figure");
  for (int32_t n = 0; n < 2; ++n) {
    figure->Constants.Add(1, 32 + 3 * n, "Joint" + std::to_string(n), nullptr, -1);
    figure->Constants.Constants.back().External = figure->SkinningMatrices[size_t(n)]->m;
  }

  auto pixel = [](const TVec3& p, int32_t& px, int32_t& py) {
    px = int32_t(std::lround((p.x + 1) * 32)), py = int32_t(std::lround((1 - p.y) * 32));
  };
  // The square's centre goes where bone 1 and its inverse bind put it; at the last keys that is
  // the root at x 0.5 and the hand turned by one radian about the root's tip.
  for (int32_t time : {500, 1000}) {
    figure->PlayAnimation("Walk", time, 1);
    const TVec3 centre{0, 0.5f, 0.5f};
    const TVec3 expected = Vec3_Transform(
        Vec3_Transform(centre, render_.Mesh_Get(slot)->Skin.Bones[1].InverseBind), *figure->BoneMatrices[1]);
    const TVec3 hand = Vec3_Transform(centre, *figure->SkinningMatrices[1]);
    EXPECT_NEAR(hand.x, expected.x, 1e-5) << time;
    EXPECT_NEAR(hand.y, expected.y, 1e-5) << time;
    if (time == 1000) {
      const TVec3 turned = Vec3_Transform({0, 0.5f, 0}, Matrix_RotationZ(1.0f));
      EXPECT_NEAR(hand.x, 0.5f + turned.x, 1e-4);
      EXPECT_NEAR(hand.y, turned.y, 1e-4);
    }
    scene_->Render(false);
    const std::vector<uint8_t> screen = ReadBack(render_.BackBuffer);
    int32_t px, py, bx, by;
    pixel(expected, px, py);
    pixel({0, 0.5f, 0}, bx, by);
    EXPECT_TRUE(Lit(screen, px, py)) << time;
    EXPECT_FALSE(Lit(screen, bx, by)) << time;  // not left in the bind pose
  }

  // Half way through, without blending keys: the first keys (root at -0.5, hand unturned).
  figure->Interpolate = 0;
  figure->PlayAnimation("Walk", 500, 1);
  scene_->Render(false);
  int32_t px, py;
  pixel({-0.5f, 0.5f, 0}, px, py);
  EXPECT_TRUE(Lit(ReadBack(render_.BackBuffer), px, py));
}

TEST_F(SceneDraw, AttachedSwordFollowsTheHandBone) {
  const int32_t body = render_.Mesh_Create(MESH_SKINNED, "Body", 1);
  T3D_VertexArray v;
  TIntArray indices;
  Square(-0.1f, 0.4f, 0.1f, 0.6f, 0.5f, 0xFFFF0000, 1, v, indices);
  TTwoBones::Build(*render_.Mesh_Get(body));
  ASSERT_TRUE(render_.Mesh_Get(body)->ImportGeometry(v, indices));
  const int32_t sword = render_.Mesh_Create(MESH_NORMALMAPPED, "Sword", 1);
  v.clear(), indices.clear();
  Square(-0.05f, -0.05f, 0.05f, 0.05f, 0.5f, 0xFFFF0000, 0, v, indices);
  ASSERT_TRUE(render_.Mesh_Get(sword)->ImportGeometry(v, indices));

  T3D_SceneMesh* figure = Place(body, "figure");
  T3D_SceneMesh* blade = Place(sword, "blade");
  figure->World = Matrix_Translation(0, -0.25f, 0);
  figure->Attach(blade->Index, "Hand");
  ASSERT_EQ(blade->AttachmentBone, figure->BoneMatrices[1].get());

  for (int32_t time : {0, 250, 1000}) {
    figure->Calc_Animation(0, time, 1);
    scene_->UpdateAttachments();
    blade->Constants.Calculate();
    // Where the blade's origin goes: the figure's world after the hand bone.
    const TVec3 expected = Vec3_Transform(Vec3_Transform({0, 0, 0}, *figure->BoneMatrices[1]), figure->World);
    TMatrix4 world;
    std::copy(blade->Constants.Constants[0].Value, blade->Constants.Constants[0].Value + 16, world.m);
    const TVec3 origin = Vec3_Transform({0, 0, 0}, world);
    EXPECT_NEAR(origin.x, expected.x, 1e-5) << time;
    EXPECT_NEAR(origin.y, expected.y, 1e-5) << time;
  }

  // Drawn: the sword shows at the hand.
  MeshPass("MAIN", 0, 64, "Normaled_VS.bin")->SetGroupFilter(4);
  figure->Groups = 4;  // only the sword is drawn
  figure->Calc_Animation(0, 1000, 1);
  scene_->UpdateAttachments();
  scene_->Render(false);
  const std::vector<uint8_t> screen = ReadBack(render_.BackBuffer);
  const TVec3 hand = Vec3_Transform(Vec3_Transform({0, 0, 0}, *figure->BoneMatrices[1]), figure->World);
  EXPECT_TRUE(Lit(screen, int32_t(std::lround((hand.x + 1) * 32)), int32_t(std::lround((1 - hand.y) * 32))));
  EXPECT_FALSE(Lit(screen, 32, 32));
}

TEST(SceneTables, SlotsAreReusedAndShrunkAfterRendering) {
  T3D_Render render;
  T3D_Scene* scene = render.Scene_Get(render.Scene_Create("ARENA"));
  T3D_RenderPass* pass = scene->Passes[scene->RenderPass_Add("MAIN", 0, 0, 0, 0)];
  const int32_t a = scene->Mesh_Add(-1, "a"), b = scene->Mesh_Add(-1, "b"), c = scene->Mesh_Add(-1, "c");
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({0, 1, 2}));
  EXPECT_EQ(scene->Mesh_Get(a)->NoMesh, 1);
  pass->Rebuild = 0;
  scene->Mesh_Remove(b);
  EXPECT_EQ(scene->Meshes.size(), 3u);
  EXPECT_EQ(scene->Mesh_Add(-1, "again"), 1);  // lowest empty slot, passes not marked
  EXPECT_EQ(pass->Rebuild, 0);
  scene->Mesh_Remove(c);
  scene->Render(false);  // no device: only the bookkeeping
  EXPECT_EQ(scene->Meshes.size(), 2u);
  EXPECT_EQ(pass->Rebuild, 1);
  EXPECT_EQ(pass->Entries.size(), 2u);

  scene->Mesh_Get(0)->Groups = 8;
  scene->Mesh_Clear(8);
  EXPECT_EQ(scene->MeshAt(0), nullptr);
  EXPECT_NE(scene->MeshAt(1), nullptr);
  scene->Mesh_Clear(0);
  EXPECT_TRUE(scene->Meshes.empty());
  EXPECT_TRUE(pass->Entries.empty());
  EXPECT_EQ(scene->Mesh_Get(5), nullptr);
}

TEST(SceneTables, DrawOrderGoesByLayerThenVertexShader) {
  T3D_Render render;
  T3D_Scene* scene = render.Scene_Get(render.Scene_Create("ARENA"));
  scene->RenderPass_Add("MAIN", 0, 0, 0, 0);
  const int32_t mesh = render.Mesh_Create(MESH_NORMALMAPPED, "m", 1);
  struct TCase {
    int32_t layer, vertexShader;
  };
  const TCase cases[] = {{1, 0}, {0, 7}, {0, 3}, {1, 1}};
  for (const TCase& c : cases) {
    T3D_SceneMesh* sm = scene->Mesh_Get(scene->Mesh_Add(mesh, ""));
    sm->SortLayer = c.layer;
    sm->Shaders.push_back({"MAIN", c.vertexShader, 1});
  }
  scene->Mesh_Add(-1, "no mesh");
  scene->Mesh_Sort("MAIN");
  std::vector<int32_t> order;
  for (const T3D_SortElement& e : scene->DrawOrder) order.push_back(e.Index);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 0, 3, 4}));
  EXPECT_EQ(scene->DrawOrder.back().Key, 0x7FFFFFFF);
}

TEST(SceneTables, AttachmentRootsFollowTheTable) {
  T3D_Render render;
  T3D_Scene* scene = render.Scene_Get(render.Scene_Create("ARENA"));
  const int32_t p = scene->Mesh_Add(-1, "rider"), c = scene->Mesh_Add(-1, "lance"),
                m = scene->Mesh_Add(-1, "horse");
  T3D_SceneMesh* rider = scene->Mesh_Get(p);
  rider->Attach(c, "NoSuchBone");
  EXPECT_EQ(scene->Mesh_Get(c)->AttachmentBone, nullptr);
  rider->Attach(c, "");
  ASSERT_EQ(scene->AttachNodes.size(), 2u);
  EXPECT_EQ(scene->AttachNodes[0].Children, (TIntArray{1, 1}));  // attached twice: listed twice
  EXPECT_EQ(scene->AttachRoots, (TIntArray{0}));
  // The horse carries the rider: the rider's root entry is replaced by the horse's node.
  scene->Mesh_Get(m)->Attach(p, "");
  EXPECT_EQ(scene->AttachRoots, (TIntArray{2}));
  // The rider follows the horse, the lance the rider.
  scene->Mesh_Get(m)->World = Matrix_Translation(5, 0, 0);
  rider->World = Matrix_Translation(0, 2, 0);
  scene->UpdateAttachments();
  EXPECT_FLOAT_EQ(scene->Mesh_Get(c)->AttachmentResult.m[3], 5);
  EXPECT_FLOAT_EQ(scene->Mesh_Get(c)->AttachmentResult.m[7], 2);

  scene->Mesh_Get(m)->Detach(m);
  // The rider had children of its own: it becomes a root.
  EXPECT_EQ(scene->AttachRoots, (TIntArray{0}));
  EXPECT_FLOAT_EQ(rider->AttachmentResult.m[3], 0);
  rider->Detach(p);
  EXPECT_TRUE(scene->AttachRoots.empty());
}

}  // namespace

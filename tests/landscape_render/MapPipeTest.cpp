// The MAP pipe: its passes with their formats, sizes, filters and templates, the view placed in
// the pipe, the early-depth switch, and a frame of plain, hill and water cells drawn with the map
// shaders, a standing model casting its shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/Light.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Terrain.h"
#include "platform/Video/VideoDevice.h"
#include "tests/landscape_render/MapRenderTestSupport.h"
#include "tests/support/BackBufferPixels.h"

namespace {

using namespace maptest;

// Start brings up the renderer and host for the game or the editor, and the tests then call
// MapPipe_Create themselves, so they can change pipe_ in between. The scene is not kept here but
// asked from the host each time.
class MapPipe : public ::testing::Test {
 protected:
  void Start(int32_t w, int32_t h, TMapProgram program) {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, w, h, false, 0, 0, D3DFMT_D24S8));
    host_ = folder_.Host(&render_, program);
    // This has to be set before MapPipe_Create, which sizes the shadow target from it in the game.
    // In the editor the pipe replaces it with 4096.
    pipe_.ShadowMapSize = 1024;
  }
  T3D_Scene& Scene() { return *MapPipe_Scene(host_); }
  // The name must belong to an existing pass, because the result of the search is dereferenced
  // unchecked. Tests for a missing pass use RenderPass_IndexOf, which gives -1.
  T3D_RenderPass& Pass(const char* name) { return *Scene().RenderPass_Find(name); }
  // The index is used unchecked, so the name must exist here too.
  bool Enabled(const char* name) { return Scene().PassEnabled[Scene().RenderPass_IndexOf(name)] != 0; }

  T3D_Render render_;
  TLandscapeFolder folder_{"mappipe"};
  TMapRenderHost host_;
  TMapPipe pipe_;
};

TEST_F(MapPipe, CreatesEveryPassWithItsFormatSizeFilterAndTemplate) {
  Start(320, 240, TMapProgram::Game);
  // GuiPass decides whether MapPipe_Create adds the "GUI" pass, so it is set beforehand.
  pipe_.GuiPass = true, pipe_.GuiWidth = 300, pipe_.GuiHeight = 210;
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 320, 240));
  T3D_Scene& scene = Scene();
  const char* order[] = {"1DEPTH",  "CP_XYZ", "CP_INDEX", "MAP_INDEX", "MAP_HEIGHT",
                         "EARLY_Z", "GUI",    "MAIN",     "PIPE"};
  ASSERT_EQ(scene.PassCount, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(scene.Passes[i]->Name, order[i]);
  struct TCase {
    const char* pass;
    int32_t format, size, filter;
    bool enabled;
  };
  // Format 0 marks a pass without a texture of its own, for which the size is not looked at. The
  // four picking and map passes and the early depth pass start switched off.
  const TCase cases[] = {
      {"1DEPTH", D3DFMT_R32F, 1024, 0x7AC0, true},
      {"CP_XYZ", D3DFMT_A16B16G16R16, 1024, 0x6EF7, false},
      {"CP_INDEX", D3DFMT_R5G6B5, 1024, 0x7CEE, false},
      {"MAP_INDEX", D3DFMT_R5G6B5, 2560, 0x4EDF, false},
      {"MAP_HEIGHT", D3DFMT_R32F, 1280, 0x7ED0, false},
      {"EARLY_Z", 0, 0, 0x70C4, false},
      {"MAIN", 0, 0, 0x30C0, true},
      {"PIPE", 0, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pass);
    T3D_RenderPass& pass = Pass(c.pass);
    EXPECT_EQ(pass.GroupFilter, c.filter);
    EXPECT_EQ(Enabled(c.pass), c.enabled);
    if (c.format == 0) {
      EXPECT_EQ(pass.Target, -1);  // the back buffer
      continue;
    }
    const T3D_Texture* target = render_.Texture_Get(pass.Target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Format, c.format);
    EXPECT_EQ(target->AllocWidth, c.size);
    EXPECT_EQ(target->DepthFormat, D3DFMT_D16);
  }
  EXPECT_TRUE(Enabled("GUI"));
  EXPECT_EQ(Pass("GUI").OwnQuad, 1);
  EXPECT_EQ(Pass("MAIN").Overlay, 0);  // the GUI pass draws the overlay in the game
  // Seventy joints of three registers in the passes that draw figures, not one more.
  for (const char* name : {"1DEPTH", "CP_XYZ", "CP_INDEX", "EARLY_Z", "MAIN"}) {
    // The first argument of Entry chooses the register set, 1 for vertex and 0 for pixel shaders.
    // Joint69 starts at register 32 + 207 = 239 and fills 239 to 241.
    EXPECT_EQ(Pass(name).Template.Entry(1, 32 + 3 * 69)->Name, "Joint69") << name;
    EXPECT_NE(Pass(name).Template.Entry(1, 32 + 3 * 70)->Name, "Joint70") << name;
  }
  EXPECT_EQ(Pass("MAIN").Template.Entry(0, 15)->Name, "Proj_pixel");
  // Vertex register 16 holds "Shadow" in this pass but "Camera" in "1DEPTH", so a vertex shader
  // written for one pass reads the wrong matrix in the other.
  EXPECT_EQ(Pass("MAIN").Template.Entry(1, 16)->Name, "Shadow");
  EXPECT_EQ(Pass("1DEPTH").Template.Entry(1, 16)->Name, "Camera");
  EXPECT_EQ(Pass("MAIN").SourcePass, scene.RenderPass_IndexOf("PIPE"));
  // The readable copies.
  EXPECT_EQ(render_.Texture_Get(pipe_.PickXYZCopy)->Format, D3DFMT_A16B16G16R16);
  EXPECT_EQ(render_.Texture_Get(pipe_.IndexMapCopy)->AllocWidth, 2560);
  EXPECT_EQ(render_.Texture_Get(pipe_.HeightMapCopy)->Format, D3DFMT_R32F);
  EXPECT_EQ(render_.Texture_Get(pipe_.MapImageTarget)->AllocWidth, 2048);
  // The game has no readable copy of the map image; the editor gets one, as the next test checks.
  EXPECT_EQ(pipe_.MapImageCopy, -1);
  EXPECT_EQ(render_.Texture_Get(pipe_.BackdropTarget)->AllocWidth, 320);
  // Pixel bias: (0.5, -0.5, 1) then half a texel of 1024 past the centre.
  EXPECT_FLOAT_EQ(pipe_.ProjPixelBias(0, 0), 0.5f);
  // The matrix turns clip coordinates of -1 to 1 into texture coordinates of 0 to 1. The y scale
  // is negative because texture rows run downwards.
  EXPECT_FLOAT_EQ(pipe_.ProjPixelBias(1, 1), -0.5f);
  // The half texel follows the shadow map size: 0.5 / 1024 is about 0.00049.
  EXPECT_FLOAT_EQ(pipe_.ProjPixelBias(0, 3), 0.5f + 0.5f / 1024);
  EXPECT_FLOAT_EQ(pipe_.ProjPixelBias(1, 3), 0.5f + 0.5f / 1024);
}

TEST_F(MapPipe, EditorHasNoGuiPassPickingAtPipeSizeAndTheEarlyDepthSwitch) {
  Start(200, 100, TMapProgram::Editor);
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 200, 100));
  // GuiPass is left unset, so one pass fewer is created than in the game.
  EXPECT_EQ(Scene().PassCount, 8);
  EXPECT_EQ(Scene().RenderPass_IndexOf("GUI"), -1);
  // Picking targets follow the pipe width of 200 here, where the game has a fixed 1024.
  EXPECT_EQ(render_.Texture_Get(Pass("CP_XYZ").Target)->AllocWidth, 200);
  EXPECT_EQ(Pass("CP_XYZ").GroupFilter, 0x3EF7);
  // This differs from the game's 0x7CEE only in bit 0x20.
  EXPECT_EQ(Pass("CP_INDEX").GroupFilter, 0x7CCE);
  // Without a GUI pass the main pass has to draw the overlay itself.
  EXPECT_EQ(Pass("MAIN").Overlay, 1);
  EXPECT_EQ(pipe_.ShadowMapSize, 4096);
  EXPECT_EQ(render_.Texture_Get(pipe_.MapImageCopy)->AllocWidth, 4096);

  MapPipe_SetEarlyZ(pipe_, host_, true);
  EXPECT_TRUE(Enabled("EARLY_Z"));
  // Flag 1 clears the colour alone and 3 clears colour and depth. With the early pass on, "MAIN"
  // must keep the depth already laid down, so it neither clears nor writes it.
  EXPECT_EQ(Pass("MAIN").ClearFlags, 1);
  EXPECT_EQ(Pass("MAIN").States.Value & RS_ZWRITE, 0);
  EXPECT_EQ(Pass("MAIN").ClearColour, 0x0099E5FFu);
  // Switching off has to undo both changes, or "MAIN" would draw against old depth and leave none
  // of its own.
  MapPipe_SetEarlyZ(pipe_, host_, false);
  EXPECT_FALSE(Enabled("EARLY_Z"));
  EXPECT_EQ(Pass("MAIN").ClearFlags, 3);
  EXPECT_EQ(Pass("MAIN").States.Value & RS_ZWRITE, RS_ZWRITE);
}

TEST_F(MapPipe, TheShadowSwitchMakesTheDepthTargetAgainUnderTheSameSlot) {
  Start(200, 100, TMapProgram::Editor);
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 200, 100));
  // The slot number is what the pass holds on to, so the texture behind it may be replaced but the
  // number may not change.
  const int32_t slot = Pass("1DEPTH").Target;
  // The editor starts at 4096, so both steps really change the size.
  for (const int32_t size : {2048, 1024}) {
    MapPipe_SetShadowMapSize(pipe_, host_, size);
    EXPECT_EQ(pipe_.ShadowMapSize, size);
    EXPECT_EQ(pipe_.MapCameraChanged, 1);
    ASSERT_EQ(Pass("1DEPTH").Target, slot);
    const T3D_Texture* target = render_.Texture_Get(slot);
    ASSERT_NE(target->Texture, nullptr);
    EXPECT_EQ(target->Texture->Width(), size);
    // The depth surface has to be made again along with the colour texture, since the two are used
    // together and must fit in size.
    EXPECT_NE(target->DepthSurface, nullptr);
    // The pass region is in pixels and must follow the new size, while the fraction of 1.0 still
    // means the full width.
    EXPECT_EQ(Pass("1DEPTH").Region.right, size);
    EXPECT_FLOAT_EQ(Pass("1DEPTH").RegionFractions[2], 1.0f);
  }
}

TEST_F(MapPipe, ResizeCentresTheViewInThePipe) {
  Start(64, 48, TMapProgram::Editor);
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 64, 48));
  // A view as large as the back buffer: the whole of it, source and destination alike.
  EXPECT_EQ(Pass("MAIN").Region.left, 0);
  EXPECT_EQ(Pass("MAIN").Region.right, 64);
  EXPECT_EQ(Pass("MAIN").Region.bottom, 48);
  EXPECT_EQ(Scene().PresentSource.right, Scene().PresentDest.right);
  EXPECT_EQ(Scene().PresentSource.bottom, Scene().PresentDest.bottom);
  struct TCase {
    int32_t pipeW, pipeH, w, h, x0, y0;
  };
  // The offset is half the difference between pipe and view, cut towards zero. (1921 - 1000) / 2
  // gives 460, (800 - 801) / 2 gives 0 and (800 - 803) / 2 gives -1, so a view wider than its pipe
  // can start left of it.
  const TCase cases[] = {
      {1921, 1080, 1000, 600, 460, 240}, {800, 600, 801, 600, 0, 0}, {800, 600, 803, 400, -1, 100}};
  for (const TCase& c : cases) {
    pipe_.PipeWidth = c.pipeW, pipe_.PipeHeight = c.pipeH;
    MapPipe_Resize(pipe_, host_, c.w, c.h);
    // The picking passes share the region of the main one, so a pixel of the view means the same
    // place in each of them.
    for (const char* name : {"MAIN", "PIPE", "CP_XYZ", "CP_INDEX"}) {
      const TVideoRect r = Pass(name).Region;
      EXPECT_EQ(r.left, c.x0) << name << " " << c.pipeW << " " << c.w;
      EXPECT_EQ(r.right, c.x0 + c.w) << name;
      EXPECT_EQ(r.top, c.y0) << name;
    }
    EXPECT_EQ(Scene().PresentDest.right, c.w);
    // The shadow pass keeps the size of its own target, whatever the view does.
    EXPECT_EQ(Pass("1DEPTH").Region.right, pipe_.ShadowMapSize);
  }
}

TEST_F(MapPipe, AFigureWithMoreJointsThanTheMapShadersHoldIsRefused) {
  Start(64, 64, TMapProgram::Game);
  T3D_Mesh figure(&render_, "Giant", MESH_SKINNED, true);
  // Exactly 70 bones still fit, matching the last register entry Joint69 in the pass templates;
  // the 71st is one too many.
  figure.Skin.Bones.resize(70);
  EXPECT_TRUE(MapFigure_FitsJoints(figure));
  EXPECT_TRUE(Engine_ErrorText().empty());
  figure.Skin.Bones.resize(71);
  EXPECT_FALSE(MapFigure_FitsJoints(figure));
  EXPECT_NE(Engine_ErrorText().find("MapFigure_FitsJoints(Giant) -> MORE THAN 70 JOINTS!"), std::string::npos)
      << Engine_ErrorText();
}

// The value a mesh or scene constant list holds for a name, or nothing.
const float* ConstantOf(const T3D_ShaderConstant& list, const char* name) {
  // The pointer leads into the list itself, so it is good only as long as the constants are not
  // changed.
  for (const T3D_Constant& c : list.Constants)
    if (c.Name == name) return c.Value;
  // Callers use the null result to tell a constant that was never written from one that holds
  // zero.
  return nullptr;
}

// A changed light clears "MAIN" to the sky and gives the army figures their materials; a frame
// after it with the light unchanged writes no material constant at all.
TEST_F(MapPipe, ChangedLightSetsTheSkyAndTheArmiesThenNothingUntilItChangesAgain) {
  Start(64, 64, TMapProgram::Game);
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 64, 64));
  T3D_Scene& scene = Scene();
  const int32_t slot = render_.Mesh_Create(MESH_NORMALMAPPED, "Part", 1);
  // Index 0 of a land list belongs to no cell and holds -1, which must be passed over when the
  // materials are written.
  std::vector<int32_t> land = {-1}, meshes;
  // All five scene meshes share one mesh slot, yet each has constants of its own, so the checks
  // can tell which of them were written.
  for (int32_t i = 0; i < 5; ++i) meshes.push_back(scene.Mesh_Add(slot, "Part" + std::to_string(i)));
  land.push_back(meshes[0]);

  auto rules = std::make_unique<TRulesTables>();
  TMaterialSettings& body = rules->UnitTypeTable[7].Material;
  // These are percentages, 100 being the neutral value. Each is different, so a mix-up between two
  // factors shows.
  body.Ambient = 80, body.Gamma = 120, body.Occlusion = 50, body.Normal = 200, body.Specular = 40;
  body.SpecularSRE = 150, body.ColorizationStrength = 30;
  body.ColorRed = 1, body.ColorGreen = 0.5f, body.ColorBlue = 0.25f;
  rules->ItemTable[12].Material.Ambient = 60;
  TMapArmies armies;
  // The armies keep a plain pointer to the tables, so rules has to outlive them.
  armies.Rules.Rules = rules.get();
  // Armies are numbered from 1, so two armies need three entries.
  MapArmyRender_SetCount(armies.ArmyRenderTable, 3);
  auto figure = [&](int32_t army, int32_t bodyMesh, int32_t swordMesh) {
    TPersRenderAnimationData& f = armies.ArmyRenderTable[size_t(army)].Figure;
    // Type 7 and item 12 lead to the two materials filled in above.
    f.UnitType = 7, f.BodySceneMesh = bodyMesh;
    f.HardPoints[HP_RIGHT].Item = 12, f.HardPoints[HP_RIGHT].SceneMesh = swordMesh;
  };
  figure(1, meshes[1], meshes[2]);
  figure(2, meshes[3], meshes[4]);  // dead: its figure keeps what it had
  // The result says whether the army number exists, while Alive says whether it still stands. Army
  // 2 exists but is dead, which is the case its untouched figure tests.
  armies.Source = [](int32_t army, TArmyOnMap& out) {
    out.Alive = army == 1;
    return army >= 1 && army <= 2;
  };
  TMapMaterialLists lists;
  // The lists hold addresses of local objects, which must stay alive through all the calls below.
  lists.Land.push_back(&land);
  lists.Armies = &armies;

  TLightState light;
  Load_RavOzavOptions(light, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  Light_SetTimeOfDay(light, int64_t(10 * 60) * 10000);
  ASSERT_TRUE(light.LightChanged);
  // A copy of the factors is taken so the expected values follow from the loaded light options
  // instead of being fixed numbers.
  const std::array<float, 6> a = light.CurrentLight.Set.ArmyFactors;
  MapPipe_SetLightConstants(pipe_, host_, light, {}, lists);
  // The call takes up the flag: it does the work once and clears it, so the next frame has nothing
  // to write.
  EXPECT_FALSE(light.LightChanged);
  EXPECT_EQ(pipe_.MaterialMeshesWritten, 3);  // a land cell, the living army's body and sword
  EXPECT_EQ(Pass("MAIN").ClearColour, light.CurrentLight.SkyColor);
  EXPECT_EQ(Pass("MAIN").ClearFlags, 3);
  EXPECT_NE(light.CurrentLight.SkyColor, 0u);

  const float* agso = ConstantOf(scene.MeshAt(meshes[1])->Constants, "k_AGSO");
  const float* gloss = ConstantOf(scene.MeshAt(meshes[1])->Constants, "k_NormalGloss");
  const float* energy = ConstantOf(scene.MeshAt(meshes[1])->Constants, "k_SREnergy");
  const float* tint = ConstantOf(scene.MeshAt(meshes[1])->Constants, "clr_str");
  // All four pointers are checked before they are read below.
  ASSERT_TRUE(agso && gloss && energy && tint);
  // Material percentages are multiplied by the light's factors, for example 80 * a[0] / 100. The
  // third value is the light's factor alone. The tint is stored blue first, so red 1, green 0.5,
  // blue 0.25 comes out as 0.25, 0.5, 1, followed by the strength of 30 as 0.3.
  const float expected[4][4] = {{80 * a[0] / 100, 120 * a[1] / 100, a[2], 50 * a[3] / 100},
                                {200 * a[4] / 100, 40 * a[5] / 100, 0, 0},
                                {1.5f, 0, 0, 0},
                                {0.25f, 0.5f, 1, 0.3f}};
  const float* got[4] = {agso, gloss, energy, tint};
  // The third constant is compared in its first component only.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < (r == 2 ? 1 : 4); ++k) EXPECT_FLOAT_EQ(got[r][k], expected[r][k]) << r << "," << k;
  const float* sword = ConstantOf(scene.MeshAt(meshes[2])->Constants, "k_AGSO");
  ASSERT_TRUE(sword);
  // The sword takes its ambient of 60 from the item, not the 80 of the unit that holds it.
  EXPECT_FLOAT_EQ(sword[0], 60 * a[0] / 100);
  EXPECT_EQ(ConstantOf(scene.MeshAt(meshes[3])->Constants, "k_AGSO"), nullptr);

  MapPipe_SetLightConstants(pipe_, host_, light, {}, lists);
  EXPECT_EQ(pipe_.MaterialMeshesWritten, 0);
  // This flag works apart from LightChanged, so new land meshes get their constants without all
  // the armies being written again.
  light.LandMeshDirty = true;  // a rebuilt group alone is written again, the armies are not
  MapPipe_SetLightConstants(pipe_, host_, light, {}, lists);
  EXPECT_EQ(pipe_.MaterialMeshesWritten, 1);
  // A step of 10000 in the time is already enough to count as a changed light, so all three meshes
  // are written once more.
  Light_SetTimeOfDay(light, int64_t(10 * 60 + 1) * 10000);
  MapPipe_SetLightConstants(pipe_, host_, light, {}, lists);
  EXPECT_EQ(pipe_.MaterialMeshesWritten, 3);
}

// ---- A frame ---------------------------------------------------------------------------------

class MapFrame : public MapPipe {
 protected:
  // A scene mesh as the map scene gives it: its group, shaders, states and "Proj" product.
  int32_t Place(int32_t slot, int32_t groups, const char* vs, const char* ps, bool landShadow) {
    // Returns the scene index, which differs from the mesh slot passed in; the lists of land and
    // item meshes need the scene index.
    T3D_Scene& scene = Scene();
    const int32_t index = scene.Mesh_Add(slot, render_.Mesh_Get(slot)->MeshName);
    T3D_SceneMesh* sm = scene.Mesh_Get(index);
    sm->Groups = groups;
    const std::string& shaders = host_.Folders.LandscapeShadersFolder;
    // With a null vs, neither shader is set and ps is not looked at, so the mesh stays with what
    // the pass gives it. The last argument is 1 for a vertex and 0 for a pixel shader.
    if (vs) sm->SetShader(shaders + vs, "MAIN", 1), sm->SetShader(shaders + ps, "MAIN", 0);
    if (landShadow) sm->SetShader(shaders + "Shadow_Land_PS.bin", "1DEPTH", 0);
    sm->SetState(RS_CULL, 4), sm->SetState(RS_ALPHAMODE, 0);
    sm->Constants.SetMatrix(1, 4, "WORLD", -1);
    // "Proj" fills the four registers from 0, so "WORLD" can start at 4.
    sm->Constants.SetMatrix(1, 0, "Proj", -1);
    // The binds go in the order of the product: world first, then camera, then projection.
    sm->Constants.BindName("Proj", "WORLD");
    sm->Constants.BindMatrix("Proj", scene.Camera.m);
    sm->Constants.BindMatrix("Proj", scene.Projection.m);
    return index;
  }

  // A grey box standing on the ground, normals out.
  int32_t Box(float cx, float cz, float half, float height) {
    // Returns a mesh slot, not a scene index: the tower goes on through Place, while the trunk is
    // used as part of a tree model.
    const int32_t slot = render_.Mesh_Create(MESH_NORMALMAPPED, "Tower", 1);
    T3D_VertexArray v;
    TIntArray indices;
    // A face is a corner o, two edges a and b, and a normal. Faces share no vertices, because each
    // needs its own normal at the corners; five faces give 20 vertices and 30 indices.
    auto face = [&](TVec3 o, TVec3 a, TVec3 b, TVec3 n) {
      // The base must be taken before the four corners are added, since the indices count from it.
      const int32_t base = int32_t(v.size());
      for (const TVec3& p : {o, Vec3_Add(o, a), Vec3_Add(Vec3_Add(o, a), b), Vec3_Add(o, b)}) {
        T3D_Vertex vertex;
        vertex.Position = p, vertex.Normal = n, vertex.Tangent = a, vertex.Binormal = b;
        vertex.Color = 0xFFFFFFFF;
        v.push_back(vertex);
      }
      for (int32_t i : {0, 2, 1, 0, 3, 2}) indices.push_back(base + i);
    };
    const float x0 = cx - half, x1 = cx + half, z0 = cz - half, z1 = cz + half, s = 2 * half;
    face({x0, 0, z0}, {s, 0, 0}, {0, height, 0}, {0, 0, -1});
    face({x1, 0, z1}, {-s, 0, 0}, {0, height, 0}, {0, 0, 1});
    face({x0, 0, z1}, {0, 0, -s}, {0, height, 0}, {-1, 0, 0});
    face({x1, 0, z0}, {0, 0, s}, {0, height, 0}, {1, 0, 0});
    // The fifth face is the top. There is no bottom, as the box stands on the ground at y = 0.
    face({x0, height, z0}, {0, 0, s}, {s, 0, 0}, {0, 1, 0});
    T3D_Mesh* mesh = render_.Mesh_Get(slot);
    EXPECT_TRUE(mesh->ImportGeometry(v, indices));
    // The texture file has to be on disk before SetTexture names it.
    folder_.Write("Landscape/Stone.DDS", SolidDds(0xB0B0B0));
    mesh->SetTexture(folder_.Engine("Landscape\\Stone.DDS"), 0, 0);
    mesh->SetTexture(folder_.Engine("Landscape\\LandTextures_n.DDS"), 2, 0);
    return slot;
  }

  // Pixel of a world point in the view (rows top first).
  void Pixel(const TVec3& p, int32_t& x, int32_t& y) {
    // Vectors are multiplied from the left, so the order is camera, view, projection.
    const TMatrix4 eye = Matrix_Multiply(pipe_.MapCameraMatrix, pipe_.MapViewMatrix);
    const TVec4 c = Vec4_Transform({p.x, p.y, p.z, 1}, Matrix_Multiply(eye, pipe_.MapProjMatrix));
    // After division by w, -1 to 1 becomes 0 to the view width. In a view of 256, 0.25 gives 0.625
    // * 256 = 160. The point must lie in front of the camera.
    x = int32_t((c.x / c.w * 0.5f + 0.5f) * float(pipe_.ViewWidth));
    // y is turned over because rows count from the top: 0.25 gives 0.375 * 256 = 96.
    y = int32_t((0.5f - c.y / c.w * 0.5f) * float(pipe_.ViewHeight));
  }

  std::vector<uint8_t> ReadBack(int32_t& w, int32_t& h) {
    // The size comes from the back buffer itself and must be known before the read. The result has
    // three bytes per pixel, row after row.
    w = render_.BackBuffer->Width(), h = render_.BackBuffer->Height();
    return Surface_ReadRgb(render_.Device, render_.BackBuffer, w, h);
  }
};

TEST_F(MapFrame, PlainHillAndWaterCellsDrawLitGreenShadowedGreenAndBlueWater) {
  const int32_t size = 256;
  Start(size, size, TMapProgram::Game);
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, size, size));

  auto map = FlatMap(128);
  for (int32_t x = 0; x <= 128; ++x)
    for (int32_t z = 0; z <= 128; ++z) {
      TMapCell& cell = map->MapCells(x, z);
      // Strip x 0 to 30 lies 120 below a water height of 0, so it ends up in the water meshes.
      if (x <= 30) cell.Height = -120, cell.WaterHeight = 0, cell.Kind = 1;
      if (x >= 92 && x <= 124 && z >= 16 && z <= 60) {
        // The height rises from 0 at x = 92 to 640 at x = 108 and falls back to 0 at 124, a ridge
        // running along z.
        cell.Kind = 5, cell.Height = int16_t(std::min(x - 92, 124 - x) * 40);
        // All the weight moves from the first texture to the second, so the hill shows another
        // colour than the plain.
        cell.TextureWeights[0] = 0, cell.TextureWeights[1] = 100;
      }
    }
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TLandCells cells;
  Cells_BuildLand(cells, *map, terrain.LandCellsPerRow, host_);
  // The list starts with -1 so that real entries begin at index 1, as in the land lists of the
  // light test.
  std::vector<int32_t> landScene(1, -1);
  for (int32_t c = 1; c <= cells.LandCellCount; ++c) {
    landScene.push_back(Place(cells.PlainCellMeshes[size_t(c)], 8, "Land_VS.bin", "Land_PS.bin", true));
    landScene.push_back(Place(cells.HillCellMeshes[size_t(c)], 8, "Land_VS.bin", "Land_PS.bin", true));
    landScene.push_back(Place(cells.WaterCellMeshes[size_t(c)], 8, "Water_VS.bin", "Water_PS.bin", true));
  }
  const TVec3 tower{70, 0, 80};
  std::vector<int32_t> items{Place(Box(tower.x, tower.z, 3, 24), 1, nullptr, nullptr, false)};

  // A grove: a model of a crown (a double cone of leaves) and a trunk, merged per land cell.
  TWorldResources world;
  {
    const int32_t crown = render_.Mesh_Create(MESH_TREECOMA, "Oak-0 coma", 1);
    T3D_VertexArray v;
    TIntArray indices;
    const float r = 2.2f;
    // Six points at radius 2.2 form a hexagon; 0.87 is close to the sine of 60 degrees.
    const TVec3 ring[6] = {{r, 3, 0},  {r / 2, 3, r * 0.87f},   {-r / 2, 3, r * 0.87f},
                           {-r, 3, 0}, {-r / 2, 3, -r * 0.87f}, {r / 2, 3, -r * 0.87f}};
    // Each edge of the ring is joined to an upper and a lower tip, which gives 12 triangles with
    // 36 unshared vertices. Both use the ring in the same direction, so the two cones wind
    // opposite ways; culling is set to 0 for the placed crowns further down.
    for (int i = 0; i < 6; ++i)
      for (const TVec3& tip : {TVec3{0, 6.5f, 0}, TVec3{0, 1.5f, 0}}) {
        const int32_t base = int32_t(v.size());
        for (const TVec3& p : {ring[i], ring[(i + 1) % 6], tip}) {
          T3D_Vertex x;
          // Normals point away from (0, 3.5, 0) inside the crown, so it is lit like a rounded
          // body.
          x.Position = p, x.Normal = Vec3_Normalize({p.x, p.y - 3.5f, p.z}), x.UV[0] = x.UV[1] = 0.5f;
          v.push_back(x);
        }
        for (int32_t k : {0, 1, 2}) indices.push_back(base + k);
      }
    EXPECT_TRUE(render_.Mesh_Get(crown)->ImportGeometry(v, indices));
    const int32_t trunk = Box(0, 0, 0.3f, 2.0f);
    // The index 4 is the Kind given to each tree below, so that kind leads to this one model.
    world.TreeModelRanges[4] = {1, 1};
    world.TreeModelCount = 1;
    world.TreeModels.push_back({crown, trunk});
    world.TreeModelParts.push_back({ptFoliage, ptTrunk});
  }
  const TVec3 grove{40, 0, 96};
  for (int32_t i = 0; i < 24; ++i) {
    // The count is raised before it is used as an index, so the first tree goes to index 1 and
    // index 0 stays unused.
    TMapTree& t = map->MapTrees[size_t(++map->MapTreeCount)];
    // The remainders scatter the trees without random numbers, over x 34 to 45 and z 90 to 102;
    // tree 1 stands at (41, 95).
    t.X = grove.x + float((i * 7) % 12) - 6, t.Z = grove.z + float((i * 5) % 13) - 6;
    t.Scale = 0.8f + 0.05f * float(i % 5), t.Angle = float(i), t.Kind = 4;
    // The block is worked out from X and Z, so it has to come after them.
    t.Block = Land_CellIndex16(*map, t.X, t.Z);
  }
  TForestCells forest;
  Cells_BuildForest(forest, {map.get(), &world, 1.0f, nullptr}, terrain.ForestCellsPerRow,
                    terrain.LandCellsPerRow, host_);
  for (int32_t c = 1; c <= cells.LandCellCount; ++c) {
    // A negative slot means the cell has no such mesh, and it must not reach Place, which looks
    // the slot up unchecked.
    if (forest.PlantFoliageMeshes[size_t(c)] >= 0) {
      T3D_SceneMesh* sm = Scene().Mesh_Get(
          Place(forest.PlantFoliageMeshes[size_t(c)], 2, "Tree_VS.bin", "Tree_PS.bin", false));
      sm->SetShader(host_.Folders.LandscapeShadersFolder + "Shadow_Tree_VS.bin", "1DEPTH", 1);
      sm->SetState(RS_CULL, 0), sm->SetState(RS_ALPHAMODE, 0x4000000);
    }
    if (forest.PlantTrunkMeshes[size_t(c)] >= 0)
      Scene()
          .Mesh_Get(Place(forest.PlantTrunkMeshes[size_t(c)], 2, nullptr, nullptr, false))
          ->SetState(RS_CULL, 0);
  }

  TLightState light;
  Load_RavOzavOptions(light, NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data") + "\\");
  Light_SetTimeOfDay(light, int64_t(15 * 60) * 10000);
  const TVec3 sun = Vec3_Normalize(light.CurrentLight.LightPos);
  // The shadow point below divides by sun.y, so a sun at or near the horizon would put it far away
  // or nowhere.
  ASSERT_GT(sun.y, 0.2f);

  pipe_.MapCameraPos = {64, 0, 64};
  pipe_.MapCameraDistance = 150;
  pipe_.MapCameraPitch = 1.2f;
  pipe_.MapCameraYaw = 0.3f;
  MapPipe_UpdateCamera(pipe_);
  // The light's view over the map (the cascades' own fit is not this test's business).
  const TVec3 centre{64, 0, 64};
  // The light looks at the middle of the map from 300 units along the sun's direction.
  Matrix_LookAt(Vec3_Add(centre, Vec3_Scale(sun, 300)), centre, {0, 1, 0}, pipe_.LightViewMatrix);
  pipe_.LightProjMatrix = Matrix_Identity();
  // An orthographic view 220 units wide, enough for the map's diagonal of about 181. Depth runs
  // from 1 to 601, so the map's centre at 300 gets 299 / 600, about 0.5.
  pipe_.LightProjMatrix(0, 0) = pipe_.LightProjMatrix(1, 1) = 2.0f / 220;
  pipe_.LightProjMatrix(2, 2) = 1.0f / 600, pipe_.LightProjMatrix(2, 3) = -1.0f / 600;
  // The view and projection were replaced by hand, so their product has to be made again. The bias
  // comes last, as it turns clip coordinates into shadow map coordinates.
  pipe_.ShadowMatrix =
      Matrix_Multiply(Matrix_Multiply(pipe_.LightViewMatrix, pipe_.LightProjMatrix), pipe_.ProjPixelBias);
  pipe_.MapTimeValue = 1000;
  TMapMaterialLists lists;
  lists.Land.push_back(&landScene);
  lists.Items.push_back(&items);
  // Set by hand so the next call writes the sky colour and the material constants whatever the
  // light did before.
  light.LightChanged = true;
  MapPipe_SetLightConstants(pipe_, host_, light, {}, lists);
  MapPipe_Invalidate(host_);
  Pass("PIPE").Pipeline_Calculate();
  Scene().Render(false);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();

  int32_t w = 0, h = 0;
  const std::vector<uint8_t> rgb = ReadBack(w, h);
  // The picture is written before the colours are checked, so it is there to look at when a check
  // fails.
  WritePng("landscape_render_frame.png", w, h, rgb);
  auto at = [&](const TVec3& p, uint8_t out[3]) {
    int32_t x = 0, y = 0;
    Pixel(p, x, y);
    // The check keeps the index below inside the picture; ASSERT leaves only the lambda, which is
    // why the colour goes out through a parameter.
    ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << p.x << "," << p.z;
    for (int k = 0; k < 3; ++k) out[k] = rgb[size_t((y * w + x) * 3 + k)];
  };
  uint8_t lit[3], shaded[3], water[3], hill[3], leaves[3];
  at({grove.x, 5.5f, grove.z}, leaves);
  EXPECT_GT(leaves[1], leaves[0]) << "the crowns are green";
  // This point is clear of the water strip, the ridge, the grove and the tower.
  at({50, 0, 40}, lit);
  // Ground in the tower's shadow: along the sun's direction away from its middle.
  const float reach = 12.0f / sun.y;
  at({tower.x - sun.x * reach * 0.8f, 0, tower.z - sun.z * reach * 0.8f}, shaded);
  at({12, 0, 64}, water);
  // x = 108 is the crest of the ridge.
  at({108, 0, 40}, hill);
  // Colours are compared with margins, not exact values, because the light comes from the game's
  // data.
  EXPECT_GT(lit[1], lit[0] + 20) << "lit plain is green";
  EXPECT_GT(lit[1], lit[2] + 20);
  EXPECT_GT(shaded[1], shaded[0]) << "shaded plain is still green";
  EXPECT_LT(int(shaded[1]) + 30, int(lit[1])) << "and darker";
  EXPECT_GT(water[2], water[0] + 20) << "water is blue";
  EXPECT_GT(water[2], water[1]);
  EXPECT_GT(hill[0], hill[2]) << "the hill shows its brown layer";
  EXPECT_GT(Pass("MAIN").StatDrawCalls, 0);
}

}  // namespace

namespace {

TEST_F(MapFrame, EveryMapShaderBuildsAndDrawsInItsPasses) {
  Start(128, 128, TMapProgram::Game);
  std::string empty(18, '\0');  // a 1 x 1 true-colour TGA, as the interface ships it
  // The header says uncompressed true colour, 1 x 1 pixel, 32 bits, top row first. Four zero bytes
  // for the one pixel follow it.
  empty[2] = 2, empty[12] = 1, empty[14] = 1, empty[16] = 32, empty[17] = 0x20;
  folder_.Write("Interface/Common/Empty.tga", empty + std::string(4, '\0'));
  pipe_.GuiPass = true, pipe_.GuiWidth = 128, pipe_.GuiHeight = 128;
  ASSERT_TRUE(MapPipe_Create(pipe_, host_, 128, 128));
  T3D_Scene& scene = Scene();
  const std::string& shaders = host_.Folders.LandscapeShadersFolder;
  // One small mesh of each format the map draws, with the shaders of its kind.
  auto mesh = [&](int32_t format, const char* name) {
    const int32_t slot = render_.Mesh_Create(format, name, 1);
    T3D_VertexArray v(3);
    v[0].Position = {60, 0, 60}, v[1].Position = {68, 0, 60}, v[2].Position = {60, 6, 68};
    // Weights[0] = 1 ties each vertex fully to its first joint, which only the skinned format
    // needs.
    for (T3D_Vertex& x : v) x.Normal = {0, 1, 0}, x.Color = 0xFFFFFFFF, x.Weights[0] = 1;
    EXPECT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, {0, 1, 2}));
    return slot;
  };
  struct TKind {
    int32_t format, groups;
    const char *vs, *ps, *shadowVs, *pickVs;
  };
  // A null name leaves that shader of the pass in place. Only the skinned kind brings a picking
  // shader.
  const TKind kinds[] = {
      {MESH_TREECOMA, 2, "Tree_VS.bin", "Tree_PS.bin", "Shadow_Tree_VS.bin", nullptr},
      {MESH_GRASS, 4, "Grass_VS.bin", "Grass_PS.bin", "Shadow_Grass_VS.bin", nullptr},
      {MESH_SKINNED, 16, "Army_VS.bin", "Army_PS.bin", "Shadow_Army_VS.bin", "Picking_Army_VS.bin"},
      {MESH_NORMALMAPPED, 1, nullptr, nullptr, nullptr, nullptr},
      {MESH_TEXTURED, 0x4000, "PathArrow_VS.bin", "PathArrow_PS.bin", nullptr, nullptr},
      {MESH_GRID, 0x10000, "Grid_VS.bin", "Grid_PS.bin", nullptr, nullptr},
  };
  int n = 0;
  for (const TKind& k : kinds) {
    // The temporary name lives until the whole expression ends, so c_str() stays good during
    // Mesh_Create.
    T3D_SceneMesh* sm = scene.Mesh_Get(
        Place(mesh(k.format, ("Item" + std::to_string(n++)).c_str()), k.groups, k.vs, k.ps, false));
    // This keeps the visibility test from dropping the small triangles, so the shaders of each
    // kind get used.
    sm->AlwaysVisible = 1;
    if (k.shadowVs) sm->SetShader(shaders + k.shadowVs, "1DEPTH", 1);
    if (k.pickVs) sm->SetShader(shaders + k.pickVs, "CP_INDEX", 1);
    // Goes to the pixel registers (first argument 0), and every kind gets it, although only some
    // are drawn while picking.
    sm->Constants.SetVector4(0, 1, "_CpIndex", 1, 0, 0, 1, -1);
  }
  pipe_.MapCameraPos = {64, 0, 64};
  pipe_.MapCameraDistance = 60;
  MapPipe_UpdateCamera(pipe_);
  // These four passes start switched off and would otherwise not be drawn at all.
  for (const char* name : {"CP_XYZ", "CP_INDEX", "MAP_INDEX", "MAP_HEIGHT"})
    scene.RenderPass_Enable(name, true);
  MapPipe_Invalidate(host_);
  Pass("PIPE").Pipeline_Calculate();
  scene.Render(false);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  EXPECT_GT(Pass("MAIN").StatDrawCalls, 0);
  EXPECT_GT(Pass("1DEPTH").StatDrawCalls, 0);
  EXPECT_GT(Pass("CP_INDEX").StatDrawCalls, 0);
  // The GUI pass draws its own quad and nothing else.
  EXPECT_EQ(Pass("GUI").StatDrawCalls, 1);

  // A pass sent into a texture draws there without the overlay; -1 brings it back.
  MapPipe_SetPassTarget(host_, "MAIN", pipe_.MapImageTarget);
  EXPECT_EQ(Pass("MAIN").Target, pipe_.MapImageTarget);
  MapPipe_SetPassTarget(host_, "MAIN", -1);
  // The target is the back buffer again, as it was after MapPipe_Create.
  EXPECT_EQ(Pass("MAIN").Target, -1);
}

}  // namespace

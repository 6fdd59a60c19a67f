// Arena objects in the ARENA scene: shared meshes, materials by alpha mode, placement, tags and
// freeing; and a battle drawn offscreen: an arena scene with two armies of the sample world's
// figures at the scene's camera, written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/BattleField3D.h"
#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "tests/landscape_render/MapRenderTestSupport.h"
#include "tests/support/BackBufferPixels.h"

namespace {

using namespace maptest;

// Sets up a renderer and an arena without a window and gives them a temporary folder for the
// meshes, textures and scene files a test writes. Start must come first: WriteBox needs the
// device, and Scene and MeshOf need the created arena.
class ArenaFrame : public ::testing::Test {
 protected:
  // The order matters: the arena needs a working renderer and its folders before the pipe is
  // created, and the light, constants, viewport and view are applied to the scene which the pipe
  // brings. The ASSERT lines leave only this function, so a test goes on even if one fails here.
  void Start(int32_t w, int32_t h) {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, w, h, false, 0, 0, D3DFMT_D24S8));
    arena_.Render = &render_;
    arena_.ProgramFolder = folder_.Engine();
    arena_.Folders = Folders_Build(folder_.Engine());
    // Shaders come from the source tree and the interface files from the build, while meshes and
    // scenes are looked up in the temporary folder.
    arena_.Folders.ArenaShadersFolder = Source("/data/Arenas/Shaders");
    arena_.Folders.LandscapeShadersFolder = Source("/data/Landscape/Shaders");
    arena_.Folders.InterfaceFolder = NativeToEnginePath(std::string(TV_BUILD_DIR) + "/bin/Interface") + "\\";
    arena_.ShadowSize = 1024;
    arena_.ScreenWidth = w, arena_.ScreenHeight = h;
    Arena_SetDefaults(arena_);
    ASSERT_TRUE(Arena_CreatePipe(arena_));
    Arena_SetSunLight(arena_);
    Arena_ApplySceneConstants(arena_);
    Arena_SetViewport(arena_, w, h);
    Arena_UpdateView(arena_, true, true);
  }
  static std::string Source(const char* relative) {
    return NativeToEnginePath(std::string(TV_SOURCE_DIR) + relative) + "\\";
  }
  // A box mesh file in the arena folder, its texture a solid colour.
  void WriteBox(const std::string& name, TVec3 min, TVec3 max, uint32_t rgb) {
    // The slot is used only to build and save the file; the tests load the mesh again through the
    // scene.
    const int32_t slot = render_.Mesh_Create(MESH_NORMALMAPPED, name, 1);
    T3D_VertexArray v;
    TIntArray indices;
    // Adds one rectangle from the corner o along the edges a and b, with the normal n. Each face
    // has four vertices of its own, because a corner shared between faces would need several
    // normals and texture coordinates at once.
    auto face = [&](TVec3 o, TVec3 a, TVec3 b, TVec3 n) {
      // Taken before the corners are added, so that the indices below point at this face's own
      // vertices.
      const int32_t base = int32_t(v.size());
      const TVec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      int k = 0;
      // The corners go round the rectangle: o, o + a, o + a + b, o + b. The texture coordinates
      // above follow the same order.
      for (const TVec3& p : {o, Vec3_Add(o, a), Vec3_Add(Vec3_Add(o, a), b), Vec3_Add(o, b)}) {
        T3D_Vertex vertex;
        vertex.Position = p, vertex.Normal = n, vertex.Tangent = Vec3_Normalize(a),
        vertex.Binormal = Vec3_Normalize(b);
        vertex.UV[0] = uv[k].x, vertex.UV[1] = uv[k].y;
        ++k;
        vertex.Color = 0xFFFFFFFF;
        v.push_back(vertex);
      }
      // Two triangles, 0-2-1 and 0-3-2, share the diagonal from corner 0 to corner 2 and have the
      // same winding, so culling treats both alike.
      for (int32_t i : {0, 2, 1, 0, 3, 2}) indices.push_back(base + i);
    };
    const float sx = max.x - min.x, sy = max.y - min.y, sz = max.z - min.z;
    // Four sides and the top; there is no bottom face, since the boxes stand on the ground. The
    // edges of each face are chosen so that its winding matches its outward normal.
    face({min.x, min.y, min.z}, {sx, 0, 0}, {0, sy, 0}, {0, 0, -1});
    face({max.x, min.y, max.z}, {-sx, 0, 0}, {0, sy, 0}, {0, 0, 1});
    face({min.x, min.y, max.z}, {0, 0, -sz}, {0, sy, 0}, {-1, 0, 0});
    face({max.x, min.y, min.z}, {0, 0, sz}, {0, sy, 0}, {1, 0, 0});
    face({min.x, max.y, min.z}, {0, 0, sz}, {sx, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, indices));
    folder_.Write("Arenas/" + name + ".DDS", SolidDds(rgb));
    ASSERT_TRUE(Mesh_Save(render_, folder_.Engine("Arenas\\" + name + ".D3D"), {slot}));
    // Freed so that the scene's objects get their mesh from the saved file and not from this slot.
    render_.Mesh_Free(slot);
  }
  std::string WriteScene(const std::string& text) {
    folder_.Write("Arenas/Test.aes", text);
    return folder_.Engine("Arenas\\Test.aes");
  }
  T3D_Scene& Scene() { return *Arena_Scene(arena_); }
  std::vector<uint8_t> ReadBack(int32_t w, int32_t h) {
    return Surface_ReadRgb(render_.Device, render_.BackBuffer, w, h);
  }
  // Takes the number of an object in the scene file's order and follows its SceneMesh index. The
  // object must have a mesh, which rules out one of an unknown kind.
  T3D_SceneMesh& MeshOf(int32_t object) {
    return *Scene().MeshAt(arena_.Info.Objects[size_t(object)].SceneMesh);
  }

  T3D_Render render_;
  TLandscapeFolder folder_{"arena_frame"};
  // Declared after render_, to which it holds a pointer, so it is destroyed while the renderer
  // still exists.
  TArena arena_;
};

TEST_F(ArenaFrame, ObjectsShareMeshesTakeTheirMaterialAndAreFreedOnce) {
  Start(64, 64);
  WriteBox("Crate", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, 0x8B5A2B);
  // Seven objects use one mesh file and differ in kind, alpha mode and flags, so any difference in
  // slot, layer or group comes from those settings. A and B also carry the tags tested further
  // down, and G has a kind that does not exist.
  const std::string file = WriteScene(
      "[Scene]\r\n"
      "[A]\r\nUID=1\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=NormalMapped\r\nTexture=Crate\r\n"
      "Visible=1\r\nShadow=1\r\nScale=50\r\nX=2\r\nTags=town\r\n"
      "[B]\r\nUID=2\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=NormalMapped\r\nAlpha=alpha-test\r\n"
      "Tags=collision\r\n"
      "[C]\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=Textured\r\nAlpha=alpha-blend\r\nTexture=Crate\r\n"
      "[D]\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=Textured\r\nAlpha=linear-add\r\n"
      "[E]\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=BillBoard\r\n"
      "[F]\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=BillBoard\r\nOffsetIgnoration=1\r\n"
      "[G]\r\nName=Crate\r\nMeshName=Crate\r\nMesh_Type=Strange\r\n");
  ASSERT_TRUE(Arena_LoadScene(arena_, file));
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  const auto& objects = arena_.Info.Objects;
  ASSERT_EQ(objects.size(), 7u);
  EXPECT_EQ(objects[0].MeshSlot, objects[1].MeshSlot);  // same file, mesh name and kind
  EXPECT_NE(objects[0].MeshSlot, objects[2].MeshSlot);  // another kind
  EXPECT_EQ(objects[6].MeshSlot, -1);                   // an unknown kind has no mesh

  struct TCase {
    int32_t object, layer, groups;
    bool depthWrite;
  };
  // One row for each object with a mesh: its sort layer, its groups and whether it writes depth.
  // Only A asks for a shadow. The alpha-blend object still writes depth, while the linear-add one
  // and the fixed billboard do not.
  const TCase cases[] = {
      {0, 2, agShadow | agArena, true},
      {1, 1, agNoShadow | agArena, true},
      {2, 12, agNoShadow | agArena | agBlended, true},
      {3, 13, agNoShadow | agArena | agBlended, false},
      {4, 2, agNoShadow | agArena, true},
      {5, 0, agNoShadow | agArena | agFixedBillboard, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.object);
    T3D_SceneMesh& sm = MeshOf(c.object);
    EXPECT_EQ(sm.SortLayer, c.layer);
    EXPECT_EQ(sm.Groups, c.groups);
    EXPECT_EQ((sm.States.Value & RS_ZWRITE) != 0, c.depthWrite);
  }
  EXPECT_TRUE(arena_.SortPending);
  // Half size, no turn for an upright orientation, then moved to x = 2.
  const TMatrix4& world = MeshOf(0).World;
  EXPECT_FLOAT_EQ(world(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(world(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(world(0, 1), 0);
  // The shift in x sits in element 12 or 3, depending on whether the matrix is stored by rows or
  // columns. The other is 0, so the sum holds for both layouts.
  EXPECT_FLOAT_EQ(world.m[12] + world.m[3], 2);

  // A word shows the objects with that tag, and a leading minus hides them: A carries "town" and
  // stays visible, B carries "collision" and disappears.
  Arena_SetTags(arena_, "road town -collision");
  EXPECT_EQ(MeshOf(0).Visible, 1);
  EXPECT_EQ(MeshOf(1).Visible, 0);

  // The number is kept because freeing may change the object's own MeshSlot.
  const int32_t shared = objects[0].MeshSlot;
  // A and B share the slot. Freeing A's mesh must leave it alive for B, and only the second call
  // may release it; a release on the first call would leave B with a dead slot.
  Arena_FreeObjectMesh(arena_, 0);
  EXPECT_NE(render_.Mesh_Get(shared), nullptr);
  Arena_FreeObjectMesh(arena_, 1);
  EXPECT_EQ(render_.Mesh_Get(shared), nullptr);
}

TEST_F(ArenaFrame, LoadModesFollowTheKindAndTheTreeName) {
  EXPECT_EQ(Arena_LoadMode(akTreeComa, "Arenas\\Spruce01.D3D"), 5);
  // The name alone decides for trees: "Spruce" and "ELKA" give mode 5, and another tree such as
  // "Oak" gives 4. Grass gets 5 under its own name.
  EXPECT_EQ(Arena_LoadMode(akTreeComa, "Arenas\\ELKA.D3D"), 5);
  EXPECT_EQ(Arena_LoadMode(akTreeComa, "Arenas\\Oak.D3D"), 4);
  EXPECT_EQ(Arena_LoadMode(akGrass, "Arenas\\Grass.D3D"), 5);
  EXPECT_EQ(Arena_LoadMode(akSkinned, "Arenas\\Man.D3D"), 1);
  EXPECT_EQ(Arena_VertexFormat(akSkinned), MESH_SKINNED);
  EXPECT_EQ(Arena_VertexFormat(akBillBoard), MESH_NORMALMAPPED);
}

TEST_F(ArenaFrame, MissingSceneFileLeavesTheDefaultScene) {
  Start(64, 64);
  const std::string file = folder_.Engine("Arenas\\Nowhere.aes");
  EXPECT_FALSE(Arena_LoadScene(arena_, file));
  // The whole text is compared, so it also shows that the missing file caused exactly one error
  // line.
  EXPECT_EQ(Engine_ErrorText(), "\n\rArena_LoadScene(" + file + ") -> FILE NOT FOUND!");
  EXPECT_TRUE(arena_.Info.Objects.empty());
  EXPECT_EQ(arena_.Info.Gamma, 100);
}

// A figure of the sample world standing at a battle cell, posed at a moment of an animation.
int32_t StandFigure(T3D_Render& render, T3D_Scene& scene, const TArena& arena, const std::string& model,
                    int32_t x, int32_t y, float turn, const char* animation, int32_t time) {
  const std::string file =
      NativeToEnginePath(std::string(TV_BUILD_DIR) + "/bin/Personages/" + model + ".D3D");
  // Each figure gets a slot of its own, even when the model is the same, so each can hold its own
  // pose.
  const int32_t slot = render.Mesh_Create(MESH_SKINNED, model, 0);
  render.Mesh_Load(slot, file, model, 1);
  const int32_t index = scene.Mesh_Add(slot, model);
  T3D_SceneMesh* sm = scene.MeshAt(index);
  sm->Groups = agShadow | agArena;
  sm->SortLayer = 2;
  sm->AlwaysVisible = 1;
  const std::string& shaders = arena.Folders.ArenaShadersFolder;
  sm->SetShader(shaders + "Skinned_VS.bin", "MAIN", 1);
  sm->SetShader(shaders + "Normaled_PS.bin", "MAIN", 0);
  // The three depth passes need the skinned vertex shader as well: with a rigid one, the depth
  // would show the figure in its unposed shape.
  for (const char* pass : {"1DEPTH", "2DEPTH", "3DEPTH"}) {
    sm->SetShader(shaders + "Depth_Skinned_VS.bin", pass, 1);
    sm->SetShader(shaders + "Depth_PS.bin", pass, 0);
  }
  sm->SetState(RS_CULL, 4);
  sm->SetTexture(
      NativeToEnginePath(std::string(TV_BUILD_DIR) + "/bin/Personages/Textures_Small/Figure_d.DDS"), 0, 0);
  // A matrix fills four shader registers, so Proj takes 0 to 3 and WORLD starts at 4.
  sm->Constants.SetMatrix(1, 4, "WORLD", ARENA_SHADER_GROUPS);
  sm->Constants.SetMatrix(1, 0, "Proj", ARENA_SHADER_GROUPS);
  // Proj is bound as a chain of world, camera and projection. The order is part of the result,
  // since matrix products do not commute.
  sm->Constants.BindName("Proj", "WORLD");
  sm->Constants.BindMatrix("Proj", scene.Camera.m);
  sm->Constants.BindMatrix("Proj", scene.Projection.m);
  sm->Constants.SetVector4(0, 0, "k_AGSO", 1, 1, 1, 1, ARENA_SHADER_GROUPS);  // the figures' own 100%
  sm->Constants.SetVector4(0, 8, "k_NormalGloss", 1, 0.3f, 0, 0, ARENA_SHADER_GROUPS);
  sm->Constants.SetFloat(0, 22, "k_Alpha", 1, ARENA_SHADER_GROUPS);
  // Each joint takes three registers from 32 on, so joint 2 starts at 38. The loop stops at the
  // model's joints or at the shader's slots, whichever are fewer, so no constant is written past
  // the joint range.
  for (size_t b = 0; b < sm->SkinningMatrices.size() && b < size_t(ARENA_JOINT_SLOTS); ++b)
    sm->Constants.Add(1, 32 + 3 * int32_t(b), "Joint" + std::to_string(b), sm->SkinningMatrices[b]->m,
                      ARENA_SHADER_GROUPS);
  sm->PlayAnimation(animation, time, 0);
  const TVec3 at = Cell_ToWorld(x, y);
  // The turn comes before the move, so the figure turns about its own feet; the other way round it
  // would swing around the centre of the field.
  sm->World_Rotate(1, turn);
  sm->World_Translate(at.x, at.y, at.z);
  return index;
}

TEST_F(ArenaFrame, TwoArmiesStandOnTheRoadArena) {
  const std::string personages = std::string(TV_BUILD_DIR) + "/bin/Personages";
  // This check needs no device, so it comes before Start and a build without the sample world
  // skips quickly.
  if (!std::filesystem::exists(personages + "/Archer01.D3D")) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world figures");
  const int32_t w = 480, h = 320;
  Start(w, h);
  const std::string file = NativeToEnginePath(std::string(TV_BUILD_DIR) + "/bin/Arenas/Plain/Plain.aes");
  if (!FileFound(file)) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world arenas");
  ASSERT_TRUE(Arena_LoadScene(arena_, file));
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  Arena_SetTags(arena_, "road field -collision");
  T3D_Scene& scene = Scene();
  const char* left[] = {"Archer01", "Axeman01", "Archer01", "Axeman01"};
  const char* right[] = {"Bandit01", "Bandit02", "Bandit03", "Bandit01"};
  struct TStand {
    int32_t Mesh, X, Y;
  };
  std::vector<TStand> figures;
  // The left army stands at x = 1 in rows 1 to 4, the right at x = 4 in rows 2 to 5, turned by
  // half a circle. The animation times grow with i, so neighbours with the same model are caught
  // in different poses.
  for (int32_t i = 0; i < 4; ++i) {
    figures.push_back(
        {StandFigure(render_, scene, arena_, left[i], 1, 1 + i, 0, "na_stand", 300 * i), 1, 1 + i});
    figures.push_back(
        {StandFigure(render_, scene, arena_, right[i], 4, 2 + i, 3.1415927f, "na_attack", 250 * i), 4,
         2 + i});
  }
  Arena_UpdateView(arena_, true, true);
  // Draws the scene as it is now and returns the pixels. The passes are invalidated and calculated
  // again each time because the test hides the figures between its two frames.
  auto draw = [&] {
    scene.InvalidatePasses();
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    return ReadBack(w, h);
  };
  const std::vector<uint8_t> rgb = draw();
  WritePng("battle_render_arena.png", w, h, rgb);
  // The second frame is the same arena without its figures. Comparing the two shows where figures
  // were drawn, with no stored picture needed.
  for (const TStand& f : figures) scene.MeshAt(f.Mesh)->Drawable = 0;
  const std::vector<uint8_t> empty = draw();

  // Where a field point lands in the frame, by the matrices "MAIN" draws the figures with.
  T3D_RenderPass& main = *scene.RenderPass_Find("MAIN");
  main.CopyMatrices();
  const TMatrix4 view = Matrix_Multiply(Matrix_Multiply(scene.View, scene.Camera), scene.Projection);
  // Projects a field point to a pixel and returns false if it lies behind the camera or outside
  // the frame. After the division by w, x runs from -1 to 1 and maps to 0 to w, so 0 falls on
  // column 240 of 480. The sign of y is turned because rows count downwards.
  auto pixel = [&](const TVec3& p, int32_t& x, int32_t& y) {
    const TVec4 c = Vec4_Transform({p.x, p.y, p.z, 1}, view);
    x = int32_t((c.x / c.w * 0.5f + 0.5f) * float(w));
    y = int32_t((0.5f - c.y / c.w * 0.5f) * float(h));
    return c.w > 0 && x >= 0 && x < w && y >= 0 && y < h;
  };
  // Three bytes a pixel, row after row, as Surface_ReadRgb returns them.
  auto at = [&](const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    return &frame[size_t((y * w + x) * 3)];
  };
  auto differs = [&](int32_t x, int32_t y) { return std::memcmp(at(rgb, x, y), at(empty, x, y), 3) != 0; };
  // Each figure stands on its cell: a little above the cell's centre the frame shows it, not the field.
  for (const TStand& f : figures) {
    SCOPED_TRACE(std::to_string(f.X) + "," + std::to_string(f.Y));
    const TVec3 cell = Cell_ToWorld(f.X, f.Y);
    int32_t x = 0, y = 0;
    // The point is raised by 0.8 from the ground, so the sample meets the body and not the cell's
    // floor.
    ASSERT_TRUE(pixel({cell.x, cell.y + 0.8f, cell.z}, x, y));
    // Up to 7 x 7 = 49 pixels around the point are compared, fewer at the frame's edge. More than
    // half must differ, which is at least 25 of 49, so a few stray pixels of a neighbour are not
    // enough.
    int32_t changed = 0, all = 0;
    for (int32_t dy = -3; dy <= 3; ++dy)
      for (int32_t dx = -3; dx <= 3; ++dx)
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) ++all, changed += differs(x + dx, y + dy);
    EXPECT_GT(changed, all / 2);
  }
  // Cells nobody stands on, off the road and clear of the figures: the green field in both frames.
  for (const auto& [cx, cy] : {std::pair{3, 1}, std::pair{5, 5}}) {
    const TVec3 cell = Cell_ToWorld(cx, cy);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(pixel(cell, x, y)) << cx << "," << cy;
    const uint8_t* p = at(rgb, x, y);
    EXPECT_FALSE(differs(x, y)) << cx << "," << cy;
    // Green has to be the strongest channel. This also fails on a black or grey frame, which the
    // comparison of two equally empty frames would let through.
    EXPECT_TRUE(p[1] > p[0] && p[1] > p[2]) << "field at " << cx << "," << cy;
  }
  // The top corners are the scene's backdrop, which no figure reaches.
  for (const int32_t x : {2, w - 3}) EXPECT_FALSE(differs(x, 2)) << x;
}

}  // namespace

namespace {

// The project's own arena scenes: each loads without an error line, with its pieces, and is
// drawn into one picture of 4 x 4 frames for a person to look at. The event scene holds only its
// speakers' place: the map shows behind the event window.
TEST_F(ArenaFrame, EveryProjectArenaLoadsAndDraws) {
  const std::string arenas = std::string(TV_BUILD_DIR) + "/bin/Arenas";
  if (!std::filesystem::exists(arenas + "/Plain/Plain.aes")) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world arenas");
  const int32_t w = 240, h = 160;
  Start(w, h);
  const char* kinds[] = {
      "Plain/Plain",     "Plain/Plain_Day", "Plain/Plain_Night", "Plain/PlainTown", "Plain/PlainVillage",
      "Plain/PlainWild", "Castle/Castle",   "Tower/Tower",       "Ruins/Ruins",     "PineForest/PineForest",
      "Forest/Forest",   "Swamp/Swamp",     "Lake/Lake",         "Event/Event",     "Tent/Tent"};
  // Room for 4 x 4 frames of 240 x 160 with three bytes a pixel. The vector starts at zero, so the
  // sixteenth place stays black with fifteen scenes.
  std::vector<uint8_t> montage(size_t(w * 4 * h * 4 * 3));
  for (int32_t k = 0; k < int32_t(std::size(kinds)); ++k) {
    SCOPED_TRACE(kinds[k]);
    // Each scene starts with empty error text, so a failure is reported under the scene that
    // caused it.
    Engine_ClearErrorText();
    const std::string file = NativeToEnginePath(arenas + "/" + kinds[k] + ".aes");
    ASSERT_TRUE(Arena_LoadScene(arena_, file));
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    EXPECT_GE(arena_.Info.Objects.size(), std::string_view(kinds[k]) == "Event/Event" ? 1u : 3u);
    Arena_SetTags(arena_, "");
    T3D_Scene& scene = Scene();
    scene.InvalidatePasses();
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    const std::vector<uint8_t> rgb = ReadBack(w, h);
    // Frames are copied row by row, because a row of the montage is four frames wide. Scene 5 goes
    // to row 1, column 1, so its top left pixel lands at (240, 160).
    for (int32_t y = 0; y < h; ++y)
      std::copy_n(&rgb[size_t(y * w * 3)], w * 3,
                  &montage[size_t(((k / 4) * h + y) * w * 4 * 3 + (k % 4) * w * 3)]);
    // All scenes are loaded into the same arena, so the meshes of this one are released before the
    // next is read.
    for (size_t i = 0; i < arena_.Info.Objects.size(); ++i) Arena_FreeObjectMesh(arena_, int32_t(i));
  }
  WritePng("battle_render_arenas.png", w * 4, h * 4, montage);
}

}  // namespace

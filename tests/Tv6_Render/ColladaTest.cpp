// The COLLADA reader on model files made in the test: primitives and their windings, texture
// strides, skins and joint hierarchies, animations, name and texture look-ups, and hostile files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Collada.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Xml.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Describes one small COLLADA file through fields that a test may change before calling Text().
// The defaults give a valid Y-up file with four points, one normal, four texture pairs and a
// single primitive over points 0, 1 and 2, so a test states just what differs.
struct TDae {
  std::string up = "Y_UP";
  // The default corners never use the fourth point. It alone has z 1, which lets a test prove that
  // a primitive naming it was not read.
  std::string positions = "0 0 0  1 0 0  0 1 0  0 0 1";
  std::string uvs = "0 0  1 0  0 1  1 1";
  // Floats per texture coordinate, written to the accessor. It has to match the layout of uvs:
  // with 3, each coordinate takes three numbers there.
  int stride = 2;
  bool polygons = false;
  bool doubleSided = false;
  std::string p = "0 0 0 1 0 1 2 0 2";  // vertex, normal, texture number per corner
  std::string controllers;
  std::string scene;
  std::string animations;
  std::string extra;

  // Joins the parts in a fixed order without checking them, so a broken field reaches the reader
  // unchanged. Tests also insert text before the first "</mesh>" or the closing "</COLLADA>", so
  // both tags must keep their exact spelling.
  std::string Text() const {
    std::string s = "<?xml version=\"1.0\"?>\n<COLLADA>\n<asset><up_axis>" + up + "</up_axis></asset>\n";
    s += "<library_geometries><geometry id=\"Box-lib\" name=\"Box\"><mesh>\n";
    s += "<source id=\"Box-Position\"><float_array id=\"a\" count=\"12\">" + positions +
         "</float_array></source>\n";
    s += "<source id=\"Box-Normal\"><float_array id=\"b\" count=\"3\">0 0 1</float_array></source>\n";
    s += "<source id=\"Box-UV0\"><float_array id=\"c\" count=\"8\">" + uvs +
         "</float_array><technique_common><accessor source=\"#c\" stride=\"" + std::to_string(stride) +
         "\"/></technique_common></source>\n";
    // A file made here holds one kind of primitive, and each kind names its sources in its own
    // way. The expected reads succeed with both spellings.
    if (polygons) {
      s += "<polygons material=\"Stone\" count=\"1\"><input semantic=\"VERTEX\" source=\"#Box-Vertex\"/>"
           "<input semantic=\"NORMAL\" source=\"#Box-Normal0\"/><input semantic=\"TEXCOORD\" "
           "source=\"#Box-UV0\"/>"
           "<p>" +
           p + "</p></polygons>\n";
    } else {
      s += "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#Box-vertices\"/>"
           "<input semantic=\"NORMAL\" source=\"#Box-normals\"/><input semantic=\"TEXCOORD\" "
           "source=\"#Box-map1\"/>"
           "<p>" +
           p + "</p></triangles>\n";
    }
    s += "</mesh>";
    if (doubleSided) s += "<extra><technique><double_sided>1</double_sided></technique></extra>";
    // Extra geometries follow Box, so the order of names found in the file starts with Box.
    s += "</geometry>" + extra + "</library_geometries>\n";
    s += controllers + scene + animations + "</COLLADA>\n";
    return s;
  }
};

// Writes the elements in storage order, where a translation sits at m[3], m[7] and m[11]; that is
// also the order of the matrices in kScene. The space after each number lets several matrices be
// joined into one float array.
std::string Floats16(const TMatrix4& m) {
  std::string s;
  for (float f : m.m) s += std::to_string(f) + " ";
  return s;
}

// A skin of three joints: Hips (root) > Spine > Arm, with the given vertex weights.
std::string Controllers(int joints, const std::string& vcount, const std::string& v,
                        const std::string& weights) {
  // Within v, each influence is a pair of joint number and weight number, and vcount says how many
  // pairs belong to each vertex in turn.
  std::string names, poses;
  for (int j = 0; j < joints; ++j) {
    // The first three names equal the sid values in kScene, which is how a joint of the skin meets
    // its node. Joints from the fourth on have no node there.
    names += (j == 0   ? "joint_hips"
              : j == 1 ? "joint_spine"
              : j == 2 ? "joint_arm"
                       : "joint_x" + std::to_string(j)) +
             std::string(" ");
    // Each joint gets a different inverse bind, so a mix-up shows: joint 2 is moved by -2 in y,
    // which the skin test finds in m[7].
    poses += Floats16(Matrix_Translation(0, -float(j), 0));
  }
  return "<library_controllers><controller id=\"Box-skin\"><skin source=\"#Box-lib\">"
         "<bind_shape_matrix>" +
         Floats16(Matrix_Translation(0, 0, 1)) +
         "</bind_shape_matrix>"
         "<source id=\"Box-skin-joints\"><Name_array>" +
         names +
         "</Name_array></source>"
         "<source id=\"Box-skin-bind_poses\"><float_array>" +
         poses +
         "</float_array></source>"
         "<source id=\"Box-skin-weights\"><float_array>" +
         weights +
         "</float_array></source>"
         "<vertex_weights><vcount>" +
         vcount + "</vcount><v>" + v +
         "</v></vertex_weights>"
         "</skin></controller></library_controllers>\n";
}

// Joint nodes nest as Hips > Spine > Arm, and that nesting is the sole source of the parents. The
// sid links a node to the skin, while its name links it to animation sources such as
// Hips_matrix-input. The Box node carries the material binding from which the texture look-up
// starts.
const char* kScene =
    "<library_visual_scenes><visual_scene id=\"s\">"
    "<node name=\"Box\" id=\"Box\"><instance_controller url=\"#Box-skin\"><bind_material><technique_common>"
    "<instance_material symbol=\"m\" "
    "target=\"#StoneMat\"/></technique_common></bind_material></instance_controller></node>"
    "<node name=\"Hips\" sid=\"joint_hips\" type=\"JOINT\"><matrix>1 0 0 0 0 1 0 2 0 0 1 0 0 0 0 1</matrix>"
    "<node name=\"Spine\" sid=\"joint_spine\"><matrix>1 0 0 0 0 1 0 3 0 0 1 0 0 0 0 1</matrix>"
    "<node name=\"Arm\" sid=\"joint_arm\"><matrix>1 0 0 4 0 1 0 0 0 0 1 0 0 0 0 "
    "1</matrix></node></node></node>"
    "</visual_scene></library_visual_scenes>\n";

class Collada : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    // Refused files reach the halt hook, so an empty one lets a test go on and inspect the error
    // text. The hook is global, hence the restore in TearDown.
    D3D_HaltProc = [] {};
  }
  void TearDown() override { D3D_HaltProc = savedHalt_; }
  bool Read(const TDae& dae, T3D_Skin* skin, T3D_VertexArray& v, TIntArray& i, std::string& reason,
            int32_t format = MESH_NORMALMAPPED) {
    // Parses from memory and calls the reader directly, so a refusal comes back in reason instead
    // of through a load by path.
    auto root = TXML::CreateFromText(dae.Text());
    return Collada_ReadGeometry(*root, "Box", format, 0, skin, v, i, reason);
  }
  // Returns the path exactly as it was built, because tests compare it with the path quoted in
  // error and log lines.
  std::string Write(const std::string& name, const std::string& text) {
    Platform_WriteFileAtomic(folder_ + "/" + name, text.data(), text.size());
    return folder_ + "/" + name;
  }
  // Must stay declared before folder_, which is initialised from it; members are initialised in
  // order of declaration.
  TTestFolder testFolder_{"tv_collada"};
  const std::string folder_ = testFolder_.Path().string();
  void (*savedHalt_)() = nullptr;
};

TEST_F(Collada, PrimitivesWindOppositelyAndDoubleSidedSwapsThem) {
  struct TCase {
    bool polygons, doubleSided;
  };
  const TCase cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const TCase& c : cases) {
    TDae dae;
    dae.polygons = c.polygons, dae.doubleSided = c.doubleSided;
    T3D_VertexArray v;
    TIntArray i;
    std::string reason;
    ASSERT_TRUE(Read(dae, nullptr, v, i, reason)) << reason;
    ASSERT_EQ(v.size(), 3u);
    // Corner order is vertices 0, 1, 2 for triangles and 2, 1, 0 for polygons, reversed when
    // double-sided: the third corner tells them apart.
    const bool forward = c.polygons == c.doubleSided;
    // Of the three points used, only point 2 has y 1, so the end of the index list at which it
    // appears reveals the winding.
    EXPECT_EQ(v[size_t(i[2])].Position.y, forward ? 1.0f : 0.0f) << c.polygons << c.doubleSided;
    EXPECT_EQ(v[size_t(i[0])].Position.y, forward ? 0.0f : 1.0f) << c.polygons << c.doubleSided;
  }
  // A file with both reads only the polygons.
  TDae both;
  both.polygons = true;
  std::string text = both.Text();
  // The added triangle uses point 3 for all its corners and stands after the polygons in the same
  // mesh. Had it been read too, some vertex would have z 1.
  text.insert(text.find("</mesh>"),
              "<triangles><input source=\"#vertices\"/><p>3 0 0 3 0 0 3 0 0</p></triangles>");
  auto root = TXML::CreateFromText(text);
  T3D_VertexArray v;
  TIntArray i;
  std::string reason;
  ASSERT_TRUE(Collada_ReadGeometry(*root, "Box", MESH_NORMALMAPPED, 0, nullptr, v, i, reason));
  for (const T3D_Vertex& x : v) EXPECT_NE(x.Position.z, 1.0f);
}

TEST_F(Collada, TextureCoordinatesByStrideAndTheUpAxis) {
  TDae dae;
  dae.stride = 3;
  // The 9s are filler that must be skipped. Texture number 2 starts at float 2 * 3 = 6, giving 0.5
  // and 0.75; a stride of 2 would start at float 4 and give 0.4 and 9.
  dae.uvs = "0.1 0.2 9  0.3 0.4 9  0.5 0.75 9";
  dae.up = "Z_UP";
  dae.positions = "1 2 3  4 5 6  7 8 9";
  T3D_VertexArray v;
  TIntArray i;
  std::string reason;
  ASSERT_TRUE(Read(dae, nullptr, v, i, reason)) << reason;
  const T3D_Vertex& last = v[size_t(i[2])];
  EXPECT_FLOAT_EQ(last.UV[0], 0.5f);
  EXPECT_FLOAT_EQ(last.UV[1], 0.25f);  // stored as 1 - v
  // Z_UP swaps y and z with no change of sign: (7, 8, 9) becomes (7, 9, 8), and the normal (0, 0,
  // 1) becomes (0, 1, 0).
  EXPECT_TRUE(Vec3_Equal(last.Position, {7, 9, 8}));
  EXPECT_TRUE(Vec3_Equal(last.Normal, {0, 1, 0}));
}

TEST_F(Collada, SkinKeepsTheFourHeaviestInfluencesAndTheJointTree) {
  TDae dae;
  // Vertex 0 has six influences; vertices 1 and 2 one each.
  dae.controllers = Controllers(3, "6 1 1", "0 0 1 1 2 2 0 3 1 4 2 5  1 5  2 0", "0.05 0.3 0.1 0.2 0.25 0.1");
  dae.scene = kScene;
  T3D_Skin skin;
  T3D_VertexArray v;
  TIntArray i;
  std::string reason;
  // The skinned format and a skin to fill are both passed here, unlike in the static cases, which
  // pass a null skin.
  ASSERT_TRUE(Read(dae, &skin, v, i, reason, MESH_SKINNED)) << reason;
  ASSERT_EQ(skin.Bones.size(), 3u);
  EXPECT_EQ(skin.RootBone, 0);
  EXPECT_EQ(skin.Bones[0].NodeName, "Hips");
  EXPECT_EQ(skin.Bones[2].NodeName, "Arm");
  EXPECT_EQ(skin.Bones[0].Parent, -1);
  EXPECT_EQ(skin.Bones[1].Parent, 0);
  EXPECT_EQ(skin.Bones[2].Parent, 1);
  EXPECT_FLOAT_EQ(skin.Bones[2].InverseBind.m[7], -2.0f);
  EXPECT_FLOAT_EQ(skin.BindShape.m[11], 1.0f);
  const T3D_Vertex& first = v[size_t(i[0])];
  // Weights 0.3 (joint 1), 0.25 (joint 1), 0.2 (joint 0), 0.1 (joint 2), heaviest first, not renormalised.
  EXPECT_FLOAT_EQ(first.Weights[0], 0.3f);
  // Joint 1 appears twice because influences of the same joint are kept apart, not added up to
  // 0.55.
  EXPECT_FLOAT_EQ(first.Weights[1], 0.25f);
  EXPECT_FLOAT_EQ(first.Weights[2], 0.2f);
  // Two influences tie at 0.1 and one is dropped. Both belong to joint 2, so the check holds
  // whichever survives. The four kept weights add up to 0.85.
  EXPECT_FLOAT_EQ(first.Weights[3], 0.1f);
  EXPECT_EQ(first.Bones[0], 1);
  EXPECT_EQ(first.Bones[1], 1);
  EXPECT_EQ(first.Bones[2], 0);
  // Vertex 1 begins after the six pairs of vertex 0. Its pair "1 5" means joint 1 with weight
  // number 5, which is 0.1.
  EXPECT_FLOAT_EQ(v[size_t(i[1])].Weights[0], 0.1f);
  EXPECT_EQ(v[size_t(i[1])].Bones[0], 1);
}

TEST_F(Collada, AnimationsTakeDefaultsFromTheTreeAndKeysByNodeName) {
  TDae dae;
  dae.controllers = Controllers(3, "1 1 1", "0 0 1 0 2 0", "1");
  dae.scene = kScene;
  // Hips and Arm have key sources and Spine has none, so one file covers both keyed and default
  // tracks.
  dae.animations =
      "<library_animations><animation id=\"take\">"
      "<source id=\"Hips_matrix-input\"><float_array>0 0.5</float_array></source>"
      "<source id=\"Hips_matrix-output\"><float_array>" +
      Floats16(Matrix_Identity()) + Floats16(Matrix_Translation(1, 0, 0)) +
      "</float_array></source>"
      "<source id=\"Arm_matrix-input\"><float_array>0 1.25</float_array></source>"
      "<source id=\"Arm_matrix-output\"><float_array>" +
      Floats16(Matrix_Identity()) + Floats16(Matrix_Identity()) +
      "</float_array></source></animation></library_animations>\n";
  const std::string path = Write("walk.dae", dae.Text());
  T3D_Render render;
  // An undefined format leaves the choice to the load: a file with a skin makes the mesh skinned.
  const int32_t slot = render.Mesh_Create(MESH_UNDEFINED, "Box", 1);
  render.Mesh_Load(slot, path, "Box", 0);
  T3D_Mesh* mesh = render.Mesh_Get(slot);
  EXPECT_EQ(mesh->VertexFormat, MESH_SKINNED);
  EXPECT_EQ(mesh->VertexCount, 3);
  mesh->LoadAnimation(path, "Walk");
  // Loading the same name again appends a second animation instead of replacing the first, and
  // each bone gains a track for it, so track numbers stay equal to animation numbers.
  mesh->LoadAnimation(path, "Walk");
  ASSERT_EQ(mesh->Skin.Animations.size(), 2u);
  // Hips ends at 0.5 s and Arm at 1.25 s; the later one counts, in milliseconds.
  EXPECT_EQ(mesh->Skin.Animations[0].Duration, 1250);  // the largest key of any bone
  const T3D_SkinBone& spine = mesh->Skin.Bones[1];
  ASSERT_EQ(spine.Tracks.size(), 2u);
  EXPECT_TRUE(spine.Tracks[0].Keys.empty());  // no source of its own
  // The default is the matrix of the bone's own node, here Spine's y offset of 3 in kScene.
  EXPECT_FLOAT_EQ(spine.Tracks[0].Default.m[7], 3.0f);
  EXPECT_EQ(mesh->Skin.Bones[0].Tracks[1].Keys.size(), 2u);
  EXPECT_FLOAT_EQ(mesh->Skin.Bones[0].Tracks[1].Keys[1].m[3], 1.0f);

  // Without a skin the undefined format becomes the normal-mapped one.
  TDae plain;
  const int32_t other = render.Mesh_Create(MESH_UNDEFINED, "Plain", 1);
  render.Mesh_Load(other, Write("plain.dae", plain.Text()), "Box", 0);
  EXPECT_EQ(render.Mesh_Get(other)->VertexFormat, MESH_NORMALMAPPED);
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(Collada, NamesAndTexturesOfAFile) {
  TDae dae;
  dae.scene = kScene;
  dae.extra =
      "<geometry name=\"Empty\"><mesh><source><float_array "
      "count=\"0\"></float_array></source></mesh></geometry>"
      "<geometry name=\"Second\"><mesh><source><float_array count=\"3\">1 2 "
      "3</float_array></source></mesh></geometry>";
  std::string text = dae.Text();
  // Links the image to Box in steps: the target StoneMat in kScene, its effect StoneFx, the
  // sampler StoneImg-sampler, then the image StoneImg. The path mixes both kinds of slash, and
  // only the part after the last one is expected back.
  text.insert(
      text.find("</COLLADA>"),
      "<library_materials><material id=\"StoneMat\" name=\"StoneMat\"><instance_effect "
      "url=\"#StoneFx\"/></material>"
      "</library_materials><library_effects><effect "
      "id=\"StoneFx\"><profile_COMMON><technique><lambert><diffuse>"
      "<texture texture=\"StoneImg-sampler\"/></diffuse></lambert></technique></profile_COMMON></effect>"
      "</library_effects><library_images><image "
      "id=\"StoneImg\"><init_from>C:\\art\\maps/stone_d.tga</init_from>"
      "</image></library_images>");
  const std::string path = Write("named.dae", text);
  T3D_Render render;
  TStringArray names;
  render.Mesh_FindNames(path, names);
  // Empty is left out because its float array holds no numbers.
  EXPECT_EQ(names, (TStringArray{"Box", "Second"}));
  std::string texture;
  render.Mesh_FindFirstTexture(path, "Box", texture);
  EXPECT_EQ(texture, "stone_d.tga");
  EXPECT_EQ(Find_Texture_XML(path, "Nothing"), "");
  // The editor's log hears each look-up; the game (no hook) logs nothing.
  static std::vector<std::string> lines;
  // The list is static so that the lambda can use it without a capture, and therefore keeps its
  // lines if the test runs again in the same process.
  lines.clear();
  Render_LogProc = [](const std::string& line) { lines.push_back(line); };
  names.clear();
  Find_Names_XML(path, names);
  Find_Texture_XML(path, "Box");
  // The hook is global too; left set, it would go on collecting lines from later tests.
  Render_LogProc = nullptr;
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Find_Names_XML(" + path + ")", "Find_Texture_XML(" + path + ",Box)"}));
}

TEST_F(Collada, HostileFilesLoadNothing) {
  struct TCase {
    const char* what;
    TDae dae;
    const char* reason;
  };
  std::vector<TCase> cases;
  // Each case starts from a fresh valid file and changes one thing, so the expected reason can
  // come from that change alone.
  auto add = [&](const char* what, auto change, const char* reason) {
    TDae d;
    change(d);
    cases.push_back({what, d, reason});
  };
  add(
      "vertex number past the positions", [](TDae& d) { d.p = "0 0 0 1 0 1 9 0 2"; },
      "INDEX OUTSIDE ITS ARRAY");
  add(
      "normal number past the normals", [](TDae& d) { d.p = "0 5 0 1 0 1 2 0 2"; },
      "INDEX OUTSIDE ITS ARRAY");
  // The number fits in 32 bits, but multiplied by the stride of 2 it no longer does, so a range
  // check made after a 32-bit product could be fooled.
  add(
      "huge texture number", [](TDae& d) { d.p = "0 0 2147483647 1 0 1 2 0 2"; }, "INDEX OUTSIDE ITS ARRAY");
  add(
      "negative vertex number", [](TDae& d) { d.p = "0 0 0 -1 0 1 2 0 2"; }, "INDEX OUTSIDE ITS ARRAY");
  // The second corner has its vertex number but lacks the normal and texture numbers.
  add(
      "short polygon", [](TDae& d) { d.polygons = true, d.p = "0 0 0 1"; }, "INDEX OUTSIDE ITS ARRAY");
  // One joint more than the limit of 128.
  add(
      "129 joints", [](TDae& d) { d.controllers = Controllers(129, "1", "0 0", "1"); },
      "MORE THAN 128 BONES");
  for (TCase& c : cases) {
    Engine_ClearErrorText();
    const std::string path = Write("bad.dae", c.dae.Text());
    T3D_Render render;
    const int32_t slot = render.Mesh_Create(MESH_UNDEFINED, "Box", 1);
    render.Mesh_Load(slot, path, "Box", 0);
    // A refused load leaves no vertices behind, even where earlier corners were valid.
    EXPECT_EQ(render.Mesh_Get(slot)->VertexCount, 0) << c.what;
    EXPECT_EQ(Engine_ErrorText(), "\n\rLoad_Geometry_XML(" + path + ") -> " + c.reason + "!") << c.what;
  }
  // Structural gaps refuse with their own reasons.
  for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
           {"<COLLADA/>", "GEOMETRY NOT FOUND"},
           {"<COLLADA><library_geometries><geometry "
            "name=\"Box\"><mesh/></geometry></library_geometries></COLLADA>",
            "NO TRIANGLES"},
           {"<COLLADA><library_geometries><geometry name=\"Box\"><mesh><triangles><p>0</p></triangles></mesh>"
            "</geometry></library_geometries></COLLADA>",
            "NO INDEX LIST"}}) {
    auto root = TXML::CreateFromText(text);
    T3D_VertexArray v;
    TIntArray i;
    std::string why;
    // The direct call reports through why, so these reasons carry no path or function name.
    EXPECT_FALSE(Collada_ReadGeometry(*root, "Box", MESH_NORMALMAPPED, 1, nullptr, v, i, why));
    EXPECT_EQ(why, reason);
    EXPECT_TRUE(v.empty());
  }
  // The last hostile case left its message in the error text, which the exact comparison below
  // would otherwise include.
  Engine_ClearErrorText();
  T3D_VertexArray v;
  TIntArray i;
  EXPECT_FALSE(Load_Geometry_XML(folder_ + "/none.dae", "Box", MESH_NORMALMAPPED, 0, nullptr, v, i));
  EXPECT_EQ(Engine_ErrorText(), "\n\rLoad_Geometry_XML(" + folder_ + "/none.dae) -> FILE NOT FOUND!");
}

}  // namespace

// Arena scene files: settings, objects and their defaults, refused files, the tag filter and the
// main pixel shader names.
#include <gtest/gtest.h>

#include <fstream>

#include "battle/ArenaScene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "tests/support/TestSupport.h"

namespace {

// GoogleTest builds a new fixture for each test, so the folder settings and scene_ start fresh.
// Within one test scene_ lives on from read to read, which the settings-only and missing-file
// tests depend on. Wall has both a mesh and a texture file, while Dummy has a mesh only.
class ArenaSceneFile : public ::testing::Test {
 protected:
  // The error text is global to the engine, so it is cleared here; otherwise a message from an
  // earlier test could reach the checks of the next one.
  void SetUp() override {
    Engine_ClearErrorText();
    folders_.ProgramFolder = NativeToEnginePath(folder_.File(""));
    folders_.InterfaceFolder = folders_.ProgramFolder + "Interface\\";
    Touch("Wall.D3D");
    Touch("Wall.DDS");
    Touch("Dummy.D3D");
  }
  // The content is a single letter, so these tests rely on a file being present, not on it being a
  // real mesh or texture.
  void Touch(const std::string& name) { std::ofstream(folder_.File(name)) << "x"; }
  // Binary mode keeps the \r\n pairs byte for byte; text mode on Windows would turn them into
  // \r\r\n. The file name is fixed, so a second call overwrites the first file.
  std::string Write(const std::string& text) {
    std::ofstream(folder_.File("Test.aes"), std::ios::binary) << text;
    return NativeToEnginePath(folder_.File("Test.aes"));
  }
  // With whole set to false only part of the settings is taken over. scene_ is not reset here, so
  // a second call works on what the first one left.
  bool Read(const std::string& text, bool whole = true) {
    return Arena_ReadSceneFile(Write(text), folders_, whole, scene_, 0.75f);
  }

  TTestFolder folder_{"arena_scene"};
  TArenaFileFolders folders_;
  TSceneInfo scene_;
};

// Ends inside [Scene] with a line break, so a test can append object sections directly. The camera
// values Angle_X=-0.5 and Distance=7 are the ones a later settings-only read must leave alone.
const char* const SceneSettings =
    "[Scene]\r\nUseShadow=Yes\r\nSunPower=30\r\nFog=1\r\nFogDistance=80\r\nFogStrength=0.5\r\n"
    "LightColor=255\r\nColorize_Color=0\r\nAngle_X=-0.5\r\nDistance=7\r\nTarget_pos=1,2,3\r\n";

TEST_F(ArenaSceneFile, ReadsSettingsObjectsAndTheirDefaults) {
  ASSERT_TRUE(Read(std::string(SceneSettings) +
                   "[Lost]\r\nName=Missing\r\nMesh_Type=Textured\r\nMeshName=Missing\r\n"
                   "[Wall]\r\nUID=7\r\nName=Wall\r\nMesh_Type=NormalMapped\r\nMeshName=wall\r\n"
                   "Texture=Other\\Wall.tga\r\nScale=0\r\nColorization_Color=0\r\nSides=two sided\r\n"
                   "Alpha=weird\r\nOrientation=0,0,0.001\r\nX=1.5\r\nTags=town road\r\n"
                   "[Field]\r\nName=Any\r\nMesh_Type=Textured\r\nMeshName=HexBattleField\r\n"
                   "[Smoke]\r\nName=Smoke\r\nMesh_Type=Emitter\r\nSpeed=2.5\r\nWaveInvert=y\r\n"));
  // Neither the dropped object nor the unknown Alpha word counts as an error; both are settled
  // without a message.
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
  EXPECT_TRUE(scene_.UseShadow);
  EXPECT_EQ(scene_.SunPower, 30);
  EXPECT_FLOAT_EQ(scene_.FogDistance, 80);
  EXPECT_FLOAT_EQ(scene_.FogStrength, 0.5f);
  // The file says 0, yet white comes back, so a zero tint is replaced. The wall's
  // Colorization_Color below follows the same rule.
  EXPECT_EQ(scene_.Colorize_Color, 0xFFFFFF);
  // 255 is 0x0000FF, so the lowest byte goes to x and is scaled to 0..1: 255 / 255 = 1.
  EXPECT_FLOAT_EQ(scene_.LightColorV.x, 1);
  EXPECT_FLOAT_EQ(scene_.Angle_X, -0.5f);
  EXPECT_FLOAT_EQ(scene_.Target_pos.z, 3);

  ASSERT_EQ(scene_.Objects.size(), 3u);  // the object without a mesh file is dropped
  const TObjectInfo& wall = scene_.Objects[0];
  EXPECT_EQ(wall.UID, 7);
  EXPECT_EQ(wall.Kind, akNormalMapped);
  // A scale of 0 becomes 100, whereas a negative one makes the whole file fail, as
  // RefusesBrokenFiles shows.
  EXPECT_EQ(wall.Scale, 100);
  EXPECT_EQ(wall.Colorization_Color, 0xFFFFFF);
  // The file has no such key for the wall, so this is the plain default.
  EXPECT_EQ(wall.Specular_SRE, 100);
  EXPECT_EQ(wall.Sides, sdTwoSided);
  EXPECT_EQ(wall.Alpha, amNone);
  // The vector 0,0,0.001 is too short to use and is replaced. Merely normalising it would have
  // given z = 1 and y = 0.
  EXPECT_NEAR(wall.Orientation.y, 1, 1e-5);
  EXPECT_FLOAT_EQ(wall.X, 1.5f);
  // Only the base name of Other\Wall.tga survives: the folder part is dropped and the extension
  // becomes DDS, which finds the file made in SetUp.
  EXPECT_EQ(wall.Texture, scene_.Folder + "Wall.DDS");
  EXPECT_EQ(wall.Path, scene_.Folder);
  // The index counts kept objects. The field is the third object section in the file, but with the
  // first one dropped it sits at 1.
  EXPECT_EQ(scene_.HexObject, 1);
  // The hex field gets a fixed texture path. SetUp creates neither this file nor a HexBattleField
  // mesh, and still the object is kept without the error image.
  EXPECT_EQ(scene_.Objects[1].Texture, folders_.InterfaceFolder + "Common\\HEX_grid.DDS");
  EXPECT_EQ(scene_.Objects[2].Kind, akEmitter);
  EXPECT_FLOAT_EQ(scene_.Objects[2].Emitter.Speed, 2.5f);
  EXPECT_TRUE(scene_.Objects[2].Emitter.WaveInvert);
}

TEST_F(ArenaSceneFile, MissingTextureFallsBackToErrorImage) {
  ASSERT_TRUE(Read("[Scene]\r\n[A]\r\nName=Dummy\r\nMesh_Type=Textured\r\nTexture=Nothing\r\n"));
  ASSERT_EQ(scene_.Objects.size(), 1u);
  // The test creates no Error.tga either, so the fallback path is handed out whether or not that
  // image exists.
  EXPECT_EQ(scene_.Objects[0].Texture, folders_.ProgramFolder + "Error.tga");
}

TEST_F(ArenaSceneFile, SceneWithoutObjectsHasNoHexField) {
  // A leftover index from an earlier scene must not survive the read; -1 stands for no hex field.
  scene_.HexObject = 3;
  ASSERT_TRUE(Read("[Scene]\r\nGamma=90\r\n"));
  EXPECT_TRUE(scene_.Objects.empty());
  EXPECT_EQ(scene_.HexObject, -1);
  EXPECT_EQ(scene_.Gamma, 90);
}

TEST_F(ArenaSceneFile, SettingsOnlyKeepsCameraAndObjects) {
  ASSERT_TRUE(Read(std::string(SceneSettings) + "[A]\r\nName=Dummy\r\nMesh_Type=Textured\r\n"));
  // The second file also carries camera keys. SunPower goes from 30 to 5, while Angle_X=2 and
  // Distance=1 are ignored.
  ASSERT_TRUE(Read("[Scene]\r\nSunPower=5\r\nAngle_X=2\r\nDistance=1\r\n", false));
  EXPECT_EQ(scene_.SunPower, 5);
  EXPECT_FLOAT_EQ(scene_.Angle_X, -0.5f);
  EXPECT_FLOAT_EQ(scene_.Distance, 7);
  EXPECT_EQ(scene_.Objects.size(), 1u);
}

TEST_F(ArenaSceneFile, MissingFileGivesOneErrorLineAndTheDefaultScene) {
  // A good scene is loaded first so that the object list has something to lose when the next read
  // fails.
  ASSERT_TRUE(Read(std::string(SceneSettings) + "[A]\r\nName=Dummy\r\nMesh_Type=Textured\r\n"));
  std::string missing = NativeToEnginePath(folder_.File("Nowhere.aes"));
  EXPECT_FALSE(Arena_ReadSceneFile(missing, folders_, true, scene_, 0.75f));
  // The exact comparison works because the successful read before it adds no text. A message opens
  // with "\n\r", line feed first, which lets RefusesBrokenFiles count messages by their '\n'.
  EXPECT_EQ(Engine_ErrorText(), "\n\rArena_LoadScene(" + missing + ") -> FILE NOT FOUND!");
  EXPECT_TRUE(scene_.Objects.empty());
  EXPECT_EQ(scene_.Gamma, 100);
  EXPECT_EQ(scene_.LightRotate, 45);
}

// Each broken file is refused whole with one error line naming it.
TEST_F(ArenaSceneFile, RefusesBrokenFiles) {
  const std::string longName(300, 'a');
  // After the first two cases the section order is right and one fault remains to cause the
  // refusal. For example, 1e+99 is beyond the float maximum of about 3.4e38, so it would become
  // infinite.
  const std::pair<const char*, std::string> cases[] = {
      {"no scene section", "[Other]\r\nGamma=1\r\n"},
      {"scene not first", "[A]\r\n[Scene]\r\n"},
      {"infinite real", "[Scene]\r\nFogStrength=1e+99\r\n"},
      {"huge distance", "[Scene]\r\nDistance=99999999\r\n"},
      {"colour out of range", "[Scene]\r\nBkgColor=99999999\r\n"},
      {"fog without distance", "[Scene]\r\nFog=1\r\nFogDistance=0\r\n"},
      {"negative scale", "[Scene]\r\n[A]\r\nName=Dummy\r\nScale=-50\r\n"},
      {"long name", "[Scene]\r\n[A]\r\nName=" + longName + "\r\n"},
      {"wildcard name", "[Scene]\r\n[A]\r\nName=*\r\n"},
      {"position far away", "[Scene]\r\n[A]\r\nName=Dummy\r\nX=1e+9\r\n"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Without this, a message left by the previous case could be counted too and the check for
    // exactly one would fail.
    Engine_ClearErrorText();
    std::string file = Write(text);
    EXPECT_FALSE(Arena_ReadSceneFile(file, folders_, true, scene_, 0.75f));
    std::string errors = Engine_ErrorText();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("Arena_LoadScene(" + file + ")"), std::string::npos) << errors;
    EXPECT_TRUE(scene_.Objects.empty());
  }
}

TEST_F(ArenaSceneFile, TooManyObjectsAreRefused) {
  std::string text = "[Scene]\r\n";
  // The sections share one name and still count separately. The number is simply well above the
  // limit; the limit itself is not pinned here.
  for (int i = 0; i < 5000; ++i) text += "[O]\r\n";
  EXPECT_FALSE(Read(text));
  EXPECT_NE(Engine_ErrorText().find("TOO MANY OBJECTS"), std::string::npos);
}

struct TTagCase {
  const char* list;
  const char* tags;
  bool visibleBefore;
  bool visibleAfter;
};

TEST(ArenaTags, ShowAndHideByTagList) {
  // A plain tag shows the object if the list has it and hides it otherwise. A tag with a minus
  // works the other way: "-water" hides under "water" and shows under "road". An entry also
  // matches inside a longer tag, as "town" does in "towns". Case and outer spaces do not matter,
  // and an empty list or a lone "-" shows the object.
  const TTagCase cases[] = {
      {"road town -collision", "town", false, true},
      {"road town -collision", "collision", true, false},
      {"road town -collision", "", false, false},  // untagged: unchanged
      {"road town -collision", "", true, true},
      {"water", "-water", true, false},
      {"road", "-water", false, true},
      {"town", "towns", false, true},
      {"", "collision", false, true},
      {"  Road  ", "ROAD", false, true},
      {"road  town", "town", true, false},  // two spaces end the list
      {"forest", "town", true, false},
      {"-", "town", false, true},
      {"road -town", "road -water", false, true},
  };
  for (const TTagCase& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.tags);
    // Untagged objects keep their old visibility, so a scene reused between cases would carry one
    // result into the next.
    TSceneInfo scene;
    scene.Objects.resize(1);
    scene.Objects[0].Tags = c.tags;
    scene.Objects[0].Visible = c.visibleBefore;
    Arena_SetTags(scene, c.list);
    EXPECT_EQ(scene.Objects[0].Visible, c.visibleAfter);
  }
}

TEST(ArenaPixelShader, NameFollowsKindSidesSpecularAndTestMode) {
  struct TCase {
    TArenaObjectKind kind;
    TArenaSides sides;
    bool useSpecular;
    TArenaSpecularType specular;
    bool testMode;
    const char* shader;
  };
  // The name is put together from parts: two-sided normal-mapped Phong gives "Normaled" + "_DS" +
  // "_Phong" + "_PS.bin". Test mode takes the place of the specular part. Textured objects ignore
  // specular, billboards and grass ignore sides, and unknown kinds and emitters get an empty name.
  const TCase cases[] = {
      {akNormalMapped, sdTwoSided, true, stPhong, false, "Normaled_DS_Phong_PS.bin"},
      {akSkinned, sdConvex, true, stCookTorrance, false, "Normaled_Cook_PS.bin"},
      {akNormalMapped, sdConvex, true, stPhong, true, "Normaled_Test_PS.bin"},
      {akBillBoard, sdTwoSided, false, stNone, true, "Flat_Test_PS.bin"},
      {akTextured, sdTwoSided, false, stNone, true, "Textured_DS_Test_PS.bin"},
      {akTextured, sdConvex, true, stPhong, false, "Textured_PS.bin"},
      {akGrass, sdTwoSided, false, stNone, false, "Grass_PS.bin"},
      {akTreeComa, sdConvex, false, stNone, false, "TreeComa_PS.bin"},
      {akWater, sdConvex, false, stNone, false, "Water_PS.bin"},
      {akUnknown, sdConvex, false, stNone, false, ""},
      {akEmitter, sdConvex, false, stNone, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.shader);
    TObjectInfo o;
    o.Kind = c.kind;
    o.Sides = c.sides;
    o.UseSpecular = c.useSpecular;
    o.SpecularType = c.specular;
    EXPECT_EQ(Arena_MainPixelShader(o, c.testMode), c.shader);
  }
}

}  // namespace

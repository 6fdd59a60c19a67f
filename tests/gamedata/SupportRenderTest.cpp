// The shared renderer set-up on an offscreen device: default sprites and their copies, sprites
// from image files, models into new mesh slots, the GUI quads, the interface fonts and
// screenshots read back from a drawn target.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Options.h"
#include "gamedata/Support/Screenshot.h"
#include "gamedata/Support/SupportRender.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Take the place of the device's sleep and halt hooks during a test, so that neither can delay or
// stop the run.
void NoSleep(int32_t) {}
void NoHalt() {}

// A 32-bit TGA, top row first, from 0xAARRGGBB texels.
std::string Tga(int w, int h, const std::vector<uint32_t>& texels) {
  std::string f(18, '\0');
  // Type 2 is uncompressed true colour. Width and height are stored low byte first, so a width of
  // 54 becomes 0x36, 0. Bit 0x20 of byte 17 marks the top row as first.
  f[2] = 2, f[12] = char(w), f[13] = char(w >> 8), f[14] = char(h), f[15] = char(h >> 8);
  f[16] = 32, f[17] = 0x20;
  // The low byte goes out first, giving blue, green, red, alpha: 0xFF808080 is written as 80 80 80
  // FF.
  for (uint32_t t : texels)
    for (int k = 0; k < 4; ++k) f.push_back(char(t >> (8 * k)));
  return f;
}

// An 8 x 8 DXT1 picture of one level.
std::string Dds8x8() {
  // The 128 bytes are the 4-byte magic and the 124-byte header. DXT1 packs 4 x 4 texels into 8
  // bytes, so 8 x 8 texels take four blocks, the 32 bytes added at the end.
  std::string f(128, '\0');
  std::memcpy(f.data(), "DDS ", 4);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  // Header size, height, width and number of levels, at their offsets from the start of the file.
  put(4, 124), put(12, 8), put(16, 8), put(28, 1);
  std::memcpy(&f[84], "DXT1", 4);
  return f + std::string(32, '\x55');
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the expected state set by applying the pairs to a fresh one, so a test can compare all
// states at once. The count has to cover the whole table, as pairs beyond it are left out of the
// expectation.
T3D_RenderStates StatesOf(const TRenderStatePair* pairs, size_t count) {
  T3D_RenderStates states;
  for (size_t i = 0; i < count; ++i) RenderState_SetField(pairs[i].Mask, pairs[i].Value, states);
  return states;
}

// Gives each test its own program folder and a 64 x 64 renderer without a window. The device hooks
// and the error text are global, so SetUp replaces or clears them and TearDown puts them back for
// the next test.
class SupportRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSleep_ = D3D_SleepProc, savedHalt_ = D3D_HaltProc;
    D3D_SleepProc = NoSleep, D3D_HaltProc = NoHalt;
    Engine_ClearErrorText();
    // The sprite shaders, as the game ships them in the interface folder.
    for (const char* name : {"Sprite_VS.glsl", "Sprite_PS.glsl"}) {
      // copy_file makes no directories, so the target folder must exist first. This also creates
      // Interface, which the copy of Unknown.tga below relies on.
      folder_.MakeFolder("Interface/Shaders");
      fs::copy_file(fs::path(TV_SOURCE_DIR) / "data/Interface/Shaders" / name,
                    folder_.Native("Interface/Shaders/") / name);
    }
    // And the game's own fall-back picture, as the build makes it.
    fs::copy_file(fs::path(TV_PROGRAM_DIR) / "Interface/Unknown.tga",
                  folder_.Native("Interface/Unknown.tga"));
    // Data is set before the renderer is made because the set-up takes its options, such as
    // anti-aliasing, from there.
    support_.Data = &folder_.Data;
    ASSERT_TRUE(Support_InitRender(support_, nullptr, 64, 64, false));
    support_.GuiPassName = "GUI";
  }
  void TearDown() override {
    // The renderer goes down while the replaced hooks are still in place; only then are the saved
    // ones restored.
    Support_Shutdown(support_);
    D3D_SleepProc = savedSleep_, D3D_HaltProc = savedHalt_;
    Engine_ClearErrorText();
  }
  T3D_Render& Render() { return *support_.Render; }
  T3D_Sprite& Sprite(int32_t slot) { return *Render().Sprite_Get(slot); }
  // Names the first texture only; a sprite without textures gives an empty name instead of an
  // index out of range.
  std::string TextureName(const T3D_Sprite& sprite) {
    return sprite.Textures.empty() ? "" : Render().Texture_Get(sprite.Textures[0].Slot)->Name;
  }

  // Declared before support_, which points into its Data: members are destroyed in reverse order,
  // so the data outlives its user.
  TProgramFolder folder_{"SupportRender"};
  TSupportRender support_;
  void (*savedSleep_)(int32_t) = nullptr;
  void (*savedHalt_)() = nullptr;
};

TEST_F(SupportRenderTest, InitRenderMakesTheRendererOnceAndTakesAntiAliasingFromTheOptions) {
  EXPECT_TRUE(support_.RenderCreated);
  EXPECT_EQ(Render().PresentParams.multiSampleType, 0);
  T3D_Render* first = support_.Render.get();
  folder_.Write("User/Options_Game.ini", "[Main]\r\nRender_AntiAliasing=Yes");
  Options_LoadGameIni(folder_.Data, folder_.Engine("User\\"));
  // The second call, with another size, must keep the renderer object and only renew its
  // parameters. The multisample type moves from 0 to what the device offers, because the option
  // was loaded in between.
  ASSERT_TRUE(Support_InitRender(support_, nullptr, 32, 32, false));
  EXPECT_EQ(support_.Render.get(), first);
  EXPECT_EQ(Render().PresentParams.multiSampleType, Render().Caps.MultiSampleType);
  EXPECT_EQ(Render().PresentParams.presentationInterval, 1);
}

TEST_F(SupportRenderTest, DefaultSpritesHaveTheSpriteShadersAndStates) {
  int32_t slot = -1;
  Sprite_InitDefault(support_, slot);
  ASSERT_GE(slot, 0);
  const T3D_Sprite& sprite = Sprite(slot);
  EXPECT_EQ(sprite.States, StatesOf(DefaultSpriteStates, 5));
  ASSERT_EQ(sprite.Shaders.size(), 2u);
  for (const T3D_PassShader& shader : sprite.Shaders) {
    EXPECT_EQ(shader.PassName, "GUI");
    EXPECT_GE(shader.Shader, 0);
  }
  EXPECT_EQ(sprite.Shaders[0].Kind, 1);  // vertex
  EXPECT_EQ(sprite.Shaders[1].Kind, 0);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  // A second default sprite gets a slot of its own; the first is not handed out again.
  EXPECT_NE(Sprite_CreateDefault(support_), slot);
}

TEST_F(SupportRenderTest, SpriteLoadPicksTheFileOnDiskOrTheFallBack) {
  folder_.Write("Icons/Sword.DDS", Dds8x8());
  folder_.Write("Icons/Shield.TGA", Tga(4, 2, std::vector<uint32_t>(8, 0xFF00FF00)));
  struct TCase {
    const char* name;
    const char* texture;
    float width;
  };
  const TCase cases[] = {
      {"Icons\\Sword", "sword.dds", 8},           // no extension, only the .DDS on disk
      {"Icons\\Sword.tga", "sword.dds", 8},       // a missing .tga is tried as .DDS
      {"Icons\\Shield", "shield.tga", 4},         // no extension
      {"Icons\\Shield.dds", "shield.tga", 4},     // a missing .dds is tried as .TGA
      {"Icons\\Missing.tga", "unknown.tga", 16},  // the interface folder's picture
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t slot = Sprite_Load(support_, folder_.Engine(c.name), true);
    const T3D_Sprite& sprite = Sprite(slot);
    // Texture names are in lower case and without the folder, whatever the case on disk. The width
    // tells the pictures apart as well: 8 for the DDS, 4 for the TGA and 16 for the fall-back.
    EXPECT_EQ(TextureName(sprite), c.texture);
    EXPECT_EQ(sprite.Width, c.width);
    ASSERT_FALSE(sprite.Textures.empty());
    EXPECT_EQ(sprite.Textures[0].Clamp, 1);
    EXPECT_EQ(sprite.States, StatesOf(DefaultSpriteStates, 5));
  }
  // The last argument of Sprite_Load ends up in Clamp: true gave 1 above, false gives 0 here, even
  // though the same image was loaded before.
  EXPECT_EQ(Sprite(Sprite_Load(support_, folder_.Engine("Icons\\Shield"), false)).Textures[0].Clamp, 0);
}

TEST_F(SupportRenderTest, CloneCopiesTheSpriteAndALaterResizeLeavesTheSourceAlone) {
  folder_.Write("Icons/Coat.tga", Tga(54, 54, std::vector<uint32_t>(54 * 54, 0xFF808080)));
  const int32_t source = Sprite_Load(support_, folder_.Engine("Icons\\Coat.tga"), true);
  // Gives the source a constant, so that the empty list checked on the clone shows that constants
  // are not copied.
  Sprite(source).Constants.Add(0, 0, "Tint", nullptr, 0);
  const int32_t clone = Sprite_Clone(support_, source);
  ASSERT_GE(clone, 0);
  ASSERT_NE(clone, source);
  const T3D_Sprite& a = Sprite(source);
  T3D_Sprite& b = Sprite(clone);
  EXPECT_EQ(b.Width, 54);
  EXPECT_EQ(b.States, a.States);
  EXPECT_EQ(b.Indices, a.Indices);
  EXPECT_EQ(b.Vertices.size(), a.Vertices.size());
  ASSERT_EQ(b.Textures.size(), 1u);
  EXPECT_EQ(b.Textures[0].Slot, a.Textures[0].Slot);  // shared, not reloaded
  EXPECT_EQ(b.Shaders.size(), a.Shaders.size());
  EXPECT_EQ(b.Shaders[0].Shader, a.Shaders[0].Shader);
  EXPECT_TRUE(b.Constants.Constants.empty());  // its own

  // SetSize and Resize are called on the clone alone. Vertices 0 and 2 of the source must still be
  // 54 apart, which would fail if both sprites used one vertex array.
  b.SetSize(0, 26, 26);
  b.Resize();
  EXPECT_EQ(b.Width, 26);
  EXPECT_EQ(a.Width, 54);
  EXPECT_EQ(a.Vertices[2].X - a.Vertices[0].X, 54);
  // A source slot that does not exist gives -1 and no sprite.
  EXPECT_EQ(Sprite_Clone(support_, 999), -1);
}

TEST_F(SupportRenderTest, MeshLoadNewTakesTheFirstMeshOfTheFile) {
  T3D_Render& render = Render();
  const int32_t made = render.Mesh_Create(MESH_GRID, "Banner", 1);
  T3D_VertexArray v(3);
  v[1].Position = {1, 0, 0}, v[2].Position = {0, 1, 0};
  // The two meshes get 4 and 2 indices, so the index count alone tells which of them was read back
  // from the file.
  ASSERT_TRUE(render.Mesh_Get(made)->ImportGeometry(v, TIntArray{0, 1, 1, 2}));
  const int32_t other = render.Mesh_Create(MESH_GRID, "Pole", 1);
  ASSERT_TRUE(render.Mesh_Get(other)->ImportGeometry(v, TIntArray{0, 2}));
  const std::string file = folder_.Engine("Models\\flag.D3D");
  folder_.MakeFolder("Models");
  ASSERT_TRUE(Mesh_Save(render, file, TIntArray{made, other}));

  const int32_t first = Mesh_LoadNew(support_, MESH_GRID, file, "", "");
  EXPECT_EQ(render.Mesh_Get(first)->MeshName, "Banner");
  EXPECT_EQ(render.Mesh_Get(first)->IndexCount, 4);
  // The second mesh is picked by its name in the file and stored under a new one. The original
  // Pole is still in the renderer, so finding FlagPole proves that the new slot took the new name.
  const int32_t named = Mesh_LoadNew(support_, MESH_GRID, file, "Pole", "FlagPole");
  EXPECT_EQ(render.Mesh_Get(named)->IndexCount, 2);
  EXPECT_EQ(render.Mesh_Find("FlagPole"), render.Mesh_Get(named));
}

TEST_F(SupportRenderTest, GuiQuadsJoinTheMapAndArenaScenes) {
  T3D_Render& render = Render();
  T3D_Scene* map = render.Scene_Get(render.Scene_Create("MAP"));
  map->RenderPass_Add("MAIN", 0, 0, 0, 0);
  map->RenderPass_Add("GUI", 0, 0, 0, 0);
  support_.GuiQuadMesh = render.Mesh_Create(MESH_SPRITE, GuiQuadMeshName, 1);

  // The editor has no quad.
  EXPECT_EQ(MapScene_CreateGuiQuad(support_, 0x4000), -1);
  EXPECT_TRUE(map->Meshes.empty());

  // The same call gave -1 before this line although the mesh slot was already set, so it is the
  // GUI pass set-up that allows quads.
  Support_SetupGuiPass(support_, 1920, 1080);
  // Cleared so that the check at the end of the map part can only pass if adding the quad asks for
  // a rebuild of the pass.
  map->RenderPass_Find("GUI")->Rebuild = 0;
  const int32_t index = MapScene_CreateGuiQuad(support_, 0x4000);
  ASSERT_GE(index, 0);
  EXPECT_EQ(support_.MapGuiQuad, index);
  const T3D_SceneMesh* quad = map->Mesh_Get(index);
  EXPECT_EQ(quad->MeshName, GuiQuadMeshName);
  EXPECT_EQ(quad->Mesh, support_.GuiQuadMesh);
  EXPECT_EQ(quad->Visible, 1);
  EXPECT_EQ(quad->AlwaysVisible, 1);
  EXPECT_EQ(quad->SortLayer, 15);
  // The group value given by the caller is passed on unchanged, here 0x4000 and for the arena 73.
  EXPECT_EQ(quad->Groups, 0x4000);
  EXPECT_EQ(quad->States, StatesOf(GuiQuadStates, 7));
  ASSERT_EQ(quad->Shaders.size(), 2u);
  EXPECT_EQ(quad->Shaders[0].PassName, "MAIN");
  EXPECT_EQ(quad->Shaders[0].Kind, 1);
  EXPECT_EQ(map->RenderPass_Find("GUI")->Rebuild, 1);

  // Without an arena scene nothing happens; with one the quad joins it too.
  EXPECT_EQ(ArenaScene_CreateGuiQuad(support_, 73), -1);
  T3D_Scene* arena = render.Scene_Get(render.Scene_Create("ARENA"));
  EXPECT_GE(ArenaScene_CreateGuiQuad(support_, 73), 0);
  EXPECT_EQ(arena->Mesh_Get(support_.ArenaGuiQuad)->Groups, 73);
}

TEST(SupportGui, VirtualSizeFitsSmallScreensToTheReference) {
  struct TCase {
    int32_t w, h, vw, vh;
  };
  // A screen of at least 1500 x 1050 keeps its size. A smaller one grows by the larger of 1500 / w
  // and 1050 / h, keeping its shape: 1280 x 1024 grows by 1500 / 1280 to 1500 x 1200, and 1366 x
  // 768 by 1050 / 768 to 1867.6 x 1050, cut to 1867.
  const TCase cases[] = {
      {1920, 1080, 1920, 1080}, {1500, 1050, 1500, 1050}, {1280, 1024, 1500, 1200},
      {1366, 768, 1867, 1050},  {1500, 1000, 1575, 1050}, {2560, 1000, 2688, 1050},
  };
  for (const TCase& c : cases) {
    int32_t w = 0, h = 0;
    Gui_VirtualSize(c.w, c.h, w, h);
    EXPECT_EQ(w, c.vw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.vh) << c.w << "x" << c.h;
  }
}

TEST_F(SupportRenderTest, LoadFontsFillsTheRoleGroupsWithGreyCopies) {
  // One strip of three glyphs serves every font file.
  std::vector<uint32_t> strip(7 * 4, 0);
  // Columns 2 and 5 stay transparent and part the glyphs, which are 2, 2 and 1 texels wide. Their
  // number matches the three characters of each Charset.
  for (int y = 0; y < 4; ++y)
    for (int x : {0, 1, 3, 4, 6}) strip[size_t(y * 7 + x)] = 0xFFFFFFFF;
  folder_.Write("Fonts/strip.tga", Tga(7, 4, strip));
  for (const char* file : CandaraFontFiles)
    folder_.Write(std::string("Fonts/") + file, "[Font]\r\nTexture=strip.tga\r\nCharset=ABC");
  folder_.Write(std::string("Fonts/") + NumbersFontFile, "[Font]\r\nTexture=strip.tga\r\nCharset=123");

  TGameFonts& f = support_.Fonts;
  Load_Fonts(Render(), folder_.Engine("Fonts\\"), f);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  for (int i = 0; i < CandaraFontCount; ++i) {
    EXPECT_GE(f.Candara[size_t(i)], 0);
    EXPECT_EQ(Render().Font_Get(f.Candara[size_t(i)])->Name, LowerStr(CandaraFontFiles[size_t(i)]));
  }
  EXPECT_EQ(Render().Font_Get(f.Numbers)->Name, "arial_9px_numbers.ini");
  const auto& c = f.Candara;
  // The order of the roles is what counts here: the third is the numbers font, and font13 and
  // font15 each serve two roles.
  const std::array<int32_t, 11> text = {c[font13], c[font15], f.Numbers, c[font11], c[font13], c[font15],
                                        c[font17], c[font19], c[font21], c[font23], c[font25]};
  EXPECT_EQ(f.TextRoles, text);
  const auto& r = f.ScreenRoles;
  EXPECT_EQ((std::array<int32_t, 5>{r[0], r[1], r[2], r[3], r[4]}),
            (std::array<int32_t, 5>{c[font13], c[font15], c[font19], c[font19], c[font21]}));
  EXPECT_EQ((std::array<int32_t, 4>{r[7], r[8], r[9], r[11]}),
            (std::array<int32_t, 4>{c[font25], c[font25], c[font25], c[font19]}));
  // The grey copies: new slots with the glyphs of their source.
  for (int32_t grey : {r[5], r[6], r[10]})
    for (int32_t i : c) EXPECT_NE(grey, i);
  // The top byte is alpha: roles 5 and 6 are see-through grey (0x82 of 0xFF), role 10 is the same
  // grey but opaque.
  EXPECT_EQ(Render().Font_Get(r[5])->Color, 0x828C8C8Cu);
  EXPECT_EQ(Render().Font_Get(r[6])->Color, 0x828C8C8Cu);
  EXPECT_EQ(Render().Font_Get(r[10])->Color, 0xFF8C8C8Cu);
  // A copy shares the texture of its source and differs in colour, so the source must keep its
  // own; font21 is checked to be still white.
  EXPECT_EQ(Render().Font_Get(r[6])->Texture, Render().Font_Get(c[font23])->Texture);
  EXPECT_EQ(Render().Font_Get(c[font21])->Color, 0xFFFFFFFFu);
}

#ifdef TV_PROGRAM_DIR
TEST_F(SupportRenderTest, TheBuiltInterfaceFontsLoad) {
  const std::string folder = NativeToEnginePath(TV_PROGRAM_DIR) + "\\Interface\\Common\\Fonts\\";
  Load_Fonts(Render(), folder, support_.Fonts);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  // The sizes are listed in rising order and each height must exceed the one before, so two sizes
  // that load the same font fail. Starting from 0 also demands a height above zero for the first.
  int32_t lastHeight = 0;
  for (int32_t size : {font11, font13, font15, font17, font19, font21, font23, font25, font30}) {
    const T3D_Font* font = Render().Font_Get(support_.Fonts.Candara[size_t(size)]);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->GlyphHeight, lastHeight) << CandaraFontFiles[size_t(size)];
    lastHeight = font->GlyphHeight;
  }
  int32_t width = 0, height = 0;
  Render().Font_Get(support_.Fonts.Numbers)->TextWidth(u"1234", width, false, 1, height);
  EXPECT_GT(width, 0);
}
#endif

class ScreenshotTest : public SupportRenderTest {
 protected:
  // A 128 x 64 target cleared dark blue-grey with an orange block at x 10..19, y 5..14.
  int32_t DrawTarget() {
    T3D_Render& render = Render();
    const int32_t rt = render.Texture_Create(TEXTURE_RENDERTARGET, 128, 64, 1, D3DFMT_A8R8G8B8, 0);
    TVideoDevice* d = render.Device;
    d->SetRenderTarget(0, render.Texture_Get(rt)->Surface);
    // Direct3D 9 does not allow a depth buffer smaller than the colour target, and this target is
    // larger than the 64 x 64 the renderer was made with.
    d->SetDepthStencilSurface(nullptr);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1, 0);
    // Right and bottom are exclusive, as they are in the rectangles given to RenderTarget_SaveTGA.
    const TVideoRect block{10, 5, 20, 15};
    d->Clear(1, &block, D3DCLEAR_TARGET, 0xFFFF8000, 1, 0);
    return rt;
  }
};

TEST_F(ScreenshotTest, WritesHeaderAndBgrRowsTopFirst) {
  const int32_t rt = DrawTarget();
  const fs::path file = folder_.Native("shot.tga");
  // Longer than the 15018 bytes of the new file, so the size check fails if the old content is not
  // cut off.
  std::ofstream(file, std::ios::binary) << std::string(20000, 'x');  // an older, longer file
  ASSERT_TRUE(RenderTarget_SaveTGA(Render(), rt, folder_.Engine("shot.tga"), 0, 0, 100, 50))
      << Engine_ErrorText();
  const std::string bytes = ReadBytes(file);
  // 18 bytes of header and 100 x 50 pixels of 3 bytes.
  ASSERT_EQ(bytes.size(), 15018u);
  // 0x64 and 0x32 are the width 100 and the height 50, 0x18 is 24 bits per pixel and 0x20 means
  // top row first. The length is given because the literal contains zero bytes.
  const std::string header("\0\0\x02\0\0\0\0\0\0\0\0\0\x64\0\x32\0\x18\x20", 18);
  EXPECT_EQ(bytes.substr(0, 18), header);
  // Rows follow each other without padding: pixel (10, 5) is number 510 and starts at byte 18 +
  // 1530 = 1548.
  auto pixel = [&](int x, int y) { return bytes.substr(18 + size_t(y * 100 + x) * 3, 3); };
  EXPECT_EQ(pixel(0, 0), "\x30\x20\x10");
  EXPECT_EQ(pixel(99, 49), "\x30\x20\x10");
  EXPECT_EQ(pixel(10, 5), std::string("\x00\x80\xFF", 3));
  EXPECT_EQ(pixel(19, 14), std::string("\x00\x80\xFF", 3));
  // The first pixel to the right of the block, still background.
  EXPECT_EQ(pixel(20, 14), "\x30\x20\x10");

  // A rectangle away from the corner starts at its own top left.
  ASSERT_TRUE(RenderTarget_SaveTGA(Render(), rt, folder_.Engine("block.tga"), 10, 5, 20, 15));
  const std::string block = ReadBytes(folder_.Native("block.tga"));
  ASSERT_EQ(block.size(), 18u + 300u);
  for (size_t i = 18; i < block.size(); i += 3) EXPECT_EQ(block.substr(i, 3), std::string("\x00\x80\xFF", 3));
}

TEST_F(ScreenshotTest, ReadsOffScreenTexturesToo) {
  const int32_t rt = DrawTarget();
  const int32_t copy = Render().Texture_Create(TEXTURE_OFFSCREEN, 128, 64, 1, D3DFMT_A8R8G8B8, 0);
  Render().Texture_GetRenderTargetData(rt, copy);
  // Two pixels of one row, both inside the orange block, so 6 bytes follow the header.
  ASSERT_TRUE(RenderTarget_SaveTGA(Render(), copy, folder_.Engine("copy.tga"), 12, 7, 14, 8));
  EXPECT_EQ(ReadBytes(folder_.Native("copy.tga")).substr(18), std::string("\x00\x80\xFF\x00\x80\xFF", 6));
}

TEST_F(ScreenshotTest, RefusesWhatItCannotRead) {
  const int32_t rt = DrawTarget();
  const int32_t picture = Render().Texture_Create(TEXTURE_DEFAULT, 8, 8, 1, D3DFMT_A8R8G8B8, 0);
  struct TCase {
    const char* name;
    int32_t slot, left, top, right, bottom;
    const char* reason;
  };
  // The target is 128 x 64, so a right edge of 129 or a bottom of 65 is just one too far. A
  // rectangle without any width is refused like one that is turned over.
  const TCase cases[] = {
      {"past the right edge", rt, 100, 0, 129, 10, "RECTANGLE OUTSIDE THE TEXTURE"},
      {"past the bottom", rt, 0, 60, 10, 65, "RECTANGLE OUTSIDE THE TEXTURE"},
      {"negative", rt, -1, 0, 10, 10, "RECTANGLE OUTSIDE THE TEXTURE"},
      {"empty", rt, 5, 5, 5, 10, "RECTANGLE OUTSIDE THE TEXTURE"},
      {"upside down", rt, 0, 10, 10, 5, "RECTANGLE OUTSIDE THE TEXTURE"},
      {"no texture", 9999, 0, 0, 1, 1, "TEXTURE NOT READABLE"},
      {"a plain texture", picture, 0, 0, 1, 1, "TEXTURE NOT READABLE"},
  };
  // A refusal has to come before the file is opened for writing, or the old content would be lost.
  std::ofstream(folder_.Native("kept.tga"), std::ios::binary) << "old";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole error text is compared below, so it may hold only the message of this row.
    Engine_ClearErrorText();
    EXPECT_FALSE(
        RenderTarget_SaveTGA(Render(), c.slot, folder_.Engine("kept.tga"), c.left, c.top, c.right, c.bottom));
    EXPECT_EQ(Engine_ErrorText(),
              "\n\rRenderTarget_SaveTGA(" + folder_.Engine("kept.tga") + ") -> " + c.reason + "!");
    EXPECT_EQ(ReadBytes(folder_.Native("kept.tga")), "old");
  }
  Engine_ClearErrorText();
  // Texture and rectangle are valid here, so the missing folder is the only reason left to fail.
  EXPECT_FALSE(RenderTarget_SaveTGA(Render(), rt, folder_.Engine("NoFolder\\x\\shot.tga"), 0, 0, 1, 1));
  EXPECT_NE(Engine_ErrorText().find("FILE NOT WRITTEN"), std::string::npos);
}

}  // namespace

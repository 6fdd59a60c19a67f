// The renderer on an offscreen device: checks and retries, caps, slot sharing, flushes and
// reloads, deferred creation from a loader thread, lost-device recovery and drawing through the
// packed states, read back pixel by pixel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/Video/VideoDevice.h"

namespace fs = std::filesystem;

namespace {

// File-wide counters, because the two hooks are plain function pointers and a lambda with captures
// could not be stored in them. Each test that relies on a counter sets it back to zero first.
int Sleeps = 0;
int Halts = 0;

// Stands in for the wait between retries, so tests that provoke failures run at full speed and can
// count the pauses. CountHalt returns to its caller, which lets a test go on after the point where
// the real hook ends the program.
void CountSleep(int32_t) { ++Sleeps; }
void CountHalt() { ++Halts; }

// A 32-bit TGA, top row first, from 0xAARRGGBB texels.
void WriteTga(const fs::path& path, int w, int h, const std::vector<uint32_t>& texels) {
  // An output stream does not create folders, so names such as "Tex/Stone.tga" need this first.
  fs::create_directories(path.parent_path());
  std::vector<uint8_t> f(18, 0);
  // The 18-byte TGA header: type 2 is uncompressed true colour, and width and height are stored
  // low byte first from offsets 12 and 14.
  f[2] = 2, f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
  // 32 bits per texel; bit 0x20 of the descriptor puts the origin at the top left. Without it the
  // first row given would be read as the bottom one.
  f[16] = 32, f[17] = 0x20;
  // The low byte goes first, which is the blue, green, red, alpha order of TGA: 0xFFFF0000 is
  // written as 00 00 FF FF.
  for (uint32_t t : texels)
    for (int k = 0; k < 4; ++k) f.push_back(uint8_t(t >> (8 * k)));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file, so it is complete on disk when the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

// Vertex handed to the device as raw memory, with sizeof as the stride: seven 4-byte fields, 28
// bytes and no padding. The order of the fields has to agree with the MESH_SPRITE declaration that
// the drawing tests select.
struct TSpriteVertex {
  float x, y, z, rhw, u, v;
  uint32_t color;
};

// Gives each test a fresh 64 x 64 renderer without a window, counting hooks and a temporary folder
// of its own, so slot numbers and live counts start from the same state whatever ran before.
class RenderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sleeps = Halts = 0;
    // The hooks are global, so the old ones are kept here for TearDown to put back.
    savedSleep_ = D3D_SleepProc, savedHalt_ = D3D_HaltProc;
    D3D_SleepProc = CountSleep, D3D_HaltProc = CountHalt;
    Engine_ClearErrorText();
    // Process id and test name together keep test processes that run side by side out of each
    // other's files.
    folder_ = fs::temp_directory_path() / ("tv_render_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    render_ = std::make_unique<T3D_Render>();
    // A failed assertion here skips the test body, but TearDown still runs and restores the hooks.
    ASSERT_TRUE(render_->Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
  }
  void TearDown() override {
    // The renderer goes first, while the counting hooks are still installed and its files still
    // exist.
    render_.reset();
    D3D_SleepProc = savedSleep_, D3D_HaltProc = savedHalt_;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code e;
    fs::remove_all(folder_, e);
  }
  // Writes the picture below the test's folder and returns its full path, ready for Texture_Load.
  std::string Picture(const std::string& relative, int w, int h, const std::vector<uint32_t>& texels) {
    WriteTga(folder_ / relative, w, h, texels);
    return (folder_ / relative).string();
  }
  // The shaders come from the source tree, not from the temporary folder; TV_SOURCE_DIR has to be
  // defined by the build.
  std::string ShaderPath(const char* name) { return std::string(TV_SOURCE_DIR) + "/data/Interface/Shaders/" + name; }

  void (*savedSleep_)(int32_t) = nullptr;
  void (*savedHalt_)() = nullptr;
  fs::path folder_;
  std::unique_ptr<T3D_Render> render_;
};

// Needs no device, so it does without the fixture and saves and restores the hooks itself.
TEST(RenderCheckTest, ElevenFailuresInARowHaltWithTheOperationAndResult) {
  auto savedSleep = D3D_SleepProc;
  auto savedHalt = D3D_HaltProc;
  D3D_SleepProc = CountSleep, D3D_HaltProc = CountHalt;
  Sleeps = Halts = 0;
  Engine_ClearErrorText();
  // Ten failures are still tolerated: each pass through D3D_Error sleeps once and none of them
  // halts.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(D3D_Check(D3DERR_OUTOFVIDEOMEMORY));
    D3D_Error(OP_CREATETEXTURE);
  }
  EXPECT_EQ(Halts, 0);
  EXPECT_EQ(Sleeps, 10);
  // A success code other than plain D3D_OK also ends the run of failures. If the count stayed at
  // 10, the first failure of the next loop would already be the eleventh.
  EXPECT_TRUE(D3D_Check(D3DOK_NOAUTOGEN));
  EXPECT_EQ(D3D_FailureCount(), 0);
  // Counted from zero again, the eleventh failure reaches the halt hook exactly once.
  for (int i = 0; i < 11; ++i) {
    D3D_Check(D3DERR_OUTOFVIDEOMEMORY);
    D3D_Error(OP_CREATETEXTURE);
  }
  EXPECT_EQ(Halts, 1);
  EXPECT_NE(Engine_ErrorText().find("D3D.CreateTexture: D3DERR_OUTOFVIDEOMEMORY -> DIRECT3D ERROR!"),
            std::string::npos);
  // Unknown operations and results get a fallback name instead of a null pointer, so they can be
  // put into a message directly.
  EXPECT_STREQ(D3D_OperationName(99), "Unknown");
  EXPECT_STREQ(D3D_ResultName(0x12345), "D3DERR_UNKNOWN");
  EXPECT_STREQ(D3D_ResultName(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET");
  Engine_ClearErrorText();
  D3D_SleepProc = savedSleep, D3D_HaltProc = savedHalt;
}

// The code is ten times the major version plus the minor one, so 1.4 gives 14. A version that is
// not listed gives 0 and is not rounded down: 2.1 does not become 20.
TEST(RenderCheckTest, ShaderVersionCodesOnlyForExactVersions) {
  EXPECT_EQ(Render_ShaderVersionCode(3, 0, false), 30);
  EXPECT_EQ(Render_ShaderVersionCode(2, 1, false), 0);
  EXPECT_EQ(Render_ShaderVersionCode(1, 1, false), 0);
  EXPECT_EQ(Render_ShaderVersionCode(1, 4, true), 14);
  EXPECT_EQ(Render_ShaderVersionCode(4, 0, true), 40);
  EXPECT_EQ(Render_ShaderVersionCode(5, 0, true), 0);
}

TEST_F(RenderDeviceTest, CreateAndInitFillCapsAndMakeTheCurrentRenderer) {
  EXPECT_EQ(Render_Current(), render_.get());
  EXPECT_EQ(render_->Caps.VertexShaderVersion, 30);
  EXPECT_EQ(render_->Caps.PixelShaderVersion, 30);
  EXPECT_EQ(render_->Caps.RenderTargetFormats[5], 1);  // R32F
  EXPECT_GE(render_->Caps.MultiSampleType, 1);
  EXPECT_EQ(render_->ScreenWidth, 64);
  // The index is streamed into the message so that a failure tells which declaration is missing.
  for (int f = 1; f <= 10; ++f) EXPECT_NE(render_->Declarations[f], nullptr) << f;
  EXPECT_NE(render_->BackBuffer, nullptr);
  EXPECT_NE(render_->Workers, nullptr);
}

TEST_F(RenderDeviceTest, ANewMultisampleTypeKeepsTheDeviceObjectsAndSwitchesAlphaToCoverageOff) {
  const int32_t type = render_->Caps.MultiSampleType;
  if (type < 2) GTEST_SKIP() << "the adapter has no multisampling";
  const int32_t slot = render_->Texture_Create(TEXTURE_RENDERTARGET, 16, 16, 1, D3DFMT_A8R8G8B8, 0);
  // The pointer is kept to show later that the texture is the very same object and was not made
  // again.
  const TVideoTexture* made = render_->Texture_Get(slot)->Texture;
  ASSERT_NE(made, nullptr);
  T3D_RenderStates coverage;
  // This alpha mode turns alpha to coverage on. The device carries that switch in the
  // D3DRS_ADAPTIVETESS_Y state, so reading the state back tells whether it is active.
  RenderState_SetField(RS_ALPHAMODE, 0x0A000000, coverage);
  render_->States_Apply(coverage);
  ASSERT_EQ(render_->Device->GetRenderState(D3DRS_ADAPTIVETESS_Y), Video_CodeATOC);

  ASSERT_TRUE(render_->SetMultiSample(type));
  EXPECT_EQ(render_->PresentParams.multiSampleType, type);
  // An equal pointer means that the change of multisample type did not release and recreate the
  // render target.
  EXPECT_EQ(render_->Texture_Get(slot)->Texture, made);
  EXPECT_NE(render_->Device->GetRenderState(D3DRS_ADAPTIVETESS_Y), Video_CodeATOC);
  // The same states are applied again, not taken for the device's.
  render_->States_Apply(coverage);
  // Had the renderer still taken these states as applied, the second call would have found nothing
  // to change and the switch would have stayed off.
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_ADAPTIVETESS_Y), Video_CodeATOC);
  EXPECT_EQ(render_->Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
  render_->Present(nullptr, nullptr);
  EXPECT_EQ(D3D_LastResult(), D3D_OK);
  ASSERT_TRUE(render_->SetMultiSample(0));
  EXPECT_EQ(render_->PresentParams.multiSampleType, 0);
}

// A texture named without a folder is found again like any other file.
TEST_F(RenderDeviceTest, TexturesLoadedByBareNamesAreShared) {
  // Two files with the same name in different folders: the name alone must not decide that a
  // texture is shared.
  Picture("pic.tga", 2, 2, {1, 2, 3, 4});
  Picture("sub/pic.tga", 2, 2, {1, 2, 3, 4});
  struct Case {
    const char* first;
    const char* second;
    bool shared;
  };
  const Case cases[] = {
      {"pic.tga", "pic.tga", true},
      {"pic.tga", "PIC.TGA", true},
      {"sub/pic.tga", "Sub/Pic.tga", true},
      {"pic.tga", "sub/pic.tga", false},
  };
  const fs::path saved = fs::current_path();
  // Bare names are resolved against the current folder, so it is moved to the test's folder for
  // the loop and put back afterwards.
  fs::current_path(folder_);
  for (const Case& c : cases) {
    // The assignment constructs the new renderer and then destroys the old one, so Init runs with
    // only the new one left and each case begins with empty slots.
    render_ = std::make_unique<T3D_Render>();
    ASSERT_TRUE(render_->Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8));
    // A made texture holds the lowest slot: it has no folder and must not be taken for the file.
    render_->Texture_Create(TEXTURE_DEFAULT, 4, 4, 1, D3DFMT_A8R8G8B8, 0);
    const int32_t first = render_->Texture_Load(c.first);
    const int32_t second = render_->Texture_Load(c.second);
    // Slot 0 belongs to the made texture, so a result of 0 would mean that it was mistaken for the
    // file.
    EXPECT_GE(first, 1) << c.first;
    EXPECT_EQ(first == second, c.shared) << c.first << " then " << c.second;
    // The made texture plus one shared file makes 2; two separate files make 3.
    EXPECT_EQ(render_->TextureCount, c.shared ? 2 : 3) << c.first << " then " << c.second;
  }
  fs::current_path(saved);
  EXPECT_EQ(Halts, 0);
}

TEST_F(RenderDeviceTest, FilesAreSharedByNameAndFolderWhateverTheCase) {
  std::string a = Picture("Tex/Stone.tga", 2, 2, {1, 2, 3, 4});
  Picture("Other/Stone.tga", 2, 2, {1, 2, 3, 4});
  int32_t first = render_->Texture_Load(a);
  // The same file in another case, which has to lead back to the slot already taken. The slot
  // keeps the name in lower case and without its folder.
  std::string upper = (folder_ / "TEX" / "STONE.TGA").string();
  EXPECT_EQ(render_->Texture_Load(upper), first);
  int32_t other = render_->Texture_Load((folder_ / "Other" / "Stone.tga").string());
  EXPECT_NE(other, first);
  EXPECT_EQ(render_->Texture_Get(first)->Name, "stone.tga");
  int32_t vs = render_->Shader_Load(ShaderPath("Sprite_VS.bin"), SHADER_VERTEX);
  ASSERT_GE(vs, 0);
  // The kind asked for in a repeated load is ignored: the slot found by name still holds the
  // vertex shader, and no second shader is made.
  EXPECT_EQ(render_->Shader_Load(ShaderPath("SPRITE_VS.BIN"), SHADER_PIXEL), vs);
  EXPECT_EQ(render_->Shader_Get(vs)->Kind, SHADER_VERTEX);
  EXPECT_NE(render_->Shader_Get(vs)->VertexShader, nullptr);
  EXPECT_EQ(render_->LiveShaders, 1);
}

TEST_F(RenderDeviceTest, MadeTexturesAreNamedAndSizedByKind) {
  // A render target keeps its exact size, while a default texture is rounded up to powers of two:
  // 100 x 60 is allocated as 128 x 64.
  int32_t rt = render_->Texture_Create(TEXTURE_RENDERTARGET, 100, 60, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
  int32_t def = render_->Texture_Create(TEXTURE_DEFAULT, 100, 60, 1, D3DFMT_A8R8G8B8, 0);
  T3D_Texture* t = render_->Texture_Get(rt);
  EXPECT_EQ(t->Name, "RENDERTARGET_" + std::to_string(rt));
  EXPECT_EQ(t->AllocWidth, 100);
  EXPECT_NE(t->DepthSurface, nullptr);
  EXPECT_EQ(render_->Texture_Get(def)->AllocWidth, 128);
  EXPECT_EQ(render_->Texture_Get(def)->AllocHeight, 64);
  EXPECT_EQ(render_->LiveTextures, 3);  // the target's depth surface counts once more
  // A picture of 100 x 60 gets 128 x 64, of which only its own texels are written.
  std::string path = Picture("wide.tga", 100, 60, std::vector<uint32_t>(6000, 0xFF808080));
  EXPECT_EQ(render_->Texture_Get(render_->Texture_Load(path))->AllocWidth, 128);
  int32_t count = render_->TextureCount;
  // With true the flush gives up the slot itself, so Texture_Get returns null. TextureCount stays
  // as it was, so it must not be read as the number of textures in use.
  render_->Texture_Flush(def, true);
  EXPECT_EQ(render_->Texture_Get(def), nullptr);
  EXPECT_EQ(render_->TextureCount, count);
  EXPECT_EQ(render_->Texture_Create(TEXTURE_DEFAULT, 4, 4, 1, D3DFMT_A8R8G8B8, 0), def);  // lowest free slot
}

TEST_F(RenderDeviceTest, FlushKeepsTheSlotAndReloadMakesItAgainWithKeptPixels) {
  std::string kept = Picture("kept.tga", 2, 1, {0xFF0000FF, 0xFF00FF00});
  std::string plain = Picture("plain.tga", 2, 1, {0xFF0000FF, 0xFF00FF00});
  // The first value is the load flags, the second the group. Flag 1 keeps a copy of the pixels in
  // Levels after loading; both pictures go into group 4 so that one group call reaches both.
  render_->Texture_SetDefaults(1, 4);
  int32_t k = render_->Texture_Load(kept);
  render_->Texture_SetDefaults(0, 4);
  int32_t p = render_->Texture_Load(plain);
  EXPECT_EQ(render_->Texture_Get(k)->Levels.size(), 1u);
  EXPECT_TRUE(render_->Texture_Get(p)->Levels.empty());
  // With false the device texture is released but the slot stays reserved, so a later load of the
  // same path finds it and slot numbers held elsewhere remain valid.
  render_->Texture_FlushGroup(4, false);
  EXPECT_EQ(render_->Texture_Get(k)->State, RESOURCE_RELEASED);
  EXPECT_EQ(render_->Texture_Get(k)->Texture, nullptr);
  EXPECT_EQ(render_->Texture_Load(kept), k);
  render_->Texture_ReloadGroup(4);
  EXPECT_EQ(render_->Texture_Get(k)->State, RESOURCE_MADE);
  EXPECT_NE(render_->Texture_Get(k)->Texture, nullptr);
  // The kept copy survives the flush and the reload, so the picture can be filled again without
  // its file.
  EXPECT_EQ(render_->Texture_Get(k)->Levels.size(), 1u);
  EXPECT_NE(render_->Texture_Get(p)->Texture, nullptr);  // made again, empty
  EXPECT_EQ(render_->LiveTextures, 2);
}

TEST_F(RenderDeviceTest, TextureDefaultsBelongToTheThreadThatSetsThem) {
  std::string world = Picture("world.tga", 2, 1, {1, 2}), window = Picture("window.tga", 2, 1, {1, 2});
  render_->Texture_SetDefaults(1, 32);
  int32_t w = -1, p = -1;
  // A second loader sets its own defaults while the first ones stand on this thread.
  std::thread other([&] {
    // A new thread starts from group 0 and does not inherit the 32 set on the first thread.
    EXPECT_EQ(render_->Texture_GetDefaults().Group, 0);
    render_->Texture_SetDefaults(3, 1);
    p = render_->Texture_Load(window);
  });
  // The join comes before p is read, so the slot number written by the other thread is visible
  // here.
  other.join();
  render_->Deferred_Process(10000000);  // the other thread's texture was queued for this one
  w = render_->Texture_Load(world);
  EXPECT_EQ(render_->Texture_Get(w)->Group, 32);
  EXPECT_EQ(render_->Texture_Get(w)->Levels.size(), 1u);  // kept
  EXPECT_EQ(render_->Texture_Get(p)->Group, 1);
  // Still 1, although the other thread has set its own flags to 3 in the meantime.
  EXPECT_EQ(render_->Texture_GetDefaults().LoadFlags, 1);
  render_->Texture_SetDefaults(0, 0);
}

TEST_F(RenderDeviceTest, RefusedPicturesGiveATextureWithoutPixels) {
  // These 13 bytes are fewer than the 18 of a TGA header, hence the TRUNCATED message below.
  std::ofstream(folder_ / "bad.tga", std::ios::binary) << "not a picture";
  int32_t slot = render_->Texture_Load((folder_ / "bad.tga").string());
  ASSERT_GE(slot, 0);
  EXPECT_EQ(render_->Texture_Get(slot)->Texture, nullptr);
  // A missing file takes a slot too, the next one, so callers get a valid number and have to look
  // at Texture to see that there are no pixels.
  EXPECT_EQ(render_->Texture_Load((folder_ / "missing.dds").string()), slot + 1);
  std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("Load_TGA(" + (folder_ / "bad.tga").string() + ") -> TRUNCATED"), std::string::npos);
  EXPECT_NE(errors.find("-> FILE NOT FOUND!"), std::string::npos);
  EXPECT_EQ(Halts, 0);
}

TEST_F(RenderDeviceTest, DeferredJobsFromALoaderThreadAreMadeOnePerBudget) {
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) files.push_back(Picture("d" + std::to_string(i) + ".tga", 2, 2, {1, 2, 3, 4}));
  render_->Deferred_Begin();
  std::thread loader([&] {
    for (const std::string& f : files) render_->Texture_Load(f);
  });
  loader.join();
  render_->Deferred_End();
  // The loads have returned slots and queued three jobs, but no device object exists until this
  // thread works through the queue.
  EXPECT_EQ(render_->DeferredQueue.size(), 3u);
  EXPECT_EQ(render_->LiveTextures, 0);
  for (int left = 2; left >= 0; --left) {
    // Even the smallest budget finishes one job, so the queue cannot stall; it shrinks from 3 to
    // 2, 1 and 0.
    render_->Deferred_Process(1);
    EXPECT_EQ(render_->DeferredQueue.size(), size_t(left));
  }
  EXPECT_TRUE(render_->Deferred_IsEmpty());
  EXPECT_EQ(render_->LiveTextures, 3);
  render_->Deferred_Process(10000000);  // an empty queue: nothing
  EXPECT_EQ(render_->LiveTextures, 3);
  // A loader thread that forgot to turn deferred creation on still leaves the device alone.
  std::thread careless([&] { render_->Texture_Load(files[0] + "x"); });
  careless.join();
  EXPECT_EQ(render_->DeferredQueue.size(), 1u);
  render_->Deferred_Process(1);
  // A texture freed while its job waits takes the job with it.
  render_->Deferred_Begin();
  int32_t slot = render_->Texture_Create(TEXTURE_DEFAULT, 8, 8, 1, D3DFMT_A8R8G8B8, 0);
  render_->Deferred_End();
  render_->Texture_Flush(slot, true);
  EXPECT_TRUE(render_->Deferred_IsEmpty());
}

TEST_F(RenderDeviceTest, ALostDeviceSkipsFramesUntilResetAndComesBackWhole) {
  std::string kept = Picture("kept.tga", 2, 1, {1, 2});
  render_->Texture_SetDefaults(1, 0);
  int32_t k = render_->Texture_Load(kept);
  render_->Texture_SetDefaults(0, 0);
  int32_t p = render_->Texture_Load(Picture("plain.tga", 2, 1, {1, 2}));
  int32_t rt = render_->Texture_Create(TEXTURE_RENDERTARGET, 8, 8, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
  int32_t vs = render_->Shader_Load(ShaderPath("Sprite_VS.bin"), SHADER_VERTEX);
  // Gives the renderer states that differ from the default, so the comparison at the end shows
  // that they were really forgotten.
  render_->States_Apply({RS_ZWRITE, RS_ZWRITE});
  // Taken once everything exists; equal figures after recovery mean that nothing was lost or
  // counted twice.
  int32_t live = render_->LiveTextures, bytes = render_->TextureBytes;
  EXPECT_TRUE(render_->CheckDevice());
  // State 1 is a device that cannot be reset yet, for which CheckDevice sleeps and returns false.
  // State 2, set further down, is one that is ready for a reset.
  render_->Test_LoseDevice(1);
  render_->Present(nullptr, nullptr);  // the end of a frame on a lost device: no halt
  EXPECT_EQ(Halts, 0);
  Sleeps = 0;
  EXPECT_FALSE(render_->CheckDevice());
  EXPECT_FALSE(render_->CheckDevice());
  EXPECT_EQ(Sleeps, 2);  // 50 ms each
  render_->Test_LoseDevice(2);
  // Makes just the next reset fail, so the first CheckDevice returns false and the second one
  // tries again and succeeds.
  render_->Device->Test_FailResets(1);
  EXPECT_FALSE(render_->CheckDevice());  // the reset failed: stays in the reset state
  EXPECT_EQ(render_->DeviceState, DEVICE_RESET);
  EXPECT_TRUE(render_->CheckDevice());
  EXPECT_NE(render_->Texture_Get(k)->Texture, nullptr);
  EXPECT_EQ(render_->Texture_Get(k)->Levels.size(), 1u);
  EXPECT_NE(render_->Texture_Get(p)->Texture, nullptr);
  EXPECT_NE(render_->Texture_Get(rt)->DepthSurface, nullptr);
  EXPECT_NE(render_->Shader_Get(vs)->VertexShader, nullptr);
  EXPECT_EQ(render_->LiveTextures, live);
  EXPECT_EQ(render_->TextureBytes, bytes);
  // A reset wipes the device's own state, so the renderer has to forget what it believed was set.
  // Otherwise later calls would be skipped as already done.
  EXPECT_EQ(render_->CurrentDeclaration, -1);
  EXPECT_EQ(render_->AppliedStates, T3D_RenderStates());
  EXPECT_NE(render_->BackBuffer, nullptr);
}

TEST_F(RenderDeviceTest, InitAgainResetsTheLiveDeviceAndKeepsItsResources) {
  int32_t p = render_->Texture_Load(Picture("plain.tga", 2, 1, {1, 2}));
  TVideoDevice* device = render_->Device;
  int32_t live = render_->LiveTextures;
  // A second Init on a live renderer takes the new size, and its fifth argument becomes the
  // presentation interval.
  ASSERT_TRUE(render_->Init(nullptr, 32, 16, false, 1, 0, D3DFMT_D24S8));
  EXPECT_EQ(render_->Device, device);  // the same device, reset: none is dropped
  EXPECT_EQ(render_->PresentParams.presentationInterval, 1);
  EXPECT_EQ(render_->ScreenWidth, 32);
  EXPECT_EQ(render_->ScreenHeight, 16);
  EXPECT_EQ(render_->DeviceState, DEVICE_READY);
  EXPECT_NE(render_->Texture_Get(p)->Texture, nullptr);
  EXPECT_EQ(render_->LiveTextures, live);
  EXPECT_NE(render_->BackBuffer, nullptr);
}

TEST_F(RenderDeviceTest, PackedStatesDrawIntoATargetReadBackPixelByPixel) {
  // Left column transparent, right column opaque; rows differ in colour.
  std::string path = Picture("alpha.tga", 2, 2, {0x00FF0000, 0xFFFF0000, 0x0000FF00, 0xFF00FF00});
  int32_t texture = render_->Texture_Load(path);
  int32_t rt = render_->Texture_Create(TEXTURE_RENDERTARGET, 4, 4, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
  // Texture_GetPixel reads only off-screen textures, so the target is drawn into first and then
  // copied here.
  int32_t copy = render_->Texture_Create(TEXTURE_OFFSCREEN, 4, 4, 1, D3DFMT_A8R8G8B8, 0);
  int32_t vs = render_->Shader_Load(ShaderPath("Sprite_VS.bin"), SHADER_VERTEX);
  int32_t ps = render_->Shader_Load(ShaderPath("Sprite_PS.bin"), SHADER_PIXEL);
  TVideoDevice* d = render_->Device;
  T3D_Texture* target = render_->Texture_Get(rt);
  d->SetRenderTarget(0, target->Surface);
  d->SetDepthStencilSurface(target->DepthSurface);
  // The opaque dark blue background serves twice: it shows where pixels were discarded and it is
  // the destination of the blend.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1, 0);
  render_->SetVertexFormat(MESH_SPRITE);
  render_->Shaders_Set(vs, ps);
  render_->Stage_SetTexture(0, texture);
  T3D_RenderStates states;
  RenderState_SetField(RS_CULL, 0, states);
  RenderState_SetField(RS_ZFUNC, 0, states);
  // Filter 0 takes the nearest texel. The two texel rows are stretched over four pixel rows, and
  // linear filtering would mix red and green in the middle.
  RenderState_SetField(RS_FILTER0, 0, states);
  RenderState_SetField(RS_ALPHAMODE, 0x04000000, states);  // alpha test at 128
  render_->States_Apply(states);
  auto quad = [&](float x0, float x1, uint32_t color) {
    // Direct3D 9 has pixel centres at whole coordinates. From -0.5 to 1.5 the quad covers exactly
    // pixels 0 and 1, and pixel 0 samples u = 0.25, the centre of the left texel.
    TSpriteVertex v[4] = {{x0 - 0.5f, -0.5f, 0, 1, 0, 0, color},
                          {x1 - 0.5f, -0.5f, 0, 1, 1, 0, color},
                          {x1 - 0.5f, 3.5f, 0, 1, 1, 1, color},
                          {x0 - 0.5f, 3.5f, 0, 1, 0, 1, color}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof(TSpriteVertex));
  };
  quad(0, 2, 0xFFFFFFFF);
  // Standard blending of a half-transparent white over the right half.
  RenderState_SetField(RS_ALPHAMODE, 0x02000000, states);
  // The fields go into the same states object, so culling, depth and filter settings from above
  // stay in force.
  RenderState_SetField(RS_SRCBLEND, 2, states);
  RenderState_SetField(RS_DESTBLEND, 2, states);
  render_->States_Apply(states);
  render_->Stage_SetTexture(0, -1);
  int32_t white = render_->Texture_Load(Picture("white.tga", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
  render_->Stage_SetTexture(0, white);
  quad(2, 4, 0x80FFFFFF);
  // Has to come after both quads, since the pixels below are read from this copy and not from the
  // target.
  render_->Texture_GetRenderTargetData(rt, copy);
  auto pixel = [&](int x, int y) {
    uint32_t v = 0;
    render_->Texture_GetPixel(copy, x, y, &v);
    return v;
  };
  for (int y = 0; y < 4; ++y) {
    // Rows 0 and 1 show the upper texel row and rows 2 and 3 the lower one.
    uint32_t opaque = y < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    EXPECT_EQ(pixel(0, y), 0xFF000080u) << y;  // alpha 0: discarded
    EXPECT_EQ(pixel(1, y), opaque) << y;
    for (int x = 2; x < 4; ++x) {
      // Alpha 0x80 is 128/255, about 0.502. Red becomes 255 x 0.502 = 128 over a background of 0;
      // blue becomes 128 + 128 x 0.498, about 192. The tolerance of 1 allows for rounding.
      uint32_t mixed = pixel(x, y);
      EXPECT_NEAR(int((mixed >> 16) & 255), 128, 1);
      EXPECT_NEAR(int(mixed & 255), 128 + 64, 1);
    }
  }
  // A recognisable value that has to survive both refused reads, since Texture_GetPixel leaves its
  // output alone when it has nothing to read.
  uint32_t untouched = 0x12345678;
  render_->Texture_GetPixel(rt, 0, 0, &untouched);    // not an off-screen texture: nothing
  render_->Texture_GetPixel(copy, 4, 0, &untouched);  // outside: nothing
  EXPECT_EQ(untouched, 0x12345678u);
}

TEST_F(RenderDeviceTest, ABlockCompressedPictureSmallerThanItsTextureSamplesItsOwnBlocks) {
  // 6 x 6 DXT1 with 3 levels (2 x 2, 1 and 1 blocks), in an 8 x 8 texture. Solid blocks:
  // red, green / blue, white.
  std::vector<uint8_t> f(128, 0);
  std::memcpy(f.data(), "DDS ", 4);
  int32_t six = 6, three = 3;
  // The DDS header holds the height at offset 12, the width at 16 and the number of mip levels at
  // 28; the format code follows at 84. With the 4-byte mark it makes 128 bytes.
  std::memcpy(&f[12], &six, 4), std::memcpy(&f[16], &six, 4), std::memcpy(&f[28], &three, 4);
  std::memcpy(&f[84], "DXT1", 4);
  // Each DXT1 block has two 16-bit colours and then 2-bit indices. With all indices 0 the whole
  // block shows its first colour. The first four blocks are level 0, the two black ones are the
  // smaller levels.
  for (uint16_t c : {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x0000})
    f.insert(f.end(), {uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0, 0, 0});
  std::ofstream(folder_ / "blocks.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  int32_t texture = render_->Texture_Load((folder_ / "blocks.dds").string());
  T3D_Texture* t = render_->Texture_Get(texture);
  ASSERT_NE(t->Texture, nullptr);
  EXPECT_EQ(t->AllocWidth, 8);
  EXPECT_EQ(t->Texture->Levels(), 3);
  int32_t rt = render_->Texture_Create(TEXTURE_RENDERTARGET, 8, 8, 1, D3DFMT_A8R8G8B8, 0);
  int32_t copy = render_->Texture_Create(TEXTURE_OFFSCREEN, 8, 8, 1, D3DFMT_A8R8G8B8, 0);
  TVideoDevice* d = render_->Device;
  d->SetRenderTarget(0, render_->Texture_Get(rt)->Surface);
  // This target was made without a depth surface, so none is bound while drawing.
  d->SetDepthStencilSurface(nullptr);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
  render_->SetVertexFormat(MESH_SPRITE);
  render_->Shaders_Set(render_->Shader_Load(ShaderPath("Sprite_VS.bin"), SHADER_VERTEX),
                       render_->Shader_Load(ShaderPath("Sprite_PS.bin"), SHADER_PIXEL));
  render_->Stage_SetTexture(0, texture);
  T3D_RenderStates states;
  RenderState_SetField(RS_CULL, 0, states);
  RenderState_SetField(RS_ZFUNC, 0, states);
  RenderState_SetField(RS_FILTER0, 0, states);
  render_->States_Apply(states);
  // The picture fills 6 of the 8 allocated texels, so the coordinates end at 6/8 = 0.75. Pixel x
  // then samples (x + 0.5) / 8, one texel for each pixel.
  TSpriteVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, ~0u},
                        {5.5f, -0.5f, 0, 1, 0.75f, 0, ~0u},
                        {5.5f, 5.5f, 0, 1, 0.75f, 0.75f, ~0u},
                        {-0.5f, 5.5f, 0, 1, 0, 0.75f, ~0u}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof(TSpriteVertex));
  render_->Texture_GetRenderTargetData(rt, copy);
  const uint32_t blocks[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      uint32_t p = 0;
      render_->Texture_GetPixel(copy, x, y, &p);
      // Whole-number division picks the block: pixel (5, 1) gives 0 x 2 + 1, green, and pixel (2,
      // 5) gives 1 x 2 + 0, blue.
      EXPECT_EQ(p, blocks[(y / 4) * 2 + x / 4]) << x << "," << y;
    }
}

TEST_F(RenderDeviceTest, AlphaToCoverageIsSwitchedOffWhenAnotherModeFollows) {
  T3D_RenderStates a, b;
  RenderState_SetField(RS_ALPHAMODE, 0x0A000000, a);
  render_->States_Apply(a);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_ADAPTIVETESS_Y), Video_CodeATOC);
  // The mode is signalled through a second state as well, so leaving it has to reset both, as the
  // checks after the next States_Apply require.
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_POINTSIZE), Video_CodeA2M1);
  RenderState_SetField(RS_ALPHAMODE, 0x02000000, b);
  render_->States_Apply(b);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_ALPHABLENDENABLE), 1);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_ADAPTIVETESS_Y), 0);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_POINTSIZE), Video_CodeA2M0);
  // Fields not given keep what the device has.
  render_->Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  T3D_RenderStates c;
  RenderState_SetField(RS_ZWRITE, 0, c);
  render_->States_Apply(c);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_CULLMODE), D3DCULL_CW);
  EXPECT_EQ(render_->Device->GetRenderState(D3DRS_ZWRITEENABLE), 0);
}

TEST_F(RenderDeviceTest, ApplyUploadsOnlyWhatTheTemplateNames) {
  T3D_ConstantTemplate tmpl;
  // The index joins shader kind and register: SetVector4 with 1 and register 4 matches entry 4,
  // with 0 and register 2 it matches entry 1024 + 2 = 1026.
  tmpl.Entries[4] = {"Light", 1};
  tmpl.Entries[1024 + 2] = {"Tint", 1};
  T3D_ShaderConstant list;
  list.OwnerKind = 2;
  list.SetVector4(1, 4, "Light", 1, 2, 3, 4, 1);
  list.SetVector4(0, 2, "Tint", 1, 1, 1, 1, 1);
  render_->Constants_Merge(tmpl, list, 1);
  T3D_ConstantTemplate other;
  other.Entries[4] = {"Light", 1};
  other.Entries[1024 + 2] = {"Fog", 1};
  // "Light" matches at entry 4 and is uploaded. Entry 1026 now expects "Fog", so "Tint" is held
  // back and stays dirty for a later template that does name it.
  render_->Constants_Apply(other);
  ASSERT_EQ(render_->CurrentConstants.size(), 2u);
  EXPECT_EQ(render_->CurrentConstants[0].Dirty, 0);
  EXPECT_EQ(render_->CurrentConstants[1].Dirty, 1);  // its register expects another name
  render_->Constants_Apply(tmpl);
  EXPECT_EQ(render_->CurrentConstants[1].Dirty, 0);
}

}  // namespace

namespace {

TEST(RenderContextTest, ARendererOnTheCallersContextPresentsIntoItsFramebuffer) {
  // A context made current by someone else (here another device stands in for the editor's view).
  TVideoPresentParams p;
  p.backBufferWidth = 16, p.backBufferHeight = 16;
  TVideoDevice* host = nullptr;
  ASSERT_EQ(TVideoDevice::Create(0, nullptr, p, &host), D3D_OK);
  {
    T3D_Render render;
    ASSERT_TRUE(render.Init_OnCurrentContext(16, 16, 0, 0, D3DFMT_D24S8));
    EXPECT_NE(render.Declarations[MESH_SPRITE], nullptr);
    int32_t copy = render.Texture_Create(TEXTURE_OFFSCREEN, 16, 16, 1, D3DFMT_A8R8G8B8, 0);
    render.Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1, 0);
    TVideoSurface* target = render.Texture_Get(copy)->OffScreenSurface;
    // The back buffer has no texture slot, so the device's own copy call is used here instead of
    // Texture_GetRenderTargetData.
    ASSERT_EQ(render.Device->GetRenderTargetData(render.BackBuffer, target), D3D_OK);
    uint32_t pixel = 0;
    // The far corner is read because it shows that the clear reached the full 16 x 16 area.
    render.Texture_GetPixel(copy, 15, 15, &pixel);
    EXPECT_EQ(pixel, 0xFF336699u);
    render.Present(nullptr, nullptr);
    EXPECT_EQ(D3D_LastResult(), D3D_OK);
  }
  delete host;
}

}  // namespace

namespace {

TEST(RenderShaderTest, AShaderThatDoesNotCompileHaltsWithTheCompilersWords) {
  auto savedSleep = D3D_SleepProc;
  auto savedHalt = D3D_HaltProc;
  D3D_SleepProc = CountSleep;
  Halts = 0;
  // The halt ends the program; here it leaves the retry loop by throwing instead.
  D3D_HaltProc = [] {
    ++Halts;
    throw 1;
  };
  Engine_ClearErrorText();
  fs::path file = fs::temp_directory_path() / ("tv_broken_" + std::to_string(::getpid()) + "_PS.glsl");
  // The undeclared name makes compilation fail and is also the word looked for in the error text,
  // which shows that the compiler's message is passed on.
  std::ofstream(file) << "void main() { tv_FragColor = undefined_thing; }\n";
  {
    // The renderer lives in its own scope, so it is gone before the hooks are restored, even
    // though a load was left by an exception.
    T3D_Render render;
    ASSERT_TRUE(render.Init(nullptr, 8, 8, false, 0, 0, D3DFMT_D24S8));
    EXPECT_ANY_THROW(render.Shader_Load(file.string(), SHADER_PIXEL));
  }
  EXPECT_EQ(Halts, 1);
  std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("T3D_Shader.Update("), std::string::npos);
  EXPECT_NE(errors.find("undefined_thing"), std::string::npos);
  EXPECT_NE(errors.find("D3D.CreatePixelShader: D3DERR_INVALIDCALL -> DIRECT3D ERROR!"), std::string::npos);
  Engine_ClearErrorText();
  fs::remove(file);
  D3D_SleepProc = savedSleep, D3D_HaltProc = savedHalt;
}

}  // namespace

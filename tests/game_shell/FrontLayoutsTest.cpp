// The front screens' window description files as the game loads them from the program folder:
// every widget, sprite and layout value their screens name is there, with its pictures and fonts,
// placed on the 1500 x 1050 virtual screen without overlaps, in both languages; each window is
// drawn once into build/test-frames/layout-<Name>.png for a person to look at. A damaged file
// still loads.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/SpriteOverlay.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

// Layout units and picture pixels are the same here: the renderer, the read-back target and the
// first test's placement bounds take this size. The wide-screen test passes its own bounds
// instead.
constexpr int32_t kScreenWidth = 1500, kScreenHeight = 1050;

// The program folder the build fills: bin/ beside tests/ in the build folder.
std::filesystem::path ProgramFolder() {
  // The path of the running test itself, so the result doesn't depend on the working directory.
  // Three parent steps drop the program's name, its folder and tests/: build/tests/game_shell/prog
  // gives build, then build/bin.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return exe.parent_path().parent_path().parent_path() / "bin";
}

// Each name must be a label with a font in the window, even when Sample is empty.
struct TCaption {
  const char* Name;
  const char* Sample;  // what the screen would write into it, for the picture; "" keeps the file's text
};

// The name must turn up in the window's formulas whether or not a value is given, so a renamed
// layout value fails the test instead of being ignored.
struct TVariable {
  const char* Name;
  const char* Value;  // set (fixed) before the layout as the screen does; "" only checks the name
};

struct TWindowCase {
  const char* Name;
  const char* Frame;  // the picture's name
  bool Background;    // the screen draws "s_Background" itself, under the window
  std::vector<TCaption> Captions;
  // The four lists have the same type, so a name in the wrong one still compiles. It shows up only
  // at run time, when the cast to the widget's class or the sprite lookup fails.
  std::vector<const char*> Buttons, CheckBoxes, ScrollBars, Sprites;
  std::vector<TVariable> Variables;
};

// The options window once per page (Menu.Page 1 to 3): every page's widgets show without overlaps.
TWindowCase OptionsCase(int32_t page) {
  // page must be 1 to 3, as it indexes both arrays at page - 1: page 2 gives the picture
  // "Options-2" and Menu.Page "2".
  static const char* const kFrames[] = {"Options", "Options-2", "Options-3"};
  static const char* const kPages[] = {"1", "2", "3"};
  // Every page's case lists the widgets of all pages. They must all exist whichever page is shown,
  // while the placement check skips the hidden ones, so only widgets visible together are
  // compared.
  return {"Options",
          kFrames[page - 1],
          false,
          {{"c_Page1", "Game"},
           {"c_Page2", "Sound"},
           {"c_Page3", "Graphics"},
           {"c_GameControl", "Game"},
           {"c_MusicControl", "Sound"},
           {"c_GraphicsControl", "Graphics"},
           {"c_HeroPath", "Show the path of the hero"},
           {"c_SecondClickToPath", "Second click to march"},
           {"c_DifficultyLevel", "Difficulty"},
           {"c_MusicVolume", "Music volume"},
           {"c_VolumeEffects", "Effects volume"},
           {"c_MusicCache", "Keep music in memory"},
           {"c_InterfaceSound", "Interface sounds"},
           {"c_EventsSound", "Event sounds"},
           {"c_InterfaceAnimation", "Animated interface"},
           {"c_VolumetricFog", "Volumetric fog"},
           {"c_ReflectionsInWater", "Reflections in water"},
           {"c_MSAA", "Multisampling"},
           {"c_ATOC", "Alpha to coverage"},
           {"c_AO", "Ambient occlusion"},
           {"c_ArmorReflections", "Armour reflections"},
           {"c_RSM", "Bounced light"},
           {"c_HDRRendering", "HDR rendering"},
           {"c_ShadowsResolution", "Shadow resolution"},
           {"c_TextureQuality", "Texture quality"},
           {"c_InterfaceSize", "Interface size"},
           {"c_AutoSave", "Autosave"},
           {"c_CascadeBattle", "Fast battles"},
           {"c_UseTutorial", "Tutorial hints"},
           {"c_IndividualSort", "Sort units by hand"},
           {"c_TimeLiturgia", "Hours of prayer"},
           {"c_BattleGrid", "Battle grid"},
           {"c_ActionNum", "Action numbers"},
           {"c_DL1", "Squire"},
           {"c_DL2", "Knight"},
           {"c_DL3", "Lord"},
           {"c_DL4", "King"},
           {"c_SQ1", "Low"},
           {"c_SQ2", "Medium"},
           {"c_SQ3", "High"},
           {"c_IS1", "Small"},
           {"c_IS2", "Medium"},
           {"c_IS3", "Large"},
           {"c_Yes", "Apply"},
           {"c_No", "Cancel"}},
          {"b_Page1", "b_Page2", "b_Page3", "b_DL1", "b_DL2", "b_DL3", "b_DL4", "b_SQ1", "b_SQ2", "b_SQ3",
           "b_TQ1", "b_TQ2", "b_TQ3", "b_IS1", "b_IS2", "b_IS3", "b_Yes", "b_No"},
          {"cb_HeroPath",
           "cb_SecondClickToPath",
           "cb_DifficultyLevel",
           "cb_MusicCache",
           "cb_InterfaceSound",
           "cb_EventsSound",
           "cb_InterfaceAnimation",
           "cb_VolumetricFog",
           "cb_ReflectionsInWater",
           "cb_MSAA",
           "cb_ATOC",
           "cb_AO",
           "cb_ArmorReflections",
           "cb_RSM",
           "cb_HDRRendering",
           "cb_AutoSave",
           "cb_CascadeBattle",
           "cb_UseTutorial",
           "cb_IndividualSort",
           "cb_TimeLiturgia",
           "cb_BattleGrid",
           "cb_ActionNum"},
          {"sb_BarMusic", "sb_BarEffects"},
          {"s_LevelText"},
          {{"Menu.Page", kPages[page - 1]},
           {"s_LevelText.X", ""},
           {"s_LevelText.Y", ""},
           {"s_LevelText.Width", ""}}};
}

// The two loading screens share their layout: a scene, the tips frame, the bar and its caption.
TWindowCase LoadingCase(const char* name) {
  // The three empty lists are buttons, check boxes and scroll bars. "frame" is looked up as a
  // sprite, and its Visible is fixed to 1 so the layout is worked out with the tips frame showing.
  return {
      name,
      name,
      true,
      {{"c_Label", "Loading..."}},
      {},
      {},
      {},
      {"s_Background", "s_Bar", "frame"},
      {{"frame.X", ""}, {"frame.Y", ""}, {"frame.Width", ""}, {"frame.Height", ""}, {"frame.Visible", "1"}}};
}

// Built on the first call and kept for the whole run, so the reference stays valid for both tests
// that walk it.
const std::vector<TWindowCase>& Cases() {
  static const std::vector<TWindowCase> cases = [] {
    std::vector<TWindowCase> all = {
        LoadingCase("Loading"),
        {"MainMenu",
         "MainMenu",
         true,
         {{"c_ContinueGame", "Continue"},
          {"c_NewGame", "New game"},
          {"c_LoadGame", "Load game"},
          {"c_Options", "Options"},
          {"c_Credits", "Credits"},
          {"c_TopScores", "Tutorials"},
          {"c_Exit", "Quit"}},
         {"Btn_ContinueGame", "Btn_NewGame", "Btn_LoadGame", "Btn_Options", "Btn_Credits", "Btn_TopScores",
          "Btn_Exit"},
         {},
         {},
         {"s_Background"},
         {}},
        LoadingCase("ScenarioLoading"),
        {"TutorReminder",
         "TutorReminder",
         false,
         {{"c_Title", "The prologue"},
          {"c_Text", "Would you like to play the prologue first?"},
          {"c_No", "No"},
          {"c_Yes", "Yes"}},
         {"b_Yes", "b_No"},
         {},
         {},
         {},
         {}},
        {"SelectScenario",
         "SelectScenario",
         false,
         {{"c_Title", "Choose a scenario"},
          {"c_Main", "Scenarios"},
          {"c_Users", "Your scenarios"},
          {"c_Yes", "Next"},
          {"c_MapName", "The Border Road"}},
         {"b_Yes", "b_No", "b_Main", "b_Users"},
         {},
         {"sb_Bar"},
         {"s_List"},
         {{"tex.Width", "500"},
          {"tex.Height", "820"},
          {"Scroll.vis", "1"},
          {"s_List.X", ""},
          {"s_List.Y", ""},
          {"s_List.Width", ""},
          {"s_List.Height", ""}}},
        {"SelectHero",
         "SelectHero",
         false,
         {{"c_Title", "Choose your hero"},
          {"c_KnightName", "Knight"},
          {"c_BaronessName", "Baroness"},
          {"c_MysticName", "Mystic"},
          {"c_Hero", "Name of the hero"},
          {"c_CoatName", "Coat of arms"},
          {"c_Yes", "Next"},
          {"c_No", "Back"},
          {"c_HeroName", "Sir Aldric"}},
         {"b_Yes", "b_No", "Btn_Knight", "Btn_Baroness", "Btn_Mystic", "b_ArrowLeft", "b_ArrowRight"},
         {},
         {},
         {"s_Coat"},
         {}},
        {"SelectLevel",
         "SelectLevel",
         false,
         {{"c_Back", "Back"},
          {"c_Next", "Start"},
          {"c_DifficultyLevel", "Difficulty"},
          {"c_DL1", "Squire"},
          {"c_DL2", "Knight"},
          {"c_DL3", "Lord"},
          {"c_DL4", "King"},
          {"c_SUP", "Personal units"}},
         {"b_Back", "b_Next", "b_DL1", "b_DL2", "b_DL3", "b_DL4"},
         {"cb_SUP"},
         {},
         {},
         {}},
        {"SaveLoad",
         "SaveLoad",
         false,
         {{"c_Title", "Load a game"}, {"c_Yes", "Load"}, {"c_No", "Cancel"}, {"cCurrentUser", ""}},
         {"b_Yes", "b_No", "b_D", "b_Private", "b_Auto"},
         {"cbCurrentUser"},
         {"sb_Bar"},
         {"rgn_Saves"},
         {{"MainMenu.mode", "1"},
          {"Save.mode", "0"},
          {"cCurrentUser.Visible", "0"},
          {"cbCurrentUser.Visible", "0"},
          {"rgn_Saves.X", ""},
          {"rgn_Saves.Y", ""},
          {"rgn_Saves.Width", ""},
          {"rgn_Saves.Height", ""}}},
        {"Transfer", "Transfer", false, {{"c_Title", "On to the next land"}}, {}, {}, {}, {"s_Bar"}, {}},
        {"ScenarioEnd", "ScenarioEnd", false, {}, {}, {}, {}, {"s_Background", "s_Candle"}, {}},
        {"TopScores",
         "TopScores",
         false,
         {{"c_Num", ""},
          {"c_UserName", ""},
          {"c_Scenario", ""},
          {"c_DifLevel1", ""},
          {"c_Quests1", ""},
          {"c_Time", ""},
          {"c_Wounds1", ""},
          {"c_Battles1", ""},
          {"c_Scores", ""},
          {"c_Experience", ""}},
         {"b_Yes"},
         {},
         {"sb_Bar"},
         {"s_inner_border", "s_ml5", "w_"},
         {{"s_inner_border.Y", ""},
          {"s_ml5.X", ""},
          {"w_.X", ""},
          {"w_.Y", ""},
          {"w_.Width", ""},
          {"w_.Height", ""},
          {"c_Num.X", ""},
          {"c_Experience.X", ""}}},
        {"Achievements", "Achievements", false, {}, {"b_Yes"}, {}, {}, {"w_"}, {{"w_.X", ""}, {"w_.Y", ""}}},
    };
    // Adds three cases that load the same Options.ini but differ in Menu.Page and picture name, so
    // no page overwrites another's picture.
    for (int32_t page = 1; page <= 3; ++page) all.push_back(OptionsCase(page));
    return all;
  }();
  return cases;
}

// A PNG of RGB rows.
void WritePng(const std::filesystem::path& path, int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  // PNG wants a filter byte before each row, and 0 means the row is stored unfiltered. At 1500
  // pixels a row takes 1 + 4500 bytes.
  std::string raw;
  for (int32_t y = 0; y < h; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(rgb.data() + size_t(y) * size_t(w) * 3), size_t(w) * 3);
  }
  // packedSize goes in as the room available, here zlib's worst case, and comes back from
  // compress2 as the length used.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string z(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), 6);
  // Cuts the unused tail, which would otherwise end up inside the IDAT chunk as zero bytes.
  z.resize(packedSize);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  // PNG numbers are big-endian, so the highest byte goes first: 1500 is written as 00 00 05 DC.
  auto be32 = [&out](uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(char((v >> (8 * k)) & 255));
  };
  // The length counts the data alone, but the checksum covers the four type letters as well, so
  // both are joined before crc32 runs. An empty chunk such as IEND has length 0 and still carries
  // a checksum.
  auto chunk = [&](const char* type, const std::string& data) {
    be32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  // Width and height go into the header string rather than straight to out, because the chunk's
  // length and checksum need the whole 13 bytes first.
  std::string header;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int k = 3; k >= 0; --k) header.push_back(char((v >> (8 * k)) & 255));
  // 8 bits per channel, colour type 2 (RGB), then the standard compression and filter methods and
  // no interlacing. The explicit length 5 is needed because the literal's zero bytes would
  // otherwise end the string after two.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", "");
  // The temporary stream closes at the end of the statement, so the picture is complete on disk
  // when the function returns.
  std::ofstream(path, std::ios::binary) << out;
}

// Gives each test a fresh renderer without a window, one "2D" layer and at most one loaded window.
// Load reads and lays out a case, Draw and QueueEffect only queue items on the layer, and ReadBack
// renders that queue, empties it and returns the pixels. Whatever is queued must therefore be in
// place before ReadBack, and an effect must outlive it.
class FrontLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    // Ends in a slash because every path below is made by plain concatenation.
    interface_ = (ProgramFolder() / "Interface").string() + "/";
    render_ = std::make_unique<T3D_Render>();
    // A failed start ends SetUp here, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(render_->Init(nullptr, kScreenWidth, kScreenHeight, false, 0, 0, 75));
    layer_ = render_->Scene_Create("2D");
    // The particle code takes its renderer from this shared setting, so TearDown has to reset it
    // before the renderer goes.
    Particles_SetRender(render_.get());
  }
  // Undoes SetUp from the users down to the owner: the particle code lets go first, then the
  // window, which was built on the raw renderer pointer, then sprites and fonts, and the renderer
  // last.
  void TearDown() override {
    Particles_SetRender(nullptr);
    window_.reset();
    Render_FreeSprites(*render_);
    Render_FreeFonts(*render_);
    render_.reset();
  }

  // Replaces the window of the previous call, so a reference returned earlier is dead after the
  // next one.
  TGUI_GraphicWindow& Load(const TWindowCase& c, const std::string& suffix) {
    window_ = std::make_unique<TGUI_GraphicWindow>(render_.get(), std::string(c.Name) + "_Window");
    window_->Layer = layer_;
    // The alias has to be known before the file is read, as the file's "%%" stands for the
    // language suffix.
    window_->AddAlias("%%", suffix);
    // The game reads layout texts in the code page of its language.
    const int savedCodePage = Platform_CodePage();
    // The code page is a global setting, so it is switched only around the load and put back at
    // once. Otherwise the narrow texts converted later, such as the sample captions, would be read
    // as Cyrillic too.
    if (suffix == "_Rus") Platform_SetCodePage(CODEPAGE_CYRILLIC);
    // The last argument is the picture used when a file is missing; ExpectPicture recognises it by
    // name.
    window_->LoadFromFile(interface_ + c.Name + ".ini", "GUI", interface_ + "Unknown.tga");
    Platform_SetCodePage(savedCodePage);
    // Set after the load and before Layout, so the formulas already see the values when they are
    // worked out. Entries with an empty value are left to the file.
    for (const TVariable& v : c.Variables)
      if (*v.Value) window_->SetVariable(v.Name, v.Value, true);
    window_->Layout();
    return *window_;
  }

  // A picture a widget or sprite shows: loaded from a file of the interface folder.
  void ExpectPicture(int32_t slot, const std::string& what) {
    // An ASSERT here leaves only this helper, so the calling test goes on to its next widget after
    // a failure.
    const T3D_Sprite* sprite = render_->Sprite_Get(slot);
    ASSERT_NE(sprite, nullptr) << what;
    const T3D_Texture* texture = nullptr;
    // A sprite can hold textures for several stages; stage 0 is the one checked as its picture.
    for (const T3D_SpriteTexture& t : sprite->Textures)
      if (t.Stage == 0) texture = render_->Texture_Get(t.Slot);
    ASSERT_NE(texture, nullptr) << what << ": no picture";
    EXPECT_GT(texture->ImageWidth, 0) << what;
    // The fallback picture has a size as well, so the width check alone would let a missing file
    // through.
    EXPECT_NE(texture->Name, "unknown.tga") << what;
  }

  // The window drawn as its screen draws it, read back as RGB rows.
  std::vector<uint8_t> Draw(TGUI_GraphicWindow& w, const TWindowCase& c) {
    // The background is queued first so that the window's own sprites come over it.
    if (c.Background) {
      render_->Scene_DrawSprite(layer_, w.FindSprite("s_Background"), 0, 0, -1);
    } else {
      // Overlay windows lie over the main menu's scene.
      backdrop_ = w.LoadImageSprite(interface_ + "Common/Images/castle.dds", 1, backdrop_);
      // Stretched over the whole screen, because a window covering only part of it would leave the
      // cleared black around it and fail the caller's count of black pixels.
      render_->Sprite_Get(backdrop_)->SetSize(-1, kScreenWidth, kScreenHeight);
      render_->Scene_DrawSprite(layer_, backdrop_, 0, 0, -1);
    }
    // Load never opens the window, so it is marked visible by hand before drawing.
    w.Visible = 1;
    w.Draw();
    // The credits light their candle.
    TParticles candle;
    if (std::string(c.Name) == "ScenarioEnd")
      QueueEffect(interface_ + "Common/Images/Book_Candle/Book_Candle.psi", candle);
    // Rendering comes before the effect is freed, since the queue still holds what the effect
    // added.
    std::vector<uint8_t> rgb = ReadBack();
    Particles_Free(candle);
    return rgb;
  }

  // As the screens run an effect: started 3000 ms back, at the middle of the screen, scaled by the
  // background's width / 1280; queued on the layer at the clock's time 0.
  void QueueEffect(const std::string& psi, TParticles& effect) {
    Particles_Load(psi, interface_ + "Shaders/Sprite_VS.bin", interface_ + "Shaders/Sprite_PS.bin", "GUI",
                   effect);
    // Stops here if no system was loaded, as there would be nothing to run; the caller still goes
    // on to read back the rest.
    ASSERT_GT(effect.SystemsCount, 0) << psi;
    for (const TParticleSystem& system : effect.Systems) {
      EXPECT_GT(system.TextureWidth, 0) << psi;
      EXPECT_GT(system.SlotCount, 0) << psi;
    }
    const float x = kScreenWidth / 2.0f, y = kScreenHeight / 2.0f;
    // The start lies in the past so that the effect is already in full swing at time 0, where a
    // fresh one would have hardly any particles to show. It is stepped 31 times, from -3000 to 0
    // by 100, around the point (750, 525) at a scale of 1500 / 1280, about 1.17.
    Particles_Start(effect, -3000, x, y);
    for (int32_t t = -3000; t <= 0; t += 100)
      Particles_Process(effect, layer_, t, x, y, kScreenWidth / 1280.0f, true);
  }

  // Draws what the layer has queued into a screen-sized target and reads it back as RGB rows.
  std::vector<uint8_t> ReadBack() {
    // Made on the first call and reused for the rest of the test; -1 means not made yet.
    if (target_ < 0) target_ = render_->Texture_Create(1, kScreenWidth, kScreenHeight, 1, 21, 75);
    TVideoDevice* device = render_->Device;
    T3D_Texture* target = render_->Texture_Get(target_);
    device->SetRenderTarget(0, target->Surface);
    device->SetDepthStencilSurface(target->DepthSurface);
    // Set after the render target, because in Direct3D 9 changing the target resets the viewport.
    device->SetViewport(0, 0, kScreenWidth, kScreenHeight, 0, 1);
    // Cleared to opaque black, so a pixel nothing was drawn on reads back as 0, 0, 0 and counts as
    // dark in the widget test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    T3D_ConstantTemplate constants;
    T3D_Overlay& overlay = render_->Scene_Get(layer_)->Overlay;
    Sprite_DrawOverlay(*render_, overlay, "GUI", constants);
    // Without this the next picture would be drawn over this one's items as well.
    overlay.Items.clear();
    overlay.ClipDepth = 0;
    TVideoSurface* copy = nullptr;
    std::vector<uint8_t> rgb;
    // The copy has the target's size and format because GetRenderTargetData requires both to
    // match. If it can't be made, or locked below, the result stays empty, and callers check for
    // that.
    if (device->CreateOffscreenPlainSurface(kScreenWidth, kScreenHeight, 21, D3DPOOL_SYSTEMMEM, &copy) !=
        D3D_OK)
      return rgb;
    device->GetRenderTargetData(target->Surface, copy);
    TVideoLockedRect locked{};
    if (device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      rgb.resize(size_t(kScreenWidth) * kScreenHeight * 3);
      for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) {
          // Rows are found through the pitch, which can be larger than width * 4. Each source
          // pixel is four bytes in the order B, G, R and one unused, and the target packs three:
          // pixel (2, 1) is read at pitch + 8 and written at (1500 + 2) * 3 = 4506.
          const uint8_t* p =
              static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch) + size_t(x) * 4;
          uint8_t* q = &rgb[(size_t(y) * kScreenWidth + size_t(x)) * 3];
          q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
      device->UnlockRect(copy);
    }
    device->Release(copy);
    return rgb;
  }

  std::string interface_;
  // Declared before window_, so that even without TearDown the window would be destroyed first.
  std::unique_ptr<T3D_Render> render_;
  std::unique_ptr<TGUI_GraphicWindow> window_;
  int32_t layer_ = -1, target_ = -1, backdrop_ = -1;
};

// The widgets that show lie inside the screen and no two of them cover each other; the captions
// that show are anchored inside it.
void ExpectPlaced(TGUI_GraphicWindow& w, const TWindowCase& c, int32_t width, int32_t height) {
  // X1 and Y1 lie just past the widget, as X + Width and Y + Height.
  struct TRect {
    std::string Name;
    int32_t X0, Y0, X1, Y1;
  };
  std::vector<TRect> placed;
  std::vector<const char*> widgets = c.Buttons;
  widgets.insert(widgets.end(), c.CheckBoxes.begin(), c.CheckBoxes.end());
  widgets.insert(widgets.end(), c.ScrollBars.begin(), c.ScrollBars.end());
  for (const char* name : widgets) {
    const TGUI_Object* o = w.FindObject(name);
    // Missing widgets are passed over here because the widget test reports them by name; hidden
    // ones may share a place with others.
    if (o == nullptr || !o->Visible) continue;
    EXPECT_GE(o->X, 0) << name;
    EXPECT_GE(o->Y, 0) << name;
    // Touching the edge is allowed: a widget at 1400 that is 100 wide ends at 1500 and still fits.
    EXPECT_LE(o->X + o->Width, width) << name;
    EXPECT_LE(o->Y + o->Height, height) << name;
    placed.push_back({name, o->X, o->Y, o->X + o->Width, o->Y + o->Height});
  }
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const TRect &a = placed[i], &b = placed[j];
      // Two rectangles overlap when each starts before the other ends on both axes. The
      // comparisons are strict, so neighbours may touch: 0 to 100 and 100 to 200 fail at 100 < 100
      // and count as apart.
      EXPECT_FALSE(a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1) << a.Name << " over " << b.Name;
    }
  // Captions stay out of the overlap check, and only their anchor point is tested, not how far the
  // text reaches.
  for (const TCaption& caption : c.Captions) {
    const TGUI_Object* label = w.FindObject(caption.Name);
    if (label == nullptr || !label->Visible) continue;
    EXPECT_TRUE(label->X >= 0 && label->X < width && label->Y >= 0 && label->Y < height) << caption.Name;
  }
}

TEST_F(FrontLayoutsTest, EveryWindowHasItsWidgetsPicturesAndPlacesInBothLanguages) {
  // Checked first so that an unbuilt program folder gives one clear message instead of a failure
  // for every picture.
  ASSERT_TRUE(std::filesystem::exists(interface_ + "Common/Fonts/Candara_19px_white.ini"))
      << "the program folder " << interface_ << " is not built";
  for (const TWindowCase& c : Cases()) {
    for (const std::string suffix : {"_Eng", "_Rus"}) {
      SCOPED_TRACE(std::string(c.Name) + suffix);
      // Emptied for each window and language, so the error check further down speaks for this load
      // alone.
      Engine_ClearErrorText();
      ASSERT_TRUE(std::filesystem::exists(interface_ + c.Name + ".ini"));
      TGUI_GraphicWindow& w = Load(c, suffix);
      EXPECT_FALSE(w.Objects.empty() && w.Sprites.empty());
      for (const char* name : c.Buttons) {
        // The cast yields null both for a missing name and for a widget of another class, so one
        // check covers both.
        auto* b = dynamic_cast<TGUI_Button*>(w.FindObject(name));
        ASSERT_NE(b, nullptr) << name;
        // All four looks are checked because a missing hover or pressed picture would not show in
        // the frame drawn below.
        for (int32_t image : {b->Normal, b->Hover, b->Pressed, b->DisabledLook}) ExpectPicture(image, name);
      }
      for (const char* name : c.CheckBoxes) {
        auto* b = dynamic_cast<TGUI_CheckBox*>(w.FindObject(name));
        ASSERT_NE(b, nullptr) << name;
        for (int32_t image : {b->Unchecked, b->Checked, b->UncheckedPressed, b->CheckedPressed,
                              b->UncheckedDisabled, b->CheckedDisabled})
          ExpectPicture(image, name);
      }
      for (const char* name : c.ScrollBars) {
        auto* b = dynamic_cast<TGUI_ScrollBar*>(w.FindObject(name));
        ASSERT_NE(b, nullptr) << name;
        for (int32_t image : {b->FirstArrow, b->SecondArrow, b->FirstArrowPressed, b->SecondArrowPressed,
                              b->FirstArrowHover, b->SecondArrowHover, b->Slider, b->SliderHover})
          ExpectPicture(image, name);
        EXPECT_GT(b->Width, 0) << name;
        EXPECT_GT(b->Height, 0) << name;
      }
      for (const TCaption& caption : c.Captions) {
        auto* label = dynamic_cast<TGUI_Label*>(w.FindObject(caption.Name));
        ASSERT_NE(label, nullptr) << caption.Name;
        EXPECT_NE(render_->Font_Get(label->GetFont()), nullptr) << caption.Name << ": no font";
        // Written after Layout, so the samples affect the drawn picture but not the positions
        // checked.
        if (*caption.Sample) label->SetText(Narrow_ToWide(caption.Sample));
      }
      for (const char* name : c.Sprites) {
        const int32_t slot = w.FindSprite(name);
        ASSERT_GE(slot, 0) << name;
        ExpectPicture(slot, name);
      }
      for (const TVariable& v : c.Variables) {
        // The window keeps its formulas in lower case, so the name is lowered before comparing. It
        // counts as present either when a formula defines it, as for "s_List.X", or when another
        // formula's text contains it.
        const std::string lower = LowerStr(v.Name);
        const bool named =
            std::any_of(w.Formulas.begin(), w.Formulas.end(), [&](const TGUI_LayoutFormula& f) {
              return f.Name == lower || f.Formula.find(lower) != std::string::npos;
            });
        EXPECT_TRUE(named) << v.Name;
      }
      // A caption the window carries itself shows in the window's language: its Russian twin
      // "<name>_Rus" under "_Rus", the English one otherwise.
      for (size_t i = 0; i < w.ObjectNames.size(); ++i) {
        // ObjectNames and Objects run in parallel, so index i gives both the name and the widget.
        const std::string& name = w.ObjectNames[i].Name;
        // At least one character must stand before the ending; testing the length first also keeps
        // size() - 4 from wrapping. "c_title_rus" is paired with "c_title".
        if (name.size() < 5 || name.compare(name.size() - 4, 4, "_rus") != 0) continue;
        auto* russian = dynamic_cast<TGUI_Label*>(w.Objects[i]);
        auto* english = dynamic_cast<TGUI_Label*>(w.FindObject(name.substr(0, name.size() - 4)));
        ASSERT_TRUE(russian && english) << name;
        const bool inRussian = suffix == "_Rus";
        EXPECT_EQ(russian->Visible != 0, inRussian) << name;
        if (inRussian) {
          EXPECT_EQ(english->Visible, 0) << name;
          // The range runs from the Russian capital A to the small ya, and one such letter is
          // enough. Text read in another code page would have none.
          EXPECT_TRUE(std::any_of(russian->Text.begin(), russian->Text.end(),
                                  [](char16_t ch) { return ch >= 0x410 && ch <= 0x44F; }))
              << name << ": not read as Cyrillic";
        }
        EXPECT_EQ(russian->X, english->X) << name;
      }
      // Every formula found a value for each name it uses.
      for (const TGUI_LayoutFormula& f : w.Formulas) {
        // WorkText is the formula after its names were replaced by values. The function names are
        // erased first, so any letter or underscore left belongs to a name without a value:
        // "round(5/2)" passes as "(5/2)", while "w_.x+5" fails.
        std::string text = f.WorkText;
        for (const char* function : {"crop", "abs", "sign", "round", "trunc"})
          for (size_t at; (at = text.find(function)) != std::string::npos;) text.erase(at, strlen(function));
        EXPECT_EQ(text.find_first_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos)
            << f.Name << " = " << f.Formula << " left " << f.WorkText;
      }
      ExpectPlaced(w, c, kScreenWidth, kScreenHeight);
      EXPECT_EQ(Engine_ErrorText(), "");
      // Drawn in English, and in Russian too where the window carries Russian captions.
      const bool twins =
          std::any_of(w.ObjectNames.begin(), w.ObjectNames.end(), [](const TGUI_ObjectName& n) {
            return n.Name.size() > 4 && n.Name.compare(n.Name.size() - 4, 4, "_rus") == 0;
          });
      // Without Russian captions in the file, a second picture would add nothing. Everything after
      // this line is about drawing, so no check on the layout is skipped.
      if (suffix != "_Eng" && !twins) continue;
      const std::vector<uint8_t> rgb = Draw(w, c);
      ASSERT_EQ(rgb.size(), size_t(kScreenWidth) * kScreenHeight * 3);
      // Something was drawn all over: no black holes where a picture is missing.
      size_t dark = 0;
      // The sum is compared with 0 before being added, so each fully black pixel counts as 1.
      for (size_t i = 0; i < rgb.size(); i += 3) dark += rgb[i] + rgb[i + 1] + rgb[i + 2] == 0;
      // Under one percent may be black: 1,575,000 pixels allow fewer than 15,750, which leaves
      // room for dark spots in the art.
      EXPECT_LT(dark, rgb.size() / 3 / 100);
      const std::filesystem::path frames = ProgramFolder().parent_path() / "test-frames";
      std::filesystem::create_directories(frames);
      // The Russian picture of the second options page becomes layout-Options-2-Rus.png.
      WritePng(frames / (std::string("layout-") + c.Frame + (suffix == "_Eng" ? "" : "-Rus") + ".png"),
               kScreenWidth, kScreenHeight, rgb);
    }
  }
}

TEST_F(FrontLayoutsTest, OnAWiderScreenEveryWindowStillFits) {
  // The formulas' screen is the size of the layer's "GUI" pass: a 16:9 screen of 1920 x 1080.
  render_->Scene_Get(layer_)->RenderPass_Add("GUI", 0, 0, 1920, 1080);
  for (const TWindowCase& c : Cases()) {
    SCOPED_TRACE(c.Frame);
    // Uses the same fixed values as the first test, and one language is enough since only
    // positions are checked here.
    TGUI_GraphicWindow& w = Load(c, "_Eng");
    ExpectPlaced(w, c, 1920, 1080);
  }
}

TEST_F(FrontLayoutsTest, EveryBackgroundIsThereAndSomeBringTheirParticles) {
  static const char* const kNames[] = {"altar",      "altar_night",  "castle",       "castle_night",
                                       "harbor",     "harbor_night", "house",        "house_night",
                                       "market",     "market_night", "rhuins",       "rhuins_night",
                                       "town_night", "village",      "village_night"};
  const std::string images = interface_ + "Common/Images/";
  // Serves only as the loader of the pictures; it is never laid out or drawn.
  TGUI_GraphicWindow w(render_.get(), "Background_Window");
  int32_t effects = 0;
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const int32_t slot = w.LoadImageSprite(images + name + ".dds", 1, -1);
    ExpectPicture(slot, name);
    const T3D_Texture* texture = render_->Texture_Get(render_->Sprite_Get(slot)->Textures[0].Slot);
    // QueueEffect scales effects by the screen width over 1280, so a background of another width
    // would no longer line up with its particles.
    EXPECT_EQ(texture->ImageWidth, 1280);
    const std::string psi = images + name + "/" + name + ".psi";
    // A background without an effect file is no failure; the count at the end makes sure the
    // effects did not all go missing.
    if (!std::filesystem::exists(psi)) continue;
    ++effects;
    render_->Sprite_Get(slot)->SetSize(-1, kScreenWidth, kScreenHeight);
    // Queued before the effect so that the particles are drawn over it.
    render_->Scene_DrawSprite(layer_, slot, 0, 0, -1);
    TParticles effect;
    QueueEffect(psi, effect);
    const std::vector<uint8_t> rgb = ReadBack();
    ASSERT_FALSE(rgb.empty());
    const std::filesystem::path frames = ProgramFolder().parent_path() / "test-frames";
    std::filesystem::create_directories(frames);
    WritePng(frames / (std::string("background-") + name + ".png"), kScreenWidth, kScreenHeight, rgb);
    Particles_Free(effect);
  }
  EXPECT_GE(effects, 3);
}

TEST_F(FrontLayoutsTest, ThePicturesTheScreensLoadByNameAreThere) {
  TGUI_GraphicWindow w(render_.get(), "Pictures_Window");
  for (const char* name : {"Windows/Journal/BigScroll.DDS", "Windows/SaveLoad/slot_save2.DDS",
                           "Windows/SaveLoad/slot_save_glow2.DDS"}) {
    const int32_t slot = w.LoadImageSprite(interface_ + name, 1, -1);
    ExpectPicture(slot, name);
    // Each slot is given back before the next picture loads; the save row is loaded afresh below
    // for its size.
    render_->Sprite_Free(slot);
  }
  // The save rows are as wide and high as the screen lays them out.
  const int32_t row = w.LoadImageSprite(interface_ + "Windows/SaveLoad/slot_save2.DDS", 1, -1);
  // No SetSize came before, so this is the size the sprite got from loading its picture.
  EXPECT_EQ(render_->Sprite_Get(row)->Width, 802);
  EXPECT_EQ(render_->Sprite_Get(row)->Height, 86);
}

TEST_F(FrontLayoutsTest, ADamagedFileLoadsWithoutTheBrokenParts) {
  std::ifstream in(interface_ + "MainMenu.ini", std::ios::binary);
  ASSERT_TRUE(in) << "the program folder is not built";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The declaration of one button goes, a picture list loses its items, lines break off.
  const size_t declared = text.find("Btn_Options : button");
  // Each search must succeed before the text is changed, so a rewording of the real file shows up
  // here rather than as a test that no longer damages anything.
  ASSERT_NE(declared, std::string::npos);
  text.erase(declared, std::string("Btn_Options : button").size());
  const size_t pictures = text.find("Btn_Exit.file =");
  ASSERT_NE(pictures, std::string::npos);
  // Puts four empty items in front of the button's real picture list.
  text.insert(pictures + std::string("Btn_Exit.file =").size(), " ,,,,");
  text +=
      "\nc_Exit.x = (((\nBtn_NewGame.y = Btn_NewGame.y +\n: sprite\n.x = 5\ns_Panel.file = nothing.dds,1,2\n";
  // Drops ",2" and the final line break, so the last picture entry ends in the middle of its list
  // and the text ends without a newline.
  text.resize(text.size() - 3);
  window_ = std::make_unique<TGUI_GraphicWindow>(render_.get(), "MainMenu_Window");
  window_->Layer = layer_;
  // Loaded from memory, so the folder for the pictures has to be passed in. Layout then has to
  // come back from an unclosed bracket and from a formula that refers to itself.
  window_->LoadFromBuffer(text, interface_, "GUI", interface_ + "Unknown.tga");
  window_->Layout();
  EXPECT_EQ(window_->FindObject("Btn_Options"), nullptr);
  auto* exit = dynamic_cast<TGUI_Button*>(window_->FindObject("Btn_Exit"));
  // A broken picture list must not cost the button itself, in contrast to the one whose
  // declaration was removed.
  ASSERT_NE(exit, nullptr);
  EXPECT_NE(window_->FindObject("Btn_NewGame"), nullptr);
  // Drawing only has to get through; no picture is compared, and the queue is emptied without
  // being rendered.
  window_->Draw();
  render_->Scene_Get(layer_)->Overlay.Items.clear();
}

}  // namespace

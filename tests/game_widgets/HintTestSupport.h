#pragma once
// A renderer on the offscreen context with the built interface fonts, the hint frame pictures
// made here, a GUI processor whose top window holds two owner widgets, a hand-driven clock and
// the hint table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

// RGBA pixels (0..1) written as an uncompressed 32-bit TGA, top row first.
struct TTestPicture {
  int32_t Width = 0, Height = 0;
  std::vector<float> Rgba;
  TTestPicture(int32_t w, int32_t h) : Width(w), Height(h), Rgba(size_t(w) * size_t(h) * 4, 0.0f) {}
  void Set(int32_t x, int32_t y, uint32_t rgb, float alpha) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    float* p = &Rgba[(size_t(y) * size_t(Width) + size_t(x)) * 4];
    p[0] = float((rgb >> 16) & 255) / 255, p[1] = float((rgb >> 8) & 255) / 255,
    p[2] = float(rgb & 255) / 255;
    p[3] = alpha;
  }
  std::vector<uint8_t> Tga() const {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2, tga[12] = uint8_t(Width), tga[13] = uint8_t(Width >> 8);
    tga[14] = uint8_t(Height), tga[15] = uint8_t(Height >> 8), tga[16] = 32, tga[17] = 0x28;
    auto byte = [](float v) { return uint8_t(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (size_t i = 0; i < Rgba.size(); i += 4)
      tga.insert(tga.end(), {byte(Rgba[i + 2]), byte(Rgba[i + 1]), byte(Rgba[i]), byte(Rgba[i + 3])});
    return tga;
  }
};

// The frame's gilded band: dark rims round three rows of gold, lighter towards the outer edge.
inline uint32_t FrameBand(int32_t fromOuter) {
  static constexpr uint32_t kBand[5] = {0x2A1A0A, 0xF4D890, 0xD0A848, 0x8C6820, 0x2A1A0A};
  return kBand[fromOuter];
}

class HintFixture : public ::testing::Test {
 protected:
  static inline uint32_t Now = 1000;

  void SetUp() override {
    Now = 1000;
    TimeSource = [](bool) { return Now; };
    GameData_Init(GameData(), NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data"));
  }

  void TearDown() override {
    Hints_FreeTable();
    GUI_CursorSprite = -1;
    if (GUI_Processor == Processor.get()) GUI_Processor = nullptr;
    Window.reset();
    Processor.reset();
    Support_Shutdown(SupportRender());
    ScreenFont = -1;
    TimeSource_Reset();
    GameData_Init(GameData(), "");
  }

  // The renderer, the interface pictures and fonts, the window with its owners and the table.
  void Start(int32_t width = 800, int32_t height = 600, bool guiScene = false) {
    ASSERT_TRUE(Support_InitRender(nullptr, width, height, false));
    ScreenWidth = width;
    ScreenHeight = height;
    Shell_SetVirtualScreen(width, height);
    Render = SupportRender().Render.get();
    if (guiScene) Loading_CreateScene2D();
    Layer = guiScene ? GuiScene : Render->Scene_Create("2D");
    WriteFramePictures();
    GameData().Folders.InterfaceFolder = NativeToEnginePath(folder_.File("Interface")) + "\\";
    Load_Fonts(NativeToEnginePath(TV_PROGRAM_DIR) + "\\Interface\\Common\\Fonts\\");
    ASSERT_GE(SupportRender().Fonts.Candara[font15], 0);
    ScreenFont = Render->Font_Clone(SupportRender().Fonts.Candara[font15]);

    Processor = std::make_unique<TGUI_Processor>("hints test");
    Processor->Render = Render;
    GUI_Processor = Processor.get();
    Window = std::make_unique<TGUI_Window>(Render, "Hints_Window");
    Window->Layer = Layer;
    Window->Hover = -1;
    for (auto& owner : Owners) {
      owner = std::make_unique<TGUI_Object>(Render);
      Window->Objects.push_back(owner.get());
    }
    Processor->TopWindow = Window.get();
    GUI_CursorSprite = -1;
    GUI_MouseX = GUI_MouseY = 100;
    Hints_CreateTable();
  }

  // Whether a live notice holds the text, wherever its lines were broken.
  static bool NoticeShows(std::u16string_view text) {
    const auto squeeze = [](std::u16string_view from) {
      std::u16string out;
      for (const char16_t c : from)
        if (c != u' ') out += c;
      return out;
    };
    const std::u16string wanted = squeeze(text);
    for (const THint& hint : HintTable) {
      if (hint.State == hsOff) continue;
      std::u16string shown;
      for (const auto& line : hint.Lines)
        if (line.List)
          for (const std::u16string& part : line.List->Texts) shown += squeeze(part);
      if (shown.find(wanted) != std::u16string::npos) return true;
    }
    return false;
  }

  // One frame: the clock moves on, the pointer is over the owner (0 or 1) or none (-1).
  void Frame(int32_t elapsed, int32_t hovered = -1, int32_t mouseX = -1, int32_t mouseY = -1) {
    Now += uint32_t(elapsed);
    Window->Hover = hovered;
    if (mouseX >= 0) GUI_MouseX = mouseX;
    if (mouseY >= 0) GUI_MouseY = mouseY;
    Render->Scene_Get(Layer)->Overlay.Items.clear();
    Hints_DrawAll();
  }

  // The common widget hint: closes when the owner is left, opens when it is hovered.
  THint& WidgetHint(const std::u16string& text, int32_t owner = 0) {
    THint& hint = HintTable[0];
    hint.Setup(HintNotHovered, HintHovered, Owners[size_t(owner)].get(), true, nullptr);
    hint.Clear();
    hint.AddLine();
    hint.LineList()->AddText(text, Hint_Font(), -1, 2, HintTextColor, -1000);
    hint.Layout(0);
    return hint;
  }

  std::u16string ListText(const THint& hint, size_t line = 0) const {
    std::u16string text;
    if (line >= hint.Lines.size() || !hint.Lines[line].List) return text;
    const TGUI_StringList& list = *hint.Lines[line].List;
    for (int32_t i = 0; i < list.Count; ++i) text += (i > 0 ? u" " : u"") + list.Texts[size_t(i)];
    return text;
  }

  // RGB of the back buffer, top row first.
  std::vector<uint8_t> ReadBack(int32_t& width, int32_t& height) {
    TVideoDevice* device = Render->Device;
    TVideoSurface* surface = Render->BackBuffer;
    TVideoSurface* copy = nullptr;
    width = surface->Width(), height = surface->Height();
    EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, surface->Format(), D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
        uint8_t* q = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        q[0] = p[2], q[1] = p[1], q[2] = p[0];
      }
    device->UnlockRect(copy);
    device->Release(copy);
    return rgb;
  }

  // The back buffer written to <folder>/<name>.png for a person to look at; a frame that is mostly
  // dark fails.
  void WriteLitFrame(const std::string& folder, const std::string& name) {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadBack(width, height);
    int64_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += (rgb[i] + rgb[i + 1] + rgb[i + 2]) > 60;
    EXPECT_GT(lit, int64_t(width) * height / 4) << name << ": the frame is mostly dark";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/" + name + ".png"), width, height, rgb));
  }

  // A sprite of a picture written to the test folder.
  int32_t Picture(const std::string& name, const TTestPicture& picture) {
    Write(name, picture.Tga());
    return Sprite_Load(EngineFile(name), true);
  }

  void WriteFramePictures() {
    std::filesystem::create_directories(folder_.Path() / "Interface" / "Common");
    TTestPicture black(8, 8);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) black.Set(x, y, 0x0C0804, 1);
    TTestPicture line(16, 12);
    for (int32_t x = 0; x < 16; ++x) {
      for (int32_t r = 0; r < 5; ++r) line.Set(x, 3 + r, FrameBand(r), 1);
      line.Set(x, 8, 0x000000, 0.35f);  // a faint shadow on the inner side
    }
    // The top-right corner: the band along rows 4..8 and down columns 22..18, with a gilded stud
    // where they meet.
    TTestPicture corner(27, 15);
    for (int32_t r = 0; r < 5; ++r) {
      for (int32_t x = 0; x <= 22 - r; ++x) corner.Set(x, 4 + r, FrameBand(r), 1);
      for (int32_t y = 4 + r; y < 15; ++y) corner.Set(22 - r, y, FrameBand(r), 1);
    }
    for (int32_t y = 0; y < 15; ++y)
      for (int32_t x = 0; x < 27; ++x) {
        const float d = std::fabs(float(x) + 0.5f - 20.5f) + std::fabs(float(y) + 0.5f - 6.5f);
        if (d <= 6.0f) corner.Set(x, y, d >= 5.0f ? 0x2A1A0A : d < 2.5f ? 0xFFF0C0 : 0xD8B048, 1);
      }
    Write("Interface/Common/Black.tga", black.Tga());
    Write("Interface/Common/LittleFrame_line.tga", line.Tga());
    Write("Interface/Common/LittleFrame_corner.tga", corner.Tga());
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Platform_WriteFileAtomic(folder_.File(name), bytes.data(), bytes.size());
  }
  std::string EngineFile(const std::string& name) const { return NativeToEnginePath(folder_.File(name)); }

  T3D_Render* Render = nullptr;
  int32_t Layer = -1;
  std::unique_ptr<TGUI_Processor> Processor;
  std::unique_ptr<TGUI_Window> Window;
  std::array<std::unique_ptr<TGUI_Object>, 2> Owners;
  TTestFolder folder_{"tv_hints"};
};

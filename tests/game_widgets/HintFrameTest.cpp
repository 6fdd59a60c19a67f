// A frame of the "2D" scene with a widget hint beside the pointer and two building notices stacked
// above their owner, written as build/test-frames/hints-01.png for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Label.h"
#include "tests/game_widgets/HintTestSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

using HintFrame = HintFixture;

TEST_F(HintFrame, AWidgetHintAndTwoNoticesOverAScreen) {
  Start(1500, 1050, true);  // the reference screen: the GUI is drawn one to one

  // A dusky landscape with a panel along the bottom, the owners' buttons on it, and the pointer.
  TTestPicture ground(240, 168);
  for (int32_t y = 0; y < ground.Height; ++y)
    for (int32_t x = 0; x < ground.Width; ++x) {
      const float t = float(y) / float(ground.Height);
      const float wave = 0.5f + 0.5f * std::sin(float(x) * 0.09f + float(y) * 0.05f);
      const uint32_t r = uint32_t(70 + 60 * t + 20 * wave), g = uint32_t(95 + 50 * t + 25 * wave),
                     b = uint32_t(120 - 50 * t + 10 * wave);
      ground.Set(x, y, (r << 16) | (g << 8) | b, 1);
    }
  const int32_t background = Picture("ground.tga", ground);
  Render->Sprite_Get(background)->SetSize(-1, 1500, 1050);
  TTestPicture plate(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) plate.Set(x, y, y == 0 ? 0xB89050 : 0x3A2A1A, 1);
  const int32_t panel = Picture("panel.tga", plate);
  Render->Sprite_Get(panel)->SetSize(-1, 1500, 80);
  TTestPicture knob(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      knob.Set(x, y, x == 0 || y == 0 || x == 7 || y == 7 ? 0xD8B048 : 0x6A4A2A, 1);
  const int32_t button = Picture("button.tga", knob);
  Render->Sprite_Get(button)->SetSize(-1, 140, 44);
  TTestPicture arrow(16, 24);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x <= y / 2 && x < 16; ++x)
      arrow.Set(x, y, x == y / 2 || x == 0 ? 0x000000 : 0xFFFFFF, 1);
  const int32_t pointer = Picture("arrow.tga", arrow);
  TTestPicture coin(24, 24);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
      if (d < 11) coin.Set(x, y, d > 9.5f ? 0x5A3A10 : d < 5 ? 0xFFE890 : 0xE0B040, 1);
    }
  const int32_t gold = Picture("coin.tga", coin);
  GUI_CursorSprite = pointer;
  GUI_CursorShown = 1;
  Render->Cursor_Set(pointer, &GUI_MouseX, &GUI_MouseY, &GUI_CursorShown);

  TGUI_Object& hire = *Owners[0];
  hire.X = 680, hire.Y = 380, hire.Width = 140, hire.Height = 44;
  TGUI_Object& castles = *Owners[1];
  castles.X = 60, castles.Y = 988, castles.Width = 140, castles.Height = 44;

  // The hire button's hint: a title, a separator, a description and a price with its coin.
  THint& hint = HintTable[0];
  hint.Setup(HintNotHovered, HintHovered, &hire, true, nullptr);
  hint.Clear();
  hint.AddLine();
  hint.LineList()->AddText(u"Hire a unit", SupportRender().Fonts.Candara[font19], -1, 2, HintTextColor,
                           -1000);
  hint.AddSeparator();
  hint.AddLine();
  TGUI_StringList* description = hint.LineList();
  description->Width = 300;  // screens narrow the list before filling it
  description->AddText(
      u"Spearmen of the border march: steady against riders, slow on rough ground.#\\They join your army at "
      u"once.",
      Hint_Font(), -1, 2, HintTextColor, -1000);
  hint.AddLine();
  hint.SetLineIcon(gold);
  hint.LineLabel()->SetText(u"Price: 120 gold");
  hint.LineLabel()->Align = 1;
  hint.Layout(0);

  Hints_AddNotice(u"Greyhold was taken by the Red Baron.", &castles);
  Hints_AddNotice(u"Redmarsh held out against the Wolves of the North.", &castles);

  for (int32_t i = 0; i < 4; ++i) Frame(16, 0, 760, 400);
  ASSERT_EQ(hint.State, hsShown);
  ASSERT_EQ(HintTable[1].State, hsShown);
  ASSERT_EQ(HintTable[2].State, hsShown);
  EXPECT_EQ(HintTable[2].Y + HintTable[2].Height, HintTable[1].Y + HintTable[1].Height - 60);

  T3D_Overlay& overlay = Render->Scene_Get(Layer)->Overlay;
  overlay.Items.clear();
  Render->Scene_DrawSprite(Layer, background, 0, 0, -1);
  Render->Scene_DrawSprite(Layer, panel, 0, 970, -1);
  Render->Scene_DrawSprite(Layer, button, castles.X, castles.Y, -1);
  Render->Scene_DrawSprite(Layer, button, hire.X, hire.Y, -1);
  Hints_DrawAll();
  Render->Scene_Get(Layer)->Render(false);
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadBack(width, height);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/hints-01.png", width, height, rgb);

  auto at = [&](int32_t x, int32_t y, int32_t channel) {
    return int(rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel)]);
  };
  // The frame's gold band above the hint's body, and the darkened backdrop inside it.
  const int32_t midX = hint.X + hint.Width / 2;
  EXPECT_GT(at(midX, hint.Y - 3, 0), 150);
  EXPECT_GT(at(midX, hint.Y - 3, 1), 100);
  EXPECT_LT(at(hint.X + 2, hint.Y + hint.Height - 3, 0), 60);
  // Some hint-coloured text in the body of the notice.
  bool text = false;
  const THint& notice = HintTable[1];
  for (int32_t y = notice.Y; y < notice.Y + notice.Height && !text; ++y)
    for (int32_t x = notice.X; x < notice.X + notice.Width && !text; ++x)
      text = at(x, y, 0) > 180 && at(x, y, 1) > 180 && at(x, y, 2) < 140;
  EXPECT_TRUE(text);
  Render->Cursor_Set(-1, nullptr, nullptr, nullptr);
}

}  // namespace

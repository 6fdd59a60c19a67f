// The widgets on their own: button looks and fades, label placement and squeezing, check box
// looks, edit keys and focus, scroll bar arrows and drawing. The frame step's part is played by
// hand: the time stamps and key states it would set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/Tv6_GUI/GuiTestFonts.h"

namespace {

uint32_t Now = 1000;

class GuiWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Now = 1000;
    GameClock_SetTimeSource([] { return Now; });
    GameClock_Reset();
    layer_ = render_.Scene_Create("2D");
    for (TGUI_KeyState& k : GUI_Keys) k = TGUI_KeyState{};
    GUI_ResetTextHooks();
  }
  void TearDown() override {
    GUI_ResetTextHooks();
    GameClock_SetTimeSource(nullptr);
    for (T3D_Font*& f : render_.Fonts) delete f, f = nullptr;
  }
  int32_t Sprite(float w, float h) { return render_.Sprite_Create(w, h, 0); }
  // The overlay items queued by one draw, as (sprite, x, y, alpha).
  std::vector<std::vector<int32_t>> Drawn(TGUI_Object& object) {
    auto& items = render_.Scene_Get(layer_)->Overlay.Items;
    items.clear();
    object.Draw(layer_);
    std::vector<std::vector<int32_t>> out;
    for (const T3D_OverlayItem& i : items)
      if (i.Kind == 1) out.push_back({i.A, i.B, i.C, i.D});
    return out;
  }
  T3D_Render render_;
  int32_t layer_ = -1;
};

}  // namespace

TEST_F(GuiWidgetsTest, ButtonLooksCrossFade) {
  TGUI_Button b(&render_);
  b.Normal = Sprite(60, 20), b.Hover = Sprite(60, 20), b.Pressed = Sprite(50, 16),
  b.DisabledLook = Sprite(60, 20);
  b.X = 10, b.Y = 20;
  b.EnterFade = 100, b.LeaveFade = 100, b.PressFade = 70, b.ReleaseFade = 70;
  int ups = 0;
  b.OnLeftUp = [&](TGUI_Object*) { ++ups; };
  // No mouse history: the plain look, sized from the normal image.
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.Normal, 10, 20, -1}}));
  EXPECT_EQ(b.Width, 60);

  b.EnterTime = static_cast<int32_t>(Now), b.LeaveTime = -1;
  b.MouseEnter();
  Now += 50;  // half way: the old look stays opaque under the new one
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.Normal, 10, 20, 255}, {b.Hover, 10, 20, 127}}));
  b.FadeOutOld = 1;
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.Normal, 10, 20, 128}, {b.Hover, 10, 20, 127}}));
  Now += 50;
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.Hover, 10, 20, 255}}));

  b.LeftDownTime = static_cast<int32_t>(Now), b.LeftUpTime = -1;
  b.MouseLeftDown();
  EXPECT_EQ(b.FadeFrom, b.Hover);
  EXPECT_EQ(b.Current, b.Pressed);
  b.LeftUpTime = static_cast<int32_t>(Now), b.LeftDownTime = -1;
  b.MouseLeftUp();
  EXPECT_EQ(b.Current, b.Hover);  // still over it
  EXPECT_EQ(ups, 1);

  // Disabled: no press look, but the release still clicks.
  b.Disable();
  const int32_t before = b.Current;
  b.MouseLeftDown();
  b.MouseLeftUp();
  EXPECT_EQ(b.Current, before);
  EXPECT_EQ(ups, 2);
  b.Enable();

  // All fades 0: the looks switch at once.
  b.EnterFade = b.LeaveFade = b.PressFade = b.ReleaseFade = 0;
  b.MouseLeftDown();
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.Pressed, 10, 20, -1}}));
  // Enabling a button left showing its press look fades it back.
  b.Disable();
  b.Enable();
  EXPECT_EQ(b.Current, b.Normal);
  EXPECT_EQ(b.FadeFrom, b.Pressed);

  // Input cleared by a screen: the disabled look; cleared visibility: nothing at all.
  b.Input = 0;
  EXPECT_EQ(Drawn(b), (std::vector<std::vector<int32_t>>{{b.DisabledLook, 10, 20, 255}}));
  b.Visible = 0;
  EXPECT_TRUE(Drawn(b).empty());
}

TEST_F(GuiWidgetsTest, LabelsAlignAndSqueezeTheirText) {
  const int32_t font = AddTestFont(render_, u"a", {9}, 12);
  TGUI_Label label(&render_);
  label.SetFont(font);
  label.SetText(u"aaaa");
  const int32_t w = label.Width;
  EXPECT_GT(w, 30);
  EXPECT_EQ(label.Height, 12);
  struct TCase {
    uint8_t align;
    int32_t x;
  };
  for (const TCase& c : {TCase{1, 100}, TCase{2, 100 - w / 2}, TCase{3, 100 - w}}) {
    label.Align = c.align;
    label.X = 100;
    EXPECT_EQ(Drawn(label)[0][1], c.x) << int(c.align);
  }
  label.WidthLimit = 20;
  label.SetText(u"aaaaa");
  EXPECT_EQ(label.Width, 20);
  float right = 0;
  for (const T3D_VertexSprite& v : render_.Sprite_Get(label.TextSprite)->Vertices)
    right = std::max(right, v.X);
  EXPECT_FLOAT_EQ(right, 20.0f);  // the glyphs themselves are squeezed
  label.SetColor(0x7F00FF00);
  EXPECT_EQ(label.Width, 20);
  EXPECT_EQ(render_.Sprite_Get(label.TextSprite)->Vertices[0].Color, 0x7F00FF00u);
  label.SetText(u"");
  EXPECT_TRUE(Drawn(label).empty());
}

TEST_F(GuiWidgetsTest, CheckBoxLookFollowsStatePressAndInput) {
  const int32_t font = AddTestFont(render_, u"a", {10}, 30);
  TGUI_CheckBox box(&render_);
  box.Unchecked = Sprite(16, 16), box.UncheckedPressed = Sprite(16, 16), box.Checked = Sprite(16, 16);
  box.CheckedPressed = Sprite(16, 16), box.CheckedDisabled = Sprite(16, 16);
  box.Caption = u"aa", box.CaptionFont = font, box.CaptionGap = 4;
  int ups = 0;
  box.OnLeftUp = [&](TGUI_Object*) { ++ups; };
  struct TCase {
    uint8_t input, checked;
    int32_t downTime;
    int32_t look;
  };
  const TCase cases[] = {
      {1, 0, -1, box.Unchecked},       {1, 1, -1, box.Checked},         {1, 0, 500, box.UncheckedPressed},
      {1, 1, 500, box.CheckedPressed}, {0, 1, -1, box.CheckedDisabled}, {0, 0, -1, box.UncheckedPressed},
  };
  for (const TCase& c : cases) {
    box.Input = c.input, box.IsChecked = c.checked, box.LeftDownTime = c.downTime;
    EXPECT_EQ(Drawn(box)[0][0], c.look) << int(c.input) << int(c.checked) << c.downTime;
  }
  EXPECT_EQ(box.Width, 16 + 21 + 4);
  EXPECT_EQ(box.Height, 30);
  box.IsChecked = 0;
  box.MouseLeftUp();
  box.MouseLeftUp();
  box.MouseLeftUp();
  EXPECT_EQ(box.IsChecked, 1);
  EXPECT_EQ(ups, 3);
  box.Checked = -1;
  EXPECT_TRUE(Drawn(box).empty());
}

TEST_F(GuiWidgetsTest, EditKeysAndLeavingDecideTheText) {
  const int32_t font = AddTestFont(render_, u"ab", {5, 5}, 10);  // "n" letters: 6n - 1 pixels
  TGUI_Edit edit(&render_);
  edit.SetFont(font);
  edit.Width = 40, edit.Margin = 5;  // room for 30 pixels: five letters
  edit.Text = u"ab";
  auto click = [&] {
    edit.LeftUpTime = static_cast<int32_t>(Now);
    edit.MouseLeftUp();
  };
  auto type = [&](const std::u16string& text) {
    GUI_TypedText = text;
    GUI_OnTextTyped();
    GUI_TypedText.clear();
  };
  auto idle = [&](int32_t key, bool held, bool released) {
    GUI_Keys[key].Held = held, GUI_Keys[key].Released = released;
    GUI_OnNoText();
    GUI_Keys[key] = TGUI_KeyState{};
  };

  click();
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(edit.CaretOn, 1);
  type(u"aaa");
  EXPECT_EQ(edit.Text, u"abaaa");
  // The sixth letter does not fit: dropped with the rest, the text kept, editing over.
  type(u"bbb");
  EXPECT_EQ(edit.Text, u"abaaa");
  EXPECT_EQ(edit.SavedText, u"abaaa");
  EXPECT_FALSE(edit.Focused());

  click();
  idle(VK_BACK, true, false);  // held: nothing yet
  idle(VK_BACK, false, true);  // each release removes one
  idle(VK_BACK, false, true);
  EXPECT_EQ(edit.Text, u"aba");
  idle(VK_ESCAPE, true, false);
  EXPECT_EQ(edit.Text, u"abaaa");
  EXPECT_FALSE(edit.Focused());

  int confirms = 0;
  edit.OnConfirm = [&](TGUI_Object*) { ++confirms; };
  click();
  edit.Text.clear();
  idle(VK_RETURN, true, false);  // empty: Enter does nothing
  EXPECT_TRUE(edit.Focused());
  type(u"b");
  idle(VK_RETURN, true, false);
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(edit.SavedText, u"b");

  // A press elsewhere ends the editing: restoring the text, or keeping it.
  for (uint8_t revert : {1, 0}) {
    edit.RevertOnLeave = revert;
    click();
    type(u"a");
    GUI_OnPress();
    EXPECT_EQ(edit.Text, revert ? u"b" : u"ba");
    EXPECT_FALSE(edit.Focused());
  }

  // The caret blinks with the half-period from the click.
  click();
  for (uint32_t step : {0u, 499u, 500u, 999u, 1000u}) {
    Now = static_cast<uint32_t>(edit.LeftUpTime) + step;
    idle(0, false, false);
    EXPECT_EQ(edit.CaretOn, (step / 500) % 2 == 0 ? 1 : 0) << step;
  }
  Now = static_cast<uint32_t>(edit.LeftUpTime);
  idle(0, false, false);
  edit.X = 100, edit.Y = 10, edit.Height = 0;
  const auto drawn = Drawn(edit);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0][1], 100 + (40 - 11) / 2);  // "ba" centred; the caret is not measured
  EXPECT_EQ(edit.Height, 10);
}

TEST_F(GuiWidgetsTest, ScrollBarArrowsMoveTheSlider) {
  TGUI_ScrollBar bar(&render_);
  bar.X = 0, bar.Y = 0, bar.Width = 20, bar.Height = 116, bar.ArrowSize = 16, bar.SliderHeight = 20;
  bar.FirstArrow = Sprite(20, 16), bar.FirstArrowHover = Sprite(20, 16),
  bar.FirstArrowPressed = Sprite(20, 16);
  bar.SecondArrow = Sprite(20, 16), bar.SecondArrowHover = Sprite(20, 16), bar.Slider = Sprite(20, 20);
  bar.SliderWidth = 20;
  // A held second arrow runs at Speed: from 0.3 to 0.8 in half a second, then stops at 1.
  bar.SetPosition(0.3f);
  GUI_MouseX = 10, GUI_MouseY = 110;
  GUI_Keys[GUI_KEY_LEFT].Held = 1;
  bar.MouseLeftDown();
  EXPECT_EQ(bar.ArrowHeld, 2);
  Now += 500;
  bar.MouseMove();
  EXPECT_NEAR(bar.Position, 0.8f, 1e-6);
  Now += 500;
  bar.MouseMove();
  EXPECT_EQ(bar.Position, 1.0f);
  GUI_Keys[GUI_KEY_LEFT].Held = 0;
  bar.MouseLeftUp();
  bar.MouseMove();
  EXPECT_EQ(bar.SecondArrowLook, bar.SecondArrowHover);
  // One step per press without Continuous; positions stay within 0..1.
  bar.Continuous = 0;
  bar.MouseLeftDown();
  EXPECT_EQ(bar.Position, 1.0f);
  GUI_MouseY = 3;
  bar.MouseLeftDown();
  EXPECT_NEAR(bar.Position, 0.9f, 1e-6);
  bar.SetPosition(std::nanf(""));
  EXPECT_EQ(bar.Position, 0.0f);
  bar.MouseLeave();
  EXPECT_EQ(bar.FirstArrowLook, bar.FirstArrow);
  // Drawing: arrows at both ends, the slider along the track.
  bar.SetPosition(0.5f);
  EXPECT_EQ(Drawn(bar),
            (std::vector<std::vector<int32_t>>{
                {bar.FirstArrow, 0, 0, -1}, {bar.SecondArrow, 0, 100, -1}, {bar.Slider, 0, 16 + 32, -1}}));
  bar.Horizontal = 1, bar.Width = 116, bar.Height = 20, bar.SliderHeight = 20;
  EXPECT_EQ(Drawn(bar)[2], (std::vector<int32_t>{bar.Slider, 16 + 32, 0, -1}));
  bar.Input = 0;
  EXPECT_EQ(Drawn(bar).size(), 2u);
}

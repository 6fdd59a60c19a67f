/*
 * Builds label text into a sprite when a property changes, so that Draw only has to place it. The
 * setters store a value and call Build, which also updates Width and Height unless only the colour
 * changed. The two free functions prepare text sprites for labels and edits alike.
 */
#include "engine/Tv6_GUI/Label.h"

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void GUI_SetTextBlending(T3D_Render* render, int32_t sprite, uint8_t mode) {
  T3D_Sprite* s = render ? render->Sprite_Get(sprite) : nullptr;
  if (s == nullptr) return;
  int32_t source, dest;
  switch (mode) {
    case 1:
      source = 0, dest = 2;
      break;
    case 2:
      source = 2, dest = 2;
      break;
    case 3:
      source = 2, dest = 1;
      break;
    default:
      // Other modes leave the sprite's states as they are.
      return;
  }
  s->SetState(static_cast<int32_t>(0xC0000000u), source);
  s->SetState(0x30000000, dest);
}

// The caller owns the returned sprite and must free it, as the label's destructor does.
int32_t GUI_CreateTextSprite(T3D_Render* render, uint8_t blending) {
  const int32_t sprite = render->Sprite_Create(0, 0, 0);
  if (T3D_Sprite* s = render->Sprite_Get(sprite)) {
    s->SetState(0x300, 0);
    s->SetState(0xE000000, 0x2000000);
    s->SetState(0xC, 4);
  }
  GUI_SetTextBlending(render, sprite, blending);
  return sprite;
}

TGUI_Label::TGUI_Label(T3D_Render* render) : TGUI_Object(render) {
  if (Render != nullptr) TextSprite = GUI_CreateTextSprite(Render, 1);
}

TGUI_Label::~TGUI_Label() {
  if (Render != nullptr && TextSprite >= 0) Render->Sprite_Free(TextSprite);
}

void TGUI_Label::Build(bool resize) {
  // An empty text leaves the old sprite and size in place; Draw skips the label by the same test.
  if (Font == -1 || Text.empty() || Render == nullptr) return;
  T3D_Font* font = Render->Font_Get(Font);
  T3D_Sprite* sprite = Render->Sprite_Get(TextSprite);
  if (font == nullptr || sprite == nullptr) return;
  font->BuildTextW(Text, TextSprite, static_cast<uint32_t>(Color), Spacing);
  const int32_t w = GUI_Round(sprite->Width);
  if (WidthLimit > 0 && WidthLimit < w) {
    // A text 160 wide with a limit of 100 is scaled by 100 / 160 = 0.625, in width only. The
    // division is sound because w exceeds a positive limit here.
    sprite->Scale(0, static_cast<float>(WidthLimit) / static_cast<float>(w), 1.0f);
    sprite->Width = static_cast<float>(WidthLimit);
  }
  if (resize) {
    Width = GUI_Round(sprite->Width);
    Height = GUI_Round(sprite->Height);
  }
}

void TGUI_Label::SetText(const std::u16string& text) {
  if (text == Text) return;
  Text = text;
  Build(true);
}

void TGUI_Label::SetFont(int32_t font) {
  if (font == Font) return;
  Font = font;
  Build(true);
}

void TGUI_Label::SetColor(int32_t color) {
  Color = color;
  Build(false);
}

void TGUI_Label::SetSpacing(int32_t spacing) {
  if (spacing == Spacing) return;
  Spacing = spacing;
  Build(true);
}

void TGUI_Label::SetBlending(uint8_t mode) {
  if (mode == Blending) return;
  Blending = mode;
  GUI_SetTextBlending(Render, TextSprite, mode);
}

void TGUI_Label::Draw(int32_t layer) {
  if (!Visible || Font == -1 || Text.empty() || layer == -1 || Render == nullptr) return;
  switch (Align) {
    case 1:
      DrawX = X;
      break;
    case 2:
      // With X 200 and Width 61, centring gives 200 - 30 = 170 and right alignment 139. Another
      // Align value keeps DrawX as last set.
      DrawX = GUI_Clamp32(static_cast<int64_t>(X) - Width / 2);
      break;
    case 3:
      DrawX = GUI_Clamp32(static_cast<int64_t>(X) - Width);
      break;
    default:
      break;
  }
  Render->Scene_DrawSprite(layer, TextSprite, DrawX, Y, -1);
}

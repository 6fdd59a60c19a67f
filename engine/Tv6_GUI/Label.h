#pragma once
// A line of text in a bitmap font, built into a sprite of its own and drawn left, centred or
// right of X.
#include <cstdint>
#include <string>

#include "engine/Tv6_GUI/Object.h"

class TGUI_Label : public TGUI_Object {
 public:
  int32_t DrawX = 0;
  std::u16string Text;
  int32_t TextSprite = -1;
  int32_t Font = -1;
  uint8_t Blending = 1;
  int32_t Color = 0;        // ARGB; 0 = the font's colour
  int32_t Spacing = -1000;  // -1000 = the font's spacing
  uint8_t Align = 2;        // 1 left, 2 centre, 3 right of X
  int32_t WidthLimit = 0;   // wider texts are squeezed to this width

  explicit TGUI_Label(T3D_Render* render);
  ~TGUI_Label() override;

  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return Text; }
  void SetFont(int32_t font);
  int32_t GetFont() const { return Font; }
  void SetColor(int32_t color);
  void SetSpacing(int32_t spacing);
  void SetBlending(uint8_t mode);
  void Draw(int32_t layer) override;

 private:
  void Build(bool resize);
};

// The blend fields a label or edit text sprite gets for blending mode 1, 2 or 3.
void GUI_SetTextBlending(T3D_Render* render, int32_t sprite, uint8_t mode);
// A text sprite for a label or an edit: its fixed states, then the blending mode's fields.
int32_t GUI_CreateTextSprite(T3D_Render* render, uint8_t blending);

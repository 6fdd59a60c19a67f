#pragma once
// A one-line text field. A release on it takes the processor's text-input hooks; typed text then
// goes into it until Enter, Escape, a full line, a press anywhere, or a window opening or closing.
#include <cstdint>
#include <string>

#include "engine/Tv6_GUI/Object.h"

class T3D_Font;

class TGUI_Edit : public TGUI_Object {
 public:
  std::u16string SavedText;  // text when editing began or was last confirmed
  uint8_t CaretOn = 0;
  int32_t TextSprite = -1;
  int32_t Font = -1;
  uint8_t Blending = 0;
  int32_t Color = 0;
  int32_t Spacing = -1000;
  int32_t BlinkPeriod = 500;
  int32_t Margin = 0;
  std::u16string Text;
  uint8_t Align = 2;  // 2 centred, else left at X + Margin
  uint8_t RevertOnLeave = 1;
  TGUI_ObjectEvent OnConfirm;

  explicit TGUI_Edit(T3D_Render* render);
  ~TGUI_Edit() override;

  int32_t GetFont() const { return Font; }
  void SetFont(int32_t font) { Font = font; }
  void SetBlending(uint8_t mode);
  void SetColor(int32_t color) { Color = color; }
  bool Focused() const;

  void MouseLeftUp() override;
  void Draw(int32_t layer) override;

  // The hook routines while the edit holds the keyboard.
  void EditTyped();
  void EditIdle();
  void EditLeave();

 private:
  void Release();
};

extern TGUI_Edit* GUI_FocusedEdit;

// Width and height of a text in a font with the font's own spacing.
void GUI_MeasureText(const T3D_Font* font, const std::u16string& text, int32_t& width, int32_t& height);

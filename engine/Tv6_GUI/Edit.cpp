/*
 * Edits one line of text through the processor's global input hooks. MouseLeftUp points the hooks
 * at this object, after which EditTyped, EditIdle and EditLeave change Text, and Release hands the
 * hooks back. SavedText is what Escape, or leaving with RevertOnLeave set, restores.
 */
#include "engine/Tv6_GUI/Edit.h"

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "platform/Video/VirtualKeys.h"

TGUI_Edit* GUI_FocusedEdit = nullptr;

void GUI_MeasureText(const T3D_Font* font, const std::u16string& text, int32_t& width, int32_t& height) {
  width = height = 0;
  if (font != nullptr) font->TextWidth(text, width, true, -1000, height);
}

TGUI_Edit::TGUI_Edit(T3D_Render* render) : TGUI_Object(render), OnConfirm(GUI_NoOpObject) {
  if (Render != nullptr) TextSprite = GUI_CreateTextSprite(Render, 2);
}

TGUI_Edit::~TGUI_Edit() {
  if (GUI_FocusedEdit == this) GUI_FocusedEdit = nullptr;
  // The hooks capture this object's pointer and must not outlive it.
  if (GUI_HookOwner == this) GUI_ResetTextHooks();
  if (Render != nullptr && TextSprite >= 0) Render->Sprite_Free(TextSprite);
}

void TGUI_Edit::SetBlending(uint8_t mode) {
  if (mode == Blending) return;
  Blending = mode;
  GUI_SetTextBlending(Render, TextSprite, mode);
}

bool TGUI_Edit::Focused() const { return GUI_FocusedEdit == this && GUI_HookOwner == this; }

void TGUI_Edit::Release() {
  CaretOn = 0;
  GUI_ResetTextHooks();
  GUI_FocusedEdit = nullptr;
}

void TGUI_Edit::MouseLeftUp() {
  if (GUI_FocusedEdit != this) {
    // The previous holder of the hooks ends its input first.
    TGUI_Proc previous = GUI_OnPress;
    // Called through a copy, since the previous edit's EditLeave resets the hooks while it runs.
    // It must come before the new hooks are set, or that reset would wipe them.
    if (previous) previous();
    SavedText = Text;
    CaretOn = 1;
  }
  GUI_FocusedEdit = this;
  GUI_OnTextTyped = [this] { EditTyped(); };
  GUI_OnNoText = [this] { EditIdle(); };
  GUI_OnPress = [this] { EditLeave(); };
  GUI_HookOwner = this;
  Fire(OnLeftUp);
}

void TGUI_Edit::EditTyped() {
  if (!Visible) return;
  const T3D_Font* font = Render ? Render->Font_Get(Font) : nullptr;
  const std::u16string typed = GUI_TypedText;
  for (char16_t c : typed) {
    if (Font == -1) continue;
    Text += c;
    int32_t w, h;
    GUI_MeasureText(font, Text, w, h);
    // Measured after each character: Width 100 and Margin 5 leave 90 for the text.
    if (w > static_cast<int64_t>(Width) - 2 * static_cast<int64_t>(Margin)) {
      // A full line: the character goes, the text is kept and editing ends.
      Text.pop_back();
      SavedText = Text;
      Release();
      return;
    }
  }
}

void TGUI_Edit::EditIdle() {
  if (!Visible) return;
  if (LeftUpTime >= 1 && BlinkPeriod > 0)
    CaretOn = (GUI_Elapsed(GUI_Clock(true), LeftUpTime) / BlinkPeriod) % 2 == 0 ? 1 : 0;
  else
    CaretOn = 0;
  if (GUI_Keys[VK_BACK].Released) {
    if (!Text.empty()) Text.pop_back();
  } else if (GUI_Keys[VK_ESCAPE].Held) {
    Text = SavedText;
    // Enter on an empty text is ignored and editing goes on.
    Release();
  } else if (GUI_Keys[VK_RETURN].Held && !Text.empty()) {
    SavedText = Text;
    // Released before the event, so the handler finds the edit already without focus.
    Release();
    if (OnConfirm) OnConfirm(nullptr);
  }
}

void TGUI_Edit::EditLeave() {
  if (RevertOnLeave)
    Text = SavedText;
  else
    SavedText = Text;
  Release();
}

void TGUI_Edit::Draw(int32_t layer) {
  if (!Visible || layer == -1 || Font == -1 || Render == nullptr) return;
  T3D_Font* font = Render->Font_Get(Font);
  if (font == nullptr) return;
  if (const T3D_Sprite* back = Render->Sprite_Get(Sprite)) {
    if (Width == 0) Width = GUI_Round(back->Width);
    if (Height == 0) Height = GUI_Round(back->Height);
  }
  int32_t tw, th;
  // Measured without the caret, so centred text does not shift as the caret blinks.
  GUI_MeasureText(font, Text, tw, th);
  const int32_t tx =
      GUI_Clamp32(Align == 2 ? X + (static_cast<int64_t>(Width) - tw) / 2 : static_cast<int64_t>(X) + Margin);
  // Done before ty is computed, so the vertical offset is not negative.
  if (Height < th) Height = th;
  const int32_t ty = GUI_Clamp32(Y + (static_cast<int64_t>(Height) - th) / 2);
  if (Sprite != -1) Render->Scene_DrawSprite(layer, Sprite, X, Y, -1);
  const std::u16string shown = CaretOn ? Text + u"|" : Text;
  if (!shown.empty()) {
    font->BuildTextW(shown, TextSprite, static_cast<uint32_t>(Color), Spacing);
    Render->Scene_DrawSprite(layer, TextSprite, tx, ty, -1);
  }
}

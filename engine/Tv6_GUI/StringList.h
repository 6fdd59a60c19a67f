#pragma once
// The scrolling text list of the game's GUI: lines in bitmap fonts with word wrap, alignment,
// per-line colour and spacing, line spacing factors, and a highlighted group of lines (a paragraph).
// Screens fill it in code and set its geometry and callbacks directly.
//
// It is a widget: position, size, visibility and the background sprite come from TGUI_Object, and
// while a button is held over it the list takes the keyboard through the text-input hooks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_System/Types.h"

class T3D_Render;
class T3D_Font;
class TGUI_StringList;

using TGUI_ListEvent = std::function<void(TGUI_StringList* sender)>;

// The lines of a text wrapped to avail pixels, breaking at spaces: each character adds its width
// (characters beyond the widths table add nothing) plus the spacing unless it is a space. A word
// wider than a whole line is cut after the last character that fits (at least one).
TWideStringArray GUI_WrapText(const std::u16string& text, const TIntArray& widths, int32_t spacing,
                              int32_t avail);

// Time of the last arrow-key step of any list.
extern int32_t GUI_ListStepTime;
// The list holding the text-input hooks, nil when none.
extern TGUI_StringList* GUI_FocusedList;
// Drops a list that is going away from the hooks.
void GUI_ForgetList(TGUI_StringList* list);

struct TGUI_ListLine {
  int32_t XOffset = 0;  // alignment offset inside the inner width
  int32_t Height = 0;
  float DrawY = 0;  // y of the text inside the list
  int32_t Color = 0;
  int32_t Spacing = 0;
  float Top = 0;      // y of the line's top
  uint8_t Align = 2;  // 1 left, 2 centre, 3 right, 4 left but the last line of a text like 1
  int32_t Font = -1;
  int32_t HighlightFont = -1;
  int32_t TextSprite = -1;
  int32_t Key = 0;  // the group (paragraph)
  float SpacingFactor = 1.0f;
};

class TGUI_StringList : public TGUI_Object {
 public:
  std::vector<TGUI_ListLine> Lines;  // Capacity + 1: the record after the last line holds the total height
  int32_t LastIndex = 0;
  int32_t MaxLineWidth = 0;
  int32_t ScrollY = 0;
  int32_t LastKey = 0;
  int32_t Count = 0;
  int32_t HighlightKey = 0x10000;  // none
  int32_t Scroll = 0;
  int32_t MaxScroll = 0;
  TWideStringArray Texts;
  int32_t KeyRepeat = 50;
  uint8_t HighlightOn = 0;
  int32_t HighlightSprite = -1;
  uint8_t StretchHighlight = 1;
  int32_t MarginX = 0, MarginY = 0;
  uint8_t Blending = 1;  // 1, 2, 3: source blend ONE, SRCALPHA, ZERO for the line sprites
  TGUI_ListEvent OnHighlight;
  TGUI_ListEvent OnScroll;

  TGUI_StringList(T3D_Render* render, int32_t capacity);
  ~TGUI_StringList() override;

  int32_t Capacity() const { return capacity_; }
  void Clear();
  // Adds the text, wrapped to the inner width, as lines of one group; returns the group's key.
  // A full list keeps the lines that fit and writes one overflow line to the error text.
  int32_t Add_Item(const std::u16string& text, int32_t font, int32_t highlightFont, uint8_t align,
                   bool newKey, int32_t color, int32_t spacing);
  // Cuts the text's end until it fits the inner width on one line, then adds it.
  int32_t AddFitted(const std::u16string& text, int32_t font, int32_t highlightFont, uint8_t align,
                    bool newKey, int32_t color, int32_t spacing);
  // One group per paragraph: paragraphs end at CR LF, at "#\" and at "<br>" in either case.
  void AddText(const std::u16string& text, int32_t font, int32_t highlightFont, uint8_t align, int32_t color,
               int32_t spacing);
  void BuildLine(int32_t index);
  void SetHeight(int32_t h);
  void SetScroll(int32_t s);
  void SetHighlight(int32_t key);
  void SetLineSpacing(int32_t font, float factor);
  int32_t TextHeight() const;
  // Widest line plus both margins.
  int32_t ListWidth() const { return MaxLineWidth + 2 * MarginX; }
  void Draw(int32_t layer) override;
  // Every frame while hovered: the wheel, and with a button held the keyboard and the highlight.
  void MouseMove() override;
  // The hook routines while the list holds the keyboard.
  void ListKeys();
  void ListRelease();

  // Input steps the widget calls: the wheel (4 pixels a frame whatever the amount), the group under
  // the pointer while a button is held, and one arrow-key step (spaced KeyRepeat ms apart).
  void Wheel(int32_t amount);
  void HighlightAt(int32_t mouseY);
  void KeyStep(bool upHeld, bool downHeld, int32_t now);

 private:
  T3D_Font* FontOf(int32_t slot) const;
  void RecomputeMaxScroll();
  int32_t FirstVisibleLine() const;

  T3D_Render* render_;
  int32_t capacity_;
};

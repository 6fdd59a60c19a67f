#pragma once
// The text of a console: lines of coloured text segments in one of two bitmap fonts, drawn
// bottom-aligned in a clipped rectangle so the newest lines stay visible. Writers add a line, then
// its segments; a segment's sprite is rebuilt only when its text or font changed.
#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;

struct TGUI_ConsoleSegment {
  std::string Text;
  int32_t Sprite = -1;  // made when first built
  int32_t Font = -1;
  int32_t Color = 0;  // ARGB
  uint8_t Built = 1;  // the sprite matches text, font and colour
};

struct TGUI_ConsoleRow {
  std::vector<TGUI_ConsoleSegment> Segments;
  int32_t SpareSprites[2] = {-1, -1};  // made with the row, freed by Clear; not drawn
  uint8_t Unchanged = 1;
};

class TGUI_ConsoleHelper {
 public:
  T3D_Render* Render;
  int32_t Row = -1;
  int32_t Segment = -1;  // last segment written in the current line
  std::vector<TGUI_ConsoleRow> Rows;
  int32_t Font;
  int32_t HighlightFont;
  int32_t LineHeight;  // normal font height + 2
  int32_t Width = 0, Height = 0, X = 0, Y = 0;

  TGUI_ConsoleHelper(T3D_Render* render, int32_t font, int32_t highlightFont);
  ~TGUI_ConsoleHelper();
  TGUI_ConsoleHelper(const TGUI_ConsoleHelper&) = delete;
  TGUI_ConsoleHelper& operator=(const TGUI_ConsoleHelper&) = delete;

  void NewLine();
  void WriteSegment(const std::string& text, bool highlight, int32_t color);
  void Write(const std::string& text, int32_t color) { WriteSegment(text, false, color); }
  void SetCursor(int32_t rowIndex, int32_t segmentIndex);
  void Clear();
  void Draw(int32_t layer);

 private:
  void FreeSegment(TGUI_ConsoleSegment& segment);
  void FreeAll();
};

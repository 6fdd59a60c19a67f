/*
 * Stores console text as rows of segments and draws the last rows that fit. Row and Segment form a
 * write cursor: NewLine moves it to the next row, WriteSegment to the next segment, and both reuse
 * what exists before appending. Sprites are built only in Draw, for segments marked as not Built.
 * Rows holds at least one row between calls, because the constructor and Clear both end in
 * NewLine; WriteSegment and SetCursor depend on that.
 */
#include "engine/Tv6_GUI/ConsoleHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

TGUI_ConsoleHelper::TGUI_ConsoleHelper(T3D_Render* render, int32_t font, int32_t highlightFont)
    : Render(render), Font(font), HighlightFont(highlightFont) {
  const T3D_Font* normal = Render->Font_Get(font);
  // The added 2 also keeps the height above 0 when the font is missing; Draw divides by it.
  LineHeight = (normal != nullptr ? normal->GlyphHeight : 0) + 2;
  NewLine();
}

TGUI_ConsoleHelper::~TGUI_ConsoleHelper() { FreeAll(); }

void TGUI_ConsoleHelper::FreeSegment(TGUI_ConsoleSegment& segment) {
  Render->Sprite_Free(segment.Sprite);
  segment.Sprite = -1;
  segment.Text.clear();
}

void TGUI_ConsoleHelper::FreeAll() {
  for (auto& row : Rows) {
    for (auto& segment : row.Segments) FreeSegment(segment);
    for (int32_t& spare : row.SpareSprites) {
      Render->Sprite_Free(spare);
      spare = -1;
    }
  }
  Rows.clear();
}

void TGUI_ConsoleHelper::NewLine() {
  if (Row >= 0 && Segment >= 0 && Row < static_cast<int32_t>(Rows.size())) {
    auto& segments = Rows[Row].Segments;
    if (static_cast<size_t>(Segment) + 1 < segments.size()) {
      // Segments left from an earlier, longer version of the row are dropped. With Segment at 1,
      // those from index 2 on go. Their sprites must be freed first, since a segment has no
      // destructor to do it.
      for (size_t i = static_cast<size_t>(Segment) + 1; i < segments.size(); ++i) FreeSegment(segments[i]);
      segments.resize(static_cast<size_t>(Segment) + 1);
    }
  }
  if (Row < static_cast<int32_t>(Rows.size()) - 1) {
    ++Row;
  } else {
    TGUI_ConsoleRow row;
    row.SpareSprites[0] = Render->Sprite_Create(0, 0, 0);
    row.SpareSprites[1] = Render->Sprite_Create(0, 0, 0);
    Rows.push_back(std::move(row));
    Row = static_cast<int32_t>(Rows.size()) - 1;
  }
  // The next write then lands on segment 0, also in a reused row.
  Segment = -1;
}

void TGUI_ConsoleHelper::WriteSegment(const std::string& text, bool highlight, int32_t color) {
  TGUI_ConsoleRow& row = Rows[Row];
  if (Segment < static_cast<int32_t>(row.Segments.size()) - 1) {
    ++Segment;
  } else {
    row.Segments.emplace_back();
    Segment = static_cast<int32_t>(row.Segments.size()) - 1;
  }
  TGUI_ConsoleSegment& segment = row.Segments[Segment];
  const int32_t font = highlight ? HighlightFont : Font;
  // The colour is not compared: the same text in the same font keeps its sprite.
  if (segment.Text == text && segment.Font == font) return;
  segment.Text = text;
  segment.Color = color;
  segment.Font = font;
  segment.Built = 0;
  row.Unchanged = 0;
}

// Segment names the last one written, so the next write goes one further: -1 rewrites the row from
// its start, 0 from its second segment.
void TGUI_ConsoleHelper::SetCursor(int32_t rowIndex, int32_t segmentIndex) {
  if (rowIndex < 0) {
    rowIndex = 0;
  } else {
    rowIndex = std::min(rowIndex, static_cast<int32_t>(Rows.size()) - 1);
    if (segmentIndex >= 0)
      segmentIndex = std::min(segmentIndex, static_cast<int32_t>(Rows[rowIndex].Segments.size()) - 1);
  }
  Row = rowIndex;
  Segment = segmentIndex;
}

void TGUI_ConsoleHelper::Clear() {
  FreeAll();
  Row = Segment = -1;
  NewLine();
}

void TGUI_ConsoleHelper::Draw(int32_t layer) {
  Render->Scene_PushClip(layer, X, Y, X + Width, Y + Height, true);
  const int32_t n = static_cast<int32_t>(Rows.size());
  // One row more than fits is drawn, to fill the top edge. With 50 rows, Height 100 and LineHeight
  // 12, first is 50 - 8 - 1 = 41; that row starts 8 above Y and is clipped.
  const int32_t first = std::max(0, n - Height / LineHeight - 1);
  for (int32_t i = first; i < n; ++i) {
    const int32_t y = Y + Height - (n - i) * LineHeight;
    int32_t x = X;
    for (auto& segment : Rows[i].Segments) {
      if (segment.Built == 0) {
        if (segment.Sprite < 0) segment.Sprite = Render->Sprite_Create(0, 0, 0);
        if (T3D_Font* font = Render->Font_Get(segment.Font))
          font->BuildText(segment.Text, segment.Sprite, 0, -1000);
        if (T3D_Sprite* sprite = Render->Sprite_Get(segment.Sprite))
          sprite->SetColor(static_cast<uint32_t>(segment.Color), -1);
        segment.Built = 1;
      }
      Render->Scene_DrawSprite(layer, segment.Sprite, x, y, -1);
      if (const T3D_Sprite* sprite = Render->Sprite_Get(segment.Sprite))
        x += static_cast<int32_t>(std::lrint(sprite->Width));
    }
  }
  Render->Scene_PopClip(layer);
}

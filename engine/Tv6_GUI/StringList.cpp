/*
 * Stores text as lines that are wrapped, measured and turned into sprites when they are added,
 * then scrolls, highlights and draws them. Add_Item fills the slot at Count and writes the running
 * height into the Top of the slot after it, so scrolling, hit testing and drawing all take a
 * line's extent from two neighbouring Tops. Wheel, HighlightAt and KeyStep turn input into
 * SetScroll and SetHighlight, whose results the next Draw shows. Width and the margins have to be
 * set before text is added, because wrapping and alignment offsets are not worked out again later.
 */
#include "engine/Tv6_GUI/StringList.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/CodePage.h"

int32_t GUI_ListStepTime = 0;

namespace {

// lrint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt(float value) { return static_cast<int32_t>(std::lrint(value)); }

}  // namespace

// Adds up widths until the sum passes avail, then goes back to the last space. With characters 10
// wide, no spacing and avail 50, "ab cd ef" passes at the second space and gives "ab cd" and "ef";
// "abcdefg" has no space and gives "abcde" and "fg".
TWideStringArray GUI_WrapText(const std::u16string& text, const TIntArray& widths, int32_t spacing,
                              int32_t avail) {
  TWideStringArray lines;
  // The text counts only up to its first NUL, if it has one.
  size_t end = text.find(u'\0');
  if (end == std::u16string::npos) end = text.size();
  size_t start = 0;
  while (start < end) {
    int64_t sum = 0;
    size_t lastSpace = std::u16string::npos;
    size_t i = start;
    bool exceeded = false;
    for (; i < end; ++i) {
      const char16_t c = text[i];
      if (c < widths.size()) sum += widths[c] + (c == u' ' ? 0 : spacing);
      // Noted before the width test, so a space that itself overflows still serves as the break
      // and the word before it stays whole.
      if (c == u' ') lastSpace = i;
      if (sum > avail) {
        exceeded = true;
        break;
      }
    }
    size_t lineEnd = i, next = i;
    if (exceeded) {
      if (lastSpace != std::u16string::npos) {
        lineEnd = lastSpace + 1;  // the space goes with the trailing spaces removed below
      } else {
        // Taking at least one character keeps the loop moving when even the first one is wider
        // than avail.
        lineEnd = std::max(i, start + 1);
        next = lineEnd;
      }
    }
    size_t trimmed = lineEnd;
    while (trimmed > start && text[trimmed - 1] == u' ') --trimmed;
    // One space of a run is used up by the break and the rest open the next line: with room for
    // five characters, "ab", three spaces and "cd" give "ab" and then "cd" after two spaces.
    if (exceeded && trimmed < lineEnd) next = trimmed + 1;
    // A break right after a run of spaces would leave an empty line; the spaces just go.
    if (!exceeded || trimmed > start) lines.push_back(text.substr(start, trimmed - start));
    start = std::max(next, start + 1);
  }
  return lines;
}

TGUI_StringList::TGUI_StringList(T3D_Render* render, int32_t capacity)
    : TGUI_Object(render), render_(render), capacity_(std::max(capacity, 0)) {
  // One record more than there are texts, because Add_Item writes the Top of the slot after the
  // last line even when the list becomes full.
  Lines.resize(static_cast<size_t>(capacity_) + 1);
  Texts.resize(static_cast<size_t>(capacity_));
  LastIndex = capacity_ - 1;
  for (auto& line : Lines) line.TextSprite = render_->Sprite_Create(0, 0, 0);
  Clear();
}

TGUI_StringList::~TGUI_StringList() {
  GUI_ForgetList(this);
  for (auto& line : Lines) render_->Sprite_Free(line.TextSprite);
}

T3D_Font* TGUI_StringList::FontOf(int32_t slot) const { return render_->Font_Get(slot); }

// Colour, spacing and SpacingFactor are left alone, so factors set by SetLineSpacing outlast a
// Clear. The sprites are emptied but kept for reuse.
void TGUI_StringList::Clear() {
  for (auto& line : Lines) {
    line.Top = 0;
    line.XOffset = 0;
    line.DrawY = 0;
    line.Key = 0;
    line.Height = 0;
    line.Align = 2;
    line.Font = -1;
    line.HighlightFont = -1;
    if (T3D_Sprite* sprite = render_->Sprite_Get(line.TextSprite)) sprite->Clear();
  }
  for (auto& text : Texts) text.clear();
  Count = LastKey = Scroll = ScrollY = MaxScroll = MaxLineWidth = 0;
  HighlightKey = 0x10000;
}

// With 300 pixels of text, Height 120 and MarginY 10 the result is 300 - 100 = 200; text that fits
// gives 0. Scroll is not touched here, only limited at the next SetScroll.
void TGUI_StringList::RecomputeMaxScroll() {
  const float total = Lines[static_cast<size_t>(Count)].Top;
  MaxScroll = std::max(0, RoundToInt(total) - (Height - 2 * MarginY));
}

// The slot's own Top was already set by the previous add or by Clear, so only the next slot's Top
// is written. A spacing of -1000 stands for the font's own.
int32_t TGUI_StringList::Add_Item(const std::u16string& text, int32_t font, int32_t highlightFont,
                                  uint8_t align, bool newKey, int32_t color, int32_t spacing) {
  // A full list keeps what it has: the texts can come from scenario files, so running out of room
  // is reported, not fatal.
  auto overflow = [&]() {
    if (Count < capacity_) return false;
    Engine_AppendError("TGUI_StringList.Add_Item", Wide_ToNarrow(text), "STRINGLIST OVERFLOW");
    Engine_AppendErrorLine("\tTGUI_StringList.CurrentListSize=" + std::to_string(Count));
    return true;
  };
  if (overflow()) return LastKey;
  int32_t key = 0;
  // The first line gets key 0 whatever newKey says; later, newKey false joins the text to the last
  // group.
  if (Count > 0) key = Lines[Count - 1].Key + (newKey ? 1 : 0);
  LastKey = key;
  const T3D_Font* fontObject = FontOf(font);
  if (spacing == -1000) spacing = fontObject != nullptr ? fontObject->Spacing : 0;

  // An empty text still takes a line as tall as the font's glyphs, so a blank paragraph keeps its
  // gap.
  if (text.empty() || text[0] == u'\0') {
    TGUI_ListLine& line = Lines[Count];
    line.Font = font;
    line.HighlightFont = highlightFont;
    line.Key = key;
    line.Height = fontObject != nullptr ? fontObject->GlyphHeight : 0;
    line.XOffset = 0;
    Texts[Count].clear();
    BuildLine(Count);
    Lines[Count + 1].Top = line.Top + line.Height * line.SpacingFactor;
    line.DrawY = line.Top + line.Height * (line.SpacingFactor - 1) / 2;
    ++Count;
    RecomputeMaxScroll();
    return key;
  }

  const int32_t avail = Width - 2 * MarginX;
  static const TIntArray kNoWidths;
  const TWideStringArray wrapped =
      GUI_WrapText(text, fontObject != nullptr ? fontObject->Widths : kNoWidths, spacing, avail);
  for (size_t n = 0; n < wrapped.size(); ++n) {
    // The first piece was covered by the check at the top. Stopping here keeps the pieces already
    // stored and reports the overflow once.
    if (n > 0 && overflow()) break;
    TGUI_ListLine& line = Lines[Count];
    Texts[Count] = wrapped[n];
    line.Color = color;
    line.Spacing = spacing;
    line.Font = font;
    line.HighlightFont = highlightFont;
    line.Key = key;
    line.Align = (align == 4 && n + 1 == wrapped.size()) ? 1 : align;
    // BuildLine reads the font, key, colour and spacing set above, and the height and width below
    // come from the sprite it builds, so it has to stand between them.
    BuildLine(Count);
    const T3D_Sprite* sprite = render_->Sprite_Get(line.TextSprite);
    line.Height = sprite != nullptr ? RoundToInt(sprite->Height) : 0;
    const int32_t w = sprite != nullptr ? RoundToInt(sprite->Width) : 0;
    const float nextTop = line.Top + line.Height * line.SpacingFactor;
    Lines[Count + 1].Top = nextTop;
    // Centres the text in its slot: Top 100, Height 20 and factor 1.5 give a next Top of 130 and a
    // DrawY of 105.
    line.DrawY = line.Top + (nextTop - line.Top - line.Height) / 2;
    line.XOffset = line.Align == 2 ? (avail - w) / 2 : line.Align == 3 ? avail - w : 0;
    MaxLineWidth = std::max(MaxLineWidth, w);
    ++Count;
  }
  RecomputeMaxScroll();
  return key;
}

int32_t TGUI_StringList::AddFitted(const std::u16string& text, int32_t font, int32_t highlightFont,
                                   uint8_t align, bool newKey, int32_t color, int32_t spacing) {
  std::u16string fitted = text;
  if (const T3D_Font* fontObject = FontOf(font)) {
    const int32_t avail = Width - 2 * MarginX;
    int32_t width = 0, height = 0;
    fontObject->TextWidth(fitted, width, true, spacing, height);
    char16_t last = 0;
    bool removed = false;
    while (width > avail && !fitted.empty()) {
      last = fitted.back();
      removed = true;
      fitted.pop_back();
      fontObject->TextWidth(fitted, width, true, spacing, height);
    }
    if (removed && last != u' ') fitted.push_back(last);
  }
  return Add_Item(fitted, font, highlightFont, align, newKey, color, spacing);
}

void TGUI_StringList::AddText(const std::u16string& text, int32_t font, int32_t highlightFont, uint8_t align,
                              int32_t color, int32_t spacing) {
  auto separatorAt = [&text](size_t i) -> size_t {
    // Near the end compare sees a shorter piece and simply fails to match, while the test for the
    // tag reads by index and needs its length check.
    if (text.compare(i, 2, u"\r\n") == 0 || text.compare(i, 2, u"#\\") == 0) return 2;
    if (i + 4 <= text.size() && text[i] == u'<' && (text[i + 1] == u'b' || text[i + 1] == u'B') &&
        (text[i + 2] == u'r' || text[i + 2] == u'R') && text[i + 3] == u'>')
      return 4;
    return 0;
  };
  auto trim = [](std::u16string s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] <= 32) ++a;
    while (b > a && s[b - 1] <= 32) --b;
    return s.substr(a, b - a);
  };
  size_t start = 0, i = 0;
  while (i < text.size()) {
    const size_t length = separatorAt(i);
    if (length == 0) {
      ++i;
      continue;
    }
    // Two separators in a row add an empty paragraph, so "a<br><br>b" gives three groups, the
    // middle one blank. The text after the last separator is added even when empty.
    Add_Item(trim(text.substr(start, i - start)), font, highlightFont, align, true, color, spacing);
    i += length;
    start = i;
  }
  Add_Item(trim(text.substr(start)), font, highlightFont, align, true, color, spacing);
}

// Blending is read here, so a later change reaches a line only when it is built again; values
// other than 1 to 3 leave the sprite's state as it is.
void TGUI_StringList::BuildLine(int32_t index) {
  if (index < 0 || index >= capacity_) return;
  const TGUI_ListLine& line = Lines[index];
  T3D_Sprite* sprite = render_->Sprite_Get(line.TextSprite);
  if (sprite == nullptr) return;
  const std::u16string& text = Texts[index];
  if (text.empty()) {
    sprite->Clear();
    return;
  }
  const bool highlighted = HighlightOn != 0 && line.Key == HighlightKey;
  const int32_t slot = highlighted ? line.HighlightFont : line.Font;
  // Without a highlight font the line keeps the sprite it has.
  if (highlighted && slot == -1) return;
  if (const T3D_Font* font = FontOf(slot)) {
    font->BuildSprite(*sprite, text, false, static_cast<uint32_t>(line.Color), line.Spacing);
  }
  switch (Blending) {
    case 1:
      sprite->SetState(0x30000000, 0);
      break;
    case 2:
      sprite->SetState(0x30000000, 2);
      break;
    case 3:
      sprite->SetState(0x30000000, 1);
      break;
    default:
      break;
  }
}

// Changing Height through this method keeps MaxScroll in step with it.
void TGUI_StringList::SetHeight(int32_t h) {
  Height = h;
  RecomputeMaxScroll();
}

// Keeps Scroll, which the input steps use, equal to ScrollY, which drawing uses. OnScroll is left
// to the callers.
void TGUI_StringList::SetScroll(int32_t s) {
  s = std::clamp(s, 0, std::max(MaxScroll, 0));
  if (s != Scroll) {
    Scroll = s;
    ScrollY = s;
  }
}

void TGUI_StringList::SetHighlight(int32_t key) {
  if (key == HighlightKey) return;
  const int32_t old = HighlightKey;
  HighlightKey = key;
  for (int32_t i = 0; i < Count; ++i) {
    const TGUI_ListLine& line = Lines[i];
    if (Texts[i].empty() || line.HighlightFont == -1 || line.HighlightFont == line.Font) continue;
    // Only the group losing the highlight and the one gaining it need new sprites.
    if (line.Key != key && line.Key != old) continue;
    const T3D_Font* font = FontOf(line.Key == key ? line.HighlightFont : line.Font);
    T3D_Sprite* sprite = render_->Sprite_Get(line.TextSprite);
    if (font != nullptr && sprite != nullptr) font->BuildSprite(*sprite, Texts[i], false, 0, -1000);
  }
  if (OnHighlight) OnHighlight(this);
}

// Sets the factor, then lays out all Tops again from 0. With font -1 the unused slots get it too,
// so lines added later inherit it.
void TGUI_StringList::SetLineSpacing(int32_t font, float factor) {
  for (auto& line : Lines)
    if (font == -1 || line.Font == font) line.SpacingFactor = factor;
  float top = 0;
  for (int32_t i = 0; i < Count; ++i) {
    TGUI_ListLine& line = Lines[i];
    line.Top = top;
    line.DrawY = top + line.Height * (line.SpacingFactor - 1) / 2;
    // One line advances by at most 128 pixels: height 100 at factor 1.5 moves on by 128, not 150.
    top += std::min(line.Height * line.SpacingFactor, 128.0f);
  }
  Lines[Count].Top = top;
  RecomputeMaxScroll();
}

int32_t TGUI_StringList::TextHeight() const { return RoundToInt(Lines[static_cast<size_t>(Count)].Top); }

// A line counts as visible when the next Top lies below the scroll edge: with Tops 0, 20, 40 and
// ScrollY 20 the answer is 1.
int32_t TGUI_StringList::FirstVisibleLine() const {
  for (int32_t i = 0; i < Count; ++i)
    if (Lines[i + 1].Top > ScrollY) return i;
  return 0;
}

void TGUI_StringList::Draw(int32_t layer) {
  if (!Visible || layer == -1) return;
  if (Sprite >= 0) render_->Scene_DrawSprite(layer, Sprite, X, Y, -1);
  const int32_t first = FirstVisibleLine();
  render_->Scene_PushClip(layer, X + MarginX, Y + MarginY, X + Width - MarginX, Y + Height - MarginY, true);
  if (HighlightOn != 0 && HighlightSprite >= 0) {
    float c = 0, b = 0;
    bool found = false;
    // Finds the span of the highlighted group from the first visible line on. Lines at 40 and 60
    // followed by a Top of 80, with ScrollY 30, give c = 10 and b = 50, a bar 40 high.
    for (int32_t i = first; i < Count; ++i) {
      if (Lines[i].Key != HighlightKey) continue;
      const float top = Lines[i].Top - ScrollY, next = Lines[i + 1].Top - ScrollY;
      c = found ? std::min(c, top) : top;
      b = found ? std::max(b, next) : next;
      found = true;
    }
    if (found && c < b) {
      if (StretchHighlight != 0) {
        if (T3D_Sprite* bar = render_->Sprite_Get(HighlightSprite)) bar->SetSize(-1, Width, b - c);
      }
      render_->Scene_DrawSprite(layer, HighlightSprite, X, Y + MarginY + RoundToInt(c), -1);
    }
  }
  for (int32_t i = first; i < Count; ++i) {
    const int32_t y = RoundToInt(Lines[i].DrawY) - ScrollY + MarginY;
    if (y >= Height - MarginY) break;
    if (!Texts[i].empty())
      render_->Scene_DrawSprite(layer, Lines[i].TextSprite, X + MarginX + Lines[i].XOffset, Y + y, -1);
  }
  render_->Scene_PopClip(layer);
}

void TGUI_StringList::Wheel(int32_t amount) {
  if (amount == 0) return;
  // Only the sign of amount counts, and OnScroll is called even when the list is already at its
  // limit.
  SetScroll(amount > 0 ? Scroll - 4 : Scroll + 4);
  if (OnScroll) OnScroll(this);
}

void TGUI_StringList::HighlightAt(int32_t mouseY) {
  if (HighlightOn == 0) return;
  for (int32_t i = FirstVisibleLine(); i < Count; ++i) {
    const float top = Y + Lines[i].Top - Scroll + MarginY, next = Y + Lines[i + 1].Top - Scroll + MarginY;
    if (top - Y >= Height) break;
    // The lower edge belongs to the line, so a pointer exactly between two lines picks the upper
    // one.
    if (mouseY > top && mouseY <= next) SetHighlight(Lines[i].Key);
  }
}

void TGUI_StringList::KeyStep(bool upHeld, bool downHeld, int32_t now) {
  if (now - GUI_ListStepTime <= KeyRepeat) return;
  GUI_ListStepTime = now;
  if (HighlightOn != 0) {
    const int32_t k = HighlightKey;
    // With both keys held inside the range the two steps cancel: from 3, g goes to 2 and back to
    // 3.
    int32_t g = (upHeld && k > 0) ? k - 1 : k;
    if (downHeld && k < LastKey) g = g + 1;
    float f = 0, e = 0;
    bool found = false;
    for (int32_t i = 0; i < Count; ++i) {
      if (Lines[i].Key != g) continue;
      const float top = Lines[i].Top - Scroll, next = Lines[i + 1].Top - Scroll;
      f = found ? std::min(f, top) : top;
      e = found ? std::max(e, next) : next;
      found = true;
    }
    SetHighlight(g);
    if (found) {
      if (f < 0) {
        // Scrolls just far enough: a group top at -30 with Scroll 100 moves Scroll to 70.
        SetScroll(RoundToInt(f) + Scroll);
      } else if (e > Height) {
        SetScroll(RoundToInt(e) + Scroll - Height);
      }
    }
  } else {
    if (upHeld) SetScroll(Scroll - 1);
    if (downHeld) SetScroll(Scroll + 1);
  }
  if ((upHeld || downHeld) && OnScroll) OnScroll(this);
}

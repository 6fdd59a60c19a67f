/*
 * Builds framed text pop-ups from lines of icons, text lists and labels, and moves each one
 * through waiting, opening, shown and closing. A caller sets the conditions with Setup, empties
 * the old lines with Clear, fills the last line through LineList, LineLabel or SetLineIcon and
 * then calls Layout, which sizes the frame or turns the hint off when it has no text. Draw
 * compares the stored pointer position and times with the current ones, and places and paints the
 * hint while its state is shown. Notices follow the same path in the entries after the first,
 * numbered by HintNoticeCounter.
 */
#include "game/Widgets/Hints.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

std::deque<THint> HintTable;
int32_t HintNoticeCounter = 0;

namespace {

constexpr int32_t kHintEntries = 12;
constexpr int32_t kNoticeShowLimit = 5000;
constexpr int32_t kNoticeStep = 60;  // pixels between stacked notices

T3D_Render* HintRender() { return SupportRender().Render.get(); }

T3D_Sprite* SpriteOf(int32_t slot) {
  T3D_Render* render = HintRender();
  return render != nullptr ? render->Sprite_Get(slot) : nullptr;
}

// A line's icons: 0 (or a failed load) is none.
T3D_Sprite* IconOf(int32_t slot) { return slot > 0 ? SpriteOf(slot) : nullptr; }

// Rounds to the nearest whole pixel; under the default rounding mode a half goes to the even
// number, so 2.5 gives 2 and 3.5 gives 4.
int32_t Pixels(float value) { return static_cast<int32_t>(std::lrint(value)); }

// Clock differences that survive the millisecond clock wrapping.
int32_t Elapsed(int32_t now, int32_t since) {
  // The subtraction is unsigned because signed overflow is undefined. With since = 2147483640 and
  // now = -2147483640, just past the wrap, the result is 16. A time still ahead gives a negative
  // result, which Draw uses for the opening delay.
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}

// Tests whether a list or label object exists, not whether it holds text: a line whose label was
// made but never filled is no longer empty, so AddLine starts a new one after it.
bool LineEmpty(const THintLine& line) {
  return line.Icon == 0 && line.Stretched == 0 && line.RightIcon == 0 && !line.List && !line.Label;
}

bool LabelHasText(const THintLine& line) { return line.Label && !line.Label->GetText().empty(); }

// The list's lines were aligned to the width it had when they were added; a new width aligns
// them again. The line sprites get the labels' text states as well: the list sets only their
// blend field, and glyphs drawn without alpha blending show as solid blocks.
void SetListWidth(TGUI_StringList& list, int32_t width) {
  list.Width = width;
  // Margins are taken off both sides before aligning. For width 200 and margin 6, 188 pixels
  // remain; a text 100 wide starts at 44 when centred (2) and at 88 when right-aligned (3). A
  // missing text sprite counts as 0 wide.
  const int32_t avail = width - 2 * list.MarginX;
  T3D_Render* render = HintRender();
  for (int32_t i = 0; i < list.Count; ++i) {
    TGUI_ListLine& line = list.Lines[static_cast<size_t>(i)];
    T3D_Sprite* sprite = render != nullptr ? render->Sprite_Get(line.TextSprite) : nullptr;
    const int32_t w = sprite != nullptr ? Pixels(sprite->Width) : 0;
    line.XOffset = line.Align == 2 ? (avail - w) / 2 : line.Align == 3 ? avail - w : 0;
    if (sprite == nullptr) continue;
    sprite->SetState(RS_FILTER0, 0);
    sprite->SetState(RS_ALPHAMODE, 0x02000000);
    sprite->SetState(RS_CULL, 4);
    GUI_SetTextBlending(render, line.TextSprite, 1);
  }
}

void DrawSprite(int32_t layer, int32_t slot, int32_t x, int32_t y) {
  if (T3D_Render* render = HintRender(); render != nullptr && slot >= 0)
    render->Scene_DrawSprite(layer, slot, x, y, -1);
}

std::string HintPictureFolder() {
  return GameData().Folders.InterfaceFolder + GameData().Folders.CommonFolder;
}

}  // namespace

// Defined here, where the list and label classes are complete: the header only declares them, and
// a unique_ptr needs the full type to destroy what it holds.
THintLine::THintLine() = default;
THintLine::THintLine(THintLine&&) noexcept = default;
THintLine& THintLine::operator=(THintLine&&) noexcept = default;
THintLine::~THintLine() = default;

// Falls back to the 15 pixel font of the support renderer as long as ScreenFont is negative.
int32_t Hint_Font() { return ScreenFont >= 0 ? ScreenFont : SupportRender().Fonts.Candara[font15]; }

int32_t Hint_LabelFont() { return SupportRender().Fonts.Candara[font15]; }

THint::~THint() { Free(); }

// Frees first, so an entry can be initialised again without leaking its sprites. Without a
// renderer the sprite slots stay at -1, which the drawing helpers skip, and the rest of the entry
// is still usable.
void THint::Init(int32_t index) {
  Free();
  Index = index;
  CloseSet = OpenSet = 0;
  State = hsOff;
  StateTime = ChangeTime = 0;
  Owner = nullptr;
  DropOwner = 0;
  PreviousNotice = nullptr;
  MouseX = MouseY = -1;
  Delay = OpeningWait = ClosingWait = 0;
  ShowLimit = 3000;
  X = Y = Width = Height = 0;
  if (HintRender() == nullptr) return;
  const std::string folder = HintPictureFolder();
  Backdrop = Sprite_Load(folder + "Black.DDS", true);
  // The frame's pieces are made once here and only re-sized by Layout, which runs whenever a
  // hint's text changes: on the map that is every pointer move.
  for (size_t side = 0; side < 4; ++side) Frame[side] = Sprite_Load(folder + "LittleFrame_line.DDS", false);
  Separator = Sprite_Load(folder + "LittleFrame_line.DDS", false);
  for (size_t corner = 4; corner < 8; ++corner)
    Frame[corner] = Sprite_Load(folder + "LittleFrame_corner.DDS", true);
  // The picture is the top-right corner; the others are its mirror images.
  if (T3D_Sprite* s = SpriteOf(Frame[5])) s->MirrorAll(false, true);
  if (T3D_Sprite* s = SpriteOf(Frame[6])) s->MirrorAll(true, true);
  if (T3D_Sprite* s = SpriteOf(Frame[7])) s->MirrorAll(true, false);
}

void THint::Free() {
  FreeLines();
  T3D_Render* render = HintRender();
  if (render != nullptr) {
    for (int32_t slot : Frame)
      if (slot >= 0) render->Sprite_Free(slot);
    if (Backdrop >= 0) render->Sprite_Free(Backdrop);
    if (Separator >= 0) render->Sprite_Free(Separator);
  }
  // Slots go back to -1 so that a second Free, such as the one from the destructor, releases
  // nothing twice.
  Frame.fill(-1);
  Backdrop = Separator = -1;
}

void THint::Setup(uint16_t closeSet, uint16_t openSet, TGUI_Object* owner, bool dropOwner,
                  THint* previousNotice) {
  CloseSet = closeSet;
  OpenSet = openSet;
  Owner = owner;
  DropOwner = dropOwner ? 1 : 0;
  PreviousNotice = previousNotice;
}

void THint::FreeLines() { Lines.clear(); }

// Drops the lines but keeps the conditions, owner and waits. The pointer position becomes -1, so
// the next Draw counts the pointer as moved and a HintStill hint cannot open in that frame.
void THint::Clear() {
  State = hsOff;
  StateTime = 0;
  MouseX = MouseY = -1;
  FreeLines();
}

// Reuses a last line that is still empty, so repeated calls do not pile up blank lines.
void THint::AddLine() {
  if (!Lines.empty() && LineEmpty(Lines.back())) return;
  Lines.emplace_back();
}

// Every access through SetLineIcon, LineList or LineLabel passes here. Even fetching the list of a
// shown hint without changing it sends the hint back to waiting, and it must meet its open
// conditions again or be shown with ShowNow.
THintLine& THint::ChangeLastLine() {
  if (Lines.empty()) AddLine();
  ChangeTime = Clock_GetTime(true);
  State = hsWaiting;
  return Lines.back();
}

void THint::SetLineIcon(int32_t sprite) { ChangeLastLine().Icon = sprite; }

TGUI_StringList* THint::LineList() {
  T3D_Render* render = HintRender();
  if (render == nullptr) return nullptr;
  THintLine& line = ChangeLastLine();
  // Made once per line and then reused; a later call returns the same list with its texts, so a
  // caller that wants fresh text has to clear it. The width of 400 is the one texts are wrapped
  // at, not the final width of the hint.
  if (!line.List) {
    line.List = std::make_unique<TGUI_StringList>(render, HintListCapacity);
    TGUI_StringList& list = *line.List;
    list.Shown = 0;  // the hint draws it
    list.Input = 0;
    list.Width = 400;
    list.SetHeight(400);
    list.X = 0;
    list.Y = -500;
    list.MarginX = list.MarginY = 6;
  }
  return line.List.get();
}

TGUI_Label* THint::LineLabel() {
  T3D_Render* render = HintRender();
  if (render == nullptr) return nullptr;
  THintLine& line = ChangeLastLine();
  if (!line.Label) {
    line.Label = std::make_unique<TGUI_Label>(render);
    TGUI_Label& label = *line.Label;
    label.Shown = 0;
    label.Input = 0;
    label.SetFont(Hint_LabelFont());
    label.Width = 400;
    label.Height = 200;
    label.X = 0;
    label.Y = -500;
    label.SetColor(HintTextColor);
    label.Align = 3;
  }
  return line.Label.get();
}

int32_t THint::IconSprite(const THintLine& line) const {
  // The top side and a separator are sized differently within one frame, so a separator drawn
  // with the top side's picture gets a sprite of its own.
  return line.Stretched != 0 && line.Icon == Frame[0] && Separator >= 0 ? Separator : line.Icon;
}

// Gives the room one line takes: widths add up from left to right, and the tallest part sets the
// height. A stretched icon adds height but no width, since it is fitted to the finished hint. The
// text length is added to the caller's total, so Layout can sum it over the lines; DrawLines
// passes null because it needs the sizes alone.
void THint::MeasureLine(const THintLine& line, int32_t& width, int32_t& height, int64_t* textLength) const {
  width = height = 0;
  if (const T3D_Sprite* icon = IconOf(IconSprite(line))) {
    height = Pixels(icon->Height);
    if (line.Stretched == 0) width = Pixels(icon->Width);
  }
  if (const T3D_Sprite* icon = IconOf(line.RightIcon)) {
    width += Pixels(icon->Width);
    height = std::max(height, Pixels(icon->Height));
  }
  // An empty label shows nothing and takes no room.
  if (LabelHasText(line)) {
    if (textLength != nullptr) *textLength += static_cast<int64_t>(line.Label->GetText().size());
    width += line.Label->Width + 12;
    height = std::max(height, line.Label->Height);
  }
  if (line.List) {
    const TGUI_StringList& list = *line.List;
    if (textLength != nullptr)
      for (int32_t i = 0; i < list.Count; ++i)
        *textLength += static_cast<int64_t>(list.Texts[size_t(i)].size());
    width += list.ListWidth();
    height = std::max(height, list.TextHeight() + 2 * list.MarginY);
  }
}

// Has to run after the last change to the lines, because each change sets the state to waiting and
// would undo the decision made here to switch an empty hint off.
void THint::Layout(int32_t minimumWidth) {
  if (Lines.empty()) {
    State = hsOff;
    return;
  }
  int32_t width = minimumWidth, height = 0;
  int64_t textLength = 0;
  for (THintLine& line : Lines) {
    // The list keeps the width the screen wraps its text at: a screen that refills the list of a
    // laid-out hint (the map's time hint on every move) would otherwise wrap the new text at the
    // width of the old one. The hint grows with its text, so the list must show all of it.
    if (line.List)
      line.List->SetHeight(std::max(line.List->Height, line.List->TextHeight() + 2 * line.List->MarginY));
    int32_t lineWidth = 0, lineHeight = 0;
    MeasureLine(line, lineWidth, lineHeight, &textLength);
    width = std::max(width, lineWidth);
    height += lineHeight;
  }
  // A hint needs at least one character of text: icons or separators alone, or a minimum width, do
  // not make it appear.
  if (width <= 0 || height <= 0 || textLength == 0) {
    State = hsOff;
    return;
  }
  Width = width;
  Height = std::max(height, 32);

  // The sides are shorter than the body to leave room for the corner pieces. A body of 200 by 50
  // gets a top and bottom 170 long and a left and right 38 long, each 12 thick. Very small hints
  // are held at 0 instead of going negative.
  const int32_t across = std::max(Width - 30, 0), down = std::max(Height - 12, 0);
  if (T3D_Sprite* top = SpriteOf(Frame[0])) top->SetQuadUV(across, 12, 0, 0, 0);
  if (T3D_Sprite* bottom = SpriteOf(Frame[2])) {
    bottom->SetQuadUV(across, 12, 0, 0, 0);
    bottom->Mirror(false, true, 0);
  }
  // The picture's top edge is the frame's outer edge: the right side turns clockwise, the left
  // side the other way.
  if (T3D_Sprite* right = SpriteOf(Frame[1])) {
    right->SetQuadUV(down, 12, 0, 0, 0);
    right->Rotate90(0);
  }
  if (T3D_Sprite* left = SpriteOf(Frame[3])) {
    left->SetQuadUV(down, 12, 0, 0, 0);
    left->Rotate90(1);
  }
  if (T3D_Sprite* backdrop = SpriteOf(Backdrop)) {
    backdrop->SetSize(-1, static_cast<float>(Width), static_cast<float>(Height));
    backdrop->SetAlpha(220, -1);
  }
}

void THint::AddText(const std::u16string& text, int32_t font) {
  AddLine();
  if (TGUI_StringList* list = LineList()) list->AddText(text, font, -1, 2, HintTextColor, -1000);
  Layout(0);
}

// The line gets the top side's slot as its icon, and the stretched mark makes IconSprite swap in
// the separator's own sprite. AddLine comes first so that a filled last line is not turned into a
// separator.
void THint::AddSeparator() {
  AddLine();
  Lines.back().Stretched = 1;
  SetLineIcon(Frame[0]);
}

// Skips the waiting and opening steps. Draw has no test for HintManual, so a hint with just that
// bit reaches the screen through this call.
void THint::ShowNow() {
  Layout(0);
  // Nothing to show keeps it off rather than showing an empty frame.
  if (State != hsOff) State = hsShown;
}

// Hides the hint but keeps its lines. With OpenSet at 0 Draw returns at once, so the hint stays
// hidden until Setup gives it open conditions again.
void THint::Reset() {
  State = hsWaiting;
  if (DropOwner != 0) Owner = nullptr;
  OpenSet = 0;
}

void THint::Release() {
  CloseSet = OpenSet = 0;
  State = hsOff;
  StateTime = 0;
  Owner = nullptr;
  DropOwner = 0;
  MouseX = MouseY = -1;
  Delay = OpeningWait = ClosingWait = 0;
  ShowLimit = 3000;
  X = Y = Width = Height = 0;
  FreeLines();
  // The count still includes this notice, because its own PreviousNotice is cleared afterwards; a
  // count of 1 therefore means no other notice is live. Clearing the pointer first would break
  // that test.
  if (PreviousNotice != nullptr) {
    int32_t live = 0;
    for (size_t i = 1; i < HintTable.size(); ++i)
      if (HintTable[i].PreviousNotice != nullptr) ++live;
    // The last live notice: the next one starts at entry 1 again.
    if (live == 1) HintNoticeCounter = 0;
  }
  PreviousNotice = nullptr;
}

void THint::Draw() {
  // Both sets must be non-zero even for a hint opened with ShowNow; one without conditions is
  // never painted.
  if (CloseSet == 0 || OpenSet == 0 || State == hsOff) return;
  const int32_t now = Clock_GetTime(true);
  TGUI_Window* top = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
  // Only the top window is asked, so an owner on a window below it counts as not hovered.
  const bool hovered = Owner != nullptr && top != nullptr && top->GetObject(top->Hover) == Owner;
  const bool moved = GUI_MouseX != MouseX || GUI_MouseY != MouseY;

  switch (State) {
    case hsClosing:
      if (Elapsed(now, StateTime) >= ClosingWait) {
        State = hsWaiting;
        if (DropOwner != 0) Owner = nullptr;
        Release();
      }
      break;
    case hsShown:
    case hsOpening:
      if (((OpenSet & HintStill) && moved) || (hovered && (CloseSet & HintHovered)) ||
          (!hovered && (CloseSet & HintNotHovered)) ||
          (State == hsShown && (CloseSet & HintTimed) && Elapsed(now, StateTime) > ShowLimit)) {
        // The hint vanishes from this frame on, since only the shown state is painted. ClosingWait
        // merely puts off the Release, after which the screen has to set up and fill the hint
        // again.
        State = hsClosing;
        StateTime = now;
      }
      break;
    case hsWaiting:
      if ((hovered && (OpenSet & HintStill) && !moved) || (hovered && (OpenSet & HintHovered)) ||
          (!hovered && (OpenSet & HintNotHovered)) ||
          ((OpenSet & HintTimed) && Elapsed(now, ChangeTime) > Delay)) {
        State = hsOpening;
        // Lies in the future by Delay, so the elapsed time starts negative. With Delay 500 and
        // OpeningWait 0 the hint appears once more than 500 ms have passed.
        StateTime = now + Delay;
      }
      break;
    default:
      break;
  }
  if (State == hsOpening && Elapsed(now, StateTime) > OpeningWait) {
    State = hsShown;
    StateTime = now;
  }
  if ((OpenSet & HintSkipOpening) && State == hsOpening) State = hsShown;
  // Stored after the tests above, so "moved" compares the pointer with its position in the
  // previous frame.
  if (State != hsClosing && moved) {
    MouseX = GUI_MouseX;
    MouseY = GUI_MouseY;
  }
  if (State != hsShown || top == nullptr || HintRender() == nullptr) return;
  Place();
  DrawFrame(top->Layer);
  DrawLines(top->Layer);
}

void THint::Place() {
  // A timed hint without an owner, such as the notice of a failed save, takes the other branch and
  // follows the pointer.
  if ((OpenSet & HintTimed) && Owner != nullptr) {
    // An owner not yet laid out (at or left of the origin) leaves the hint where it was.
    if (Owner->X > 0 && Owner->Y > 0) {
      X = Owner->X;
      Y = Owner->Y + Owner->Height;
      if (X + Width > GuiWidth) X = Owner->X - Width;
      // Stacked notices go 60 pixels higher per entry: entry 1 ends 20 pixels above the owner,
      // entry 3 another 120 above that.
      if (Y + Height > GuiHeight) Y = Owner->Y - Height - 20 - (Index - 1) * kNoticeStep;
    }
  } else {
    int32_t cx = GUI_MouseX, cy = GUI_MouseY, rx = cx, ry = cy;
    if (const T3D_Sprite* cursor = SpriteOf(GUI_CursorSprite);
        cursor != nullptr && !cursor->Vertices.empty()) {
      cx += Pixels(cursor->Vertices[0].X);
      cy += Pixels(cursor->Vertices[0].Y);
      rx = cx + Pixels(cursor->Width);
      ry = cy + Pixels(cursor->Height);
    }
    // Beside the cursor picture on the right if there is room, otherwise on the left. With the
    // cursor at 1000, 32 wide, a hint of 300 on a 1280 screen would end at 1332, so it goes to
    // 700.
    X = rx + Width > GuiWidth ? cx - Width : rx;
    Y = ry + Height > GuiHeight ? cy - Height : ry;
  }
  if (X + Width > GuiWidth) X = GuiWidth - Width;
  if (Y + Height > GuiHeight) Y = GuiHeight - Height;
  // Nor past the left or top edge, for hints wider than the room beside the pointer.
  X = std::max(X, 0);
  Y = std::max(Y, 0);
}

void THint::DrawFrame(int32_t layer) {
  const T3D_Sprite* corner = SpriteOf(Frame[4]);
  const int32_t wc = corner != nullptr ? Pixels(corner->Width) : 0;
  // The backdrop goes first and the corners last, so that the corners cover the ends of the sides.
  // Pieces on the right are offset by the corner's width, because positions name a sprite's left
  // edge.
  DrawSprite(layer, Backdrop, X, Y);
  DrawSprite(layer, Frame[0], X + 11, Y - 8);
  DrawSprite(layer, Frame[2], X + 11, Y + Height - 4);
  DrawSprite(layer, Frame[3], X - 8, Y + 6);
  DrawSprite(layer, Frame[1], X + Width - wc + 22, Y + 6);
  DrawSprite(layer, Frame[7], X - 9, Y - 9);
  DrawSprite(layer, Frame[4], X + Width - wc + 8, Y - 9);
  DrawSprite(layer, Frame[6], X - 9, Y + Height - 6);
  DrawSprite(layer, Frame[5], X + Width - wc + 8, Y + Height - 6);
}

void THint::DrawLines(int32_t layer) {
  int32_t lineY = Y;
  for (THintLine& line : Lines) {
    int32_t lineWidth = 0, lineHeight = 0;
    MeasureLine(line, lineWidth, lineHeight, nullptr);
    line.Y = lineY;
    const int32_t iconSlot = IconSprite(line);
    T3D_Sprite* icon = IconOf(iconSlot);
    const int32_t iconWidth = icon != nullptr ? Pixels(icon->Width) : 0;
    const int32_t iconHeight = icon != nullptr ? Pixels(icon->Height) : 0;
    const int32_t labelWidth = LabelHasText(line) ? line.Label->Width : 0;
    if (line.List) {
      TGUI_StringList& list = *line.List;
      list.X = X;
      int32_t listWidth = Width - labelWidth;
      if (icon != nullptr && line.Stretched == 0) {
        DrawSprite(layer, iconSlot, X, lineY + (lineHeight - iconHeight) / 2);
        list.X = X + iconWidth;
        listWidth = Width - iconWidth - labelWidth;
      }
      const int32_t wrapWidth = list.Width;
      SetListWidth(list, listWidth);
      list.Y = lineY + (lineHeight - list.TextHeight()) / 2 - list.MarginY;
      list.Draw(layer);
      // The drawn width holds for this one Draw call; text added later must still wrap at the
      // caller's width.
      list.Width = wrapWidth;
    } else if (icon != nullptr) {
      if (line.Stretched != 0) icon->SetQuadUV(Width, iconHeight, 0, 0, 0);
      DrawSprite(layer, iconSlot, X, lineY + (lineHeight - iconHeight) / 2);
    }
    const T3D_Sprite* rightIcon = IconOf(line.RightIcon);
    const int32_t rightWidth = rightIcon != nullptr ? Pixels(rightIcon->Width) : 0;
    if (LabelHasText(line)) {
      TGUI_Label& label = *line.Label;
      if (rightIcon != nullptr) {
        label.X = X + Width - rightWidth;
        label.Align = 3;
      } else if (!line.List) {
        // With neither a right icon nor a list, the label is anchored at the middle of the hint,
        // and centred there when no icon shares the line.
        label.X = X + Width / 2;
        if (icon == nullptr) label.Align = 2;
      } else if (label.Align == 1) {
        label.X = X + 6;
      } else {
        label.X = X + Width;
        label.Align = 3;
      }
      label.Y = lineY + (lineHeight - label.Height) / 2;
      label.Draw(layer);
    }
    if (rightIcon != nullptr)
      DrawSprite(layer, line.RightIcon, X + Width - rightWidth,
                 lineY + (lineHeight - Pixels(rightIcon->Height)) / 2);
    lineY += lineHeight;
  }
}

void Hints_CreateTable() {
  Hints_FreeTable();
  for (int32_t i = 0; i < kHintEntries; ++i) HintTable.emplace_back().Init(i);
}

void Hints_FreeTable() {
  HintTable.clear();
  HintNoticeCounter = 0;
}

void Hints_DrawAll() {
  for (size_t i = 0; i < HintTable.size(); ++i) HintTable[i].Draw();
}

// Without the texts file the key itself is shown, so the player still gets a message with the file
// name.
void Hints_NotSavedNotice(std::string_view textKey, std::string_view fileName) {
  std::u16string text = Narrow_ToWide(textKey);
  if (TextsIni != nullptr) {
    TextsIni->SelectSection("Texts");
    text = Text_Get(*TextsIni, textKey);
  }
  Hints_AddNotice(text + u" " + Narrow_ToWide(fileName), nullptr);
}

void Hints_AddNotice(const std::u16string& text, TGUI_Object* owner) {
  if (HintTable.empty()) return;
  ++HintNoticeCounter;
  // Entries are not reused while any notice is live, so the counter can pass the table's end: with
  // entries 0 to 11, counter 12 adds one more. A deque keeps existing entries in place when it
  // grows at the end, so the PreviousNotice pointers stay valid.
  while (static_cast<int32_t>(HintTable.size()) <= HintNoticeCounter)
    HintTable.emplace_back().Init(static_cast<int32_t>(HintTable.size()));
  THint& notice = HintTable[static_cast<size_t>(HintNoticeCounter)];
  notice.Setup(HintTimed, HintTimed, owner, true, &HintTable[static_cast<size_t>(HintNoticeCounter - 1)]);
  notice.Clear();
  notice.AddLine();
  if (TGUI_StringList* list = notice.LineList())
    list->AddText(text, Hint_Font(), -1, 2, HintTextColor, -1000);
  notice.Layout(0);
  // Setup and Clear leave the waits and limits alone, so values from an earlier use of the entry
  // are overwritten here.
  notice.Delay = 0;
  notice.ShowLimit = kNoticeShowLimit;
  notice.Index = HintNoticeCounter;
  // A notice with nothing to show would never close, and its entry would count as live for ever.
  if (notice.State == hsOff) notice.Release();
}

void Hints_BuildingNotice(std::u16string_view buildingName, std::u16string_view otherName, int32_t kind,
                          TGUI_Object* owner) {
  if (kind != -1 && kind != 0) return;
  std::u16string text;
  if (TextsIni != nullptr) {
    TextsIni->SelectSection("Texts");
    text = Text_Get(*TextsIni, kind == -1 ? "BuildingCaptured" : "BuildingDefended");
  }
  // A text such as "%% fell to ##" with the names Keep and Orcs becomes "Keep fell to Orcs".
  // Without the texts file the text stays empty and no notice appears, though the sound of a
  // capture can still play.
  text = Text_ReplaceNoCase(text, u"%%", Text_CutAtHash(buildingName));
  text = Text_ReplaceNoCase(text, u"##", Text_CutAtHash(otherName));
  Hints_AddNotice(text, owner);
  if (kind == -1 && MusicEnabled) Sound_Play(InterfaceSounds[isCastleLost], true, false);
}

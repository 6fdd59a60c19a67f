#pragma once
// The framed pop-ups of every screen: the hint of the widget under the pointer, the text of a
// battle-field cell and the timed notices of captured and defended buildings. A screen fills a
// hint and says when it opens and closes; Hints_DrawAll then runs each hint's own state machine
// once per frame from the pointer, the owner widget and the clock, and draws the shown ones.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Object;
class TGUI_StringList;
class TGUI_Label;

// Bits of the open and close condition sets.
enum : uint16_t {
  HintStill = 1,         // open: owner hovered and the pointer at rest; any move closes
  HintHovered = 2,       // the owner is under the pointer
  HintNotHovered = 4,    // the owner is not under the pointer
  HintTimed = 128,       // open: lines older than the delay, placed under the owner; close: shown too long
  HintManual = 256,      // opened with ShowNow, hidden with Reset
  HintSkipOpening = 512  // open: shown in the frame in which it opens
};

// Hint states.
enum : uint8_t { hsOff = 0, hsWaiting = 1, hsShown = 2, hsClosing = 3, hsOpening = 4 };

// The hint text colour (ARGB): red 255, green 255, blue 120, alpha 200.
inline constexpr int32_t HintTextColor = static_cast<int32_t>(0xC8FFFF78u);
// Lines a hint's text list holds.
inline constexpr int32_t HintListCapacity = 64;

struct THintLine {
  int32_t Icon = 0;  // sprite slot, 0 none
  uint8_t Stretched = 0;
  int32_t RightIcon = 0;
  std::unique_ptr<TGUI_StringList> List;
  std::unique_ptr<TGUI_Label> Label;
  int32_t Y = 0;

  THintLine();
  THintLine(THintLine&&) noexcept;
  THintLine& operator=(THintLine&&) noexcept;
  ~THintLine();
};

class THint {
 public:
  int32_t Index = 0;
  uint16_t CloseSet = 0, OpenSet = 0;
  int32_t ChangeTime = 0;
  uint8_t State = hsOff;
  int32_t StateTime = 0;
  TGUI_Object* Owner = nullptr;
  uint8_t DropOwner = 0;
  THint* PreviousNotice = nullptr;  // set for notices only
  int32_t MouseX = -1, MouseY = -1;
  int32_t Delay = 0, OpeningWait = 0, ClosingWait = 0;
  int32_t ShowLimit = 3000;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  // Top, right, bottom, left side, then the top-right, bottom-right, bottom-left, top-left corner.
  std::array<int32_t, 8> Frame{-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t Backdrop = -1;
  std::vector<THintLine> Lines;

  THint() = default;
  THint(const THint&) = delete;
  THint& operator=(const THint&) = delete;
  ~THint();

  void Init(int32_t index);
  void Setup(uint16_t closeSet, uint16_t openSet, TGUI_Object* owner, bool dropOwner, THint* previousNotice);
  void Clear();
  void AddLine();
  void SetLineIcon(int32_t sprite);
  // The last line's text list and label, made on first use (a line is added when there is none);
  // nil without a renderer.
  TGUI_StringList* LineList();
  TGUI_Label* LineLabel();
  void Layout(int32_t minimumWidth);
  void AddText(const std::u16string& text, int32_t font);
  // A separator line: the frame's line picture across the whole body.
  void AddSeparator();
  void ShowNow();
  void Reset();
  void Draw();
  void Release();
  // Frees the lines and the sprites (program end).
  void Free();

 private:
  void FreeLines();
  // The last line (added when there is none), marked as changed now: the hint waits anew.
  THintLine& ChangeLastLine();
  int32_t IconSprite(const THintLine& line) const;
  void MeasureLine(const THintLine& line, int32_t& width, int32_t& height, int64_t* textLength) const;
  void Place();
  void DrawFrame(int32_t layer);
  void DrawLines(int32_t layer);
  // A separator uses a sprite of its own: the top side is sized differently in the same frame.
  int32_t Separator = -1;
};

// Entry 0 serves the screens' widget hints; entries 1 and up the notices. Entries never move.
extern std::deque<THint> HintTable;
// The table index of the newest notice; 0 when none is live.
extern int32_t HintNoticeCounter;

// The loader's twelve entries, 0 to 11 (any earlier table is freed first).
void Hints_CreateTable();
// Frees every entry's lines and sprites and empties the table.
void Hints_FreeTable();
// Every entry's frame step, in table order; each screen calls it once per frame while on top.
void Hints_DrawAll();
// A notice under the owner (or stacked above it near the bottom of the screen) for 5000 ms.
void Hints_AddNotice(const std::u16string& text, TGUI_Object* owner);
// The notice that a file could not be written: the text of textKey (Texts.ini, section "Texts")
// and the file's name, so that a failed save is never silent.
void Hints_NotSavedNotice(std::string_view textKey, std::string_view fileName);
// Kind -1: captured, 0: defended; other kinds show nothing.
void Hints_BuildingNotice(std::u16string_view buildingName, std::u16string_view otherName, int32_t kind,
                          TGUI_Object* owner);
// The hint font (the screens' copy of the 15 pixel font) and the labels' font.
int32_t Hint_Font();
int32_t Hint_LabelFont();

#pragma once
// The driver of the game's own GUI: one processor per process. It turns the game window's messages
// into the input tables, runs the message loop and, once per frame, the frame step: device check,
// mouse poll, the before-frame hook, the state queue rebuilt from the open windows, the mouse
// events of the top window's objects, the state pass (every open window's message procedure and
// the queued show, hide and free requests) and the after-frame hook.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Video/GameWindow.h"

class T3D_Render;
class TGUI_Window;
class TGUI_Object;

// Window state codes: the values of TGUI_Window::State and of the state requests.
constexpr int32_t GUI_WND_ACTIVE = 0x10000001;
constexpr int32_t GUI_WND_COVERED = 0x10000002;
constexpr int32_t GUI_WND_SHOW = 0x10000003;
constexpr int32_t GUI_WND_HIDE = 0x10000004;
constexpr int32_t GUI_WND_CLOSED = 0x10000005;
constexpr int32_t GUI_WND_FREE = 0x10000006;

// Entries of the key table beyond the 256 virtual keys.
constexpr int32_t GUI_KEY_LEFT = 256;
constexpr int32_t GUI_KEY_RIGHT = 257;
constexpr int32_t GUI_KEY_COUNT = 258;

struct TGUI_StateRequest {
  TGUI_Window* Window = nullptr;
  int32_t Code = 0;
};

struct TGUI_KeyState {
  uint8_t Held = 0;
  uint8_t Released = 0;  // went up during this frame
  uint8_t Guard = 0;     // held when a window opened: repeats ignored, release not reported
};

using TGUI_Proc = std::function<void()>;
using TGUI_ClockProc = std::function<int32_t(bool refresh)>;
using TGUI_WindowProc = std::function<void(int32_t code, TGUI_Window* window)>;

// ---- Input tables --------------------------------------------------------------------------------
extern TGUI_KeyState GUI_Keys[GUI_KEY_COUNT];
extern int32_t GUI_MouseWinX, GUI_MouseWinY;  // client pixels
extern int32_t GUI_MouseX, GUI_MouseY;        // virtual-screen units
extern float GUI_ZoomX, GUI_ZoomY;            // client-to-virtual scale
extern int32_t GUI_PrevMouseX, GUI_PrevMouseY;
extern int32_t GUI_MouseWheel;
extern std::u16string GUI_TypedText;
extern uint8_t GUI_SpriteCursorOn;
extern uint8_t GUI_CursorShown;
extern uint8_t GUI_PointerOutside;
extern int32_t GUI_CursorSprite;
// Text-input hooks, owned by the focused edit or string list; GUI_NoOp otherwise.
extern TGUI_Proc GUI_OnTextTyped, GUI_OnNoText, GUI_OnPress;
// Which widget installed the current text-input hooks (nullptr while they are GUI_NoOp).
extern TGUI_Object* GUI_HookOwner;

void GUI_NoOp();
void GUI_NoOpObject(TGUI_Object* sender);
// The default message procedure of a window: draws it whatever the code.
void GUI_DefaultWindowProc(int32_t code, TGUI_Window* window);
void GUI_ResetTextHooks();
// The processor's clock, or the game clock when there is no processor.
int32_t GUI_Clock(bool refresh);

// The per-pixel hit test of shaped objects; accepts every point unless replaced.
extern bool (*GUI_ShapeTest)(int32_t sprite, int32_t x, int32_t y);
bool GUI_HitTest(const TGUI_Object* object);
void GUI_MouseFromMessage(intptr_t lParam);
void GUI_UpdateMouse();
// The frame step; always false.
bool GUI_Frame();
intptr_t GUI_WndProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Pausing and resuming the game clock with the game window's activation.
void Window_Activate();
void Window_Deactivate();

// The main block's scale from client pixels to the reference screen of 1500 x 1050 (screens
// smaller than it in either direction are scaled up, keeping their aspect); 1 otherwise.
void GUI_SetVirtualScale(int32_t width, int32_t height);

class TGUI_Processor {
 public:
  T3D_Render* Render = nullptr;
  std::string Caption;
  std::vector<TGUI_StateRequest> Queue;
  uint8_t Windowed = 1;
  TGUI_ClockProc Clock;
  TGUI_Window* TopWindow = nullptr;
  TGUI_Proc SpareHook;
  TGUI_Proc OnBeforeFrame;
  TGUI_Proc OnAfterFrame;
  int32_t HoveredTag = 0;
  TGUI_Object* LeftObject = nullptr;
  TGUI_Object* HoveredObject = nullptr;

  explicit TGUI_Processor(std::string_view caption);
  ~TGUI_Processor();
  TGUI_Processor(const TGUI_Processor&) = delete;
  TGUI_Processor& operator=(const TGUI_Processor&) = delete;

  bool AlreadyRunning();
  void Init(int32_t width, int32_t height, bool windowed, T3D_Render* render);
  void SetCursor(int32_t sprite);
  void ShowCursor(bool system);
  // Opens the first window and runs the message loop until the program quits.
  void Run(TGUI_Window* firstWindow);
};

extern TGUI_Processor* GUI_Processor;

/*
 * Collects window messages into global key, mouse and text state, then spends that state once per
 * frame step. GUI_WndProc writes the tables; GUI_Frame polls the pointer, sends mouse events to
 * the top window, runs the queued window states and finally clears what lasts for one step. Button
 * changes may wait in a queue, so that a fast click is still seen as a press followed by a
 * release. Windows act through their message procedures, so the default drawing happens inside the
 * state pass. Init must come before Run, because the frame step does nothing while GUI_Processor
 * is null.
 */
#include "engine/Tv6_GUI/Processor.h"

#include <cmath>
#include <vector>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/System/CodePage.h"

TGUI_KeyState GUI_Keys[GUI_KEY_COUNT];
int32_t GUI_MouseWinX = 0, GUI_MouseWinY = 0;
int32_t GUI_MouseX = 0, GUI_MouseY = 0;
float GUI_ZoomX = 1, GUI_ZoomY = 1;
int32_t GUI_PrevMouseX = 0, GUI_PrevMouseY = 0;
int32_t GUI_MouseWheel = 0;
std::u16string GUI_TypedText;
uint8_t GUI_SpriteCursorOn = 0;
uint8_t GUI_CursorShown = 0;
uint8_t GUI_PointerOutside = 1;
int32_t GUI_CursorSprite = -1;
TGUI_Proc GUI_OnTextTyped = GUI_NoOp, GUI_OnNoText = GUI_NoOp, GUI_OnPress = GUI_NoOp;
TGUI_Object* GUI_HookOwner = nullptr;
TGUI_Processor* GUI_Processor = nullptr;
bool (*GUI_ShapeTest)(int32_t sprite, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t) { return true; };

namespace {

// A press and its release that both arrive between two frame steps would leave the button
// released without ever having been seen held, and the click would be lost (and a release then a
// press would lose the release). A button change that lands on one no frame step has seen yet is
// therefore queued: each later frame step sees one more change, in order.
constexpr size_t kMaxPendingChanges = 64;
// Set when a change is written to the key table and cleared at the end of the frame step that saw
// it. Index 0 is the left button, 1 the right.
uint8_t ChangeUnseen[2] = {0, 0};
std::vector<uint8_t> PendingChanges[2];  // 1 down, 0 up

void Call(const TGUI_Proc& proc) {
  TGUI_Proc copy = proc;  // a hook may replace itself while it runs
  if (copy) copy();
}

void SetButton(int32_t button, bool down) {
  TGUI_KeyState& key = GUI_Keys[GUI_KEY_LEFT + button];
  key.Held = down ? 1 : 0;
  key.Released = down ? 0 : 1;
  ChangeUnseen[button] = 1;
}

// With a press and a release between two steps, the press goes straight to the table and the
// release waits. The next step sees the press, FinishButtons then applies the release, and the
// step after sees that. Changes beyond 64 waiting ones are dropped.
void ButtonChange(int32_t button, bool down) {
  std::vector<uint8_t>& pending = PendingChanges[button];
  if (!ChangeUnseen[button] && pending.empty()) {
    SetButton(button, down);
  } else if (pending.size() < kMaxPendingChanges) {
    pending.push_back(down ? 1 : 0);
  }
}

void FinishButtons() {
  for (int32_t b = 0; b < 2; ++b) {
    ChangeUnseen[b] = 0;
    if (PendingChanges[b].empty()) continue;
    // Applying a waiting change marks it unseen again, so messages that arrive before the next
    // step queue up behind it and keep their order.
    SetButton(b, PendingChanges[b].front() != 0);
    PendingChanges[b].erase(PendingChanges[b].begin());
  }
}

void ScalePointer() {
  GUI_MouseX = GUI_Round(static_cast<double>(GUI_MouseWinX) * GUI_ZoomX);
  GUI_MouseY = GUI_Round(static_cast<double>(GUI_MouseWinY) * GUI_ZoomY);
}

void MouseEvents(TGUI_Processor& p, TGUI_Window& w) {
  w.Hover = -1;
  // Exactly one of the two text hooks runs per call, typed text or not, which gives the focused
  // widget a regular tick for held keys.
  Call(GUI_TypedText.empty() ? GUI_OnNoText : GUI_OnTextTyped);
  // The first object hit wins, so where objects overlap the one with the lower index takes the
  // mouse.
  for (size_t i = 0; i < w.Objects.size(); ++i)
    if (GUI_HitTest(w.Objects[i])) {
      w.Hover = static_cast<int32_t>(i);
      break;
    }
  if (w.Hover != w.PrevHover) {
    if (TGUI_Object* o = w.GetObject(w.PrevHover)) {
      p.LeftObject = o;
      // Of the enter and leave stamps only one is live after a hover change; -1 marks the other as
      // not running. The press and release stamps below work the same way.
      o->EnterTime = -1;
      o->LeaveTime = GUI_Clock(true);
      o->MouseLeave();
    }
    if (TGUI_Object* n = w.GetObject(w.Hover)) {
      p.HoveredTag = n->Tag;
      p.HoveredObject = n;
      n->EnterTime = GUI_Clock(true);
      n->LeaveTime = -1;
      n->MouseEnter();
    } else {
      p.HoveredObject = nullptr;
    }
    w.PrevHover = w.Hover;
  }
  if (TGUI_Object* h = w.GetObject(w.Hover)) {
    // Pressed keeps the index of the object that took the press. It blocks repeated presses while
    // the button stays down and lets the release reach that object even after the pointer has
    // moved off it.
    if (GUI_Keys[GUI_KEY_LEFT].Held && w.Pressed == -1) {
      w.Pressed = w.Hover;
      // The press hook runs before the object's own handler, so a focused widget can give up the
      // text hooks before the pressed one claims them.
      Call(GUI_OnPress);
      h->LeftUpTime = -1;
      h->LeftDownTime = GUI_Clock(true);
      h->MouseLeftDown();
    }
    if (GUI_Keys[GUI_KEY_RIGHT].Held && w.RightPressed == -1) {
      w.RightPressed = w.Hover;
      Call(GUI_OnPress);
      h->MouseRightDown();
    }
    // Sent on every step while an object is hovered, even if the pointer stands still; the scroll
    // bar's continuous arrows and the list's wheel handling depend on this.
    h->MouseMove();
  }
  if (GUI_Keys[GUI_KEY_LEFT].Released && w.Pressed != -1) {
    TGUI_Object* pressed = w.GetObject(w.Pressed);
    // The index is cleared before the handler runs and even when the object no longer exists, so
    // the next press can register.
    w.Pressed = -1;
    if (pressed != nullptr) {
      pressed->LeftUpTime = GUI_Clock(true);
      pressed->LeftDownTime = -1;
      pressed->MouseLeftUp();
    }
  }
  if (GUI_Keys[GUI_KEY_RIGHT].Released && w.RightPressed != -1) {
    TGUI_Object* pressed = w.GetObject(w.RightPressed);
    w.RightPressed = -1;
    if (pressed != nullptr) pressed->MouseRightUp();
  }
}

void StatePass(TGUI_Processor& p) {
  for (size_t i = 0; i < p.Queue.size(); ++i) {
    // The loop goes by index and copies the entry because a procedure may append requests and make
    // the vector reallocate. Requests appended this way are still handled in the same pass.
    const TGUI_StateRequest request = p.Queue[i];
    TGUI_Window* win = request.Window;
    if (win == nullptr) continue;  // its window was freed earlier in the pass
    // A copy keeps the running function alive if the procedure assigns a new WindowProc to its
    // window.
    TGUI_WindowProc proc = win->WindowProc;
    switch (request.Code) {
      case GUI_WND_SHOW:
        // An open window is not pushed a second time.
        if (!win->IsOpen) win->Open();
        if (proc) proc(GUI_WND_SHOW, win);
        win->State = GUI_WND_ACTIVE;
        break;
      case GUI_WND_HIDE:
        // The procedure hears of the hide while the window is still open; closing comes after.
        if (proc) proc(GUI_WND_HIDE, win);
        win->Close();
        win->State = GUI_WND_CLOSED;
        break;
      case GUI_WND_FREE:
        if (proc) proc(GUI_WND_FREE, win);
        win->Free();
        break;
      case GUI_WND_CLOSED:
        break;
      default:
        // The per-window entries that GUI_Frame queues arrive here with states such as active or
        // covered, so this call is the regular per-frame tick in which a window draws.
        if (proc) proc(request.Code, win);
        win->State = request.Code;
        break;
    }
  }
}

}  // namespace

void GUI_NoOp() {}
void GUI_NoOpObject(TGUI_Object*) {}

void GUI_DefaultWindowProc(int32_t, TGUI_Window* window) {
  if (window != nullptr) window->Draw();
}

void GUI_ResetTextHooks() {
  GUI_OnTextTyped = GUI_NoOp;
  GUI_OnNoText = GUI_NoOp;
  GUI_OnPress = GUI_NoOp;
  GUI_HookOwner = nullptr;
}

int32_t GUI_Clock(bool refresh) {
  // A processor whose Clock is empty also falls back to the game clock.
  if (GUI_Processor != nullptr && GUI_Processor->Clock) return GUI_Processor->Clock(refresh);
  return static_cast<int32_t>(GetGameTime(refresh));
}

bool GUI_HitTest(const TGUI_Object* object) {
  if (object == nullptr || !object->Input) return false;
  // Both edges count as inside: X 5 with Width 10 accepts 5 through 15. The sum is formed in 64
  // bits so that large coordinates cannot wrap.
  if (GUI_MouseX < object->X || GUI_MouseX > static_cast<int64_t>(object->X) + object->Width) return false;
  if (GUI_MouseY < object->Y || GUI_MouseY > static_cast<int64_t>(object->Y) + object->Height) return false;
  if (object->Shaped)
    return GUI_ShapeTest(object->Sprite, GUI_Clamp32(static_cast<int64_t>(GUI_MouseX) - object->X),
                         GUI_Clamp32(static_cast<int64_t>(GUI_MouseY) - object->Y));
  return true;
}

void GUI_MouseFromMessage(intptr_t lParam) {
  GUI_MouseWinX = static_cast<int32_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
  GUI_MouseWinY = static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
  ScalePointer();
}

void GUI_UpdateMouse() {
  // Only windowed mode polls; in full screen the position comes from the mouse messages.
  if (GUI_Processor == nullptr || GUI_Processor->Windowed != 1) return;
  int32_t x = 0, y = 0;
  Window_GetPointer(x, y);
  if (Window_PointInside(x, y)) {
    // The system cursor is hidden only on the step in which the pointer enters, not on each poll
    // inside the window.
    if (GUI_PointerOutside && GUI_SpriteCursorOn) {
      Window_ShowCursor(false);
      GUI_CursorShown = 1;
    }
    GUI_PointerOutside = 0;
  } else {
    if (!GUI_PointerOutside) Window_ShowCursor(true);
    if (GUI_SpriteCursorOn) GUI_CursorShown = 0;
    GUI_PointerOutside = 1;
  }
  GUI_MouseWinX = x, GUI_MouseWinY = y;
  ScalePointer();
}

bool GUI_Frame() {
  TGUI_Processor* p = GUI_Processor;
  if (p == nullptr) return false;
  // Leaving here skips the clearing at the end, so typed text, releases and wheel movement are
  // kept for a later step.
  if (p->Render != nullptr && !p->Render->CheckDevice()) return false;
  GUI_UpdateMouse();
  Call(p->OnBeforeFrame);
  // Requests made before this point are dropped: the queue starts as one entry per open window.
  p->Queue.clear();
  for (TGUI_Window* w : GUI_Windows) p->Queue.push_back(TGUI_StateRequest{w, w->State});
  TGUI_Window* top = p->TopWindow;
  // Only the top window gets mouse events, and only when it is active; covered windows still get
  // their turn in the state pass.
  if (top != nullptr && top->State == GUI_WND_ACTIVE && top->IsOpen && !top->Objects.empty())
    MouseEvents(*p, *top);
  StatePass(*p);
  // A procedure may have made another processor current, or none; the after-frame hook and the
  // clearing below are then skipped.
  if (GUI_Processor != p) return false;
  Call(p->OnAfterFrame);
  GUI_TypedText.clear();
  // Releases last for one step. This loop must run before FinishButtons, which may write a waiting
  // release that the next step has yet to see.
  for (TGUI_KeyState& key : GUI_Keys)
    if (key.Released) key = TGUI_KeyState{};
  GUI_PrevMouseX = GUI_MouseWinX;
  GUI_PrevMouseY = GUI_MouseWinY;
  GUI_MouseWheel = 0;
  FinishButtons();
  return false;
}

void Window_Deactivate() {
  PauseGameTime();
  Window_Active = 0;
  Window_Inactive = 1;
}

void Window_Activate() {
  // Activation can arrive through both WM_ACTIVATE and WM_SETFOCUS, so the clock is resumed only
  // by the first of them.
  if (Window_Inactive) ResumeGameTime();
  Window_Active = 1;
  Window_Inactive = 0;
}

intptr_t GUI_WndProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_DESTROY:
      Window_PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      if (wParam == WA_INACTIVE)
        Window_Deactivate();
      else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE)
        Window_Activate();
      break;
    case WM_SETFOCUS:
      Window_Activate();
      break;
    case WM_KILLFOCUS:
      Window_Deactivate();
      break;
    case WM_KEYDOWN: {
      if (wParam >= 256) return 0;
      TGUI_KeyState& key = GUI_Keys[wParam];
      if (!key.Guard) key.Held = 1, key.Released = 0;
      return 0;
    }
    case WM_KEYUP: {
      if (wParam >= 256) return 0;
      TGUI_KeyState& key = GUI_Keys[wParam];
      key.Held = 0;
      key.Released = key.Guard ? 0 : 1;
      // Lifting the key ends the guard, so the next press counts as a new one.
      key.Guard = 0;
      return 0;
    }
    case WM_CHAR:
      // Codes below 32 are control characters such as backspace and Enter; they stay out of the
      // text and are seen through the key table.
      if (wParam >= 32 && wParam <= 0xFFFF) {
        // Typed text is what the code page can hold, as the game's narrow texts are.
        const std::u16string unit(1, static_cast<char16_t>(wParam));
        GUI_TypedText += Narrow_ToWide(Wide_ToNarrow(unit));
      }
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE) return 0;
      break;
    case WM_MOUSEMOVE:
      GUI_MouseFromMessage(lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      const int32_t button = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) ? 0 : 1;
      ButtonChange(button, message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN);
      GUI_MouseFromMessage(lParam);
      return 0;
    }
    case WM_MOUSEWHEEL:
      GUI_MouseFromMessage(lParam);
      // The high word is a signed distance, 120 for one notch: 0xFF88 becomes -120. Turns between
      // two steps add up until GUI_Frame zeroes the sum.
      GUI_MouseWheel += static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(wParam) >> 16));
      return 0;
    default:
      break;
  }
  return Window_DefaultProc(window, message, wParam, lParam);
}

void GUI_SetVirtualScale(int32_t width, int32_t height) {
  GUI_ZoomX = GUI_ZoomY = 1;
  // A window of no size has nothing to scale.
  if (width <= 0 || height <= 0) return;
  if (width >= 1500 && height >= 1050) return;
  int64_t refWidth, refHeight;
  // Narrow windows are fitted by width, others by height. 800 x 600 has ratio 1.33, so the
  // reference is 1500 x 1125 and both zooms are 1.875. 1280 x 720 gives 1866 x 1050, where the
  // truncated width leaves the two zooms slightly different. The products are 64-bit to avoid
  // overflow.
  if (static_cast<double>(width) / height < 1.428) {
    refWidth = 1500, refHeight = static_cast<int64_t>(height) * 1500 / width;
  } else {
    refWidth = static_cast<int64_t>(width) * 1050 / height, refHeight = 1050;
  }
  GUI_ZoomX = static_cast<float>(static_cast<double>(refWidth) / width);
  GUI_ZoomY = static_cast<float>(static_cast<double>(refHeight) / height);
}

TGUI_Processor::TGUI_Processor(std::string_view caption)
    : Caption(caption),
      Clock([](bool refresh) { return static_cast<int32_t>(GetGameTime(refresh)); }),
      SpareHook(GUI_NoOp),
      OnBeforeFrame(GUI_NoOp),
      OnAfterFrame(GUI_NoOp) {}

TGUI_Processor::~TGUI_Processor() {
  // Another processor may have taken over through its own Init, and its pointer must survive this
  // destructor.
  if (GUI_Processor == this) GUI_Processor = nullptr;
}

bool TGUI_Processor::AlreadyRunning() { return Window_CheckRunning(Caption); }

void TGUI_Processor::Init(int32_t width, int32_t height, bool windowed, T3D_Render* render) {
  GUI_Processor = this;
  Render = render;
  Windowed = windowed ? 1 : 0;
  Window_Create(width, height, GUI_WndProc, Caption, !windowed);
  Window_GetPointer(GUI_MouseWinX, GUI_MouseWinY);
  ScalePointer();
  GUI_PrevMouseX = GUI_MouseWinX;
  GUI_PrevMouseY = GUI_MouseWinY;
  // Starting as outside makes the first poll that finds the pointer inside count as an entry, so a
  // SetCursor made before it gets the system cursor hidden.
  GUI_PointerOutside = 1;
  GUI_SpriteCursorOn = GUI_CursorShown = 0;
  for (TGUI_KeyState& key : GUI_Keys) key = TGUI_KeyState{};
  for (int32_t b = 0; b < 2; ++b) ChangeUnseen[b] = 0, PendingChanges[b].clear();
  GUI_TypedText.clear();
}

void TGUI_Processor::SetCursor(int32_t sprite) {
  GUI_SpriteCursorOn = 1;
  GUI_CursorSprite = sprite;
  if (Render != nullptr) Render->Cursor_Set(sprite, &GUI_MouseX, &GUI_MouseY, &GUI_CursorShown);
  if (Windowed == 1) {
    // In windowed mode the choice of cursor depends on where the pointer is, so it is left to the
    // poll; full screen has no outside and switches at once.
    GUI_UpdateMouse();
  } else {
    Window_ShowCursor(false);
    GUI_CursorShown = 1;
  }
}

void TGUI_Processor::ShowCursor(bool system) {
  Window_ShowCursor(system);
  const uint8_t u = system ? 0 : 1;
  if (Windowed == 1) {
    GUI_UpdateMouse();
    if (GUI_CursorSprite >= 0) {
      GUI_SpriteCursorOn = GUI_CursorShown = u;
      // Outside the window the sprite cursor stays hidden even when it is the chosen one; the poll
      // turns it on at the next entry.
      if (GUI_PointerOutside) GUI_CursorShown = 0;
    }
  } else if (GUI_CursorSprite >= 0) {
    GUI_SpriteCursorOn = GUI_CursorShown = u;
  }
}

void TGUI_Processor::Run(TGUI_Window* firstWindow) {
  GUI_Windows.clear();
  if (firstWindow != nullptr) {
    // The first window is shown by hand, in the same order as a show request, because GUI_Frame
    // empties the queue before its state pass and would drop a request made here.
    firstWindow->Open();
    TGUI_WindowProc proc = firstWindow->WindowProc;
    if (proc) proc(GUI_WND_SHOW, firstWindow);
    firstWindow->State = GUI_WND_ACTIVE;
  }
  Window_GetPointer(GUI_PrevMouseX, GUI_PrevMouseY);
  Window_Run([] { GUI_Frame(); }, 200);
}

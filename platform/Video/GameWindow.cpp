/*
 * Runs the game's single window on SDL behind a Windows-style message interface. SDL events, real
 * or injected, are translated into messages on a locked queue, which other code can also post to;
 * Window_PumpOne takes one at a time and hands it to the window procedure. Window_Run pumps until
 * a quit message arrives and runs a frame whenever nothing is waiting. A named lock and a small
 * request file let a second start of the game bring the first one's window forward. Window_Create
 * must come before events can become messages, since translation drops them while there is no game
 * window.
 */
#include "platform/Video/GameWindow.h"
#include "platform/Video/WindowCursor.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/System/CodePage.h"
#include "platform/System/MessageBox.h"
#include "platform/System/NamedLock.h"
#include "platform/Video/VideoDevice.h"
#include "platform/Video/VirtualKeys.h"

// What a TWindowHandle points to. sdl stays null when SDL could not make the window, yet the
// object is kept and messages still reach proc. destroyed marks a close already carried out, so
// that WM_DESTROY is not sent twice by the default procedure.
struct TGameWindow {
  SDL_Window* sdl = nullptr;
  TWindowProc proc = nullptr;
  std::string caption;
  bool destroyed = false;
};

TWindowClassInfo Window_ClassInfo;
int32_t Window_ClientWidth = 0, Window_ClientHeight = 0;
// Held from the Window_CheckRunning call that takes it until Window_ReleaseInstance or the end of
// the process.
TNamedLock Window_InstanceMutex;
// Window_Run reads this flag and Window_Inactive separately: this one lets frames run, the other
// adds a sleep after each message.
uint8_t Window_Active = 0;
uint8_t Window_Inactive = 0;
uint8_t Window_Running = 0;

namespace {

struct TMessage {
  TWindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

TGameWindow* GameWindow = nullptr;
// Guards Queue. It is not recursive, so it must not be held while calling Post, Translate or a
// window procedure, which may itself post.
std::mutex QueueLock;
std::deque<TMessage> Queue;
// Last known pointer position in client pixels. It may lie outside the window after the pointer
// has left it.
int32_t PointerX = 0, PointerY = 0;
// Buttons now held: 1 for left, 2 for right. Mouse messages carry these bits in wParam.
uint32_t ButtonFlags = 0;
int CursorCounter = 0;
// Set once a WM_CLOSE has been queued from an SDL event; Window_Create clears it for a new window.
bool CloseSent = false;
// Empty unless this process took the instance lock, which keeps CheckRaiseRequest idle in other
// cases.
std::string RaiseRequestPath;
std::chrono::steady_clock::time_point NextRaiseCheck;

void Post(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> lock(QueueLock);
  Queue.push_back({window, message, wParam, lParam});
}

bool InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void AppendUtf16(std::string_view utf8, std::u16string& out) {
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = uint8_t(utf8[i]);
    // A stray or cut-off lead byte becomes U+FFFD and uses up one byte, so the loop moves on
    // whatever the input.
    uint32_t code = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
      code = ((c & 31u) << 6) | (uint8_t(utf8[i + 1]) & 63u), n = 2;
    } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
      code = ((c & 15u) << 12) | ((uint8_t(utf8[i + 1]) & 63u) << 6) | (uint8_t(utf8[i + 2]) & 63u), n = 3;
    } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
      code = ((c & 7u) << 18) | ((uint8_t(utf8[i + 1]) & 63u) << 12) | ((uint8_t(utf8[i + 2]) & 63u) << 6) |
             (uint8_t(utf8[i + 3]) & 63u),
      n = 4;
    }
    i += n;
    // Codes past 16 bits need two units: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (code >= 0x10000 && code <= 0x10FFFF) {
      code -= 0x10000;
      out += char16_t(0xD800 + (code >> 10));
      out += char16_t(0xDC00 + (code & 0x3FF));
    } else {
      out += char16_t(code);
    }
  }
}

void TrackPointer(int32_t x, int32_t y) { PointerX = x, PointerY = y; }

// Turns one SDL event into the messages the window procedure expects.
void Translate(const SDL_Event& e) {
  TWindowHandle w = GameWindow;
  if (!w) return;
  switch (e.type) {
    case SDL_QUIT:
      // Closing the last window makes SDL send a window close and then a quit; CloseSent turns the
      // pair into one WM_CLOSE.
      if (!CloseSent) Post(w, WM_CLOSE, 0, 0), CloseSent = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (!CloseSent) Post(w, WM_CLOSE, 0, 0), CloseSent = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Post(w, WM_ACTIVATE, WA_ACTIVE, 0);
          Post(w, WM_SETFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Post(w, WM_ACTIVATE, WA_INACTIVE, 0);
          Post(w, WM_KILLFOCUS, 0, 0);
          break;
        // No more motion events come once the pointer is outside, so its place is worked out from
        // the screen position. Otherwise Window_GetPointer would keep reporting the last point
        // inside the window.
        case SDL_WINDOWEVENT_LEAVE: {
          int gx = 0, gy = 0, wx = 0, wy = 0;
          SDL_GetGlobalMouseState(&gx, &gy);
          if (w->sdl) SDL_GetWindowPosition(w->sdl, &wx, &wy);
          TrackPointer(gx - wx, gy - wy);
          break;
        }
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int32_t vk = Video_VirtualKey(e.key.keysym.scancode, e.key.keysym.sym);
      if (!vk) break;
      bool down = e.type == SDL_KEYDOWN;
      // Alt combinations, Alt itself and F10 travel as system keys, as on Windows, and produce no
      // WM_CHAR below.
      bool system = (e.key.keysym.mod & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
      uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
      // The Windows layout: repeat count 1 in the low word, scan code from bit 16, bit 30 for a
      // key that was already down. Scan code 4 gives 0x00040001 on the first press and 0x40040001
      // on a repeat.
      intptr_t l =
          1 | (intptr_t(e.key.keysym.scancode & 0xFF) << 16) | (e.key.repeat ? intptr_t(1) << 30 : 0);
      // A release sets bits 30 and 31, was down and is going up: scan code 4 gives 0xC0040001.
      if (!down) l |= intptr_t(3) << 30;
      Post(w, message, uintptr_t(vk), l);
      // Control characters come as characters too.
      if (down && !system && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
        Post(w, WM_CHAR, uintptr_t(vk == VK_RETURN ? 13 : vk), l);
      break;
    }
    case SDL_TEXTINPUT: {
      std::u16string units;
      AppendUtf16(std::string_view(e.text.text, strnlen(e.text.text, sizeof(e.text.text))), units);
      // One message per UTF-16 unit, so a character beyond 16 bits arrives as two WM_CHAR messages
      // in a row.
      for (char16_t u : units) Post(w, WM_CHAR, uintptr_t(u), 1);
      break;
    }
    case SDL_MOUSEMOTION:
      TrackPointer(e.motion.x, e.motion.y);
      Post(w, WM_MOUSEMOVE, ButtonFlags, Window_PackPoint(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      TrackPointer(e.button.x, e.button.y);
      uint32_t message;
      if (e.button.button == SDL_BUTTON_LEFT) {
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        // The flags change before the message is posted, so it carries the new state: a left press
        // with the right button held sends 3, and the left release then sends 2.
        ButtonFlags = down ? (ButtonFlags | 1) : (ButtonFlags & ~1u);
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        ButtonFlags = down ? (ButtonFlags | 2) : (ButtonFlags & ~2u);
      } else {
        break;
      }
      Post(w, message, ButtonFlags, Window_PackPoint(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      // The pointer travels in client pixels like every other mouse message.
      int32_t delta = e.wheel.y * WHEEL_DELTA;
      // Flipped means the system reversed the scroll direction; negating restores the wheel's own
      // direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      // The signed delta sits in the high word. Going through 16 bits keeps its sign bits out of
      // the rest: -120 becomes 0xFF88, hence 0xFF880000 plus the button flags.
      uintptr_t wParam = (uintptr_t(uint16_t(int16_t(delta))) << 16) | ButtonFlags;
      Post(w, WM_MOUSEWHEEL, wParam, Window_PackPoint(PointerX, PointerY));
      break;
    }
    default:
      break;
  }
}

// Answers a later start of the game that found this one running. Window_PumpOne calls it on each
// turn, so the clock test limits the file lookup to about five a second.
void CheckRaiseRequest() {
  if (RaiseRequestPath.empty() || !GameWindow) return;
  auto now = std::chrono::steady_clock::now();
  if (now < NextRaiseCheck) return;
  NextRaiseCheck = now + std::chrono::milliseconds(200);
  struct stat st;
  if (stat(RaiseRequestPath.c_str(), &st) != 0) return;
  // Removed before the window is raised, so one request is answered once.
  unlink(RaiseRequestPath.c_str());
  if (GameWindow->sdl) {
    SDL_RestoreWindow(GameWindow->sdl);
    SDL_ShowWindow(GameWindow->sdl);
    SDL_RaiseWindow(GameWindow->sdl);
  }
  Post(GameWindow, WM_SETFOCUS, 0, 0);
}

// A message without a window goes to the game window; with no procedure to take it, the default
// handling applies.
void Dispatch(const TMessage& m) {
  TWindowHandle w = m.window ? m.window : GameWindow;
  if (w && w->proc)
    w->proc(w, m.message, m.wParam, m.lParam);
  else
    Window_DefaultProc(w, m.message, m.wParam, m.lParam);
}

SDL_Window* NativeOf(TWindowHandle w) { return w ? w->sdl : nullptr; }

// The game's message box: SDL's, over the game window; standard error when it cannot be shown.
void ShowMessageBox(std::string_view caption, std::string_view text, bool error) {
  std::string title = Wide_ToUtf8(Narrow_ToWide(caption));
  std::string body;
  // Carriage returns are dropped, so CR LF line ends reach the box as plain line feeds.
  for (char c : Wide_ToUtf8(Narrow_ToWide(text)))
    if (c != '\r') body += c;
  SDL_Window* parent = GameWindow ? GameWindow->sdl : nullptr;
  if (SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title.c_str(),
                               body.c_str(), parent) != 0)
    std::fprintf(stderr, "[%s] %s: %s\n", error ? "error" : "info", title.c_str(), body.c_str());
}

// Injected events enter SDL's own queue and so pass through Translate just like real input. SDL
// copies the event, which may therefore be a local of the caller.
void PushSdl(SDL_Event& e) {
  if (!InitVideo()) return;
  SDL_PushEvent(&e);
}

uint32_t WindowId() { return GameWindow && GameWindow->sdl ? SDL_GetWindowID(GameWindow->sdl) : 0; }

}  // namespace

// ---- Placement --------------------------------------------------------------------------------

void Window_CenteredRect(int32_t DesktopWidth, int32_t DesktopHeight, int32_t Width, int32_t Height,
                         int32_t BorderLeft, int32_t BorderTop, int32_t BorderRight, int32_t BorderBottom,
                         int32_t& X, int32_t& Y, int32_t& OuterWidth, int32_t& OuterHeight) {
  X = (DesktopWidth - Width) / 2;
  Y = (DesktopHeight - Height) / 2;
  OuterWidth = Width + BorderLeft + BorderRight;
  OuterHeight = Height + BorderTop + BorderBottom;
  // Centres the window with its frame. On a 1920 x 1080 desktop, 800 x 600 with borders 8, 30, 8,
  // 8 is 816 x 638 outside and lands at 552, 221.
  X = (DesktopWidth - OuterWidth) / 2;
  Y = (DesktopHeight - OuterHeight) / 2;
}

void Window_CenterInWorkArea(int32_t WorkLeft, int32_t WorkTop, int32_t WorkWidth, int32_t WorkHeight,
                             int32_t OuterWidth, int32_t OuterHeight, int32_t& X, int32_t& Y) {
  // A window larger than the work area gets a negative offset and sticks out evenly on both sides:
  // 1200 in 1000 starts 100 before WorkLeft.
  X = WorkLeft + (WorkWidth - OuterWidth) / 2;
  Y = WorkTop + (WorkHeight - OuterHeight) / 2;
}

TWindowPlacement Window_ChoosePlacement(int32_t DesktopWidth, int32_t DesktopHeight, int32_t WorkLeft,
                                        int32_t WorkTop, int32_t WorkWidth, int32_t WorkHeight, int32_t Width,
                                        int32_t Height, bool FullScreen, int32_t BorderLeft,
                                        int32_t BorderTop, int32_t BorderRight, int32_t BorderBottom) {
  // Full screen covers the desktop whatever size was asked for, and stays on top. A window that
  // merely equals the desktop size also loses its border but is not topmost.
  if (FullScreen) return {true, true, 0, 0, DesktopWidth, DesktopHeight};
  if (DesktopWidth == Width && DesktopHeight == Height)
    return {true, false, 0, 0, DesktopWidth, DesktopHeight};
  int32_t x, y, outerWidth, outerHeight;
  Window_CenteredRect(DesktopWidth, DesktopHeight, Width, Height, BorderLeft, BorderTop, BorderRight,
                      BorderBottom, x, y, outerWidth, outerHeight);
  // Keeps the outer size from the call above but replaces its position, so that task bars and
  // docks are left clear.
  Window_CenterInWorkArea(WorkLeft, WorkTop, WorkWidth, WorkHeight, outerWidth, outerHeight, x, y);
  // SDL places a window by its client area, so the frame's left and top are added: an outer corner
  // at 552, 201 with borders 8 and 30 gives 560, 231.
  return {false, false, x + BorderLeft, y + BorderTop, Width, Height};
}

// ---- Window -----------------------------------------------------------------------------------

void Window_Create(int32_t Width, int32_t Height, TWindowProc WndProc, std::string_view Caption,
                   bool FullScreen) {
  if (GameWindow) Window_Shutdown();  // one game window per process
  Window_ClassInfo.name = Window_ClassName;
  Window_ClassInfo.style = 0;
  Window_ClassInfo.icon = "MAINICON";
  Window_ClassInfo.arrowCursor = true;
  Window_ClassInfo.blackBackground = true;
  Window_ClassInfo.windowProc = WndProc;
  Window_ClassInfo.registered = true;
  // Recorded before SDL is started, so the requested size can be read even when no window comes
  // up.
  Window_ClientWidth = Width, Window_ClientHeight = Height;
  if (!InitVideo()) return;
  Platform_SetMessageBoxHook(
      ShowMessageBox);  // unchecked, as a failed window creation is: the loop runs without it
  SDL_DisplayMode mode{};
  SDL_GetDesktopDisplayMode(0, &mode);
  SDL_Rect work{0, 0, mode.w, mode.h};
  // Where the usable area is not known, the whole desktop serves as the work area.
  if (SDL_GetDisplayUsableBounds(0, &work) != 0) work = SDL_Rect{0, 0, mode.w, mode.h};
  auto* window = new TGameWindow();
  window->proc = WndProc;
  window->caption = std::string(Caption);
  TWindowPlacement first = Window_ChoosePlacement(mode.w, mode.h, work.x, work.y, work.w, work.h, Width,
                                                  Height, FullScreen, 0, 0, 0, 0);
  // Created hidden, so that the window is not seen jumping when it is centred again with its
  // frame.
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (first.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (first.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // The window's surface is chosen with the attributes its device's context asks for: a window made
  // with others could not take that context on every driver.
  Video_SetContextAttributes();
  window->sdl = SDL_CreateWindow(window->caption.c_str(), first.x, first.y, first.width, first.height, flags);
  // Stored even when SDL made no window: posted messages can then still reach the procedure.
  GameWindow = window;
  CloseSent = false;
  if (!window->sdl) return;
  Video_KeepDriverLoaded();
  if (!first.borderless) {
    // The frame is known only once the window exists: centre again with it.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right);
    // Width and Height are the same as before, so this is again a bordered placement and only the
    // position needs applying.
    TWindowPlacement p = Window_ChoosePlacement(mode.w, mode.h, work.x, work.y, work.w, work.h, Width, Height,
                                                FullScreen, left, top, right, bottom);
    SDL_SetWindowPosition(window->sdl, p.x, p.y);
  }
  SDL_ShowWindow(window->sdl);
  int x = 0, y = 0;
  // Gives Window_GetPointer a starting position before the first motion event.
  SDL_GetMouseState(&x, &y);
  TrackPointer(x, y);
}

TWindowHandle Window_Handle() { return GameWindow; }

void* Window_NativeWindow(TWindowHandle window) { return NativeOf(window); }

bool Window_PointInside(int32_t x, int32_t y) {
  // The far edges are outside: with a width of 800, x = 799 is inside and 800 is not.
  return x >= 0 && x < Window_ClientWidth && y >= 0 && y < Window_ClientHeight;
}

bool Window_CheckRunning(std::string_view Caption) {
  // The raise request is a file beside the lock, named through the same safe form.
  std::string request = NamedLock_FilePath(std::string(Caption) + " raise");
  // The Held test comes first because TryAcquire releases a lock this object already has before
  // taking it again.
  if (!Window_InstanceMutex.Held() && Window_InstanceMutex.TryAcquire(Caption)) {
    RaiseRequestPath = request;
    // A request left over from an earlier run would otherwise raise the new window for no reason.
    unlink(RaiseRequestPath.c_str());
    return false;
  }
  // Without a place for the lock the game runs rather than refusing to start.
  if (!NamedLock_IsHeldElsewhere(Caption)) return false;
  // The file's existence is the whole message, so nothing is written. The running instance finds
  // and removes it in CheckRaiseRequest.
  int fd = open(request.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return true;
}

void Window_ReleaseInstance() {
  Window_InstanceMutex.Release();
  if (!RaiseRequestPath.empty()) unlink(RaiseRequestPath.c_str());
  // An empty path also stops CheckRaiseRequest from looking for further requests.
  RaiseRequestPath.clear();
}

void Window_PostMessage(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Post(window, message, wParam, lParam);
}

// Queued behind the messages already waiting, so those are handled before the loop ends. The exit
// code travels in wParam.
void Window_PostQuitMessage(int32_t exitCode) { Post(nullptr, WM_QUIT, uintptr_t(exitCode), 0); }

intptr_t Window_DefaultProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_CLOSE && window && !window->destroyed) {
    // Destroying the window: it disappears and its procedure hears the destroy message. The
    // native window stays until shut-down, since the renderer's context lives on it.
    window->destroyed = true;
    if (window->sdl) SDL_HideWindow(window->sdl);
    // Called directly, not queued, so the procedure has handled WM_DESTROY by the time this
    // returns. The flag set above makes a WM_CLOSE sent from in there harmless.
    if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
  }
  return 0;
}

// Handles at most one message and returns false when none was waiting. A quit message is reported
// through isQuit and does not reach the window procedure.
bool Window_PumpOne(bool& isQuit) {
  isQuit = false;
  CheckRaiseRequest();
  bool have = false;
  TMessage m{};
  {
    std::lock_guard<std::mutex> lock(QueueLock);
    if (!Queue.empty()) m = Queue.front(), Queue.pop_front(), have = true;
  }
  // SDL is asked only once the queue is empty, so posted messages and the remainder of an earlier
  // event go first.
  if (!have && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    // Some events give no message and others several: polling goes on until one is queued, and the
    // extra ones wait for the next calls.
    while (SDL_PollEvent(&e)) {
      Translate(e);
      // Locked only after Translate, whose Post calls take the same mutex.
      std::lock_guard<std::mutex> lock(QueueLock);
      if (!Queue.empty()) {
        m = Queue.front(), Queue.pop_front(), have = true;
        break;
      }
    }
  }
  if (!have) return false;
  if (m.message == WM_QUIT) {
    isQuit = true;
    return true;
  }
  // Runs with the queue unlocked, so the procedure can post further messages.
  Dispatch(m);
  return true;
}

// A replaceable pointer, so the loop's waiting can be swapped for something other than a real
// sleep.
void (*Window_SleepProc)(int32_t ms) = [](int32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
};

// WM_QUIT is what ends this loop; clearing Window_Running does not. FrameProc may be empty, in
// which case active idle turns do nothing.
void Window_Run(const std::function<void()>& FrameProc, int32_t SleepMs) {
  Window_Running = 1, Window_Active = 1, Window_Inactive = 0;
  bool quit = false;
  while (!quit) {
    bool isQuit = false;
    // Messages come before frames: a frame runs only on a turn that found nothing waiting.
    if (Window_PumpOne(isQuit)) {
      if (isQuit) quit = true;
      if (Window_Inactive) Window_SleepProc(SleepMs);
    } else if (Window_Active) {
      if (FrameProc) FrameProc();
    } else {
      // With no message and no active window, the pause keeps the loop from using a whole
      // processor core.
      Window_SleepProc(SleepMs);
    }
  }
  Window_ClassInfo.registered = false;
  Window_Running = 0;
}

// Can be called with no window. Handles from Window_Handle point to the deleted object and must
// not be used afterwards.
void Window_Shutdown() {
  if (Window_Running) Window_Running = 0;
  Window_ClassInfo.registered = false;
  if (GameWindow) {
    if (GameWindow->sdl) SDL_DestroyWindow(GameWindow->sdl);
    delete GameWindow;
    GameWindow = nullptr;
  }
  std::lock_guard<std::mutex> lock(QueueLock);
  // Waiting messages may hold the deleted window's address, which Dispatch would follow.
  Queue.clear();
}

// ---- Pointer and cursor -----------------------------------------------------------------------

void Window_GetPointer(int32_t& x, int32_t& y) { x = PointerX, y = PointerY; }

// Calls must balance: after two hides the counter is -2, so one show leaves the pointer hidden and
// the second brings it back.
void Window_ShowCursor(bool show) {
  // A display counter, shown while it is not negative.
  CursorCounter += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(CursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool Window_CursorVisible() { return CursorCounter >= 0; }

namespace {
// The cursors SDL made for the game, and the pointer last asked for (0: the system arrow). The
// pointer is remembered even where the video driver makes no cursors, so that the game's choice
// can be read back.
std::vector<intptr_t> MadeCursors;
intptr_t CurrentCursor = 0;
}  // namespace

intptr_t Window_CreateCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
  if (bgra == nullptr || width <= 0 || height <= 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  // The surface borrows the caller's pixels without copying them, as rows of width * 4 bytes with
  // no padding.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_BGRA32);
  if (surface == nullptr) return 0;
  SDL_Cursor* cursor =
      SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
  SDL_FreeSurface(surface);
  // Listed so that Window_SetCursor can tell real SDL cursors from other values.
  if (cursor != nullptr) MadeCursors.push_back(reinterpret_cast<intptr_t>(cursor));
  return reinterpret_cast<intptr_t>(cursor);
}

// A value not made by Window_CreateCursor is remembered for Window_GetCursor but never turned into
// an SDL pointer; the shape on screen then stays as it was.
void Window_SetCursor(intptr_t cursor) {
  CurrentCursor = cursor;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (cursor == 0)
    SDL_SetCursor(SDL_GetDefaultCursor());
  else if (std::find(MadeCursors.begin(), MadeCursors.end(), cursor) != MadeCursors.end())
    SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

intptr_t Window_GetCursor() { return CurrentCursor; }

// ---- Synthetic input --------------------------------------------------------------------------

void Window_InjectKey(int32_t virtualKey, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_Scancode sc = SDL_Scancode(Video_ScancodeOfVirtualKey(virtualKey));
  e.key.keysym.scancode = sc;
  // SDL names letter keys by their lower-case character, so VK_A + 2 becomes 'c'. Keys other than
  // letters and digits get the key code derived from the scan code.
  if (virtualKey >= VK_A && virtualKey <= VK_A + 25)
    e.key.keysym.sym = 'a' + (virtualKey - VK_A);
  else if (virtualKey >= VK_0 && virtualKey <= VK_0 + 9)
    e.key.keysym.sym = '0' + (virtualKey - VK_0);
  else
    e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(sc);
  PushSdl(e);
}

void Window_InjectText(std::string_view utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = WindowId();
  // One byte of SDL's fixed text buffer is left for the terminating zero; longer text is cut.
  size_t n = std::min(utf8.size(), sizeof(e.text.text) - 1);
  std::memcpy(e.text.text, utf8.data(), n);
  PushSdl(e);
}

// The position is in client pixels. Translate also records it, so a wheel event injected
// afterwards is reported at this point.
void Window_InjectMouseMove(int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId();
  e.motion.x = x, e.motion.y = y;
  PushSdl(e);
}

// Button 0 is the left one and any other value the right. Translate updates the held-button flags,
// so a press should be followed by its release.
void Window_InjectMouseButton(int32_t button, bool down, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId();
  e.button.button = button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x, e.button.y = y;
  PushSdl(e);
}

// Positive notches give a positive wheel delta. The event has no position of its own; the message
// takes the last tracked one.
void Window_InjectWheel(int32_t notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushSdl(e);
}

// Arrives as WM_ACTIVATE followed by WM_SETFOCUS, or by WM_KILLFOCUS when focus is lost.
void Window_InjectFocus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  PushSdl(e);
}

// Follows the path of a real close, so it has no effect once a WM_CLOSE from SDL has been queued
// for this window.
void Window_InjectClose() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  PushSdl(e);
}

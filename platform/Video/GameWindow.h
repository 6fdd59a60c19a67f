#pragma once
// The game window and its message loop. The game draws everything itself into one window; the
// GUI's window procedure receives the window's events as the messages it was written for
// (key codes are virtual-key numbers, pointers are client pixels packed into the low and high
// words of the second parameter), and the loop calls the frame routine whenever no message waits
// and the window is active.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/System/NamedLock.h"

struct TGameWindow;
using TWindowHandle = TGameWindow*;
using TWindowProc = intptr_t (*)(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message numbers the window procedure sees.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETICON = 0x0080;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
// The character message carries one UTF-16 code unit in its first parameter.
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr int32_t WHEEL_DELTA = 120;
constexpr uintptr_t WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

constexpr intptr_t Window_PackPoint(int32_t x, int32_t y) {
  return intptr_t((uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16)));
}

// The window class the game registers; kept for the life of the process.
struct TWindowClassInfo {
  std::string name;
  uint32_t style = 0;
  std::string icon;
  bool arrowCursor = true;
  bool blackBackground = true;
  TWindowProc windowProc = nullptr;
  bool registered = false;
};
constexpr const char* Window_ClassName = "Corvane DX9 Engine";

extern TWindowClassInfo Window_ClassInfo;
extern int32_t Window_ClientWidth, Window_ClientHeight;
extern TNamedLock Window_InstanceMutex;  // the instance lock, held by the first instance
extern uint8_t Window_Active;
extern uint8_t Window_Inactive;
extern uint8_t Window_Running;

// Registers the class, creates and shows the window (borderless at the desktop size when asked
// for full screen or for exactly the desktop size, else captioned and centred in the work area).
void Window_Create(int32_t Width, int32_t Height, TWindowProc WndProc, std::string_view Caption,
                   bool FullScreen);
// True when another instance with this caption runs; it is then asked to come forward.
bool Window_CheckRunning(std::string_view Caption);
// Releases the instance lock (engine shut-down).
void Window_ReleaseInstance();
// How the loop sleeps while the window is inactive (replaceable for tests).
extern void (*Window_SleepProc)(int32_t ms);
// The message loop; returns after the quit message.
void Window_Run(const std::function<void()>& FrameProc, int32_t SleepMs);
bool Window_PointInside(int32_t x, int32_t y);
TWindowHandle Window_Handle();
// Engine shut-down: closes the window, clears Window_Running and unregisters the class.
void Window_Shutdown();

// The outer rectangle of a captioned window whose client area is Width x Height, centred on a
// desktop of DesktopWidth x DesktopHeight; the border sizes frame the client area.
void Window_CenteredRect(int32_t DesktopWidth, int32_t DesktopHeight, int32_t Width, int32_t Height,
                         int32_t BorderLeft, int32_t BorderTop, int32_t BorderRight, int32_t BorderBottom,
                         int32_t& X, int32_t& Y, int32_t& OuterWidth, int32_t& OuterHeight);
// Position of a window of the outer size centred in the work area (may be negative).
void Window_CenterInWorkArea(int32_t WorkLeft, int32_t WorkTop, int32_t WorkWidth, int32_t WorkHeight,
                             int32_t OuterWidth, int32_t OuterHeight, int32_t& X, int32_t& Y);
struct TWindowPlacement {
  bool borderless;
  bool topmost;
  int32_t x, y, width, height;  // client position and size
};
// Which of the three forms the window takes on a desktop (and its work area).
TWindowPlacement Window_ChoosePlacement(int32_t DesktopWidth, int32_t DesktopHeight, int32_t WorkLeft,
                                        int32_t WorkTop, int32_t WorkWidth, int32_t WorkHeight, int32_t Width,
                                        int32_t Height, bool FullScreen, int32_t BorderLeft,
                                        int32_t BorderTop, int32_t BorderRight, int32_t BorderBottom);

// ---- Messages ----
void Window_PostMessage(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void Window_PostQuitMessage(int32_t exitCode = 0);
// The default handling: closing destroys the window (which sends the destroy message).
intptr_t Window_DefaultProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Removes one message without waiting and hands it to the window procedure; false when none.
// Quit is reported through isQuit.
bool Window_PumpOne(bool& isQuit);

// ---- Pointer and cursor ----
// The pointer in client pixels (may lie outside the client area).
void Window_GetPointer(int32_t& x, int32_t& y);
// The system cursor's display switch.
void Window_ShowCursor(bool show);
bool Window_CursorVisible();
// A colour cursor from 32-bit pixels (bytes B, G, R, A, top row first) with its hot spot; 0 when
// the video driver cannot make one.
intptr_t Window_CreateCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
// Makes the cursor the window's pointer (0: the system arrow).
void Window_SetCursor(intptr_t cursor);

// ---- Synthetic input, delivered through the same event path as real input ----
void Window_InjectKey(int32_t virtualKey, bool down);
void Window_InjectText(std::string_view utf8);
void Window_InjectMouseMove(int32_t x, int32_t y);
// Button 0 left, 1 right.
void Window_InjectMouseButton(int32_t button, bool down, int32_t x, int32_t y);
void Window_InjectWheel(int32_t notches);
void Window_InjectFocus(bool gained);
void Window_InjectClose();

// Internal to the video layer: the SDL window behind a handle.
void* Window_NativeWindow(TWindowHandle window);

// The game window's placement, its message loop driven by synthetic input, and the
// single-instance guard.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"

namespace {

TEST(GameWindowPlacementTest, ThreeFormsOnADesktop) {
  struct TCase {
    int32_t width, height;
    bool fullScreen;
    TWindowPlacement expected;
  };
  // Desktop 1920 x 1080, work area 1920 x 1040 at the top left; frame 1, 30, 1, 1.
  const TCase cases[] = {
      {800, 600, true, {true, true, 0, 0, 1920, 1080}},
      {1920, 1080, false, {true, false, 0, 0, 1920, 1080}},
      {800, 600, false, {false, false, 559 + 1, 204 + 30, 800, 600}},
      // Larger than the work area: centred, overhanging both sides (division truncates).
      {2000, 1200, false, {false, false, -41 + 1, -95 + 30, 2000, 1200}},
  };
  // For 800 x 600 the frame makes the outer size 802 x 631, so x is (1920 - 802) / 2 = 559 and y
  // is (1040 - 631) / 2 = 204. The frame's left 1 and top 30 are then added, since the placement
  // describes the area inside the frame. For 2000 x 1200, (1040 - 1231) / 2 gives -95.
  for (const TCase& c : cases) {
    TWindowPlacement p =
        Window_ChoosePlacement(1920, 1080, 0, 0, 1920, 1040, c.width, c.height, c.fullScreen, 1, 30, 1, 1);
    EXPECT_EQ(p.borderless, c.expected.borderless) << c.width;
    // A window the size of the desktop loses its border just as full screen does, but only full
    // screen is topmost.
    EXPECT_EQ(p.topmost, c.expected.topmost) << c.width;
    EXPECT_EQ(p.x, c.expected.x) << c.width;
    EXPECT_EQ(p.y, c.expected.y) << c.width;
    EXPECT_EQ(p.width, c.expected.width) << c.width;
    EXPECT_EQ(p.height, c.expected.height) << c.width;
  }
  int32_t x, y, w, h;
  // Gives the outer rectangle, frame included: 800 + 1 + 1 by 600 + 30 + 1. With the full height
  // of 1080, y is (1080 - 631) / 2 = 224.
  Window_CenteredRect(1920, 1080, 800, 600, 1, 30, 1, 1, x, y, w, h);
  EXPECT_EQ(w, 802);
  EXPECT_EQ(h, 631);
  EXPECT_EQ(x, 559);
  EXPECT_EQ(y, 224);
}

struct TMessageLog {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// These are globals because the window procedure and the lambdas given to the loop capture
// nothing. Each test clears the ones it uses before it creates its window.
std::vector<TMessageLog> Messages;
int Frames = 0;
int Sleeps = 0;
int FramesWhileInactive = 0;

// Logs every message before handling it, then keeps the active flags in step with WM_ACTIVATE.
// Posting the quit message from WM_DESTROY is what lets Window_Run end after a close request has
// passed through the default handler.
intptr_t TestProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Messages.push_back({message, wParam, lParam});
  switch (message) {
    case WM_ACTIVATE:
      if (wParam == WA_INACTIVE)
        Window_Active = 0, Window_Inactive = 1;
      else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE)
        Window_Active = 1, Window_Inactive = 0;
      return 0;
    case WM_DESTROY:
      Window_PostQuitMessage();
      return 0;
    default:
      return Window_DefaultProc(window, message, wParam, lParam);
  }
}

bool Seen(uint32_t message, uintptr_t wParam) {
  for (const TMessageLog& m : Messages)
    if (m.message == message && m.wParam == wParam) return true;
  return false;
}

TEST(GameWindowLoopTest, SyntheticInputArrivesAsTheGuisMessages) {
  Messages.clear();
  Frames = Sleeps = FramesWhileInactive = 0;
  Window_Create(320, 240, TestProc, "Thornvale window test", false);
  ASSERT_NE(Window_Handle(), nullptr);
  EXPECT_EQ(Window_ClassInfo.name, "Corvane DX9 Engine");
  EXPECT_TRUE(Window_PointInside(0, 0));
  EXPECT_TRUE(Window_PointInside(319, 239));
  EXPECT_FALSE(Window_PointInside(320, 10));
  EXPECT_FALSE(Window_PointInside(10, -1));
  auto savedSleep = Window_SleepProc;
  // Stands in for the pause that the loop takes while the window is inactive. No real time passes,
  // and the second call gives the focus back, without which the loop would not get to frame 3.
  Window_SleepProc = [](int32_t ms) {
    EXPECT_EQ(ms, 200);
    if (++Sleeps == 2) Window_InjectFocus(true);
  };
  // Each frame injects input for the loop to deliver: frame 1 sends keys, text and mouse events,
  // frame 2 takes the focus away, and frame 3 asks the window to close.
  Window_Run(
      [] {
        if (Window_Inactive) ++FramesWhileInactive;
        switch (++Frames) {
          case 1:
            Window_InjectKey(VK_A + 0, true);
            Window_InjectKey(VK_A + 0, false);
            Window_InjectKey(VK_F10, true);
            Window_InjectText("\xC3\xA9");  // e acute
            Window_InjectMouseMove(10, 20);
            Window_InjectMouseButton(0, true, 11, 21);
            Window_InjectMouseButton(0, false, 11, 21);
            Window_InjectMouseButton(1, true, 12, 22);
            Window_InjectWheel(-1);
            break;
          case 2:
            Window_InjectFocus(false);
            break;
          case 3:
            Window_InjectClose();
            break;
          default:
            break;
        }
      },
      200);
  Window_SleepProc = savedSleep;
  EXPECT_EQ(Window_Running, 0);
  EXPECT_EQ(Frames, 3);
  EXPECT_EQ(FramesWhileInactive, 0);
  EXPECT_GE(Sleeps, 2);
  EXPECT_TRUE(Seen(WM_KEYDOWN, 0x41));
  EXPECT_TRUE(Seen(WM_KEYUP, 0x41));
  EXPECT_TRUE(Seen(WM_SYSKEYDOWN, VK_F10));
  EXPECT_FALSE(Seen(WM_KEYDOWN, VK_F10));
  // The UTF-8 bytes C3 A9 arrive as one character: (3 << 6) + 0x29 = 0xE9.
  EXPECT_TRUE(Seen(WM_CHAR, 0xE9));
  EXPECT_TRUE(Seen(WM_ACTIVATE, WA_INACTIVE));
  EXPECT_TRUE(Seen(WM_KILLFOCUS, 0));
  EXPECT_TRUE(Seen(WM_ACTIVATE, WA_ACTIVE));
  EXPECT_TRUE(Seen(WM_CLOSE, 0));
  EXPECT_TRUE(Seen(WM_DESTROY, 0));
  bool move = false, left = false, leftUp = false, right = false, wheel = false;
  for (const TMessageLog& m : Messages) {
    if (m.message == WM_MOUSEMOVE && m.lParam == Window_PackPoint(10, 20)) move = true;
    if (m.message == WM_LBUTTONDOWN && m.lParam == Window_PackPoint(11, 21)) left = true;
    if (m.message == WM_LBUTTONUP) leftUp = true;
    if (m.message == WM_RBUTTONDOWN && m.lParam == Window_PackPoint(12, 22)) right = true;
    // The high word of wParam holds the signed wheel distance, 120 for each step, so the injected
    // -1 arrives as -120. The casts restore the sign.
    if (m.message == WM_MOUSEWHEEL) wheel = int16_t(uint16_t(m.wParam >> 16)) == -120;
  }
  EXPECT_TRUE(move && left && leftUp && right && wheel);
  int32_t x, y;
  Window_GetPointer(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 22);
  Window_Shutdown();
  EXPECT_EQ(Window_Handle(), nullptr);
}

TEST(GameWindowInstanceTest, SecondInstanceBringsTheFirstForward) {
  Messages.clear();
  Window_Create(64, 64, TestProc, "Thornvale instance test", false);
  EXPECT_FALSE(Window_CheckRunning("Thornvale instance test"));
  EXPECT_TRUE(Window_InstanceMutex.Held());
  // A different caption is a different instance.
  EXPECT_FALSE(Window_CheckRunning("Thornvale/other: caption"));
  Window_ReleaseInstance();
  EXPECT_FALSE(Window_CheckRunning("Thornvale instance test"));
  // The lock is held: a second start (another process) finds it and asks the first to come forward.
  pid_t child = fork();
  // Exit code 7 stands for a found instance, and _exit keeps the child from running the test
  // program's own exit handling.
  if (child == 0) _exit(Window_CheckRunning("Thornvale instance test") ? 7 : 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  bool focused = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!focused && std::chrono::steady_clock::now() < until) {
    bool quit;
    // The request from the other process is handled only while messages are pumped, so the queue
    // is drained again and again for up to two seconds.
    while (Window_PumpOne(quit)) {
    }
    focused = Seen(WM_SETFOCUS, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(focused);
  Window_ReleaseInstance();
  EXPECT_FALSE(Window_InstanceMutex.Held());
  Window_Shutdown();
}

TEST(GameWindowCursorTest, DisplaySwitchCountsLikeACounter) {
  EXPECT_TRUE(Window_CursorVisible());
  // Counting from 0, the first three calls give -1, -2 and -1, so the cursor stays hidden until
  // the fourth brings the count back to 0.
  Window_ShowCursor(false);
  Window_ShowCursor(false);
  Window_ShowCursor(true);
  EXPECT_FALSE(Window_CursorVisible());
  Window_ShowCursor(true);
  EXPECT_TRUE(Window_CursorVisible());
}

}  // namespace

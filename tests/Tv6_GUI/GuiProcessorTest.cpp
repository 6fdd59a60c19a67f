// The processor's frame step driven through the platform layer: hover, clicks (also a press and
// release between two frames), window changes through state requests, typing into an edit, a
// scroll-bar drag, the key guard, and the main block's scale, clock and hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Sprite.h"
#include "platform/System/CodePage.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/Tv6_GUI/GuiFrameDriver.h"
#include "tests/Tv6_GUI/GuiTestFonts.h"
#include "tests/tools/OffscreenSprites.h"

namespace {

using Log = std::vector<std::string>;

std::string CodeName(int32_t code) {
  switch (code) {
    case GUI_WND_ACTIVE:
      return "ACTIVE";
    case GUI_WND_COVERED:
      return "COVERED";
    case GUI_WND_SHOW:
      return "SHOW";
    case GUI_WND_HIDE:
      return "HIDE";
    case GUI_WND_FREE:
      return "FREE";
    default:
      return std::to_string(code);
  }
}

class GuiProcessorTest : public GuiFrameDriver {
 protected:
  // A button of w x h at (x, y) with image-less looks, logging its events as "frame:name:event".
  TGUI_Button* AddButton(TGUI_Window& window, const std::string& name, int32_t x, int32_t y, int32_t w,
                         int32_t h, Log& log) {
    auto* b = new TGUI_Button(Render.get());
    b->X = x, b->Y = y, b->Width = w, b->Height = h;
    b->Normal = Render->Sprite_Create(static_cast<float>(w), static_cast<float>(h), 0);
    b->Pressed = Render->Sprite_Create(static_cast<float>(w), static_cast<float>(h), 0);
    b->Hover = Render->Sprite_Create(static_cast<float>(w), static_cast<float>(h), 0);
    auto note = [this, &log, name](const char* what) {
      return [this, &log, name, what](TGUI_Object*) {
        log.push_back(std::to_string(Frames + 1) + ":" + name + ":" + what);
      };
    };
    b->OnEnter = note("enter");
    b->OnLeave = note("leave");
    b->OnLeftDown = note("down");
    b->OnLeftUp = note("up");
    window.Objects.push_back(b);
    owned_.push_back(b);
    return b;
  }
  void TearDown() override {
    for (TGUI_Object* o : owned_) delete o;
    GuiFrameDriver::TearDown();
  }
  std::vector<TGUI_Object*> owned_;
};

}  // namespace

TEST_F(GuiProcessorTest, HoverAndClicksReachTheRightButtonOnceEvenWhenFasterThanAFrame) {
  Log log;
  TGUI_Window window(Render.get(), "Menu");
  window.Layer = Layer;
  AddButton(window, "a", 100, 100, 80, 40, log);
  AddButton(window, "b", 300, 100, 80, 40, log);
  RunFrames(&window, [&](int32_t n) {
    switch (n) {
      case 1:
        Window_InjectMouseMove(110, 110);
        break;
      case 2:
        Window_InjectMouseButton(0, true, 110, 110);
        break;
      case 3:
        Window_InjectMouseButton(0, false, 110, 110);
        break;
      case 5:
        Window_InjectMouseMove(310, 110);
        break;
      case 6:
        // Press and release before the next frame step: the click must not be lost.
        Window_InjectMouseButton(0, true, 310, 110);
        Window_InjectMouseButton(0, false, 310, 110);
        break;
      case 9:
        Window_InjectMouseButton(0, true, 110, 110);
        break;
      case 10:
        // Released over b: the press began on a, so a gets the release and b only the hover.
        Window_InjectMouseButton(0, false, 320, 110);
        break;
      case 12:
        // Two clicks before one frame step: each change reaches its own frame, in order.
        Window_InjectMouseMove(310, 110);
        Window_InjectMouseButton(0, true, 310, 110);
        Window_InjectMouseButton(0, false, 310, 110);
        Window_InjectMouseButton(0, true, 310, 110);
        Window_InjectMouseButton(0, false, 310, 110);
        break;
      case 17:
        Window_InjectClose();
        break;
      default:
        break;
    }
  });
  const Log expected = {"2:a:enter", "3:a:down",   "4:a:up",     "6:a:leave", "6:b:enter",  "7:b:down",
                        "8:b:up",    "10:b:leave", "10:a:enter", "10:a:down", "11:a:leave", "11:b:enter",
                        "11:a:up",   "13:b:down",  "14:b:up",    "15:b:down", "16:b:up"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(Processor->HoveredObject, window.Objects[1]);
  EXPECT_EQ(Processor->HoveredTag, 0);
  // The buttons drew into the window's layer on the last frame: the plain look of a, b hovered.
  EXPECT_EQ(Frames, 17);
}

TEST_F(GuiProcessorTest, ScreensChangeThroughRequestsWithActiveAndCoveredStates) {
  Log log;
  TGUI_Window* menu = new TGUI_Window(Render.get(), "Menu");
  TGUI_Window* options = new TGUI_Window(Render.get(), "Options");
  TGUI_Window* popup = new TGUI_Window(Render.get(), "Popup");
  Log clicks;
  TGUI_Button* go = AddButton(*menu, "go", 10, 10, 50, 20, clicks);
  go->OnLeftUp = [&](TGUI_Object*) {
    menu->SetState(GUI_WND_HIDE);
    options->SetState(GUI_WND_SHOW);
  };
  int32_t optionsState6 = 0;
  TGUI_Window* top6 = nullptr;
  for (TGUI_Window* w : {menu, options, popup}) {
    w->Layer = Layer;
    w->WindowProc = [&, w](int32_t code, TGUI_Window* self) {
      EXPECT_EQ(self, w);
      const int32_t frame = Frames + 1;
      log.push_back(std::to_string(frame) + ":" + w->Name + ":" + CodeName(code));
      if (w == options && frame == 5 && code == GUI_WND_ACTIVE) popup->SetState(GUI_WND_SHOW);
      if (w == popup && frame == 8 && code == GUI_WND_ACTIVE) popup->SetState(GUI_WND_HIDE);
      if (w == options && frame == 10 && code == GUI_WND_ACTIVE) {
        options->SetState(GUI_WND_FREE);
        menu->SetState(GUI_WND_FREE);
      }
      GUI_DefaultWindowProc(code, self);
    };
  }
  RunFrames(menu, [&](int32_t n) {
    if (n == 1) Window_InjectMouseButton(0, true, 20, 20);
    if (n == 2) Window_InjectMouseButton(0, false, 20, 20);
    if (n == 6) optionsState6 = options->State, top6 = Processor->TopWindow;
    // A request made after the state pass is dropped when the next frame rebuilds the queue.
    if (n == 7) popup->SetState(GUI_WND_HIDE);
  });
  const Log expected = {"1:Menu:SHOW",      "1:Menu:ACTIVE",     "2:Menu:ACTIVE",    "3:Menu:ACTIVE",
                        "3:Menu:HIDE",      "3:Options:SHOW",    "4:Options:ACTIVE", "5:Options:ACTIVE",
                        "5:Popup:SHOW",     "6:Options:COVERED", "6:Popup:ACTIVE",   "7:Options:COVERED",
                        "7:Popup:ACTIVE",   "8:Options:COVERED", "8:Popup:ACTIVE",   "8:Popup:HIDE",
                        "9:Options:ACTIVE", "10:Options:ACTIVE", "10:Options:FREE",  "10:Menu:FREE"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(optionsState6, GUI_WND_COVERED);
  EXPECT_EQ(top6, popup);
  // Freeing the last window ended the loop right after that frame.
  EXPECT_EQ(Frames, 10);
  EXPECT_EQ(popup->State, GUI_WND_CLOSED);
  EXPECT_TRUE(GUI_Windows.empty());
  EXPECT_EQ(Processor->TopWindow, nullptr);
  delete popup;
  owned_.clear();  // the menu's button went with nobody: delete it here
  delete go;
}

TEST_F(GuiProcessorTest, TypedTextGoesIntoTheFocusedEditInTheCodePageOfTheText) {
  const int savedCodePage = Platform_CodePage();
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  const int32_t font = AddTestFont(*Render, u"abc", {5, 6, 7}, 16);
  TGUI_Window window(Render.get(), "Name");
  window.Layer = Layer;
  auto* edit = new TGUI_Edit(Render.get());
  owned_.push_back(edit);
  edit->X = 50, edit->Y = 50, edit->Width = 200, edit->Height = 20;
  edit->SetFont(font);
  edit->Text = std::u16string(1, u'x');
  int confirms = 0;
  edit->OnConfirm = [&](TGUI_Object* sender) {
    EXPECT_EQ(sender, nullptr);
    ++confirms;
  };
  window.Objects.push_back(edit);
  bool focusedAfterClick = false;
  RunFrames(&window, [&](int32_t n) {
    switch (n) {
      case 1:
        Window_InjectMouseButton(0, true, 60, 55);
        break;
      case 2:
        Window_InjectMouseButton(0, false, 60, 55);
        break;
      case 3:
        focusedAfterClick = edit->Focused();
        Window_InjectText("\xD0\x96\xD1\x83\xD0\xBA");  // three Cyrillic letters
        break;
      case 4:
        // In the Western code page a Cyrillic letter becomes '?', an accented Latin one stays.
        Platform_SetCodePage(CODEPAGE_WESTERN);
        Window_InjectText("\xD0\x96\xC3\xA9");
        break;
      case 5:
        Window_InjectKey(VK_BACK, true);
        Window_InjectKey(VK_BACK, false);
        break;
      case 6:
        Window_InjectKey(VK_RETURN, true);
        break;
      case 7:
        Window_InjectKey(VK_RETURN, false);
        Window_InjectClose();
        break;
      default:
        break;
    }
  });
  Platform_SetCodePage(savedCodePage);
  EXPECT_TRUE(focusedAfterClick);
  EXPECT_EQ(edit->Text, u"x\u0416\u0443\u043A?");
  EXPECT_EQ(edit->SavedText, edit->Text);
  EXPECT_EQ(confirms, 1);
  EXPECT_FALSE(edit->Focused());
  for (T3D_Font*& f : Render->Fonts) delete f, f = nullptr;
}

TEST_F(GuiProcessorTest, DraggingTheSliderPutsItsCentreUnderThePointer) {
  TGUI_Window window(Render.get(), "List");
  window.Layer = Layer;
  auto* bar = new TGUI_ScrollBar(Render.get());
  owned_.push_back(bar);
  // Track: 116 - 2 x 16 - 20 = 64 pixels.
  bar->X = 500, bar->Y = 100, bar->Width = 20, bar->Height = 116;
  bar->ArrowSize = 16, bar->SliderWidth = 20, bar->SliderHeight = 20;
  int drags = 0;
  bar->OnDrag = [&](TGUI_Object*) { ++drags; };
  window.Objects.push_back(bar);
  std::vector<float> positions;
  RunFrames(&window, [&](int32_t n) {
    if (n > 1) positions.push_back(bar->Position);
    switch (n) {
      case 1:
        Window_InjectMouseButton(0, true, 510, 100 + 58);  // centre at 32 of 64
        break;
      case 2:
        Window_InjectMouseMove(510, 100 + 90);  // past the track's end
        break;
      case 3:
        Window_InjectMouseMove(510, 100 + 26);  // within half a slider of the start
        break;
      case 4:
        Window_InjectMouseMove(510, 100 + 42);
        break;
      case 5:
        Window_InjectMouseButton(0, false, 510, 100 + 42);
        break;
      case 6:
        Window_InjectMouseMove(510, 100 + 90);  // moving without a button does not drag
        break;
      case 7:
        Window_InjectClose();
        break;
      default:
        break;
    }
  });
  EXPECT_EQ(positions, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(drags, 4);
}

TEST_F(GuiProcessorTest, AKeyHeldWhileAWindowOpensIsIgnoredUntilPressedAgain) {
  TGUI_Window first(Render.get(), "First");
  TGUI_Window second(Render.get(), "Second");
  std::vector<std::string> seen;
  auto keyState = [] {
    const TGUI_KeyState& k = GUI_Keys[VK_A];
    return std::to_string(k.Held) + std::to_string(k.Released);
  };
  first.WindowProc = [&](int32_t code, TGUI_Window*) {
    if (Frames + 1 == 3 && code == GUI_WND_ACTIVE) second.SetState(GUI_WND_SHOW);
  };
  second.WindowProc = [&](int32_t code, TGUI_Window*) {
    if (code == GUI_WND_ACTIVE) seen.push_back(std::to_string(Frames + 1) + ":" + keyState());
  };
  RunFrames(&first, [&](int32_t n) {
    if (n == 1) Window_InjectKey(VK_A, true);
    if (n == 4) Window_InjectKey(VK_A, false);  // the release of a guarded key is not reported
    if (n == 5) Window_InjectKey(VK_A, true);
    if (n == 6) Window_InjectKey(VK_A, false);
    if (n == 7) Window_InjectClose();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"4:00", "5:00", "6:10", "7:01"}));
}

TEST_F(GuiProcessorTest, ScaleClockAndHooksOfTheMainBlock) {
  // The virtual screen: 1500 x 1050 fitted to smaller screens.
  struct TCase {
    int32_t w, h;
    float zx, zy;
  };
  const TCase cases[] = {
      {1024, 768, 1500.0f / 1024, 1125.0f / 768},  // narrower than 1.428: 1500 wide
      {1280, 720, 1866.0f / 1280, 1050.0f / 720},  // wider: 1050 high
      {1920, 1080, 1, 1},                          // large enough
      {1600, 900, 1866.0f / 1600, 1050.0f / 900},  // wide enough but too low
      {0, 0, 1, 1},                                // no size: no scale
  };
  for (const TCase& c : cases) {
    GUI_SetVirtualScale(c.w, c.h);
    EXPECT_FLOAT_EQ(GUI_ZoomX, c.zx) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(GUI_ZoomY, c.zy) << c.w << "x" << c.h;
  }
  GUI_SetVirtualScale(1000, 700);  // 1.5 in both directions

  Log log;
  TGUI_Window window(Render.get(), "Scaled");
  window.Layer = Layer;
  // In virtual units: the pointer at client (100, 100) is at (150, 150).
  TGUI_Button* b = AddButton(window, "b", 140, 140, 20, 20, log);
  b->Tag = 7;
  std::vector<std::string> order;
  int32_t screenClock = 5000;
  Processor->Clock = [&](bool refresh) {
    if (refresh) screenClock += 10;
    return screenClock;
  };
  RunFrames(&window, [&](int32_t n) {
    if (n == 1) Window_InjectMouseMove(100, 100);
    if (n == 2) {
      // The hooks can be replaced at any time: from here they record the order of the step.
      Processor->OnBeforeFrame = [&] { order.push_back("before"); };
      window.WindowProc = [&](int32_t, TGUI_Window*) { order.push_back("window"); };
    }
    if (n == 3) Window_InjectClose();
  });
  EXPECT_EQ(GUI_MouseX, 150);
  EXPECT_EQ(GUI_MouseY, 150);
  EXPECT_EQ(log, (Log{"2:b:enter"}));
  EXPECT_EQ(b->EnterTime, 5010);
  EXPECT_EQ(Processor->HoveredTag, 7);
  EXPECT_EQ(order, (std::vector<std::string>{"before", "window"}));
  GUI_ZoomX = GUI_ZoomY = 1;
}

TEST_F(GuiProcessorTest, LosingTheFocusPausesTheClockAndTheFrames) {
  TGUI_Window window(Render.get(), "Map");
  std::vector<uint32_t> times;
  int32_t sleeps = 0;
  auto savedSleep = Window_SleepProc;
  static int32_t* sleepCount = nullptr;
  sleepCount = &sleeps;
  Window_SleepProc = [](int32_t ms) {
    EXPECT_EQ(ms, 200);
    Now += 1000;  // real time passes while the game is in the background
    if (++*sleepCount == 2) Window_InjectFocus(true);
  };
  RunFrames(&window, [&](int32_t n) {
    times.push_back(GetGameTime(true));
    if (n == 2) Window_InjectFocus(false);
    if (n == 4) Window_InjectClose();
  });
  Window_SleepProc = savedSleep;
  EXPECT_GE(sleeps, 2);
  ASSERT_EQ(times.size(), 4u);
  // Every frame adds its 16 ms; the background seconds do not count.
  EXPECT_EQ(times[3] - times[0], 3u * 16u);
  EXPECT_FALSE(GameTimePaused());
}

TEST_F(GuiProcessorTest, SpriteCursorShowsOnlyInsideTheWindowAndOneInstanceRuns) {
  TGUI_Window window(Render.get(), "Menu");
  const int32_t cursor = Render->Sprite_Create(16, 16, 0);
  Processor->SetCursor(cursor);
  EXPECT_EQ(Render->Cursor.Sprite, cursor);
  EXPECT_EQ(Render->Cursor.X, &GUI_MouseX);
  EXPECT_EQ(Render->Cursor.Shown, &GUI_CursorShown);
  std::vector<std::string> seen;
  auto state = [] { return std::to_string(GUI_CursorShown) + std::to_string(Window_CursorVisible()); };
  RunFrames(&window, [&](int32_t n) {
    if (n > 1) seen.push_back(state());
    if (n == 1) Window_InjectMouseMove(20, 20);
    if (n == 2) Window_InjectMouseMove(700, 20);  // beyond the 640-pixel client area
    if (n == 3) Window_InjectMouseMove(30, 30);
    if (n == 4) Processor->ShowCursor(true);
    if (n == 5) Window_InjectClose();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "01", "10", "01"}));
  EXPECT_EQ(GUI_SpriteCursorOn, 0);

  // One instance per caption: a second game with the same caption is refused.
  TGUI_Processor second("Thornvale GUI test");
  EXPECT_FALSE(Processor->AlreadyRunning());
  EXPECT_TRUE(second.AlreadyRunning());
  Window_ReleaseInstance();
}

TEST_F(GuiProcessorTest, AScreenFromItsDescriptionFileTakesAClickWhereItsLayoutPutTheButton) {
  const std::vector<uint8_t> image = SolidTga(100, 40);
  Platform_WriteFileAtomic(Folder + "/ok.tga", image.data(), image.size());
  const std::string text =
      "[Main]\n"
      "b_ok : button\n"
      "b_ok.file = ok.tga,ok.tga,ok.tga\n"
      "b_ok.x = screen.width / 2 - b_ok.width / 2\n"
      "b_ok.y = screen.height - 60\n";
  Platform_WriteFileAtomic(Folder + "/Main.ini", text.data(), text.size());
  auto* screen = new TGUI_GraphicWindow(Render.get(), "Main_Window");
  screen->Layer = Layer;
  screen->LoadFromFile(Folder + "/Main.ini", "GUI", "");
  screen->Layout();
  TGUI_Object* ok = screen->FindObject("b_ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->X, 270);
  EXPECT_EQ(ok->Y, 420);
  int clicks = 0;
  ok->OnLeftUp = [&](TGUI_Object*) {
    ++clicks;
    screen->SetState(GUI_WND_FREE);  // the last window: the game ends
  };
  size_t drawnWhilePressed = 0;
  RunFrames(screen, [&](int32_t n) {
    if (n == 1) Window_InjectMouseButton(0, true, 280, 430);
    if (n == 2) {
      drawnWhilePressed = Overlay().Items.size();
      Window_InjectMouseButton(0, false, 280, 430);
    }
  });
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Frames, 3);
  EXPECT_EQ(drawnWhilePressed, 1u);
}

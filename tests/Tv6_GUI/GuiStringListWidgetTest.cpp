// The string list as a widget in a window run by the processor: the wheel, a press that takes the
// keyboard and picks a group, the arrow keys, and a press elsewhere that gives the keyboard back.
#include <gtest/gtest.h>

#include "engine/Tv6_GUI/StringList.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/Tv6_GUI/GuiFrameDriver.h"
#include "tests/Tv6_GUI/GuiTestFonts.h"

TEST_F(GuiFrameDriver, StringListTakesTheKeyboardWhilePressedAndGivesItBack) {
  const int32_t font = AddTestFont(*Render, u"a", {5}, 20);
  TGUI_Window window(Render.get(), "Journal");
  window.Layer = Layer;
  TGUI_StringList list(Render.get(), 8);
  list.X = 100, list.Y = 100, list.Width = 200;
  list.HighlightOn = 1;
  list.KeyRepeat = 0;
  for (int i = 0; i < 6; ++i) list.Add_Item(u"aa", font, font, 1, true, 0, -1000);
  list.SetHeight(60);
  TGUI_Object other(Render.get());
  other.X = 400, other.Y = 100, other.Width = 50, other.Height = 50;
  int moves = 0, drags = 0;
  list.OnMove = [&](TGUI_Object*) { ++moves; };
  list.OnDrag = [&](TGUI_Object*) { ++drags; };
  window.Objects = {&list, &other};
  int32_t scrollAfterWheel = -1, keyAfterPress = -1, keyAfterArrow = -1;
  TGUI_StringList* focusedAfterPress = nullptr;
  TGUI_StringList* focusedAfterOther = &list;
  GUI_ListStepTime = 0;
  RunFrames(&window, [&](int32_t n) {
    switch (n) {
      case 1:
        Window_InjectMouseMove(110, 145);
        break;
      case 2:
        Window_InjectWheel(-1);
        break;
      case 3:
        scrollAfterWheel = list.Scroll;
        Window_InjectMouseButton(0, true, 110, 145);
        break;
      case 4:
        keyAfterPress = list.HighlightKey;
        focusedAfterPress = GUI_FocusedList;
        Window_InjectMouseButton(0, false, 110, 145);
        break;
      case 5:
        Window_InjectKey(VK_DOWN, true);
        break;
      case 6:
        Window_InjectKey(VK_DOWN, false);
        break;
      case 7:
        keyAfterArrow = list.HighlightKey;
        Window_InjectMouseButton(0, true, 410, 110);
        break;
      case 8:
        focusedAfterOther = GUI_FocusedList;
        Window_InjectMouseButton(0, false, 410, 110);
        Window_InjectClose();
        break;
      default:
        break;
    }
  });
  EXPECT_EQ(scrollAfterWheel, 4);
  // Lines are 20 high and scrolled by 4: the pointer at 45 below the top is over the third group.
  EXPECT_EQ(keyAfterPress, 2);
  EXPECT_EQ(focusedAfterPress, &list);
  EXPECT_EQ(keyAfterArrow, 3);
  EXPECT_EQ(focusedAfterOther, nullptr);
  EXPECT_GE(moves, 2);
  EXPECT_GE(drags, 1);
  window.Objects.clear();
  for (T3D_Font*& f : Render->Fonts) delete f, f = nullptr;
}

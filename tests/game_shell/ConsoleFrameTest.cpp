// The console driven as a player would: the tilde key slides it in and out, typed text goes into
// its input line and Enter runs it, the input line follows a window that opens on top, and a frame
// with the console open is written to build/test-frames/console-01.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Sprite.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/PngWrite.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_shell/ConsoleTestFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class ConsoleFrame : public ConsoleFixture {
 protected:
  // A picture of one colour as an uncompressed 32-bit TGA file.
  std::string SolidPicture(const std::string& name, uint32_t rgb) {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2, tga[12] = 8, tga[14] = 8, tga[16] = 32, tga[17] = 0x28;
    for (int32_t i = 0; i < 64; ++i)
      tga.insert(tga.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255});
    const std::string file = folder_.File(name);
    Platform_WriteFileAtomic(file, tga.data(), tga.size());
    return NativeToEnginePath(file);
  }
  TTestFolder folder_{"tv_console_frame"};
};

TEST_F(ConsoleFrame, TildeSlidesTheConsoleInAndTypedLinesRun) {
  EXPECT_FALSE(Console_IsOpen());
  Tap(Console_ToggleKey);
  ASSERT_EQ(Console_State, ConsoleOpening);
  // Screens skip their shortcut keys from the first frame of the slide on.
  EXPECT_TRUE(Console_IsOpen());
  std::vector<int32_t> tops{Console_Statistics->Y};
  while (Console_State == ConsoleOpening && tops.size() < 20) {
    Frame();
    tops.push_back(Console_Statistics->Y);
  }
  ASSERT_EQ(Console_State, ConsoleOpen);
  EXPECT_EQ(tops.front(), -150);
  EXPECT_EQ(tops[2], 2 * 25 * 150 / 200 - 150);
  EXPECT_EQ(tops.back(), 0);
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
  EXPECT_EQ(tops.size(), size_t(9));  // 200 ms in frames of 25 ms
  EXPECT_TRUE(Console_Input->Focused());

  const int32_t gold = Session->State.ArmyTable[0].Gold;
  Type(u"AddGold 25");
  EXPECT_EQ(Console_Input->Text, u"AddGold 25");
  Key(VK_RETURN, true);
  Frame();
  Key(VK_RETURN, false);
  Frame();
  EXPECT_EQ(Session->State.ArmyTable[0].Gold, gold + 25);
  EXPECT_EQ(Console_Input->Text, u"");
  EXPECT_TRUE(Console_Input->Focused());
  EXPECT_TRUE(OutputHas("console> addgold 25"));

  // A window opening on top takes the keyboard; the input line follows it and takes it back.
  OpenWindow("Other_Window");
  EXPECT_FALSE(Console_Input->Focused());
  Frame();
  EXPECT_TRUE(Console_Input->Focused());
  Type(u"clr");
  EXPECT_EQ(Console_Input->Text, u"clr");
  // A press on a widget ends the input; a click on the input line gives it back.
  Click(610, 610);
  EXPECT_FALSE(Console_Input->Focused());
  Click(400, Console_Input->Y + 5);
  EXPECT_TRUE(Console_Input->Focused());
  EXPECT_EQ(Console_Input->Text, u"clr");

  // Closing: no more input, and the line is emptied when the console has gone.
  Tap(Console_ToggleKey);
  ASSERT_EQ(Console_State, ConsoleClosing);
  Type(u"x");
  EXPECT_EQ(Console_Input->Text, u"clr");
  for (int32_t i = 0; i < 12 && Console_State != ConsoleHidden; ++i) Frame();
  EXPECT_EQ(Console_State, ConsoleHidden);
  EXPECT_EQ(Console_Input->Text, u"");
  EXPECT_FALSE(Console_IsOpen());
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(ConsoleFrame, AnOpenConsoleOverAScreen) {
  const int32_t backdrop = Sprite_Load(SolidPicture("sand.tga", 0xC8B488), true);
  Render->Sprite_Get(backdrop)->SetSize(-1, 1500, 1050);
  Screen->Background = backdrop;
  OpenConsole();
  for (const char* line : {"help", "addgold 500", "armyinfo 0", "varscan", "fly"}) Console_Execute(line);
  Type(u"mapinfo");
  // The pointer over the screen's widget: the object panel describes it.
  GUI_WndProc(nullptr, WM_MOUSEMOVE, 0, intptr_t(610) | (intptr_t(610) << 16));
  Frame();
  EXPECT_EQ(Console_RowText(*Console_ObjectPanel, 0), "Object = 0");
  EXPECT_EQ(Console_RowText(*Console_ObjectPanel, 2), "Object.Enable = True");
  EXPECT_EQ(Console_RowText(*Console_ObjectPanel, 5), "X=600,Y=600,sX=50,sY=50");
  Render->Scene_Get(GuiScene)->Render(true);
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(Frame_ReadBackRgb(*Render, width, height, rgb));
  ASSERT_EQ(width, 1500);
  ASSERT_EQ(height, 1050);
  std::filesystem::create_directories(BuildFolder() / "test-frames");
  EXPECT_TRUE(Png_Write(NativeToEnginePath((BuildFolder() / "test-frames" / "console-01.png").string()),
                        width, height, rgb));

  auto at = [&](int32_t x, int32_t y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; };
  auto brightness = [&](int32_t x, int32_t y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
  // The screen shows below the console, and the panels darken it where they lie.
  const int32_t sand = brightness(750, 800);
  EXPECT_GT(sand, 3 * 150);
  for (const auto& [x, y] :
       {std::pair{1250, 20}, std::pair{100, 20}, std::pair{1400, 120}, std::pair{700, 150}})
    EXPECT_LT(brightness(x, y), sand / 2) << x << "," << y;
  // Light text on the dark panels: the command panel's rows and the statistics.
  const auto lightPixels = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t count = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) count += brightness(x, y) > 3 * 170 ? 1 : 0;
    return count;
  };
  EXPECT_GT(lightPixels(212, 0, 1288, 127), 200);
  EXPECT_GT(lightPixels(10, 0, 190, 150), 100);
  EXPECT_GT(lightPixels(212, 138, 1288, 160), 20);  // the typed line
  EXPECT_EQ(Engine_ErrorText(), "");
}

}  // namespace
